/*
 * Turns one ad of an answer into a record and works out the texts its card shows. fromJson keeps
 * the price lines, locations and picture address as sent; trimming, Persian digits and
 * placeholders come in only when the display methods run. The shared readers fill in defaults for
 * absent keys and throw on containers of the wrong kind. The address check at the end also serves
 * the avatars of the follow records.
 */
#include "ad_card_model.h"

#include "core/utils/digit_helpers.h"
#include "follows_reading.h"

#include <QUrl>

namespace velmora::follows {

namespace r = reading;

AdCardModel AdCardModel::fromJson(const nlohmann::ordered_json &json)
{
    AdCardModel ad;
    ad.id = r::number(json, "id", 0);
    ad.name = r::firstText(json, {"name", "title"}).value_or(QString());

    const auto &image = r::field(json, "imageUrl");
    if (!image.is_null()) {
        if (!image.is_string())
            r::wrongKind("imageUrl", "a text");
        const QString url = QString::fromStdString(image.get<std::string>());
        if (!url.trimmed().isEmpty())
            ad.imageUrl = url;
    }

    for (const auto &item : r::listOrEmpty(json, "price"))
        ad.price.append(r::textForm(item));

    ad.locations = r::textForm(r::field(json, "locations"));
    // Absent means the service did not say: a draft waiting for review.
    ad.status = r::present(json, "status") ? r::number(json, "status", 0) : 2;
    ad.verified = r::present(json, "verified") ? r::number(json, "verified", 0) : 2;

    const QString owner = r::textForm(r::field(json, "owner_name"));
    // Read even when owner_name is filled, so a "user" of the wrong kind fails the ad either way.
    // Its name counts only when owner_name is absent or empty.
    const auto &user = r::objectOrEmpty(json, "user");
    if (!owner.isEmpty())
        ad.ownerName = owner;
    else if (r::present(user, "name"))
        ad.ownerName = r::textForm(r::field(user, "name"));
    return ad;
}

QString AdCardModel::displayTitle() const
{
    const QString title = name.trimmed();
    return title.isEmpty() ? QStringLiteral("بدون عنوان") : title;
}

QString AdCardModel::displayPlace() const
{
    return locations.trimmed();
}

QString AdCardModel::displayOwner() const
{
    const QString owner = ownerName.value_or(QString()).trimmed();
    return owner.isEmpty() ? QStringLiteral("کاربر") : owner;
}

QStringList AdCardModel::extractPrices() const
{
    QStringList prices;
    for (const QString &line : price) {
        // A null item was stored as an empty text and drops out here: ["100", null, " "] shows the
        // single price ۱۰۰.
        const QString shown = toPersianDigits(line.trimmed());
        if (!shown.isEmpty())
            prices.append(shown);
    }
    if (prices.isEmpty())
        prices.append(QStringLiteral("نامشخص"));
    return prices;
}

QString AdCardModel::safeImageUrl() const
{
    const QString url = imageUrl.value_or(QString()).trimmed();
    return isLoadableImageUrl(url) ? url : QString();
}

// The order of the checks decides: suspended beats rejected, and rejected beats draft. With status
// 2, verified 0 gives rejected, while the defaults 2 and 2 give draft. Pairs that match no check,
// such as 1 and 5, reach the last line.
AdCardModel::StatusMeta AdCardModel::statusMeta(qint64 status, qint64 verified)
{
    if (status == 0)
        return {QStringLiteral("تعلیق شده"), QStringLiteral("#D32F2F"), QStringLiteral("block")};
    if (verified == 0)
        return {QStringLiteral("رد شده"), QStringLiteral("#C62828"), QStringLiteral("cancel")};
    if (status == 2)
        return {QStringLiteral("پیش‌نویس"), QStringLiteral("#616161"), QStringLiteral("edit_note")};
    if (verified == 2)
        return {QStringLiteral("در انتظار تأیید"), QStringLiteral("#EF6C00"), QStringLiteral("schedule")};
    if (status == 1 && verified == 1)
        return {QStringLiteral("فعال"), QStringLiteral("#2E7D32"), QStringLiteral("check_circle")};
    return {QStringLiteral("نامشخص"), QStringLiteral("#9E9E9E"), QStringLiteral("help_outline")};
}

bool isLoadableImageUrl(const QString &url)
{
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && !parsed.host().isEmpty()
           && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

}  // namespace velmora::follows
