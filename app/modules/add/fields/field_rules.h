#pragma once

// The rules of the posting form's field editors: how stored values are read, how typed
// amounts are cleaned and shown, the discount summary, the instalment map of a custom
// field, the slider's bounds and snapping, the selection's summary and report, and the
// validation texts. The QML field views only lay out and call these (through
// AddFieldRules below), so the rules are tested without a view.

#include "modules/add/models/add_form_model.h"

#include <QJSValue>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <nlohmann/json.hpp>

#include <optional>

namespace velmora::add::fields {

using Json = nlohmann::ordered_json;

// A money entry keeps at most this many digits: amounts stay far inside 64 bits and the
// discount arithmetic below never overflows.
inline constexpr int kMaxMoneyDigits = 15;
// Gregorian year = Jalali year + this, plain arithmetic (the form asks for a year only).
inline constexpr qint64 kGregorianOffset = 621;

// ---- Display of digit texts ----
// Persian digits grouped by three with ","; "" when the text holds no digit.
QString formatDisplayFromAscii(const QString &text);
// formatDisplayFromAscii + " تومان"; "" when the text holds no digit.
QString formatMoneyFromRaw(const QString &text);
// Persian digits without separators; "" when the text holds no digit.
QString formatCountDisplay(const QString &text);
// The ASCII digits of a typed amount, cut to kMaxMoneyDigits.
QString moneyDigits(const QString &text);
// A stored value in text form, trimmed: texts as they are, whole numbers in decimal,
// flags as true/false, none as "".
QString storedText(const Json &value);
// How a money entry shows a stored amount: the whole part of its text form (the request body
// cuts a stored amount at its decimal point too), grouped in Persian digits.
QString storedAmountDisplay(const Json &value);

// ---- Price field ----
// The price field's integer reading: none -> none; a whole number itself; another number
// truncated; a text trimmed and parsed as a decimal integer with an optional sign.
std::optional<qint64> parsePriceInt(const Json &value);
// "1" (trimmed) or true.
bool readNegotiated(const Json &value);
// parsePriceInt, none or negative -> 0; no upper bound.
int readDiscountPercent(const Json &value);
// The slider position of a discount: clamped to 0..99.
int discountSliderPosition(int percent);
// amount × (100 − percent) / 100, rounded to the nearest integer with halves away from
// zero; the factor is clamped to 0..100. Exact for every 64-bit amount.
qint64 discountedAmount(qint64 amount, int percent);
// The summary line under the discount slider. `rent` chooses the rent form with the rent
// and deposit texts; otherwise the price text counts. An amount counts when its digits
// parse as a 64-bit integer.
QString discountSummary(bool rent, int percent, const QString &priceText,
                        const QString &rentText, const QString &depositText);

// ---- Installment field ----
// "yes" when the stored status, as text in lower case, is "yes"; else "no".
QString readInstallmentStatus(const Json &value);
// What an amount or count entry writes: its ASCII digits, none when no digit is left.
Json installmentEntryValue(const QString &text, bool money);
// The custom field's adapters over one map stored under the field's name.
Json customInstallmentGet(const Json &stored, const QString &key);
// The new stored value after writing `key`: a map, or none once the map is empty.
Json customInstallmentSet(const Json &stored, const QString &key, const Json &value);

// ---- Slider field ----
struct SliderConfig
{
    qint64 min = 0;
    qint64 max = 1;
    qint64 step = 1;
    QString formatType;
    bool operator==(const SliderConfig &) const = default;
};
// What the form step passes to the slider for a definition: min, else min_slider, else 0;
// max, else max_slider, else min + 1; step, else 1, and 1 when not positive; each made
// whole by dropping the fraction; the format type in lower case. A maximum below the
// minimum gives a zero-width range at the minimum.
SliderConfig sliderConfigFor(const CustomFieldDefinition &definition);
// The whole part of a definition number (a whole number, a real, or a text of one).
std::optional<qint64> definitionInt(const QVariant &value);
// A stored slider value: none -> none; numbers truncated; a text (Persian or Arabic-Indic
// digits allowed, "," groups ignored) keeps its sign and whole part: "12.5" -> 12,
// "-5" -> -5, "1,402" -> 1402; anything else none.
std::optional<qint64> readSliderValue(const Json &value);
qint64 clampSlider(const SliderConfig &config, qint64 value);
// Clamp, then the nearest step from min (halves upward), then clamp again.
qint64 snapSlider(const SliderConfig &config, qint64 value);
// (max − min) / step when the range is at least 1 wide, else 0 (a continuous slider).
int sliderDivisions(const SliderConfig &config);
QString sliderRangeLine(const SliderConfig &config);

// ---- Selection field ----
// The text form of an option value or stored value as the selection compares them.
QString selectionValueText(const Json &value);
// The index of the option shown by a single selection, -1 for none.
int singleSelectionIndex(const QList<FieldOption> &options, const Json &value);
// The chosen value texts read from a stored multi value (list, comma text, or scalar).
QStringList parseMultiValue(const Json &value);
QString multiSummaryText(const QList<FieldOption> &options, const QStringList &selected);
// The option values chosen, in option order; none when no option is chosen.
Json multiReport(const QList<FieldOption> &options, const QStringList &selected);

// ---- Length-limited text entries ----
struct LimitedEdit
{
    QString text;
    int caret = -1;  // where the caret goes when the text was cut; -1 when it was not
};
// An edit of an entry limited to `limit` characters (UTF-16 units), from `before` to `after`:
// what the user adds may not take the text past the limit (the end of what was inserted is
// dropped), while a text that was already longer, a stored one, is kept whole and may only get
// shorter. A limit of 0 or below limits nothing.
LimitedEdit limitedEdit(const QString &before, const QString &after, int limit);

// ---- Validation texts ("" when valid) ----
// A text longer than its limit, which only a stored text can be: the user is asked to shorten it.
QString maxLengthError(int limit, const QString &text);
QString requiredTextError(bool required, const QString &text);
QString linkError(bool required, const QString &text);
QString singleSelectionError(bool required, bool chosen);
QString multiSelectionError(bool required, const QStringList &selected);
QString installmentCountError(const QString &status, const QString &countText);

}  // namespace velmora::add::fields

