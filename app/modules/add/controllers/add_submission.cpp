/*
 * Turns the wizard's raw values into the base part of an ad request, and a failed request's text
 * into a message for the user. The value side reads loosely typed JSON through small converters
 * that yield a number, a 0/1 flag or trimmed text, then lays these over a copy of the entered
 * values. The message side looks for a JSON body inside the failure text and falls back to fixed
 * texts when it yields no message. The functions keep no state between calls, so they can be
 * called in any order.
 */
#include "add_submission.h"
#include "modules/add/models/add_reading.h"

#include "core/services/api_service.h"

#include <QRegularExpression>

#include <cmath>

namespace velmora::add {

using nlohmann::ordered_json;

namespace {

// The "failed" pair serves when no message can be read at all; the "unknown" pair below serves
// when the answer is a JSON object whose message is null or missing.
const QString kCreateFailed = QStringLiteral("ثبت آگهی با خطا مواجه شد.");
const QString kEditFailed = QStringLiteral("ویرایش آگهی با خطا مواجه شد.");
const QString kCreateUnknown = QStringLiteral("ثبت آگهی با خطای ناشناخته مواجه شد.");
const QString kEditUnknown = QStringLiteral("ویرایش آگهی با خطای ناشناخته مواجه شد.");
const QString kInvalidToken = QStringLiteral("توکن نامعتبر یا کاربر یافت نشد.");
// Matched against the service's text, so written as the service writes it.
const QString kInvalidTokenMarker = QStringLiteral("توکن نامعتبر");

// Missing, null or not present: "".
QString valueText(const ordered_json &value)
{
    return value.is_null() ? QString() : textForm(value);
}

// 1 for a true-looking value (non-zero integer, true, "1", "true", "on", "yes", "y"), else 0.
int normalizeBoolTo01(const ordered_json &value)
{
    if (value.is_boolean())
        return value.get<bool>() ? 1 : 0;
    if (value.is_number_integer())
        return value.get<qint64>() != 0 ? 1 : 0;
    if (value.is_string()) {
        const QString text = textForm(value).trimmed().toLower();
        static const QStringList kTrue = {QStringLiteral("1"), QStringLiteral("true"),
                                          QStringLiteral("on"), QStringLiteral("yes"),
                                          QStringLiteral("y")};
        return kTrue.contains(text) ? 1 : 0;
    }
    return 0;
}

// Writes an absent number as JSON null, so its key stays in the request.
ordered_json orNull(const std::optional<qint64> &value)
{
    return value ? ordered_json(*value) : ordered_json();
}

}  // namespace

// Reads a whole number from a JSON number or text; flags, null, lists and objects give none.
// Fractions are cut toward zero, so -2.7 becomes -2.
std::optional<qint64> parsePayloadInt(const ordered_json &value)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_float()) {
        const double real = value.get<double>();
        if (!std::isfinite(real))
            return std::nullopt;
        return qint64(std::trunc(real));
    }
    if (!value.is_string())
        return std::nullopt;
    QString text = textForm(value).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // The fraction must go before the filter below, which drops separators and would otherwise
    // join its digits to the whole part.
    text = wholePartOfAmount(text);
    QString digits;
    for (const QChar c : text) {
        if ((c >= u'0' && c <= u'9') || c == u'-')
            digits += c;
    }
    if (digits.isEmpty())
        return std::nullopt;
    bool ok = false;
    // A minus sign is kept wherever it stands, so filtered text like "12-5" fails here and gives
    // none, as does a number too large for 64 bits.
    const qint64 number = digits.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

