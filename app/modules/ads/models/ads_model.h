#pragma once

#include <QColor>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <nlohmann/json.hpp>

#include <optional>

namespace velmora::ads {

// One small coloured label of an ad; caption and colours come from the service.
struct AdBadge
{
    Q_GADGET
    Q_PROPERTY(QString key MEMBER key CONSTANT)
    Q_PROPERTY(QString label MEMBER label CONSTANT)
    Q_PROPERTY(QColor backgroundColor READ backgroundQColor CONSTANT)
    Q_PROPERTY(QColor textColor READ textQColor CONSTANT)

public:
    static constexpr quint32 kDefaultBackground = 0xFF9E9E9E;  // grey
    static constexpr quint32 kDefaultText = 0xFFFFFFFF;        // white

    QString key;
    QString label;
    quint32 backgroundColor = kDefaultBackground;  // ARGB
    quint32 textColor = kDefaultText;              // ARGB

    // Never fails: a colour it cannot read takes its default.
    static AdBadge fromJson(const nlohmann::ordered_json &json);
    // Colours as "#rrggbb" in lower case; the alpha is not written.
    nlohmann::ordered_json toJson() const;

    QColor backgroundQColor() const { return QColor::fromRgba(backgroundColor); }
    QColor textQColor() const { return QColor::fromRgba(textColor); }

    bool operator==(const AdBadge &) const = default;

private:
    // Six hex digits (with or without "#") are opaque, eight keep their alpha; the first
    // "#" is dropped wherever it stands; anything unreadable gives `fallback`.
    static quint32 parseColor(const nlohmann::ordered_json &value, quint32 fallback);
};

// One ad of any list of ads (the ads index, and the saved and liked lists of other modules).
struct AdModel
{
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QString imageUrl READ imageUrlText CONSTANT)
    Q_PROPERTY(QStringList price MEMBER price CONSTANT)
    Q_PROPERTY(bool isPinned MEMBER isPinned CONSTANT)
    Q_PROPERTY(QString shopName MEMBER shopName CONSTANT)
    Q_PROPERTY(qint64 ownerId MEMBER ownerId CONSTANT)
    Q_PROPERTY(QString ownerName MEMBER ownerName CONSTANT)
    Q_PROPERTY(QString locations MEMBER locations CONSTANT)
    Q_PROPERTY(QString publishedAtHuman MEMBER publishedAtHuman CONSTANT)
    Q_PROPERTY(QVariantList badges READ badgeList CONSTANT)
    Q_PROPERTY(bool hasMortgage READ hasMortgage CONSTANT)
    Q_PROPERTY(QString mortgage READ mortgageText CONSTANT)
    Q_PROPERTY(bool hasDiscount READ hasDiscount CONSTANT)
    Q_PROPERTY(QString discount READ discountText CONSTANT)
    Q_PROPERTY(qint64 status MEMBER status CONSTANT)
    Q_PROPERTY(qint64 verified MEMBER verified CONSTANT)

public:
    qint64 id = 0;
    QString name;
    std::optional<QString> imageUrl;  // never ""
    QStringList price;                // empty texts dropped
    bool isPinned = false;
    QString shopName;
    qint64 ownerId = 0;
    QString ownerName;
    QString locations;
    QString publishedAtHuman;
    QList<AdBadge> badges;            // only those with a caption
    std::optional<QString> mortgage;  // the deposit of a rental
    std::optional<QString> discount;
    qint64 status = 2;
    qint64 verified = 2;

    // Fails (Type ApiException) only when "badges" or "price" is neither a list nor null.
    static AdModel fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;

    QString imageUrlText() const { return imageUrl.value_or(QString()); }
    QVariantList badgeList() const;
    bool hasMortgage() const { return mortgage.has_value(); }
    QString mortgageText() const { return mortgage.value_or(QString()); }
    bool hasDiscount() const { return discount.has_value(); }
    QString discountText() const { return discount.value_or(QString()); }

    bool operator==(const AdModel &) const = default;
};

}  // namespace velmora::ads
