/*
 * Reads stored JSON values and typed texts for a form's price, instalment, slider, selection and
 * text fields, and turns them into display lines, values to store and error texts. The free
 * functions hold the rules and keep no state between calls, so a result depends on the arguments
 * alone. Digit texts are reduced to ASCII digits for parsing or storing and turned into Persian
 * digits for display. The AddFieldRules methods at the end convert QML values to Json, call the
 * function of the same name and convert the result back, with null becoming undefined.
 */
#include "field_rules.h"

#include "core/utils/digit_helpers.h"
#include "modules/add/controllers/add_values.h"
#include "modules/add/models/add_reading.h"
#include "modules/ads/models/category_flat_model.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmora::add::fields {

namespace {

// The leading space belongs to the suffix, so callers append it directly to a formatted amount.
const QString kToman = QStringLiteral(" تومان");

// Gives none both for an empty text and for a number past 9223372036854775807, so callers need a
// single check for "no usable amount".
std::optional<qint64> parseAsciiDigits(const QString &digits)
{
    if (digits.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 n = digits.toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

// Drops the fraction toward zero, so 3.7 gives 3 and -3.7 gives -3; NaN and infinities give none.
std::optional<qint64> truncated(double number)
{
    if (!std::isfinite(number))
        return std::nullopt;
    const double whole = std::trunc(number);
    // Converting a double outside the qint64 range is undefined behaviour in C++. The bound sits a
    // little inside the real limit of about 9.223e18, so the cast below stays defined.
    if (whole >= 9.2e18 || whole <= -9.2e18)
        return std::nullopt;
    return qint64(whole);
}

// Persian and Arabic-Indic digits as ASCII; every other character kept.
QString asciiDigitsKeepingOthers(const QString &text)
{
    // Signs, separators and decimal marks must survive here, because readSliderValue still has to
    // interpret them after the digits are converted.
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const ushort u = c.unicode();
        // The two digit blocks are contiguous, so the offset from the block's zero is the digit
        // itself: U+06F4 minus U+06F0 is 4, giving '4'.
        if (u >= 0x06F0 && u <= 0x06F9)
            out.append(QChar(u'0' + (u - 0x06F0)));
        else if (u >= 0x0660 && u <= 0x0669)
            out.append(QChar(u'0' + (u - 0x0660)));
        else
            out.append(c);
    }
    return out;
}

// Adds no thousands separators, which keeps a year such as 1402 in one piece.
QString persianNumber(qint64 n)
{
    return toPersianDigits(QString::number(n));
}

}  // namespace

QString formatDisplayFromAscii(const QString &text)
{
    const QString digits = normalizeToAsciiDigits(text);
    if (digits.isEmpty())
        return {};
    return toPersianDigits(addThousandsSeparator(digits));
}

QString formatMoneyFromRaw(const QString &text)
{
    // The unit is added only when there is an amount, so an empty entry does not show a lone
    // currency name.
    const QString shown = formatDisplayFromAscii(text);
    return shown.isEmpty() ? QString() : shown + kToman;
}

QString formatCountDisplay(const QString &text)
{
    return toPersianDigits(normalizeToAsciiDigits(text));
}

QString moneyDigits(const QString &text)
{
    // Cutting from the left keeps the leading digits and drops the sixteenth onward. The largest
    // result, 999999999999999, always parses as qint64.
    return normalizeToAsciiDigits(text).left(kMaxMoneyDigits);
}

// The common text form behind the status, amount and selection readers, so a number 3 and a text
// "3" compare equal once they pass through here.
QString storedText(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::string:
        return QString::fromStdString(value.get<std::string>()).trimmed();
    case Json::value_t::number_integer:
        return QString::number(value.get<qint64>());
    case Json::value_t::number_unsigned:
        // Read as quint64 so that a value above the signed maximum keeps its digits.
        return QString::number(value.get<quint64>());
    case Json::value_t::number_float: {
        const double d = value.get<double>();
        // Below 9.0e15 a whole double is exact, as it is under 2^53, and the cast loses nothing:
        // 1250000.0 reads "1250000".
        if (std::isfinite(d) && std::trunc(d) == d && std::fabs(d) < 9.0e15)
            return QString::number(qint64(d));
        // Seventeen significant digits are enough to identify any double, at the price of a long
        // text for some: 0.1 becomes "0.10000000000000001", while 12.5 stays "12.5".
        return QString::number(d, 'g', 17);
    }
    case Json::value_t::boolean:
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::null:
        return {};
    default:
        // Lists and objects come out as their JSON text, so they are neither empty nor mistaken
        // for a missing value.
        return QString::fromStdString(value.dump());
    }
}

