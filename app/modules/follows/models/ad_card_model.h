#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <nlohmann/json.hpp>

#include <optional>

namespace velmora::follows {

// One ad of the follows lists (the followings' feed, the user's own ads, a profile's ads).
struct AdCardModel
{
    qint64 id = 0;
    QString name;
    std::optional<QString> imageUrl;  // never blank
    QStringList price;                // untrimmed, as sent
    QString locations;
    qint64 status = 2;    // 0 suspended, 1 active, 2 draft
    qint64 verified = 2;  // 0 rejected, 1 approved, 2 waiting for review
    std::optional<QString> ownerName;

    // Fails with a Type ApiException when "price" is not a list, "user" not an object or
    // "imageUrl" not a text.
    static AdCardModel fromJson(const nlohmann::ordered_json &json);

    // What the card shows.
    QString displayTitle() const;       // the name trimmed, else "بدون عنوان"
    QString displayPlace() const;       // the locations trimmed
    QString displayOwner() const;       // the owner's name trimmed, else "کاربر"
    QStringList extractPrices() const;  // trimmed, Persian digits, blanks left out; else "نامشخص"
    // The picture address when it may be loaded (http or https), else "".
    QString safeImageUrl() const;

    struct StatusMeta
    {
        QString label;
        QString color;  // "#RRGGBB"
        QString icon;   // a standard icon name
    };
    static StatusMeta statusMeta(qint64 status, qint64 verified);
};

// Whether a picture address may be loaded: only http and https.
bool isLoadableImageUrl(const QString &url);

}  // namespace velmora::follows
