/*
 * Keeps one slider's number and its one or two text entries in step. Outside calls arrive as a
 * slider position, typed text, a lost focus or a commit. Accepted input ends in `setCurrent`,
 * which clamps the number, and a `reported` signal carries it to the form. `writeEntries` and
 * `emptyEntries` rebuild the texts and clear the dirty flags, which mark text typed but not yet
 * judged. The configuration has to be set before `start`, because `start` judges the stored value
 * against the bounds.
 */
#include "slider_field_state.h"

#include "core/utils/digit_helpers.h"
#include "modules/add/controllers/add_values.h"

#include <cmath>

namespace velmora::add {

namespace f = fields;

namespace {

// A digit run too long for qint64 gives none, just like empty text, so callers treat it as
// unusable and not as 0.
std::optional<qint64> parseDigits(const QString &digits)
{
    if (digits.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 n = digits.toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

}  // namespace

SliderFieldState::SliderFieldState(QObject *parent) : QObject(parent)
{
    m_currentValue = m_config.max;
}

void SliderFieldState::setMin(qint64 value)
{
    // Each setter edits a copy and hands it to `setConfig`, so the step rule and the change signal
    // live in one place.
    f::SliderConfig c = m_config;
    c.min = value;
    setConfig(c);
}

void SliderFieldState::setMax(qint64 value)
{
    f::SliderConfig c = m_config;
    c.max = value;
    setConfig(c);
}

void SliderFieldState::setStep(qint64 value)
{
    f::SliderConfig c = m_config;
    c.step = value;
    setConfig(c);
}

void SliderFieldState::setFormatType(const QString &value)
{
    f::SliderConfig c = m_config;
    // Lower case is needed because `isYear` and `isPrice` compare with lower-case names; "Year"
    // would otherwise be handled as a plain number.
    c.formatType = value.toLower();
    setConfig(c);
}

void SliderFieldState::setConfig(const f::SliderConfig &config)
{
    f::SliderConfig c = config;
    // Raised before the comparison, so setting step 0 over step 1 counts as no change.
    // `setFromSlider` divides by the step and relies on this.
    c.step = qMax<qint64>(1, c.step);
    // The clamping below needs min <= max; a maximum below the minimum is read as a single
    // allowed value. The entered max is kept, so setting min after max works either way.
    if (c == m_config)
        return;
    // The current value is not clamped again here; that happens in the next `start` or
    // `setCurrent`.
    m_config = c;
    emit configChanged();
}

void SliderFieldState::setCurrent(qint64 value)
{
    const qint64 v = f::clampSlider(m_config, value);
    if (v == m_currentValue)
        return;
    m_currentValue = v;
    emit currentValueChanged();
}

void SliderFieldState::start(const QVariant &storedValue)
{
    startJson(variantToJson(storedValue));
}

void SliderFieldState::startJson(const nlohmann::ordered_json &storedValue)
{
    const std::optional<qint64> v = f::readSliderValue(storedValue);
    // With min 10 and max 5 the upper bound becomes 10, leaving 10 as the one valid value.
    const qint64 upper = qMax(m_config.min, m_config.max);
    const bool valid = v && *v >= m_config.min && *v <= upper;
    m_currentValue = f::clampSlider(m_config, valid ? *v : upper);
    // Emitted even when the number is unchanged, unlike in `setCurrent`.
    emit currentValueChanged();
    if (valid)
        writeEntries();
    else
        emptyEntries();
}

void SliderFieldState::writeEntries()
{
    if (isYear()) {
        m_mainText = toPersianDigits(QString::number(m_currentValue));
        m_gregorianText = QString::number(m_currentValue + f::kGregorianOffset);
    } else if (isPrice()) {
        m_mainText = f::formatDisplayFromAscii(QString::number(m_currentValue));
    } else {
        m_mainText = toPersianDigits(QString::number(m_currentValue));
    }
    // Cleared before the signal, so a `commit` after this finds nothing left to judge.
    m_mainDirty = m_gregorianDirty = false;
    emit textsChanged();
}

void SliderFieldState::emptyEntries()
{
    m_mainText.clear();
    m_gregorianText.clear();
    m_mainDirty = m_gregorianDirty = false;
    emit textsChanged();
}

void SliderFieldState::setValue(qint64 value)
{
    // `setCurrent` may return early on an equal value, yet the texts are still rewritten and the
    // value, after clamping, is still reported.
    setCurrent(value);
    writeEntries();
    emit reported(QVariant::fromValue(m_currentValue));
}

void SliderFieldState::setValueWithStep(qint64 value)
{
    setValue(f::snapSlider(m_config, value));
}

void SliderFieldState::setFromSlider(double position)
{
    const double s = double(m_config.step);
    // Rounds to the nearest step counted from min, halves upward. With min 10, step 25 and
    // position 48: 38 / 25 + 0.5 = 2.02, floored to 2, giving 10 + 50 = 60.
    const double steps = std::floor((position - double(m_config.min)) / s + 0.5);
    setValueWithStep(m_config.min + qint64(s * steps));
}

QString SliderFieldState::edit(int entry, const QString &text)
{
    if (entry == Gregorian) {
        m_gregorianText = text;
        m_gregorianDirty = true;
        followYear(Gregorian);
    } else if (isYear()) {
        m_mainText = text;
        m_mainDirty = true;
        followYear(Main);
    } else {
        // Number and amount entries are only reformatted here; the value moves and is reported in
        // `leave`.
        const QString digits = isPrice() ? f::moneyDigits(text) : normalizeToAsciiDigits(text);
        m_mainText = isPrice() ? f::formatDisplayFromAscii(digits) : toPersianDigits(digits);
        m_mainDirty = true;
    }
    emit textsChanged();
    return entry == Gregorian ? m_gregorianText : m_mainText;
}

void SliderFieldState::followYear(int typed)
{
    const bool gregorian = typed == Gregorian;
    std::optional<qint64> n = parseDigits(normalizeToAsciiDigits(gregorian ? m_gregorianText : m_mainText));
    if (!n)
        return;
    // The bounds and the current value are on the main entry's year scale, so a Gregorian year is
    // converted before any check.
    if (gregorian)
        *n -= f::kGregorianOffset;
    const qint64 upper = qMax(m_config.min, m_config.max);
    // Only a whole year the step lands on: a partial one is never pulled anywhere.
    if (*n < m_config.min || *n > upper || f::snapSlider(m_config, *n) != *n)
        return;
    // Only the other entry is rewritten below; the one being typed in keeps its text.
    setCurrent(*n);
    if (gregorian)
        m_mainText = toPersianDigits(QString::number(*n));
    else
        m_gregorianText = QString::number(*n + f::kGregorianOffset);
    // Taken and reported: leaving the entry then only tidies its text.
    m_mainDirty = m_gregorianDirty = false;
    emit reported(QVariant::fromValue(*n));
}

void SliderFieldState::leave(int entry)
{
    const qint64 upper = qMax(m_config.min, m_config.max);
    const bool gregorian = entry == Gregorian;
    const QString digits = normalizeToAsciiDigits(gregorian ? m_gregorianText : m_mainText);
    if (digits.isEmpty()) {
        // An emptied entry clears both texts and reports an invalid QVariant, while the slider
        // keeps its last number.
        emptyEntries();
        emit reported(QVariant());
        return;
    }
    std::optional<qint64> n = parseDigits(digits);
    if (n && gregorian)
        *n -= f::kGregorianOffset;
    // A number outside the bounds is not clamped but dropped: with bounds 0 to 100 and current
    // value 40, typing 250 brings back 40 and reports nothing.
    const bool inRange = n && *n >= m_config.min && *n <= upper;
    if (!isYear()) {
        if (inRange)
            setValueWithStep(*n);
        else
            writeEntries();
        return;
    }
    if (inRange) {
        // An entry the user typed into is taken even when it names the current value, since
        // the field may have started empty at that value and nothing was reported yet.
        const bool edited = gregorian ? m_gregorianDirty : m_mainDirty;
        if (*n != m_currentValue || edited)
            setValueWithStep(*n);
        else
            writeEntries();
    } else {
        writeEntries();
    }
}

void SliderFieldState::commit()
{
    // `leave` clears both dirty flags on every path, so when both entries are dirty the main one
    // wins and the Gregorian one is rewritten from it.
    if (m_mainDirty)
        leave(Main);
    if (m_gregorianDirty)
        leave(Gregorian);
}

}  // namespace velmora::add
