/*
 * Keeps the value and label being edited in a filter sheet and derives the apply button from them.
 * Nothing derived is stored: hasValue, isLocationMulti and applyButtonLabel are worked out from
 * the current fields on each read, so the one changed signal has to follow each change of a field.
 * The static functions read the value text, which may be a JSON list, a comma-separated list or a
 * single entry.
 */
#include "ad_filter_sheet_state.h"

#include "core/services/api_service.h"

#include <nlohmann/json.hpp>

namespace velmora::ads {

using nlohmann::ordered_json;

namespace {

// A whole number above 0 in ASCII digits (an optional "+" allowed), else 0.
qint64 positiveId(const QString &text)
{
    const QString trimmed = text.trimmed();
    const qsizetype start = trimmed.startsWith(u'+') ? 1 : 0;
    if (trimmed.size() <= start)
        return 0;
    for (qsizetype i = start; i < trimmed.size(); ++i) {
        if (trimmed.at(i) < u'0' || trimmed.at(i) > u'9')
            return 0;
    }
    // Digits too large for qint64 clear ok, so an overflowing id counts as 0, just as "0" does.
    bool ok = false;
    const qint64 id = trimmed.toLongLong(&ok);
    return ok && id > 0 ? id : 0;
}

// An empty result covers both missing brackets and text that is no JSON array; callers then treat
// the text as a plain value.
std::optional<ordered_json> jsonList(const QString &trimmed)
{
    if (!trimmed.startsWith(u'[') || !trimmed.endsWith(u']'))
        return std::nullopt;
    ordered_json decoded = parseJsonText(trimmed.toStdString());
    if (decoded.is_discarded() || !decoded.is_array())
        return std::nullopt;
    return decoded;
}

}  // namespace

void AdFilterSheetState::setSchemaType(const QString &type)
{
    if (m_schemaType == type)
        return;
    m_schemaType = type;
    Q_EMIT changed();
}

void AdFilterSheetState::setInputType(const QVariant &inputType)
{
    if (m_inputType == inputType)
        return;
    m_inputType = inputType;
    Q_EMIT changed();
}

void AdFilterSheetState::setValue(const QString &value, const QString &label)
{
    // Both fields are set before the one signal, so a listener never sees a new value beside the
    // old label. Unlike the setters above, this signals even when nothing differs.
    m_value = value;
    m_label = label;
    Q_EMIT changed();
}

QString AdFilterSheetState::applyButtonLabel() const
{
    if (isLocationMulti()) {
        const int count = selectedCountForLocationMulti(m_value);
        // A location value without a usable id falls through to the plain text, so "(0)" is never
        // shown.
        if (count > 0)
            return QStringLiteral("اعمال فیلتر (") + QString::number(count) + u')';
    }
    return QStringLiteral("اعمال فیلتر");
}

bool AdFilterSheetState::isValueEmpty(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed == QLatin1String("null"))
        return true;
    if (trimmed.startsWith(u'[') && trimmed.endsWith(u']')) {
        // A text that only looks like a list is a value of its own.
        const std::optional<ordered_json> list = jsonList(trimmed);
        if (!list)
            return false;
        // One item with text is enough to make a value. "[]" and "[null]" both run through to the
        // end and count as empty.
        for (const ordered_json &item : *list) {
            if (!item.is_null() && !jsonTextForm(item).trimmed().isEmpty())
                return false;
        }
        return true;
    }
    return false;
}

bool AdFilterSheetState::isLocationMulti(const QString &type, const QVariant &inputType)
{
    // A missing input type becomes "", which is not "radio", so such a location filter allows
    // several places.
    const QString input = inputType.isNull() || !inputType.isValid()
                              ? QString()
                              : inputType.toString().trimmed().toLower();
    return type == QLatin1String("location") && input != QLatin1String("radio");
}

int AdFilterSheetState::selectedCountForLocationMulti(const QString &value)
{
    const QString trimmed = value.trimmed();
    if (trimmed.isEmpty())
        return 0;
    if (const std::optional<ordered_json> list = jsonList(trimmed)) {
        int count = 0;
        for (const ordered_json &item : *list) {
            if (positiveId(jsonTextForm(item)) > 0)
                ++count;
        }
        return count;
    }
    if (trimmed.contains(u',')) {
        int count = 0;
        // Unusable parts are skipped and repeats count each time: "3,4,,x" gives 2, and so does
        // "5,5".
        for (const QString &part : trimmed.split(u',')) {
            if (positiveId(part) > 0)
                ++count;
        }
        return count;
    }
    return positiveId(trimmed) > 0 ? 1 : 0;
}

}  // namespace velmora::ads