QString storedAmountDisplay(const Json &value)
{
    // The fraction has to go before formatting, which works on digits alone and knows no decimal
    // point.
    return formatDisplayFromAscii(wholePartOfAmount(storedText(value)));
}

// ---- Price field ----

std::optional<qint64> parsePriceInt(const Json &value)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_float())
        return truncated(value.get<double>());
    if (value.is_string()) {
        const QString text = QString::fromStdString(value.get<std::string>()).trimmed();
        // Matches the whole trimmed text in ASCII digits, so "12.5", "1,000", an empty text and
        // Persian digits all give none. readSliderValue is the more lenient reader.
        static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
        if (!integer.match(text).hasMatch())
            return std::nullopt;
        // The pattern does not limit the length, so the conversion can still overflow; ok is false
        // then and the result is none.
        bool ok = false;
        const qint64 n = text.toLongLong(&ok);
        return ok ? std::optional<qint64>(n) : std::nullopt;
    }
    return std::nullopt;
}

bool readNegotiated(const Json &value)
{
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>()).trimmed() == QLatin1String("1");
    // Numbers end here too: a stored number 1 is not read as negotiated, while the text "1" is.
    return false;
}

int readDiscountPercent(const Json &value)
{
    const std::optional<qint64> n = parsePriceInt(value);
    if (!n || *n < 0)
        return 0;
    // Caps before narrowing to int. A stored 3000000000 gives 2147483647 instead of a wrapped,
    // possibly negative, percentage.
    return int(qMin<qint64>(*n, std::numeric_limits<int>::max()));
}

int discountSliderPosition(int percent)
{
    return qBound(0, percent, 99);
}

// For amount 12345 and percent 10 the factor is 90, q is 123 and r is 45. The remainder part is
// 4050, which rounds to 41, and 123 * 90 + 41 gives 11111 for an exact 11110.5.
qint64 discountedAmount(qint64 amount, int percent)
{
    // The percentage is widened before the subtraction so that an extreme negative int cannot
    // overflow it.
    const qint64 factor = std::clamp<qint64>(100 - qint64(percent), 0, 100);
    // amount × factor / 100 split so that no product leaves 64 bits:
    // amount = q·100 + r  ⇒  amount·factor/100 = q·factor + r·factor/100.
    const qint64 q = amount / 100;
    const qint64 r = amount % 100;  // same sign as amount
    // Only this remainder product needs rounding, since q * factor is already whole.
    const qint64 part = r * factor;  // |part| < 10000
    // Halves away from zero.
    const qint64 rounded = part >= 0 ? (part + 50) / 100 : -((-part + 50) / 100);
    // With a factor of at most 100 the result is never larger in magnitude than the amount, so
    // neither the product nor the sum can overflow.
    return q * factor + rounded;
}

QString discountSummary(bool rent, int percent, const QString &priceText,
                        const QString &rentText, const QString &depositText)
{
    // Both the heading and the amounts use the clamped value, so a stored 250 is shown and
    // calculated as 99 percent.
    const int p = discountSliderPosition(percent);
    const QString head = p > 0 ? toPersianDigits(QString::number(p)) + QStringLiteral("٪ تخفیف")
                               : QStringLiteral("بدون تخفیف");
    // Returns none when the text has no digits or too many for qint64; the caller then leaves that
    // amount out of the line. With 20 percent, "1,250,000" is shown as one million.
    const auto shown = [p](const QString &text) -> std::optional<QString> {
        const std::optional<qint64> amount = parseAsciiDigits(normalizeToAsciiDigits(text));
        if (!amount)
            return std::nullopt;
        return formatMoneyFromRaw(QString::number(discountedAmount(*amount, p)));
    };
    if (!rent) {
        const std::optional<QString> price = shown(priceText);
        if (!price)
            return head;
        // At zero percent the factor is 100 and the amount is unchanged, so the label speaks of a
        // final price rather than a price after discount.
        return head
               + (p > 0 ? QStringLiteral(" (قیمت بعد از تخفیف: ") : QStringLiteral(" (قیمت نهایی: "))
               + *price + QStringLiteral(")");
    }
    // Rent and deposit are independent: either may be missing, and without both the heading stands
    // alone with no empty brackets.
    QStringList parts;
    if (const auto r = shown(rentText))
        parts.append(QStringLiteral("اجاره: ") + *r);
    if (const auto d = shown(depositText))
        parts.append(QStringLiteral("ودیعه: ") + *d);
    if (parts.isEmpty())
        return head;
    return head + QStringLiteral(" (") + parts.join(QStringLiteral("، ")) + QStringLiteral(")");
}

