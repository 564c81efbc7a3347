#include "picture_limits.h"

#include <QImageReader>
#include <QNetworkReply>
#include <QQmlEngine>

namespace velmora {

QNetworkReply *BoundedDownloadManager::createRequest(Operation op, const QNetworkRequest &request,
                                                     QIODevice *outgoingData)
{
    QNetworkReply *reply = QNetworkAccessManager::createRequest(op, request, outgoingData);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if (received > PictureLimits::maxBytes || total > PictureLimits::maxBytes)
            reply->abort();
    });
    return reply;
}

QNetworkAccessManager *BoundedDownloadFactory::create(QObject *parent)
{
    return new BoundedDownloadManager(parent);
}

void installPictureLimits(QQmlEngine *engine)
{
    QImageReader::setAllocationLimit(PictureLimits::maxDecodedMegabytes);
    // The engine does not own its factory, and the factory holds no state: one serves every
    // engine of the process. Pictures load on a thread of their own, which may call create().
    static BoundedDownloadFactory factory;
    engine->setNetworkAccessManagerFactory(&factory);
}

}  // namespace velmora
