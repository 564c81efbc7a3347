#pragma once

// The rules of the filter sheet's field views (location, range, selection and badge): how
// each reads the value text it starts from, and which value text and label it reports after
// a change. The views only lay out and forward taps; everything a test should reach is here.

#include "modules/ads/models/category_model.h"
#include "modules/ads/models/location_flat_model.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <optional>
#include <utility>

namespace velmora::ads::filterfield {

// The whole country's id and the name the location field shows for it.
inline constexpr qint64 kWholeCountryId = 1;
extern const QString kWholeCountryName;  // "همه ایران"

// The field definition a view was given: the gadget itself, or (in tests and previews) a
// map in the service's JSON form. Anything else gives an empty definition.
AdCategoryFilterFieldModel fieldFromVariant(const QVariant &value);

// Location ------------------------------------------------------------------------------

// Several places unless the input type, trimmed and in lower case, is "radio".
bool isLocationMulti(const std::optional<QString> &inputType);
// The ids above 0 of a JSON list ([3,17], ["3"]) or, when the text is no JSON list, of its
// comma-separated parts ("3, 17", "17"); first occurrence first, each id once.
QList<qint64> parseLocationSelection(const QString &text);
// Several places: the ids sorted ascending as a JSON list without blanks ("[]" when none);
// one place: the first id in decimal, "" when none.
QString locationValueText(const QList<qint64> &selected, bool multi);
// "" for none, the whole-country name when it is chosen, else the first of the known names
// in code-unit order, followed by " و N مورد دیگر" when more are known.
QString locationLabel(const QList<qint64> &selected, const QHash<qint64, QString> &names);
// The ids of the leaves under `id`: children flagged with children are walked (once each,
// so a tree whose data loops back on itself still ends), every other child is a leaf; the
// whole country and `id` itself never belong to the result.
QSet<qint64> collectLeafDescendants(qint64 id,
                                    const QHash<qint64, QList<LocationFlatModel>> &children);

// Range ---------------------------------------------------------------------------------

enum class RangeMode { Number, Price, Year };

inline constexpr qint64 kJalaliToGregorian = 621;

RangeMode rangeMode(const std::optional<QString> &formatType);
// A schema number as a whole number, a fraction cut toward zero; none when absent.
std::optional<qint64> schemaInt(const QVariant &number);
// Whether the definition lacks one of the four bounds (the field is a plain text field then).
bool rangeNeedsTextFallback(const AdCategoryFilterFieldModel &field);

// The bounds of one range field, fixed when it starts.
struct RangeBounds
{
    qint64 minLimit = 0;
    qint64 maxLimit = 0;
    qint64 minSlider = 0;  // ordered: minSlider <= maxSlider
    qint64 maxSlider = 0;
    qint64 step = 1;       // at least 1

    static RangeBounds fromField(const AdCategoryFilterFieldModel &field);

    qint64 clampToSlider(qint64 v) const { return std::clamp(v, minSlider, maxSlider); }
    bool withinSlider(qint64 v) const { return v >= minSlider && v <= maxSlider; }
    bool withinLimits(qint64 v) const { return v >= minLimit && v <= maxLimit; }
    // Clamped, rounded to the nearest step from minSlider (halves away from zero), clamped.
    qint64 snap(qint64 v) const;
    // Clamped, ordered and snapped.
    std::pair<qint64, qint64> apply(qint64 a, qint64 b) const;
    // Typed bounds (within the limits, which may reach beyond the slider's ends), ordered; on
    // the slider's steps where the slider reaches them, kept as typed beyond its ends.
    std::pair<qint64, qint64> applyTyped(qint64 a, qint64 b) const;
    // The slider's divisions; 0 for a continuous slider (no span, or a step above it).
    qint64 divisions() const;
};

// "a|b" with both numbers in any digits, blanks around each; none when unreadable.
std::optional<std::pair<qint64, qint64>> parseRangeValue(const QString &text);
// Whether a parsed initial value is taken: both numbers inside the limits (a value typed
// beyond the slider's ends reads back as it was applied).
bool isRangeValueValid(const RangeBounds &bounds, qint64 a, qint64 b);
QString rangeValueText(qint64 lower, qint64 upper);
// Digits of the number grouped by "," in threes, in Persian digits, then " تومان"; "" when
// the text holds no digit.
QString formatMoneyFromRaw(const QString &raw);
QString rangeLabel(RangeMode mode, qint64 lower, qint64 upper);
QString rangeHintText(RangeMode mode, const RangeBounds &bounds);
// An amount as typed, rewritten: its digits grouped by "," and in Persian digits.
QString formatAmountInput(const QString &typed);
// A number as typed, rewritten: its digits in Persian digits.
QString formatNumberInput(const QString &typed);
// The whole number of a typed text in any digits (other characters dropped); none when it
// holds no digit or does not fit.
std::optional<qint64> readTypedNumber(const QString &typed);

// Selection and badge --------------------------------------------------------------------

// The key of an option: its "value" when present, else its "id", as text.
QString optionKey(const AdCategoryFilterOption &option);
// The selection field is single choice only for exactly "radio"; the badge field for any
// case of "radio" (absent: "checkbox").
bool isSelectionSingle(const std::optional<QString> &inputType);
bool isBadgeSingle(const std::optional<QString> &inputType);
// The keys of a multiple-choice value: pieces between "," trimmed, empty ones dropped, each
// key once in the order first met.
QStringList readKeys(const QString &value);
// Removes the key when it is in the list, else appends it.
QStringList toggleKey(QStringList keys, const QString &key);
// The names of the options whose key is selected, in the options' order, joined by "، ";
// the value itself when none matches.
QString selectionLabel(const QList<AdCategoryFilterOption> &options, const QStringList &keys,
                       const QString &value);
QString badgeLabel(const QList<AdCategoryFilterOption> &options, const QStringList &keys,
                   const QString &value);
// The option search's own normaliser: trimmed, Arabic yeh and kaf as their Persian letters,
// runs of white space as one blank, lower case. (The ads list search normalises otherwise.)
QString normalizeOptionSearch(const QString &text);
// The options whose normalised name holds the normalised search text; all of them for an
// empty text.
QList<int> matchingOptions(const QList<AdCategoryFilterOption> &options, const QString &search);
// A badge's name without a leading word "برچسب" and the separators after it.
QString cleanBadgeName(const QString &name);
// "#RRGGBB", "RRGGBB" (opaque) or "#AARRGGBB"; `fallback` when empty or unreadable.
QColor parseHexColor(const QString &text, const QColor &fallback);

}  // namespace velmora::ads::filterfield