// ---- Installment field ----

QString readInstallmentStatus(const Json &value)
{
    // The "1" that customInstallmentSet stores reads as "no" here, so a custom field's status has
    // to go through customInstallmentGet first, which turns it into "yes".
    return storedText(value).toLower() == QLatin1String("yes") ? QStringLiteral("yes")
                                                               : QStringLiteral("no");
}

Json installmentEntryValue(const QString &text, bool money)
{
    // Only money is cut to kMaxMoneyDigits; a count keeps all its digits. The value is stored as a
    // text, and null tells customInstallmentSet to remove the entry.
    const QString digits = money ? moneyDigits(text) : normalizeToAsciiDigits(text);
    return digits.isEmpty() ? Json() : Json(digits.toStdString());
}

namespace {
// The one key whose value is translated: callers see "yes" or "no", while the stored map holds "1"
// or "0".
const QString kStatusKey = QStringLiteral("installment_status");
}

Json customInstallmentGet(const Json &stored, const QString &key)
{
    // This check comes before the status rule, so without a map even the status is null rather
    // than "no".
    if (!stored.is_object())
        return Json();
    const std::string k = key.toStdString();
    // A missing key becomes null instead of letting at() throw.
    const Json entry = stored.contains(k) ? stored.at(k) : Json();
    if (key == kStatusKey) {
        const QString t = storedText(entry).toLower();
        // storedText has already turned a number 1 and a boolean true into text, so those forms
        // count as well. A map without a status gives "no".
        const bool yes = t == QLatin1String("1") || t == QLatin1String("true") || t == QLatin1String("yes");
        return Json(yes ? "yes" : "no");
    }
    return entry;
}

Json customInstallmentSet(const Json &stored, const QString &key, const Json &value)
{
    // Works on a copy, and any stored value that is not an object is replaced by a fresh map.
    Json map = stored.is_object() ? stored : Json::object();
    const std::string k = key.toStdString();
    if (key == kStatusKey) {
        // The status is written even for null or "no", as "0". Once written it is never erased
        // here, so the map no longer becomes empty.
        map[k] = storedText(value).toLower() == QLatin1String("yes") ? "1" : "0";
    } else if (value.is_null() || (value.is_string() && storedText(value).isEmpty())) {
        // Null and blank text both remove the key; erasing an absent key does nothing.
        map.erase(k);
    } else {
        // Kept exactly as given, including spaces around a text, since trimming is used only for
        // the emptiness test.
        map[k] = value;
    }
    return map.empty() ? Json() : map;
}

// ---- Slider field ----

std::optional<qint64> definitionInt(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return truncated(value.toDouble());
    case QMetaType::QString: {
        bool ok = false;
        // Parsed as a double so that "12.9" is accepted and becomes 12; a text naming an infinity
        // is rejected by truncated.
        const double d = value.toString().trimmed().toDouble(&ok);
        return ok ? truncated(d) : std::nullopt;
    }
    default: {
        bool ok = false;
        const qint64 n = value.toLongLong(&ok);
        return ok ? std::optional<qint64>(n) : std::nullopt;
    }
    }
}

SliderConfig sliderConfigFor(const CustomFieldDefinition &definition)
{
    SliderConfig config;
    std::optional<qint64> min = definitionInt(definition.min);
    // The fallback is used only when min is absent or unreadable; a min of 0 counts as given and
    // minSlider is ignored.
    if (!min)
        min = definitionInt(definition.minSlider);
    config.min = min.value_or(0);
    std::optional<qint64> max = definitionInt(definition.max);
    if (!max)
        max = definitionInt(definition.maxSlider);
    // Depends on config.min being settled first. With a minimum of 10 and no maximum the range is
    // 10 to 11.
    config.max = max.value_or(config.min + 1);
    // A maximum below the minimum cannot be clamped into: a single allowed value.
    if (config.max < config.min)
        config.max = config.min;
    const qint64 step = definitionInt(definition.step).value_or(1);
    // A step of 0.5 has been truncated to 0 by now and becomes 1, which keeps the divisions in
    // snapSlider and sliderDivisions defined.
    config.step = step > 0 ? step : 1;
    // sliderRangeLine compares with lower-case names, so "Price" must be lowered here to be
    // recognised.
    config.formatType = definition.formatType.toLower();
    return config;
}

