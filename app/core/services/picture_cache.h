#pragma once

#include <QQmlNetworkAccessManagerFactory>
#include <QString>

class QQmlEngine;

namespace velmora {

// The network clients of the QML engine (it asks for one per thread it loads on): each keeps
// the pictures it downloads (list cards, gallery, avatars) in a bounded disk cache in the
// user's cache folder, and answers from there while the service's cache headers allow. Only
// answers whose content type is a picture are stored; the REST client has its own client
// without any cache.
class PictureCacheFactory : public QQmlNetworkAccessManagerFactory
{
public:
    static constexpr qint64 kDefaultMaximumBytes = 100 * 1024 * 1024;

    explicit PictureCacheFactory(QString directory, qint64 maximumBytes = kDefaultMaximumBytes);

    QNetworkAccessManager *create(QObject *parent) override;

    const QString &directory() const { return m_directory; }

    // Gives `engine` the factory for the pictures folder of the user's cache location. Must
    // run before the engine loads anything from the network.
    static void install(QQmlEngine *engine);

private:
    QString m_directory;
    qint64 m_maximumBytes;
};

}  // namespace velmora
