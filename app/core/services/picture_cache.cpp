#include "core/services/picture_cache.h"

#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QStandardPaths>

namespace velmora {

namespace {

// Keeps an answer only when it is a picture.
class PictureDiskCache : public QNetworkDiskCache
{
public:
    using QNetworkDiskCache::QNetworkDiskCache;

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

PictureCacheFactory::PictureCacheFactory(QString directory, qint64 maximumBytes)
    : m_directory(std::move(directory)), m_maximumBytes(maximumBytes)
{
}

QNetworkAccessManager *PictureCacheFactory::create(QObject *parent)
{
    QNetworkAccessManager *manager = BoundedDownloadFactory::create(parent);
    auto *cache = new PictureDiskCache(manager);
    cache->setCacheDirectory(m_directory);
    cache->setMaximumCacheSize(m_maximumBytes);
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