std::optional<qint64> readSliderValue(const Json &value)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_unsigned())
        return std::nullopt;  // beyond qint64: no usable value
    if (value.is_number_float())
        return truncated(value.get<double>());
    if (!value.is_string())
        return std::nullopt;
    // Digits are converted first because the pattern below accepts ASCII digits only.
    QString text = asciiDigitsKeepingOthers(QString::fromStdString(value.get<std::string>()).trimmed());
    // Group separators (ASCII and Arabic) and blanks inside the number are ignored.
    text.remove(QLatin1Char(',')).remove(QChar(0x066C)).remove(QChar(0x060C)).remove(QLatin1Char(' '));
    // The decimal mark may be a point or the Arabic one, U+066B, and the fraction is matched but
    // not captured. At least one digit must precede it, so "12." reads 12 and ".5" gives none.
    static const QRegularExpression number(QStringLiteral("^([+-]?)([0-9]+)(?:[.\\x{066B}][0-9]*)?$"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // The digits are parsed without their sign. The result is at most the qint64 maximum, so
    // negating it below cannot overflow.
    const std::optional<qint64> whole = parseAsciiDigits(m.captured(2));
    if (!whole)
        return std::nullopt;
    return m.captured(1) == QLatin1String("-") ? -*whole : *whole;
}

qint64 clampSlider(const SliderConfig &config, qint64 value)
{
    // qBound needs a minimum no larger than its maximum. The qMax keeps that true for a config
    // that did not come from sliderConfigFor.
    return qBound(config.min, value, qMax(config.min, config.max));
}

qint64 snapSlider(const SliderConfig &config, qint64 value)
{
    const qint64 c = clampSlider(config, value);
    const qint64 s = qMax<qint64>(1, config.step);
    // Adding 0.5 before floor picks the nearest step, halves upward. With min 0, max 10 and step
    // 4, a value of 6 gives 2 steps and lands on 8.
    const double steps = std::floor(double(c - config.min) / double(s) + 0.5);
    // The second clamp matters when the range is not a multiple of the step: in the same range a
    // value of 10 rounds to 3 steps, or 12, and comes back to 10, so the maximum stays reachable.
    return clampSlider(config, config.min + s * qint64(steps));
}

int sliderDivisions(const SliderConfig &config)
{
    const qint64 width = config.max - config.min;
    if (width < 1)
        return 0;
    // A partial last step is not counted: 0 to 10 by 4 gives 2. A step wider than the range also
    // gives 0.
    return int(qMin<qint64>(width / qMax<qint64>(1, config.step), std::numeric_limits<int>::max()));
}

QString sliderRangeLine(const SliderConfig &config)
{
    if (config.formatType == QLatin1String("price")) {
        return QStringLiteral("محدودهٔ مجاز مبلغ: ") + formatMoneyFromRaw(QString::number(config.min))
               + QStringLiteral(" تا ") + formatMoneyFromRaw(QString::number(config.max));
    }
    // Both calendars are shown, the Gregorian years in ASCII digits: 1402 + 621 gives 2023.
    if (config.formatType == QLatin1String("year")) {
        return QStringLiteral("محدودهٔ مجاز سال: ") + persianNumber(config.min) + QStringLiteral(" تا ")
               + persianNumber(config.max) + QStringLiteral(" (میلادی: ")
               + QString::number(config.min + kGregorianOffset) + QStringLiteral(" تا ")
               + QString::number(config.max + kGregorianOffset) + QStringLiteral(")");
    }
    // Every other format type, including an empty one, gets the plain range without unit or
    // grouping.
    return QStringLiteral("مقدار مجاز: ") + persianNumber(config.min) + QStringLiteral(" تا ")
           + persianNumber(config.max);
}

// ---- Selection field ----

QString selectionValueText(const Json &value)
{
    // Texts are returned untrimmed, unlike in storedText, so a stored " 3 " does not match the
    // option 3.
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return storedText(value);
}

int singleSelectionIndex(const QList<FieldOption> &options, const Json &value)
{
    if (value.is_null())
        return -1;
    const QString wanted = selectionValueText(value);
    for (int i = 0; i < options.size(); ++i) {
        // Options are compared by their decimal text, so a stored 3, 3.0 or "3" selects the same
        // one. If two options share a value, the first wins.
        if (QString::number(options.at(i).value) == wanted)
            return i;
    }
    return -1;
}

QStringList parseMultiValue(const Json &value)
{
    QStringList out;
    // Keeps the first occurrence of each text and the order of arrival, so the text "3, 5,,3"
    // gives "3" and "5".
    const auto add = [&out](const QString &text) {
        if (!out.contains(text))
            out.append(text);
    };
    if (value.is_null())
        return out;
    if (value.is_array()) {
        for (const Json &item : value) {
            // Null items are skipped because their text form would be an empty, meaningless
            // choice.
            if (!item.is_null())
                add(selectionValueText(item));
        }
    } else if (value.is_string()) {
        const QStringList pieces = QString::fromStdString(value.get<std::string>()).split(QLatin1Char(','));
        for (const QString &piece : pieces) {
            const QString trimmed = piece.trimmed();
            if (!trimmed.isEmpty())
                add(trimmed);
        }
    } else {
        // A lone number or flag is treated as a list of one.
        add(selectionValueText(value));
    }
    return out;
}

QString multiSummaryText(const QList<FieldOption> &options, const QStringList &selected)
{
    const QString hint = QStringLiteral("یک یا چند گزینه را انتخاب کنید");
    QStringList labels;
    // Goes through the options, not the selection, so labels follow option order and a selected
    // value with no matching option is not counted.
    for (const FieldOption &option : options) {
        if (selected.contains(QString::number(option.value)))
            labels.append(option.label);
    }
    if (labels.isEmpty())
        return hint;
    if (labels.size() <= 2)
        return labels.join(QStringLiteral("، "));
    // Two labels are named and the rest counted: with four chosen, the first two are followed by
    // "2" others.
    return labels.mid(0, 2).join(QStringLiteral("، ")) + QStringLiteral(" و ")
           + QString::number(labels.size() - 2) + QStringLiteral(" مورد دیگر");
}

Json multiReport(const QList<FieldOption> &options, const QStringList &selected)
{
    Json list = Json::array();
    for (const FieldOption &option : options) {
        // Reports the option's own value rather than the selected text. Values that match no
        // option are dropped, so a stored value can shrink when it is read by parseMultiValue and
        // reported again.
        if (selected.contains(QString::number(option.value)))
            list.push_back(option.value);
    }
    return list.empty() ? Json() : list;
}

// ---- Length-limited text entries ----

LimitedEdit limitedEdit(const QString &before, const QString &after, int limit)
{
    // With limit 5, "abcd" changed to "abXYcd" is one unit too long. The texts share "ab" and
    // "cd", so of the two inserted units one is kept, giving "abXcd" with the caret at 3.
    const qsizetype allowed = qMax<qsizetype>(limit, before.size());
    if (limit <= 0 || after.size() <= allowed)
        return {after, -1};
    // The inserted part lies between what the two texts share at their start and at their end.
    qsizetype head = 0;
    while (head < before.size() && head < after.size() && before.at(head) == after.at(head))
        ++head;
    // The end match stops where the start match ended, so repeated characters are not counted
    // twice: from "aa" to "aaa" the head is 2 and the tail 0.
    qsizetype tail = 0;
    while (tail < before.size() - head && tail < after.size() - head
           && before.at(before.size() - 1 - tail) == after.at(after.size() - 1 - tail))
        ++tail;
    const qsizetype inserted = after.size() - head - tail;
    // Takes the whole excess from the insertion, so the result is exactly allowed units long, or
    // one less when a surrogate pair is dropped.
    qsizetype kept = qMax<qsizetype>(0, inserted - (after.size() - allowed));
    // Never keep half of a surrogate pair.
    if (kept > 0 && after.at(head + kept - 1).isHighSurrogate())
        --kept;
    return {after.left(head + kept) + after.right(tail), int(head + kept)};
}

// ---- Validation texts ----

QString maxLengthError(int limit, const QString &text)
{
    // Counts UTF-16 units as limitedEdit does, so a text that limitedEdit has cut to the limit is
    // never reported here.
    if (limit <= 0 || text.size() <= limit)
        return {};
    return QStringLiteral("این متن بیش از ") + persianNumber(limit)
           + QStringLiteral(" حرف است؛ لطفاً آن را کوتاه کنید.");
}

QString requiredTextError(bool required, const QString &text)
{
    // Spaces alone do not satisfy a required field.
    return required && text.trimmed().isEmpty() ? QStringLiteral("این فیلد الزامی است.") : QString();
}

QString linkError(bool required, const QString &text)
{
    // Checks presence only; the form of the link is not examined.
    return required && text.trimmed().isEmpty() ? QStringLiteral("لطفاً لینک را وارد کنید.") : QString();
}

QString singleSelectionError(bool required, bool chosen)
{
    return required && !chosen ? QStringLiteral("لطفاً یک گزینه را انتخاب کنید.") : QString();
}

QString multiSelectionError(bool required, const QStringList &selected)
{
    return required && selected.isEmpty() ? QStringLiteral("لطفاً حداقل یک گزینه را انتخاب کنید.")
                                          : QString();
}

QString installmentCountError(const QString &status, const QString &countText)
{
    // A count without any digit is treated as missing. The status must be exactly "yes", the form
    // both status readers return.
    return status == QLatin1String("yes") && normalizeToAsciiDigits(countText).isEmpty()
               ? QStringLiteral("تعداد اقساط را وارد کنید.")
               : QString();
}

}  // namespace velmora::add::fields

