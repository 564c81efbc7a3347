#include "filter_range_field_state.h"

#include "core/utils/digit_helpers.h"

#include <algorithm>
#include <cmath>

namespace velmora::ads {

using filterfield::RangeMode;

namespace {

const QString kMin = QStringLiteral("min");
const QString kMax = QStringLiteral("max");
const QString kMinJalali = QStringLiteral("minJalali");
const QString kMinGregorian = QStringLiteral("minGregorian");
const QString kMaxJalali = QStringLiteral("maxJalali");
const QString kMaxGregorian = QStringLiteral("maxGregorian");

// A thumb position as a whole number, halves away from zero.
qint64 roundThumb(double value)
{
    if (!std::isfinite(value))
        return 0;
    return qint64(std::round(value));
}

}  // namespace

FilterRangeFieldState::FilterRangeFieldState(QObject *parent) : QObject(parent) {}

bool FilterRangeFieldState::needsTextFallback(const QVariant &field)
{
    return filterfield::rangeNeedsTextFallback(filterfield::fieldFromVariant(field));
}

void FilterRangeFieldState::start(const QVariant &field, const QString &initialValue)
{
    start(filterfield::fieldFromVariant(field), initialValue);
}

void FilterRangeFieldState::start(const AdCategoryFilterFieldModel &field, const QString &initialValue)
{
    m_mode = filterfield::rangeMode(field.formatType);
    m_bounds = filterfield::RangeBounds::fromField(field);
    const auto parsed = filterfield::parseRangeValue(initialValue);
    const bool valid = parsed && filterfield::isRangeValueValid(m_bounds, parsed->first, parsed->second);
    const auto [lower, upper] = valid ? m_bounds.applyTyped(parsed->first, parsed->second)
                                      : m_bounds.apply(m_bounds.minSlider, m_bounds.maxSlider);
    m_currentMin = m_lastValidMin = lower;
    m_currentMax = m_lastValidMax = upper;
    // A value the field starts from was applied by the user before.
    m_minSet = m_maxSet = valid;
    m_texts.clear();
    if (valid)
        writeInputsFromCurrent();
    else
        Q_EMIT inputsWritten();
    Q_EMIT changed();
}

QString FilterRangeFieldState::modeName() const
{
    switch (m_mode) {
    case RangeMode::Year: return QStringLiteral("year");
    case RangeMode::Price: return QStringLiteral("price");
    case RangeMode::Number: break;
    }
    return QStringLiteral("number");
}

bool FilterRangeFieldState::isLower(const QString &input) const
{
    return input == kMin || input == kMinJalali || input == kMinGregorian;
}

bool FilterRangeFieldState::isGregorian(const QString &input) const
{
    return input == kMinGregorian || input == kMaxGregorian;
}

QString FilterRangeFieldState::jalaliText(qint64 v) const
{
    return toPersianDigits(QString::number(v));
}

QString FilterRangeFieldState::gregorianText(qint64 v) const
{
    return QString::number(v + filterfield::kJalaliToGregorian);
}

QString FilterRangeFieldState::numberText(qint64 v) const
{
    return m_mode == RangeMode::Price ? filterfield::formatAmountInput(QString::number(v))
                                      : toPersianDigits(QString::number(v));
}

void FilterRangeFieldState::writeInputsFromCurrent(const QString &typing)
{
    const auto write = [&](const QString &input, const QString &text) {
        if (input != typing)
            m_texts.insert(input, text);
    };
    if (m_mode == RangeMode::Year) {
        write(kMinJalali, jalaliText(m_currentMin));
        write(kMinGregorian, gregorianText(m_currentMin));
        write(kMaxJalali, jalaliText(m_currentMax));
        write(kMaxGregorian, gregorianText(m_currentMax));
    } else {
        write(kMin, numberText(m_currentMin));
        write(kMax, numberText(m_currentMax));
    }
    Q_EMIT inputsWritten();
}

QString FilterRangeFieldState::formatTyped(const QString &input, const QString &text) const
{
    if (input == kMin || input == kMax) {
        return m_mode == RangeMode::Price ? filterfield::formatAmountInput(text)
                                          : filterfield::formatNumberInput(text);
    }
    return text;
}

std::optional<qint64> FilterRangeFieldState::readInput(const QString &input, const QString &text) const
{
    std::optional<qint64> read = filterfield::readTypedNumber(text);
    if (!read)
        return std::nullopt;
    if (isGregorian(input))
        *read -= filterfield::kJalaliToGregorian;
    if (!m_bounds.withinLimits(*read))
        return std::nullopt;
    return read;
}

std::optional<std::pair<qint64, qint64>> FilterRangeFieldState::boundsWithTyped(bool lower, qint64 t,
                                                                               bool settling) const
{
    qint64 other = lower ? m_currentMax : m_currentMin;
    const bool crosses = lower ? t > other : t < other;
    if (crosses) {
        // A bound the user never set makes room up to its limit: a lower bound typed past the
        // untouched upper one means "from here on", not "up to here".
        if (!(lower ? m_maxSet : m_minSet))
            other = lower ? m_bounds.maxLimit : m_bounds.minLimit;
        // Two bounds the user set: a partial number (the first digits of a larger one) is not
        // applied, so typing never reorders them; leaving the input puts them in order.
        else if (!settling)
            return std::nullopt;
    }
    return lower ? m_bounds.applyTyped(t, other) : m_bounds.applyTyped(other, t);
}

void FilterRangeFieldState::typed(const QString &input, const QString &text)
{
    // A typed value is taken anywhere within the limits the hint names, also beyond the
    // slider's ends. Outside the limits (a first digit of a year, a number too large) nothing
    // is applied; leaving the input then shows the last accepted bound again.
    // The input being typed keeps its text: rewriting it with the snapped bound at every
    // keystroke would turn a first digit into the step's multiple (often 0) and make larger
    // numbers impossible to type.
    m_texts.insert(input, text);
    const std::optional<qint64> t = readInput(input, text);
    if (!t)
        return;
    const bool lower = isLower(input);
    const auto bounds = boundsWithTyped(lower, *t, false);
    if (!bounds)
        return;
    (lower ? m_minSet : m_maxSet) = true;
    applyBounds(*bounds, input);
}

void FilterRangeFieldState::left(const QString &input, const QString &text)
{
    if (normalizeToAsciiDigits(text).isEmpty()) {
        clearAll();
        return;
    }
    const std::optional<qint64> t = readInput(input, text);
    if (!t) {
        revert(input);
        return;
    }
    const bool lower = isLower(input);
    (lower ? m_minSet : m_maxSet) = true;
    applyBounds(*boundsWithTyped(lower, *t, true));
}

void FilterRangeFieldState::revert(const QString &input)
{
    const bool lower = isLower(input);
    const qint64 last = lower ? m_lastValidMin : m_lastValidMax;
    if (m_mode == RangeMode::Year) {
        m_texts.insert(lower ? kMinJalali : kMaxJalali, jalaliText(last));
        m_texts.insert(lower ? kMinGregorian : kMaxGregorian, gregorianText(last));
    } else {
        m_texts.insert(lower ? kMin : kMax, numberText(last));
    }
    Q_EMIT inputsWritten();
}

void FilterRangeFieldState::sliderMoved(double first, double second)
{
    const qint64 a = roundThumb(first);
    const qint64 b = roundThumb(second);
    // The thumb that moved is a bound the user set.
    if (std::min(a, b) != m_currentMin)
        m_minSet = true;
    if (std::max(a, b) != m_currentMax)
        m_maxSet = true;
    applyRange(a, b);
}

void FilterRangeFieldState::applyRange(qint64 a, qint64 b, const QString &typing)
{
    applyBounds(m_bounds.apply(a, b), typing);
}

void FilterRangeFieldState::applyBounds(std::pair<qint64, qint64> bounds, const QString &typing)
{
    const auto [lower, upper] = bounds;
    m_currentMin = m_lastValidMin = lower;
    m_currentMax = m_lastValidMax = upper;
    Q_EMIT changed();
    writeInputsFromCurrent(typing);
    Q_EMIT reported(filterfield::rangeValueText(lower, upper),
                    filterfield::rangeLabel(m_mode, lower, upper));
}

void FilterRangeFieldState::clearAll()
{
    m_minSet = m_maxSet = false;
    for (auto it = m_texts.begin(); it != m_texts.end(); ++it)
        it.value().clear();
    Q_EMIT inputsWritten();
    Q_EMIT reported(QString(), QString());
}

}  // namespace velmora::ads
