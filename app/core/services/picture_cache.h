#pragma once

#include "core/services/picture_limits.h"

#include <QString>

namespace velmora {

// The network clients of the QML engine (it asks for one per thread it loads on): each bounds
// its downloads like every picture client (PictureLimits) and keeps the pictures it downloads
// (list cards, gallery, avatars) in a bounded disk cache in the user's cache folder, answering
// from there while the service's cache headers allow. Only answers whose content type is a
// picture are stored, and a kept picture that no longer decodes is dropped and downloaded
// again; the REST client has its own client without any cache.
class PictureCacheFactory : public BoundedDownloadFactory
{
public:
    static constexpr qint64 kDefaultMaximumBytes = 100 * 1024 * 1024;

    explicit PictureCacheFactory(QString directory, qint64 maximumBytes = kDefaultMaximumBytes);

    QNetworkAccessManager *create(QObject *parent) override;

    const QString &directory() const { return m_directory; }

    // The factory for the pictures folder of the user's cache location; it lives as long as
    // the process, as the engines that use it keep a plain pointer.
    static PictureCacheFactory *forUserCache();

private:
    QString m_directory;
    qint64 m_maximumBytes;
};

}  // namespace velmora
