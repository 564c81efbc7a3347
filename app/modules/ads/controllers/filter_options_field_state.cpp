/*
 * Turns taps, check boxes and typed text into one value string, and reports that string with its
 * label after each such edit. `start` loads the definition and value and must run before the rows
 * or the label mean anything. From then on the string is the only record of the choice: selection
 * tests and labels are worked out from it on demand. Search text takes a separate path, through a
 * timer, and affects only the rows.
 */
#include "filter_options_field_state.h"

namespace velmora::ads {

namespace {

const QColor kBadgeColour(0x21, 0x96, 0xF3);
const QColor kBadgeText(Qt::white);

}  // namespace

FilterOptionsFieldState::FilterOptionsFieldState(QObject *parent) : QObject(parent)
{
    // Without single shot the timer would keep firing after a pause and rebuild the rows at every
    // interval.
    m_timer.setSingleShot(true);
    m_timer.setInterval(kSearchDelayMs);
    connect(&m_timer, &QTimer::timeout, this, &FilterOptionsFieldState::applySearch);
}

void FilterOptionsFieldState::start(const QVariant &field, const QString &initialValue)
{
    start(filterfield::fieldFromVariant(field), initialValue);
}

void FilterOptionsFieldState::start(const AdCategoryFilterFieldModel &field, const QString &initialValue)
{
    m_field = field;
    m_currentValue = initialValue;
    m_fieldText.clear();
    m_searchText.clear();
    // A search still pending from the previous field would otherwise fire after the start and
    // signal a needless rebuild.
    m_timer.stop();
    Q_EMIT changed();
    Q_EMIT valueChanged();
}

void FilterOptionsFieldState::setBadge(bool badge)
{
    m_badge = badge;
    Q_EMIT changed();
    // The badge flag also picks the single-choice rule and the label's form, so readers of the
    // value must refresh too.
    Q_EMIT valueChanged();
}

void FilterOptionsFieldState::setSearchDelay(int ms)
{
    m_timer.setInterval(ms);
    Q_EMIT changed();
}

bool FilterOptionsFieldState::single() const
{
    return m_badge ? filterfield::isBadgeSingle(m_field.inputType)
                   : filterfield::isSelectionSingle(m_field.inputType);
}

// The pointer leads into `m_field.options`, so it must not be kept past the next `start`, which
// replaces them.
const AdCategoryFilterOption *FilterOptionsFieldState::optionByKey(const QString &key) const
{
    for (const AdCategoryFilterOption &option : m_field.options) {
        if (filterfield::optionKey(option) == key)
            return &option;
    }
    return nullptr;
}

QVariantList FilterOptionsFieldState::rows() const
{
    const QList<int> shown = m_badge ? filterfield::matchingOptions(m_field.options, QString())
                                     : filterfield::matchingOptions(m_field.options, m_searchText);
    QVariantList list;
    // These are positions in `m_field.options`, not in the filtered list.
    for (int index : shown) {
        const AdCategoryFilterOption &option = m_field.options.at(index);
        const QString key = filterfield::optionKey(option);
        list.append(QVariantMap{
            {QStringLiteral("key"), key},
            {QStringLiteral("name"), m_badge ? filterfield::cleanBadgeName(option.name) : option.name},
            {QStringLiteral("background"),
             filterfield::parseHexColor(option.backgroundColorText(), kBadgeColour)},
            {QStringLiteral("foreground"), filterfield::parseHexColor(option.textColorText(), kBadgeText)},
        });
    }
    return list;
}

bool FilterOptionsFieldState::isSelected(const QString &key) const
{
    // A single choice compares the whole string, so with "3,7" stored neither "3" nor "7" is
    // selected; a multiple choice splits it first.
    return single() ? key == m_currentValue : filterfield::readKeys(m_currentValue).contains(key);
}

QString FilterOptionsFieldState::label() const
{
    if (single()) {
        if (!m_badge) {
            const AdCategoryFilterOption *option = optionByKey(m_currentValue);
            return option ? option->name : QString();
        }
        return filterfield::badgeLabel(m_field.options, {m_currentValue}, m_currentValue);
    }
    const QStringList keys = filterfield::readKeys(m_currentValue);
    return m_badge ? filterfield::badgeLabel(m_field.options, keys, m_currentValue)
                   : filterfield::selectionLabel(m_field.options, keys, m_currentValue);
}

void FilterOptionsFieldState::setKeys(const QStringList &keys)
{
    // Keys "3" and "7" are stored as "3,7"; removing the last key leaves an empty value, which is
    // still reported.
    m_currentValue = keys.join(u',');
    Q_EMIT valueChanged();
    Q_EMIT reported(m_currentValue, label());
}

void FilterOptionsFieldState::tapOption(const QString &key)
{
    if (single()) {
        // Tapping the option already chosen keeps it and reports it again.
        m_currentValue = key;
        Q_EMIT valueChanged();
        Q_EMIT reported(m_currentValue, label());
        return;
    }
    setKeys(filterfield::toggleKey(filterfield::readKeys(m_currentValue), key));
}

void FilterOptionsFieldState::setOptionChecked(const QString &key, bool checked)
{
    if (single()) {
        tapOption(key);
        return;
    }
    // Setting the same state twice leaves the keys unchanged, unlike the toggle in `tapOption`,
    // and no key is added twice.
    QStringList keys = filterfield::readKeys(m_currentValue);
    if (!checked)
        keys.removeAll(key);
    else if (!keys.contains(key))
        keys.append(key);
    setKeys(keys);
}

void FilterOptionsFieldState::editText(const QString &text)
{
    m_currentValue = text;
    Q_EMIT valueChanged();
    // With no option name to look up, the text serves as its own label.
    Q_EMIT reported(text, text);
}

void FilterOptionsFieldState::onSearchChanged(const QString &fieldText)
{
    m_fieldText = fieldText;
    // Starting a running timer begins its wait anew: at 180 ms, edits at 0, 100 and 150 ms give
    // one search, at 330 ms.
    m_timer.start();
}

void FilterOptionsFieldState::applySearch()
{
    m_searchText = m_fieldText.trimmed();
    Q_EMIT changed();
}

}  // namespace velmora::ads