namespace velmora::add {

// The field rules for the QML views: `AddFieldRules.formatMoneyFromRaw("1250000")`.
// Values cross as QML values (undefined for none).
class AddFieldRules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE QString formatDisplayFromAscii(const QString &text) const;
    Q_INVOKABLE QString formatMoneyFromRaw(const QString &text) const;
    Q_INVOKABLE QString formatCountDisplay(const QString &text) const;
    Q_INVOKABLE QString moneyDigits(const QString &text) const;
    Q_INVOKABLE QString digits(const QString &text) const;
    Q_INVOKABLE QString persianDigits(const QString &text) const;
    Q_INVOKABLE QString storedText(const QVariant &value) const;
    Q_INVOKABLE QString storedAmountDisplay(const QVariant &value) const;

    Q_INVOKABLE bool readNegotiated(const QVariant &value) const;
    Q_INVOKABLE int readDiscountPercent(const QVariant &value) const;
    Q_INVOKABLE int discountSliderPosition(int percent) const;
    Q_INVOKABLE QString discountSummary(bool rent, int percent, const QString &priceText,
                                        const QString &rentText, const QString &depositText) const;

    Q_INVOKABLE QString readInstallmentStatus(const QVariant &value) const;
    Q_INVOKABLE QVariant installmentEntryValue(const QString &text, bool money) const;
    Q_INVOKABLE QVariant customInstallmentGet(const QVariant &stored, const QString &key) const;
    // Takes and gives script values, so the map keeps its key order.
    Q_INVOKABLE QJSValue customInstallmentSet(const QJSValue &stored, const QString &key,
                                              const QJSValue &value) const;

    // {min, max, step, formatType} for a CustomFieldDefinition value.
    Q_INVOKABLE QVariantMap sliderConfig(const QVariant &definition) const;

    // `options`: a list of FieldOption values (a definition's `options`).
    Q_INVOKABLE int singleSelectionIndex(const QVariant &options, const QVariant &value) const;
    Q_INVOKABLE QStringList parseMultiValue(const QVariant &value) const;
    Q_INVOKABLE QString multiSummaryText(const QVariant &options, const QStringList &selected) const;
    Q_INVOKABLE QVariant multiReport(const QVariant &options, const QStringList &selected) const;
    Q_INVOKABLE QString optionValueText(const QVariant &option) const;

    // {text, caret} as limitedEdit gives them.
    Q_INVOKABLE QVariantMap limitedEdit(const QString &before, const QString &after, int limit) const;
    Q_INVOKABLE QString maxLengthError(int limit, const QString &text) const;
    Q_INVOKABLE QString requiredTextError(bool required, const QString &text) const;
    Q_INVOKABLE QString linkError(bool required, const QString &text) const;
    Q_INVOKABLE QString singleSelectionError(bool required, bool chosen) const;
    Q_INVOKABLE QString multiSelectionError(bool required, const QStringList &selected) const;
    Q_INVOKABLE QString installmentCountError(const QString &status, const QString &countText) const;

    // A text that changes only when the definitions change: the form step rebuilds its
    // field views on a new definition, never on a value change.
    Q_INVOKABLE QString definitionsKey(const QVariant &baseFields, const QVariant &customFields) const;
    Q_INVOKABLE QString categoryPathText(const QVariant &path, const QString &categoryName) const;
};

}  // namespace velmora::add
