#include "core/services/picture_cache.h"

#include <QBuffer>
#include <QDir>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QStandardPaths>
#include <QStorageInfo>

#include <algorithm>
#include <memory>

namespace velmora {

namespace {

// The side a kept picture is decoded to when it is checked, where its format can decode
// straight to a smaller size (JPEG): every byte is still read, at a fraction of the work.
constexpr int kCheckSide = 64;

// Whether `bytes` decode to a picture, as the view will decode them.
bool decodes(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!reader.canRead())
        return false;
    const QSize size = reader.size();
    // Past the decoding bound the view refuses the picture whatever its data: a new copy
    // would fail alike.
    const qint64 limitBytes = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
    if (size.isValid() && limitBytes > 0
        && qint64(size.width()) * size.height() * 4 > limitBytes) {
        return true;
    }
    if (size.isValid() && reader.supportsOption(QImageIOHandler::ScaledSize)) {
        reader.setScaledSize(size.scaled(kCheckSide, kCheckSide, Qt::KeepAspectRatio)
                                 .expandedTo(QSize(1, 1)));
    }
    return !reader.read().isNull();
}

// Keeps an answer only when it is a picture, and gives back only pictures that still decode.
class PictureDiskCache : public QNetworkDiskCache
{
public:
    using QNetworkDiskCache::QNetworkDiskCache;

    // A kept picture damaged on disk (a lost block, a write cut short by a full disk) would
    // fail in the view until its entry expires, days later: it is dropped instead, and the
    // client downloads it again. Pictures load on the engine's own loading thread, which is
    // where this decoding runs.
    QIODevice *data(const QUrl &url) override
    {
        std::unique_ptr<QIODevice> kept(QNetworkDiskCache::data(url));
        if (!kept)
            return nullptr;
        const QByteArray bytes = kept->readAll();
        kept.reset();
        if (!decodes(bytes)) {
            remove(url);
            return nullptr;
        }
        auto *buffer = new QBuffer;
        buffer->setData(bytes);
        buffer->open(QIODevice::ReadOnly);
        return buffer;
    }

    QIODevice *prepare(const QNetworkCacheMetaData &metaData) override
    {
        for (const auto &[name, value] : metaData.rawHeaders()) {
            if (name.compare("Content-Type", Qt::CaseInsensitive) == 0) {
                if (!value.trimmed().toLower().startsWith("image/"))
                    return nullptr;
                return QNetworkDiskCache::prepare(metaData);
            }
        }
        return nullptr;
    }
};

}  // namespace

PictureCacheFactory::PictureCacheFactory(QString directory, qint64 maximumBytes,
                                         FreeSpaceReading freeSpace)
    : m_directory(std::move(directory)), m_maximumBytes(maximumBytes), m_freeSpace(freeSpace)
{
}

qint64 PictureCacheFactory::diskFreeBytes(const QString &directory)
{
    // The folder is made by the cache on its first picture: until then its nearest existing
    // parent stands on the same disk.
    QDir dir(directory);
    while (!dir.exists() && !dir.isRoot()) {
        if (!dir.cdUp())
            break;
    }
    const QStorageInfo storage(dir.absolutePath());
    return storage.isValid() ? storage.bytesAvailable() : -1;
}

qint64 PictureCacheFactory::cacheBytes() const
{
    const qint64 free = m_freeSpace ? m_freeSpace(m_directory) : -1;
    const qint64 bytes = free < 0 ? m_maximumBytes : std::min(m_maximumBytes, free / 2);
    return bytes < kMinimumBytes ? 0 : bytes;
}

QNetworkAccessManager *PictureCacheFactory::create(QObject *parent)
{
    QNetworkAccessManager *manager = BoundedDownloadFactory::create(parent);
    const qint64 bytes = cacheBytes();
    if (bytes <= 0)
        return manager;
    auto *cache = new PictureDiskCache(manager);
    cache->setCacheDirectory(m_directory);
    cache->setMaximumCacheSize(bytes);
    manager->setCache(cache);
    return manager;
}

PictureCacheFactory *PictureCacheFactory::forUserCache()
{
    static PictureCacheFactory factory(
        QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
        + QStringLiteral("/pictures"));
    return &factory;
}

}  // namespace velmora
