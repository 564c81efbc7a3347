#include "filter_range_field_state.h"

#include "core/utils/digit_helpers.h"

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
    qint64 a = valid ? parsed->first : m_bounds.minSlider;
    qint64 b = valid ? parsed->second : m_bounds.maxSlider;
    if (b < a)
        std::swap(a, b);
    m_currentMin = m_lastValidMin = m_bounds.snap(a);
    m_currentMax = m_lastValidMax = m_bounds.snap(b);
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

void FilterRangeFieldState::typed(const QString &input, const QString &text)
{
    const std::optional<qint64> read = filterfield::readTypedNumber(text);
    if (!read)
        return;
    const bool lower = isLower(input);
    const qint64 other = lower ? m_currentMax : m_currentMin;
    qint64 t = *read;
    if (input == kMin || input == kMax) {
        if (!m_bounds.withinSlider(t))
            return;
    } else {
        if (isGregorian(input))
            t -= filterfield::kJalaliToGregorian;
        if (!m_bounds.withinSlider(t) || !m_bounds.withinLimits(t) || !m_bounds.withinLimits(other))
            return;
    }
    // The input being typed keeps its text: rewriting it with the snapped bound at every
    // keystroke would turn a first digit into the step's multiple (often 0) and make larger
    // numbers impossible to type. A partial number that crosses the other bound (the first
    // digit of a larger one) is not applied either, so typing never reorders the bounds.
    // Leaving the input settles both.
    m_texts.insert(input, text);
    if (lower ? t > m_currentMax : t < m_currentMin)
        return;
    if (lower)
        applyRange(t, m_currentMax, input);
    else
        applyRange(m_currentMin, t, input);
}

void FilterRangeFieldState::left(const QString &input, const QString &text)
{
    if (normalizeToAsciiDigits(text).isEmpty()) {
        clearAll();
        return;
    }
    std::optional<qint64> read = filterfield::readTypedNumber(text);
    if (read && isGregorian(input))
        *read -= filterfield::kJalaliToGregorian;
    if (read && m_bounds.withinLimits(*read) && m_bounds.withinSlider(*read)) {
        if (isLower(input))
            applyRange(*read, m_currentMax);
        else
            applyRange(m_currentMin, *read);
        return;
    }
    revert(input);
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
    applyRange(roundThumb(first), roundThumb(second));
}

void FilterRangeFieldState::applyRange(qint64 a, qint64 b, const QString &typing)
{
    const auto [lower, upper] = m_bounds.apply(a, b);
    m_currentMin = m_lastValidMin = lower;
    m_currentMax = m_lastValidMax = upper;
    Q_EMIT changed();
    writeInputsFromCurrent(typing);
    Q_EMIT reported(filterfield::rangeValueText(lower, upper),
                    filterfield::rangeLabel(m_mode, lower, upper));
}

void FilterRangeFieldState::clearAll()
{
    for (auto it = m_texts.begin(); it != m_texts.end(); ++it)
        it.value().clear();
    Q_EMIT inputsWritten();
    Q_EMIT reported(QString(), QString());
}

}  // namespace velmora::ads
