#include "picture_limits.h"

#include <QImageReader>
#include <QNetworkReply>
#include <QQmlEngine>

namespace velmora {

QNetworkReply *BoundedDownloadManager::createRequest(Operation op, const QNetworkRequest &request,
                                                     QIODevice *outgoingData)
{
    QNetworkReply *reply = QNetworkAccessManager::createRequest(op, request, outgoingData);
    // The announced length when the headers come, then what has arrived with every chunk
    // (progress signals are spaced out, chunks are not).
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply] {
        if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > PictureLimits::maxBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::readyRead, reply, [reply] {
        if (reply->bytesAvailable() > PictureLimits::maxBytes)
            reply->abort();
    });
    return reply;
}

QNetworkAccessManager *BoundedDownloadFactory::create(QObject *parent)
{
    return new BoundedDownloadManager(parent);
}

void installPictureLimits(QQmlEngine *engine, BoundedDownloadFactory *factory)
{
    QImageReader::setAllocationLimit(PictureLimits::maxDecodedMegabytes);
    // The engine does not own its factory, and the plain factory holds no state: one serves
    // every engine of the process. Pictures load on a thread of their own, which may call
    // create().
    static BoundedDownloadFactory plain;
    engine->setNetworkAccessManagerFactory(factory ? factory : &plain);
}

}  // namespace velmora
