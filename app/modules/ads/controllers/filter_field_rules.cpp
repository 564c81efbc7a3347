/*
 * Turns the text values of filter fields into ids, number pairs, keys and colours, and turns
 * choices back into value text and Persian labels. The functions keep no state between calls; what
 * they need arrives as arguments, and range fields carry theirs in a RangeBounds. A range usually
 * runs from the schema numbers through fromField, then through apply or applyTyped, and ends in
 * rangeValueText and rangeLabel. Unreadable input gives an empty result, a fallback or no value
 * instead of an exception from the parsing done here.
 */
#include "filter_field_rules.h"

#include "core/utils/digit_helpers.h"
#include "modules/ads/models/ads_reading.h"

#include <QJSValue>
#include <QJsonDocument>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace velmora::ads::filterfield {

using Json = nlohmann::ordered_json;

const QString kWholeCountryName = QStringLiteral("همه ایران");

namespace {

// A whole number in decimal with an optional sign and nothing else.
std::optional<qint64> parseWhole(const QString &text)
{
    // The pattern refuses leading blanks, which toLongLong would skip; ok then refuses digits that
    // do not fit in 64 bits.
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    if (!whole.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// A list item's id: a whole JSON number, or a text holding one; 0 for anything else.
qint64 jsonItemId(const Json &item)
{
    // A fraction such as 3.0 is no integer to the JSON library, so it ends as 0 and is dropped by
    // addOnce.
    if (item.is_number_integer())
        return item.get<qint64>();
    if (item.is_string())
        return parseWhole(QString::fromStdString(item.get<std::string>())).value_or(0);
    return 0;
}

void addOnce(QList<qint64> &ids, qint64 id)
{
    // 0 is the mark for an unreadable id, so this one test drops both unreadable and negative
    // entries.
    if (id > 0 && !ids.contains(id))
        ids.append(id);
}

QString joinNames(const QList<AdCategoryFilterOption> &options, const QStringList &keys,
                  const QString &value, bool cleanNames)
{
    QStringList names;
    for (const AdCategoryFilterOption &option : options) {
        if (keys.contains(optionKey(option)))
            names.append(cleanNames ? cleanBadgeName(option.name) : option.name);
    }
    return names.isEmpty() ? value : names.join(QStringLiteral("، "));
}

}  // namespace

AdCategoryFilterFieldModel fieldFromVariant(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<AdCategoryFilterFieldModel>())
        return value.value<AdCategoryFilterFieldModel>();
    // A JavaScript object handed over from QML can arrive wrapped in a QJSValue, and has to be
    // unwrapped before the map test below can succeed.
    QVariant plain = value;
    if (plain.metaType() == QMetaType::fromType<QJSValue>())
        plain = plain.value<QJSValue>().toVariant();
    if (plain.metaType() != QMetaType::fromType<QVariantMap>())
        return {};
    // The map goes through JSON text because fromJson takes the nlohmann type, not Qt's. A parse
    // or conversion that throws ends as an empty definition.
    const QByteArray text = QJsonDocument::fromVariant(plain).toJson(QJsonDocument::Compact);
    try {
        return AdCategoryFilterFieldModel::fromJson(Json::parse(text.toStdString()));
    } catch (...) {
        return {};
    }
}

// Location ------------------------------------------------------------------------------

bool isLocationMulti(const std::optional<QString> &inputType)
{
    // An absent input type becomes an empty text, which is not "radio", so the field then takes
    // several places.
    return inputType.value_or(QString()).trimmed().toLower() != QLatin1String("radio");
}

QList<qint64> parseLocationSelection(const QString &text)
{
    QList<qint64> ids;
    if (text.isEmpty())
        return ids;
    // Bracketed text that does not decode to an array drops to the comma split below, where pieces
    // such as "[3" and "x]" are no whole numbers and are skipped.
    if (text.startsWith(u'[') && text.endsWith(u']')) {
        const Json decoded = parseJsonText(text.toStdString());
        if (decoded.is_array()) {
            for (const Json &item : decoded)
                addOnce(ids, jsonItemId(item));
            return ids;
        }
    }
    for (const QString &part : text.split(u','))
        addOnce(ids, parseWhole(part.trimmed()).value_or(0));
    return ids;
}

QString locationValueText(const QList<qint64> &selected, bool multi)
{
    if (!multi)
        return selected.isEmpty() ? QString() : QString::number(selected.first());
    // Sorting a copy makes the text independent of the order of taps: both 17, 3 and 3, 17 give
    // "[3,17]".
    QList<qint64> sorted = selected;
    std::sort(sorted.begin(), sorted.end());
    QStringList parts;
    for (qint64 id : sorted)
        parts.append(QString::number(id));
    return u'[' + parts.join(u',') + u']';
}

QString locationLabel(const QList<qint64> &selected, const QHash<qint64, QString> &names)
{
    if (selected.isEmpty())
        return QString();
    // The whole country outranks other ids in the selection, and its name does not have to be in
    // the map.
    if (selected.contains(kWholeCountryId))
        return kWholeCountryName;
    QStringList known;
    for (qint64 id : selected) {
        const auto found = names.constFind(id);
        // Ids without a name are left out of the count too. Five selected ids of which three are
        // known give the first name followed by " و 2 مورد دیگر".
        if (found != names.constEnd())
            known.append(*found);
    }
    if (known.isEmpty())
        return QString();
    std::sort(known.begin(), known.end());
    if (known.size() == 1)
        return known.first();
    return known.first() + QStringLiteral(" و ") + QString::number(known.size() - 1)
           + QStringLiteral(" مورد دیگر");
}

QSet<qint64> collectLeafDescendants(qint64 id,
                                    const QHash<qint64, QList<LocationFlatModel>> &children)
{
    // Walks the tree with a stack instead of recursion, so depth costs no call stack. walked
    // starts with the given id and receives a child before it is queued, which keeps a parent from
    // being expanded twice. A child flagged with children but without any listed adds nothing to
    // the result.
    QSet<qint64> leaves;
    QSet<qint64> walked{id};
    QList<qint64> pending{id};
    while (!pending.isEmpty()) {
        const qint64 parent = pending.takeLast();
        for (const LocationFlatModel &child : children.value(parent)) {
            if (child.id == kWholeCountryId || child.id == id)
                continue;
            if (child.hasChildren) {
                if (!walked.contains(child.id)) {
                    walked.insert(child.id);
                    pending.append(child.id);
                }
            } else {
                leaves.insert(child.id);
            }
        }
    }
    return leaves;
}

// Range ---------------------------------------------------------------------------------

RangeMode rangeMode(const std::optional<QString> &formatType)
{
    // Letter case is ignored but blanks are not trimmed; a format that is absent or unknown ends
    // as Number.
    const QString mode = formatType.value_or(QString()).toLower();
    if (mode == QLatin1String("year"))
        return RangeMode::Year;
    if (mode == QLatin1String("price"))
        return RangeMode::Price;
    return RangeMode::Number;
}

std::optional<qint64> schemaInt(const QVariant &number)
{
    if (!number.isValid() || number.isNull())
        return std::nullopt;
    // 1990.7 becomes 1990 and -2.5 becomes -2. The size limit lies below 2^53, where a double
    // still holds whole numbers exactly, so the cast can neither overflow nor lose digits.
    if (number.metaType() == QMetaType::fromType<double>()) {
        const double value = std::trunc(number.toDouble());
        if (!std::isfinite(value) || std::fabs(value) > 9.0e15)
            return std::nullopt;
        return qint64(value);
    }
    bool ok = false;
    const qint64 value = number.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

bool rangeNeedsTextFallback(const AdCategoryFilterFieldModel &field)
{
    // step is not tested, because fromField can replace a missing step by 1, while a missing bound
    // has no such substitute.
    return !schemaInt(field.min) || !schemaInt(field.max) || !schemaInt(field.minSlider)
           || !schemaInt(field.maxSlider);
}

RangeBounds RangeBounds::fromField(const AdCategoryFilterFieldModel &field)
{
    RangeBounds bounds;
    // An absent bound reads as 0 here and can no longer be told from a real 0;
    // rangeNeedsTextFallback is the test that tells them apart.
    bounds.minLimit = schemaInt(field.min).value_or(0);
    bounds.maxLimit = schemaInt(field.max).value_or(0);
    bounds.minSlider = schemaInt(field.minSlider).value_or(0);
    bounds.maxSlider = schemaInt(field.maxSlider).value_or(0);
    // std::clamp is undefined when its lower end is above its upper end, so clampToSlider depends
    // on this order.
    if (bounds.maxSlider < bounds.minSlider)
        std::swap(bounds.minSlider, bounds.maxSlider);
    // snap and divisions divide by step, so a zero or negative step from the schema must not get
    // through.
    bounds.step = std::max<qint64>(1, schemaInt(field.step).value_or(1));
    return bounds;
}

qint64 RangeBounds::snap(qint64 v) const
{
    // The second clamp matters when the span is no multiple of the step. On a slider from 0 to 10
    // with step 4, 9 gives 2.25 steps and settles at 8, while 10 gives 2.5 steps, rounds to 12 and
    // is brought back to 10. The upper end therefore stays reachable.
    const qint64 c = clampToSlider(v);
    const double k = std::round(double(c - minSlider) / double(step));
    return clampToSlider(minSlider + qint64(k) * step);
}

std::pair<qint64, qint64> RangeBounds::apply(qint64 a, qint64 b) const
{
    a = clampToSlider(a);
    b = clampToSlider(b);
    // Ordering before snapping is enough, since snap never turns a smaller value into a larger one
    // than its partner's.
    if (b < a)
        std::swap(a, b);
    return {snap(a), snap(b)};
}

std::pair<qint64, qint64> RangeBounds::applyTyped(qint64 a, qint64 b) const
{
    if (b < a)
        std::swap(a, b);
    // On a slider from 0 to 100 with step 10, typed 250 and 47 are first ordered to 47 and 250,
    // then become 50 and 250. Clamping as apply does would cut 250 to 100 and lose what was typed.
    const auto settle = [this](qint64 v) { return withinSlider(v) ? snap(v) : v; };
    return {settle(a), settle(b)};
}

qint64 RangeBounds::divisions() const
{
    const qint64 span = maxSlider - minSlider;
    // Whole division drops the remainder: a span of 10 with step 4 gives 2 divisions, and with
    // step 20 it gives 0.
    return span >= 1 ? span / step : 0;
}

std::optional<std::pair<qint64, qint64>> parseRangeValue(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // Pieces after the second are ignored, so "1|2|3" reads as 1 and 2.
    const QStringList pieces = trimmed.split(u'|');
    if (pieces.size() < 2)
        return std::nullopt;
    const std::optional<qint64> a = readTypedNumber(pieces.at(0).trimmed());
    const std::optional<qint64> b = readTypedNumber(pieces.at(1).trimmed());
    if (!a || !b)
        return std::nullopt;
    return std::make_pair(*a, *b);
}

bool isRangeValueValid(const RangeBounds &bounds, qint64 a, qint64 b)
{
    return bounds.withinLimits(a) && bounds.withinLimits(b);
}

QString rangeValueText(qint64 lower, qint64 upper)
{
    return QString::number(lower) + u'|' + QString::number(upper);
}

QString formatMoneyFromRaw(const QString &raw)
{
    const QString digits = normalizeToAsciiDigits(raw);
    if (digits.isEmpty())
        return QString();
    return toPersianDigits(addThousandsSeparator(digits)) + QStringLiteral(" تومان");
}

QString rangeLabel(RangeMode mode, qint64 lower, qint64 upper)
{
    const QString between = QStringLiteral(" تا ");
    // Each price goes through formatMoneyFromRaw by itself, so the currency word appears after
    // both numbers.
    if (mode == RangeMode::Price)
        return formatMoneyFromRaw(QString::number(lower)) + between
               + formatMoneyFromRaw(QString::number(upper));
    return toPersianDigits(QString::number(lower)) + between
           + toPersianDigits(QString::number(upper));
}

QString rangeHintText(RangeMode mode, const RangeBounds &bounds)
{
    const QString between = QStringLiteral(" تا ");
    // The hint shows the limits and not the slider's ends, because the limits are what
    // isRangeValueValid checks.
    const QString minText = QString::number(bounds.minLimit);
    const QString maxText = QString::number(bounds.maxLimit);
    switch (mode) {
    // Limits of 1390 and 1400 are followed by 2011 and 2021 in brackets. The added Gregorian years
    // keep ASCII digits, unlike the Persian digits before them.
    case RangeMode::Year:
        return QStringLiteral("محدودهٔ مجاز سال: ") + toPersianDigits(minText) + between
               + toPersianDigits(maxText) + QStringLiteral(" (میلادی: ")
               + QString::number(bounds.minLimit + kJalaliToGregorian) + between
               + QString::number(bounds.maxLimit + kJalaliToGregorian) + u')';
    case RangeMode::Price:
        return QStringLiteral("محدودهٔ مجاز مبلغ: ") + formatMoneyFromRaw(minText) + between
               + formatMoneyFromRaw(maxText);
    // Number leaves the switch for the plain hint below, which also serves as the return for the
    // whole function.
    case RangeMode::Number:
        break;
    }
    return QStringLiteral("مقدار مجاز: ") + toPersianDigits(minText) + between
           + toPersianDigits(maxText);
}

QString formatAmountInput(const QString &typed)
{
    const QString digits = normalizeToAsciiDigits(typed);
    return digits.isEmpty() ? QString() : toPersianDigits(addThousandsSeparator(digits));
}

QString formatNumberInput(const QString &typed)
{
    return toPersianDigits(normalizeToAsciiDigits(typed));
}

std::optional<qint64> readTypedNumber(const QString &typed)
{
    const QString digits = normalizeToAsciiDigits(typed);
    if (digits.isEmpty())
        return std::nullopt;
    // ok turns false when the digits exceed 64 bits, so an overlong entry gives no number and not
    // a wrong one.
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// Selection and badge --------------------------------------------------------------------

QString optionKey(const AdCategoryFilterOption &option)
{
    // Only a JSON null falls back to the id; a value of 0 or an empty string still counts as the
    // key.
    return reading::text(option.value.is_null() ? option.id : option.value);
}

bool isSelectionSingle(const std::optional<QString> &inputType)
{
    // Compared as it stands, so "Radio" means multiple choice here but single choice in
    // isBadgeSingle.
    return inputType.value_or(QString()) == QLatin1String("radio");
}

bool isBadgeSingle(const std::optional<QString> &inputType)
{
    return inputType.value_or(QStringLiteral("checkbox")).toLower() == QLatin1String("radio");
}

QStringList readKeys(const QString &value)
{
    QStringList keys;
    for (const QString &piece : value.split(u',')) {
        const QString key = piece.trimmed();
        if (!key.isEmpty() && !keys.contains(key))
            keys.append(key);
    }
    return keys;
}

// The list is taken by value, so the caller's keys stay as they were and the changed list has to
// be taken from the return value.
QStringList toggleKey(QStringList keys, const QString &key)
{
    if (keys.contains(key))
        keys.removeAll(key);
    else
        keys.append(key);
    return keys;
}

QString selectionLabel(const QList<AdCategoryFilterOption> &options, const QStringList &keys,
                       const QString &value)
{
    return joinNames(options, keys, value, false);
}

QString badgeLabel(const QList<AdCategoryFilterOption> &options, const QStringList &keys,
                   const QString &value)
{
    return joinNames(options, keys, value, true);
}

QString normalizeOptionSearch(const QString &text)
{
    // The Unicode option widens \s beyond ASCII, so that a no-break space, for one, is folded as
    // well.
    static const QRegularExpression blanks(QStringLiteral("\\s+"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    QString result = toAsciiDigits(text.trimmed());
    // These two swaps let a name written with Arabic letters match a search typed on a Persian
    // keyboard, and the other way round.
    result.replace(QChar(0x064A), QChar(0x06CC));
    result.replace(QChar(0x0643), QChar(0x06A9));
    result.replace(blanks, QStringLiteral(" "));
    return result.toLower();
}

QList<int> matchingOptions(const QList<AdCategoryFilterOption> &options, const QString &search)
{
    const QString needle = normalizeOptionSearch(search);
    QList<int> shown;
    for (int i = 0; i < options.size(); ++i) {
        // Name and search text pass through the same normaliser, otherwise equal words could
        // differ. The result holds positions in options, which stay valid only while that list is
        // unchanged.
        if (needle.isEmpty() || normalizeOptionSearch(options.at(i).name).contains(needle))
            shown.append(i);
    }
    return shown;
}

QString cleanBadgeName(const QString &name)
{
    // U+200C, the zero-width non-joiner common in Persian words, is listed by itself because \s
    // does not cover it.
    static const QRegularExpression wordAndSeparators(
        QStringLiteral("^برچسب[\\s\\x{200C}\\-:]+"), QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression word(QStringLiteral("^برچسب"));
    const QString trimmed = name.trimmed();
    QString rest = trimmed;
    if (wordAndSeparators.match(rest).hasMatch())
        rest.remove(wordAndSeparators);
    else
        rest.remove(word);
    rest = rest.trimmed();
    // A name made up of nothing but the word would end empty, so the trimmed name is kept to leave
    // the badge a label.
    return rest.isEmpty() ? trimmed : rest;
}

QColor parseHexColor(const QString &text, const QColor &fallback)
{
    if (text.isEmpty())
        return fallback;
    QString hex = text;
    // Lengths 6 and 7 are the forms without alpha. "#1A2B3C" first becomes "ff#1A2B3C", and
    // removing the hash wherever it stands then gives "ff1A2B3C", which is opaque.
    if (hex.size() == 6 || hex.size() == 7)
        hex.prepend(QStringLiteral("ff"));
    const qsizetype hash = hex.indexOf(u'#');
    if (hash >= 0)
        hex.remove(hash, 1);
    static const QRegularExpression hexDigits(QStringLiteral("^[0-9A-Fa-f]+$"));
    if (!hexDigits.match(hex).hasMatch())
        return fallback;
    bool ok = false;
    const quint64 value = hex.toULongLong(&ok, 16);
    if (!ok)
        return fallback;
    // fromRgba keeps the top byte as alpha, whereas building a QColor straight from a QRgb would
    // ignore it.
    return QColor::fromRgba(QRgb(value & 0xFFFFFFFFu));
}

}  // namespace velmora::ads::filterfield