ordered_json buildBaseFields(const ordered_json &baseValues, bool isRent)
{
    ordered_json fields = ordered_json::object();
    if (baseValues.is_object()) {
        // Copying first lets keys unknown to this function through unchanged, while the
        // assignments below replace the ones it normalizes. The two rent keys are left out because
        // their amounts travel in the nested "rent" object.
        for (auto it = baseValues.begin(); it != baseValues.end(); ++it) {
            if (it.key() == kRentPriceKey || it.key() == kRentDepositKey)
                continue;
            fields[it.key()] = it.value();
        }
    }

    const QString name = valueText(field(baseValues, "name")).trimmed();
    const QString description = valueText(field(baseValues, "description")).trimmed();
    const QString shopName = valueText(field(baseValues, "shop_name")).trimmed();
    std::optional<QString> areaName;
    if (baseValues.is_object() && baseValues.contains("area_name")) {
        const QString area = valueText(baseValues.at("area_name")).trimmed();
        if (!area.isEmpty())
            areaName = area;
    }
    const qint64 discount = parsePayloadInt(field(baseValues, "discount_percent")).value_or(0);
    const int negotiated = normalizeBoolTo01(field(baseValues, "negotiated"));
    std::optional<qint64> price = parsePayloadInt(field(baseValues, "price"));
    const std::optional<qint64> rentPrice = parsePayloadInt(field(baseValues, kRentPriceKey));
    const std::optional<qint64> deposit = parsePayloadInt(field(baseValues, kRentDepositKey));

    // Negotiation wins over rent. With rent price 500 and deposit 1000, a negotiated ad sends a
    // null "price", otherwise 500; the "rent" object carries 500 and 1000 either way.
    if (negotiated == 1)
        price.reset();
    else if (isRent)
        price = rentPrice;

    fields["name"] = name.toStdString();
    fields["description"] = description.toStdString();
    fields["shop_name"] = shopName.isEmpty() ? ordered_json() : ordered_json(shopName.toStdString());
    // A blank area name overwrites nothing, unlike a blank shop name, which is sent as null.
    if (areaName)
        fields["area_name"] = areaName->toStdString();
    fields["type"] = isRent ? "rent" : "sale";
    fields["discount_percent"] = discount;
    fields["negotiated"] = negotiated;
    fields["price"] = orNull(price);
    if (isRent) {
        ordered_json rent = ordered_json::object();
        rent["price"] = orNull(rentPrice);
        rent["mortage"] = orNull(deposit);
        fields["rent"] = std::move(rent);
    } else {
        // The copy loop may have brought a "rent" entry along; a sale must not carry it.
        fields.erase("rent");
    }
    return fields;
}

QString submitFailureMessage(const QString &failureText, bool isEditMode)
{
    QString stripped = failureText;
    if (stripped.startsWith(QLatin1String("Exception:")))
        stripped = stripped.mid(10).trimmed();

    QString cut = stripped.trimmed();
    const qsizetype brace = cut.indexOf(u'{');
    const qsizetype bracket = cut.indexOf(u'[');
    qsizetype start = -1;
    // With both signs present the earlier one opens the body. With one missing (-1), the larger
    // index is the one found: "HTTP 422: {...}" gives 10 and -1, so the cut is at 10.
    if (brace >= 0 && bracket >= 0)
        start = std::min(brace, bracket);
    else
        start = std::max(brace, bracket);
    if (start >= 0)
        cut = cut.mid(start).trimmed();

    QString message;
    bool decodedObject = false;
    if (cut.startsWith(u'{') || cut.startsWith(u'[')) {
        const ordered_json decoded = parseJsonText(cut.toStdString());
        if (decoded.is_object()) {
            decodedObject = true;
            const ordered_json &text = field(decoded, "message");
            message = text.is_null() ? (isEditMode ? kEditUnknown : kCreateUnknown)
                                     : textForm(text);
        }
    }
    // Handles brace text that did not decode to an object, such as unquoted keys: "{message: Not
    // found, code: 4}" yields "Not found", since the capture ends at a comma or closing brace.
    if (!decodedObject && cut.startsWith(u'{')) {
        static const QRegularExpression kMessage(QStringLiteral("message\\s*:\\s*([^,}]+)"));
        const QRegularExpressionMatch match = kMessage.match(cut);
        if (match.hasMatch())
            message = match.captured(1).trimmed();
    }
    if (message.isEmpty()) {
        // Searches the text from before the cut, because the marker may stand ahead of the body. A
        // message that was read takes precedence over this check.
        if (stripped.contains(kInvalidTokenMarker))
            return kInvalidToken;
        return isEditMode ? kEditFailed : kCreateFailed;
    }
    return message;
}

}  // namespace velmora::add