namespace velmora::add {

namespace f = fields;

namespace {

CustomFieldDefinition customDefinition(const QVariant &value)
{
    // A value that does not hold this type gives a default-constructed definition, so callers get
    // no signal of a failed conversion.
    return value.value<CustomFieldDefinition>();
}

// A list of FieldOption values as QML passes a definition's `options`.
QList<FieldOption> optionList(const QVariant &value)
{
    QList<FieldOption> options;
    // Anything that cannot become a list gives no options, so selections then find no match.
    const QVariantList items = value.canConvert<QVariantList>() ? value.toList() : QVariantList();
    for (const QVariant &item : items) {
        // Foreign items are skipped, and the index from singleSelectionIndex counts only the items
        // kept here.
        if (item.canConvert<FieldOption>())
            options.append(item.value<FieldOption>());
    }
    return options;
}

}  // namespace

// The f:: prefix is required in these wrappers: inside the class the bare name would find the
// member itself and not the free function.
QString AddFieldRules::formatDisplayFromAscii(const QString &text) const { return f::formatDisplayFromAscii(text); }
QString AddFieldRules::formatMoneyFromRaw(const QString &text) const { return f::formatMoneyFromRaw(text); }
QString AddFieldRules::formatCountDisplay(const QString &text) const { return f::formatCountDisplay(text); }
QString AddFieldRules::moneyDigits(const QString &text) const { return f::moneyDigits(text); }
QString AddFieldRules::digits(const QString &text) const { return normalizeToAsciiDigits(text); }
QString AddFieldRules::persianDigits(const QString &text) const { return toPersianDigits(text); }
QString AddFieldRules::storedText(const QVariant &value) const { return f::storedText(variantToJson(value)); }
QString AddFieldRules::storedAmountDisplay(const QVariant &value) const
{
    return f::storedAmountDisplay(variantToJson(value));
}

bool AddFieldRules::readNegotiated(const QVariant &value) const { return f::readNegotiated(variantToJson(value)); }
int AddFieldRules::readDiscountPercent(const QVariant &value) const
{
    return f::readDiscountPercent(variantToJson(value));
}
int AddFieldRules::discountSliderPosition(int percent) const { return f::discountSliderPosition(percent); }
QString AddFieldRules::discountSummary(bool rent, int percent, const QString &priceText,
                                       const QString &rentText, const QString &depositText) const
{
    return f::discountSummary(rent, percent, priceText, rentText, depositText);
}

QString AddFieldRules::readInstallmentStatus(const QVariant &value) const
{
    return f::readInstallmentStatus(variantToJson(value));
}
QVariant AddFieldRules::installmentEntryValue(const QString &text, bool money) const
{
    const Json value = f::installmentEntryValue(text, money);
    // An invalid QVariant reaches QML as undefined, the sign for "no value" used across these
    // wrappers.
    return value.is_null() ? QVariant() : jsonToVariant(value);
}
QVariant AddFieldRules::customInstallmentGet(const QVariant &stored, const QString &key) const
{
    const Json value = f::customInstallmentGet(variantToJson(stored), key);
    return value.is_null() ? QVariant() : jsonToVariant(value);
}
QJSValue AddFieldRules::customInstallmentSet(const QJSValue &stored, const QString &key,
                                             const QJSValue &value) const
{
    const Json result = f::customInstallmentSet(jsValueToJson(stored), key, jsValueToJson(value));
    // The script engine is needed to build the returned map. An object that no QML engine knows
    // has none, and the call then gives undefined even if the map has entries.
    QJSEngine *engine = qjsEngine(this);
    return result.is_null() || !engine ? QJSValue(QJSValue::UndefinedValue) : jsonToJsValue(engine, result);
}

QVariantMap AddFieldRules::sliderConfig(const QVariant &definition) const
{
    const f::SliderConfig config = f::sliderConfigFor(customDefinition(definition));
    return {{QStringLiteral("min"), config.min},
            {QStringLiteral("max"), config.max},
            {QStringLiteral("step"), config.step},
            {QStringLiteral("formatType"), config.formatType}};
}

int AddFieldRules::singleSelectionIndex(const QVariant &options, const QVariant &value) const
{
    return f::singleSelectionIndex(optionList(options), variantToJson(value));
}
QStringList AddFieldRules::parseMultiValue(const QVariant &value) const
{
    return f::parseMultiValue(variantToJson(value));
}
QString AddFieldRules::multiSummaryText(const QVariant &options, const QStringList &selected) const
{
    return f::multiSummaryText(optionList(options), selected);
}
QVariant AddFieldRules::multiReport(const QVariant &options, const QStringList &selected) const
{
    const Json list = f::multiReport(optionList(options), selected);
    return list.is_null() ? QVariant() : jsonToVariant(list);
}
QString AddFieldRules::optionValueText(const QVariant &option) const
{
    // Uses the same decimal text that the selection functions compare, so a view can look it up in
    // the list from parseMultiValue.
    return QString::number(option.value<FieldOption>().value);
}

QVariantMap AddFieldRules::limitedEdit(const QString &before, const QString &after, int limit) const
{
    const f::LimitedEdit edit = f::limitedEdit(before, after, limit);
    return {{QStringLiteral("text"), edit.text}, {QStringLiteral("caret"), edit.caret}};
}
QString AddFieldRules::maxLengthError(int limit, const QString &text) const
{
    return f::maxLengthError(limit, text);
}
QString AddFieldRules::requiredTextError(bool required, const QString &text) const
{
    return f::requiredTextError(required, text);
}
QString AddFieldRules::linkError(bool required, const QString &text) const { return f::linkError(required, text); }
QString AddFieldRules::singleSelectionError(bool required, bool chosen) const
{
    return f::singleSelectionError(required, chosen);
}
QString AddFieldRules::multiSelectionError(bool required, const QStringList &selected) const
{
    return f::multiSelectionError(required, selected);
}
QString AddFieldRules::installmentCountError(const QString &status, const QString &countText) const
{
    return f::installmentCountError(status, countText);
}

QString AddFieldRules::definitionsKey(const QVariant &baseFields, const QVariant &customFields) const
{
    // The full JSON of each definition goes into the key, base fields first, so a changed property
    // or a different order gives a new key.
    Json all = Json::array();
    for (const QVariant &item : baseFields.toList())
        all.push_back(item.value<BaseFieldDefinition>().toJson());
    for (const QVariant &item : customFields.toList())
        all.push_back(item.value<CustomFieldDefinition>().toJson());
    return QString::fromStdString(all.dump());
}

QString AddFieldRules::categoryPathText(const QVariant &path, const QString &categoryName) const
{
    QStringList names;
    for (const QVariant &item : path.toList())
        names.append(item.value<ads::FlatBreadcrumb>().name);
    // The category name is used only when the path has no entries, for example when it is
    // undefined.
    return names.isEmpty() ? categoryName : names.join(QStringLiteral(" / "));
}

}  // namespace velmora::add
