#include "core/services/picture_cache.h"

#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QQmlEngine>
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
    auto *manager = new QNetworkAccessManager(parent);
    auto *cache = new PictureDiskCache(manager);
    cache->setCacheDirectory(m_directory);
    cache->setMaximumCacheSize(m_maximumBytes);
    manager->setCache(cache);
    return manager;
}

void PictureCacheFactory::install(QQmlEngine *engine)
{
    // The engine keeps a plain pointer: the factory lives as long as the process.
    static PictureCacheFactory factory(
        QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
        + QStringLiteral("/pictures"));
    engine->setNetworkAccessManagerFactory(&factory);
}

}  // namespace velmora
