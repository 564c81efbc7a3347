#pragma once

#include <QNetworkAccessManager>
#include <QQmlNetworkAccessManagerFactory>

class QQmlEngine;

namespace velmora {

// Bounds on the pictures the views load from the service's addresses (ad photos, avatars).
struct PictureLimits
{
    // Bytes of one picture as it travels; a larger download is stopped and the picture fails.
    static constexpr qint64 maxBytes = 16 * 1024 * 1024;
    // Megabytes one decoded picture may take (4096 x 4096 pixels of 4 bytes), below the
    // toolkit's own default. The decoder checks the size its header gives before it allocates
    // anything, so a small file claiming huge dimensions costs nothing.
    static constexpr int maxDecodedMegabytes = 64;
};

// A network client that stops every download growing past PictureLimits::maxBytes.
class BoundedDownloadManager : public QNetworkAccessManager
{
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request,
                                 QIODevice *outgoingData) override;
};

// Gives the QML engine's picture loading BoundedDownloadManager clients.
class BoundedDownloadFactory : public QQmlNetworkAccessManagerFactory
{
public:
    QNetworkAccessManager *create(QObject *parent) override;
};

// Sets both picture bounds for `engine` (and the decoding bound for the whole process).
// `factory`, when given, makes the engine's (bounded) clients instead of the plain one.
void installPictureLimits(QQmlEngine *engine, BoundedDownloadFactory *factory = nullptr);

}  // namespace velmora
