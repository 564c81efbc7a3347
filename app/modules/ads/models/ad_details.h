#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

namespace velmora::ads {

// The signed-in viewer's relation to the ad.
struct ViewerState
{
    nlohmann::ordered_json id;  // kept as received (null when absent)
    bool isAuthenticated = false;
    bool bookmarked = false;
    bool liked = false;
    nlohmann::ordered_json support;  // kept as received

    static ViewerState fromJson(const nlohmann::ordered_json &json);
    // Each given value replaces the old one; `id`, `isAuthenticated` and `support` stay.
    ViewerState copyWith(std::optional<bool> bookmarked = std::nullopt,
                         std::optional<bool> liked = std::nullopt) const;

    bool operator==(const ViewerState &) const = default;
};

struct AdOwner
{
    qint64 id = 0;
    QString name;
    std::optional<QString> mobile;
    std::optional<QString> avatar;

    static AdOwner fromJson(const nlohmann::ordered_json &json);
    bool operator==(const AdOwner &) const = default;
};

// Carries nothing: the reader only checks that "expired" is an object (or absent).
struct AdExpired
{
    static AdExpired fromJson(const nlohmann::ordered_json &json);
    bool operator==(const AdExpired &) const = default;
};

// Amounts are texts exactly as the service writes them; nothing is computed from them.
struct AdPrice
{
    bool negotiated = false;
    QString currency;
    std::optional<QString> sale;
    std::optional<QString> real;
    std::optional<QString> text;
    qint64 discountPercent = 0;
    bool isMortage = false;
    std::optional<QString> mortageAmount;

    static AdPrice fromJson(const nlohmann::ordered_json &json);
    bool operator==(const AdPrice &) const = default;
};

struct AdGalleryItem
{
    qint64 id = 0;
    std::optional<QString> title;
    QString url;
    bool main = false;

    static AdGalleryItem fromJson(const nlohmann::ordered_json &json);
    bool operator==(const AdGalleryItem &) const = default;
};

// One row of the attributes table; "installment" rows have a display of their own.
struct AdAttributeGroup
{
    QString label;
    QString type;
    nlohmann::ordered_json values = nlohmann::ordered_json::array();  // items as received

    // Fails when "values" is neither a list nor null.
    static AdAttributeGroup fromJson(const nlohmann::ordered_json &json);
    bool operator==(const AdAttributeGroup &) const = default;
};

// The full ad of the detail page. A read either yields the whole record or fails with a
// Type ApiException; no partial record is built.
struct AdDetails
{
    qint64 id = 0;
    QString name;
    QString description;
    QString thumbnail;
    AdPrice price;
    QList<AdAttributeGroup> attributesGrouped;
    bool hasGallery = false;
    QList<AdGalleryItem> gallery;
    qint64 categoryId = 0;
    QString categoryName;
    QString createdAt;
    QString createdAtHuman;
    AdExpired expired;
    QString locationText;
    std::optional<QString> areaName;
    QString shopName;
    AdOwner owner;
    QStringList tags;
    ViewerState viewerState;
    QString webUrl;
    QString fullUrl;

    // `json` is the answer's "data" object, or an empty object when it had none.
    static AdDetails fromJson(const nlohmann::ordered_json &json);
    // The same ad with another viewer state (after a like or save toggle).
    AdDetails copyWith(const ViewerState &viewerState) const;

    bool operator==(const AdDetails &) const = default;
};

}  // namespace velmora::ads
