/*
 * Keeps the category filters the user has applied, turns their texts into request values and
 * tracks the per-filter loading and opening marks. A change to the applied filters updates
 * m_appliedFilters first, then notifies, then starts a fresh load through reloadThen, which calls
 * the caller back when a load finishes. The overloads taking a QJSValue wrap the script callback
 * and hand over to the std::function ones, which do the work. The marks sit in maps keyed by
 * filter id, where a missing id counts as false, and are copied into string-keyed maps for QML.
 */
#include "ads_controller.h"
#include "modules/ads/ads_logging.h"

#include "core/utils/digit_helpers.h"

#include <QJSEngine>
#include <QPointer>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace velmora::ads {

using nlohmann::ordered_json;

namespace {

// A whole number written in digits (Persian and Arabic-Indic ones read as ASCII) with an
// optional sign, nothing else around it.
std::optional<qint64> wholeNumber(const QString &text)
{
    // Digits are converted first, so the check below needs to know only the ASCII range.
    const QString trimmed = toAsciiDigits(text.trimmed());
    qsizetype start = (trimmed.startsWith(u'-') || trimmed.startsWith(u'+')) ? 1 : 0;
    // Refuses an empty text and a lone sign, which the loop would let through.
    if (trimmed.size() <= start)
        return std::nullopt;
    // Every character after the sign must be a digit, so "12a", "1.5" and "1 000" are refused.
    for (qsizetype i = start; i < trimmed.size(); ++i) {
        if (trimmed.at(i) < u'0' || trimmed.at(i) > u'9')
            return std::nullopt;
    }
    // Digits alone can still overflow: 9223372036854775808 is one past the qint64 maximum and
    // gives no value, so sentText passes it on as plain text.
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// A value as sent: a number typed on a Persian keyboard goes as the same number in ASCII
// digits; any other text as it is.
std::string sentText(const QString &text)
{
    // The parsed number serves only as a test. What goes out is the text itself, so leading zeros
    // survive.
    return (wholeNumber(text) ? toAsciiDigits(text.trimmed()) : text).toStdString();
}

// Takes the two ends in either order: 500 and 100 give min 100 and max 500, both as JSON numbers.
ordered_json bounds(qint64 a, qint64 b)
{
    ordered_json range = ordered_json::object();
    range["min"] = std::min(a, b);
    range["max"] = std::max(a, b);
    return range;
}

void callBack(QJSValue done, const QJSValueList &args = {})
{
    // A callback left out in QML arrives as undefined, which is not callable and is skipped.
    if (done.isCallable())
        done.call(args);
}

}  // namespace

// ---- Applying and clearing -------------------------------------------------------------------

bool AdsController::applyCategoryFilter(const QString &label, const QString &fieldName,
                                        qint64 filterId, const QString &value, const QJSValue &done)
{
    return applyCategoryFilter(label, fieldName, filterId, value, [done] { callBack(done); });
}

// Returns false only for a blank field name. A blank value returns true but changes nothing, so a
// filter already applied under this id stays; removing it is the work of clearCategoryFilter. In
// both cases done runs at once, without a reload.
bool AdsController::applyCategoryFilter(const QString &label, const QString &fieldName,
                                        qint64 filterId, const QString &value,
                                        std::function<void()> done)
{
    // Without a field name there is no request parameter to send the value in.
    const bool refused = fieldName.trimmed().isEmpty();
    const QString trimmedValue = value.trimmed();
    if (refused || trimmedValue.isEmpty()) {
        if (done)
            done();
        return !refused;
    }
    const QString trimmedLabel = label.trimmed();
    // A blank label falls back to the value, so the entry has a text to show: value "red" without
    // a label is labelled "red".
    const AppliedCategoryFilter applied{fieldName, trimmedValue,
                                        trimmedLabel.isEmpty() ? trimmedValue : trimmedLabel};
    // A filter applied again keeps its place among the applied ones.
    const auto found = std::find_if(m_appliedFilters.begin(), m_appliedFilters.end(),
                                    [filterId](const auto &entry) { return entry.first == filterId; });
    if (found != m_appliedFilters.end())
        found->second = applied;
    else
        m_appliedFilters.append({filterId, applied});
    notify();
    reloadThen(std::move(done));
    return true;
}

void AdsController::clearCategoryFilter(qint64 filterId, const QJSValue &done)
{
    clearCategoryFilter(filterId, [done] { callBack(done); });
}

void AdsController::clearCategoryFilter(qint64 filterId, std::function<void()> done)
{
    const auto found = std::find_if(m_appliedFilters.begin(), m_appliedFilters.end(),
                                    [filterId](const auto &entry) { return entry.first == filterId; });
    // Clearing a filter that isn't applied needs no reload, but done must still run or its caller
    // would keep waiting.
    if (found == m_appliedFilters.end()) {
        if (done)
            done();
        return;
    }
    m_appliedFilters.erase(found);
    notify();
    reloadThen(std::move(done));
}

void AdsController::clearAllFilters(const QJSValue &done)
{
    clearAllFilters([done] { callBack(done); });
}

void AdsController::clearAllFilters(std::function<void()> done)
{
    // With nothing applied the list would not change, so the callback runs at once and no load is
    // started.
    if (m_appliedFilters.isEmpty()) {
        if (done)
            done();
        return;
    }
    m_appliedFilters.clear();
    notify();
    reloadThen(std::move(done));
}

// The connection is made before the load starts, so a loadFinished raised during fetchAds is not
// missed.
void AdsController::reloadThen(std::function<void()> done)
{
    if (done) {
        // The reload counts as ended at the next loadFinished: a newer reload replacing it
        // ends it too, so a waiting sheet is never left open for good.
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = connect(this, &AdsController::loadFinished, this, [connection, done] {
            // The shared holder is needed because connect returns the connection only after the
            // lambda exists. Disconnecting before the callback makes it run once, even if it
            // starts another reload itself.
            QObject::disconnect(*connection);
            done();
        });
    }
    fetchAds(true);
}

// Drops applied filters whose id is no longer offered and tells whether any went. Applied 3 and 8
// against offered 8 and 9 loses 3 and returns true; an empty m_filters drops them all. It neither
// notifies nor reloads, so that is left to the caller.
bool AdsController::pruneAppliedFilters()
{
    return m_appliedFilters.removeIf([this](const auto &entry) {
        return std::none_of(m_filters.begin(), m_filters.end(),
                            [&entry](const AdFilterModel &offered) { return offered.id == entry.first; });
    }) > 0;
}

// ---- Reading the applied filters -------------------------------------------------------------

QList<AdFilterModel> AdsController::activeFilters() const
{
    // The result follows the order of the offered filters, not the order of applying, and leaves
    // out an applied filter that is not offered.
    QList<AdFilterModel> active;
    for (const AdFilterModel &offered : m_filters) {
        if (activeFilter(offered.id))
            active.append(offered);
    }
    return active;
}

std::optional<AppliedCategoryFilter> AdsController::activeFilter(qint64 filterId) const
{
    for (const auto &[id, applied] : m_appliedFilters) {
        if (id == filterId)
            return applied;
    }
    return std::nullopt;
}

QVariant AdsController::getActiveFilter(qint64 filterId) const
{
    const std::optional<AppliedCategoryFilter> applied = activeFilter(filterId);
    return applied ? QVariant::fromValue(*applied) : QVariant::fromValue(nullptr);
}

// ---- Request values --------------------------------------------------------------------------

ordered_json AdsController::normalizeFilterValue(const QString &text)
{
    // The forms are tried in turn: JSON list, JSON object, "a|b" range, comma list, single value.
    // A text that doesn't fit one form falls through to the next, so the order of the blocks
    // matters.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return trimmed.toStdString();

    // Only bracketed text is parsed as JSON, so a plain 12 or true stays ordinary text.
    const bool looksLikeList = trimmed.startsWith(u'[') && trimmed.endsWith(u']');
    const bool looksLikeObject = trimmed.startsWith(u'{') && trimmed.endsWith(u'}');
    if (looksLikeList || looksLikeObject) {
        const ordered_json decoded = parseJsonText(trimmed.toStdString());
        if (!decoded.is_discarded() && decoded.is_array()) {
            // One parameter per item; blank items and nulls send nothing.
            ordered_json items = ordered_json::array();
            // Items go out as strings, even where the list held numbers. A list with nothing but
            // nulls and blanks gives an empty array.
            for (const ordered_json &item : decoded) {
                if (item.is_null())
                    continue;
                const QString itemText = jsonTextForm(item).trimmed();
                if (!itemText.isEmpty())
                    items.push_back(sentText(itemText));
            }
            return items;
        }
        if (!decoded.is_discarded() && decoded.is_object()) {
            // A missing key and a null count the same. The pointer reaches into decoded and is
            // valid only as long as that is.
            const auto bound = [&decoded](const char *key) -> const ordered_json * {
                const auto found = decoded.find(key);
                return found == decoded.end() || found->is_null() ? nullptr : &*found;
            };
            const ordered_json *min = bound("min");
            const ordered_json *max = bound("max");
            if (min && max) {
                // Two whole bounds become a sorted pair of numbers: {"min":"500","max":"100"}
                // gives min 100 and max 500. Other keys are not carried over on this path.
                const std::optional<qint64> low = wholeNumber(jsonTextForm(*min));
                const std::optional<qint64> high = wholeNumber(jsonTextForm(*max));
                if (low && high)
                    return bounds(*low, *high);
            }
            // The request sends whichever bound has a non-blank text.
            ordered_json object = decoded;
            // Reached with one bound, or with one that is not whole. Text bounds get ASCII digits
            // but stay strings; non-text bounds and other keys remain as decoded.
            for (const char *key : {"min", "max"}) {
                if (const ordered_json *given = bound(key); given && given->is_string())
                    object[key] = sentText(QString::fromStdString(given->get<std::string>()));
            }
            return object;
        }
    }

    if (trimmed.contains(u'|')) {
        const QStringList parts = trimmed.split(u'|');
        if (parts.size() >= 2) {
            const std::optional<qint64> a = wholeNumber(parts.at(0));
            const std::optional<qint64> b = wholeNumber(parts.at(1));
            // "900|100" gives min 100 and max 900. An open range such as "100|" has no second
            // number and moves on to the later forms.
            if (a && b)
                return bounds(*a, *b);
        }
    }

    if (trimmed.contains(u',')) {
        ordered_json items = ordered_json::array();
        for (const QString &part : trimmed.split(u',')) {
            const QString item = part.trimmed();
            if (!item.isEmpty())
                items.push_back(sentText(item));
        }
        // It takes two non-blank items to make a list: "red, blue" gives two, while "red," has one
        // and is sent whole as a single text.
        if (items.size() >= 2)
            return items;
    }

    return sentText(trimmed);
}

// ---- Field definitions -----------------------------------------------------------------------

void AdsController::fetchCategoryFilterSchema(qint64 filterId, const QJSValue &done)
{
    QPointer<AdsController> self(this);
    fetchCategoryFilterSchema(
        filterId, [self, done](const std::optional<AdCategoryFilterFieldModel> &schema) {
            // The script engine is looked up when the answer comes, through a guarded pointer,
            // since the controller may be gone by then. Without an engine, or without a schema,
            // the script callback gets null.
            QJSEngine *engine = self ? qjsEngine(self.data()) : nullptr;
            if (schema && engine)
                callBack(done, {engine->toScriptValue(QVariant::fromValue(*schema))});
            else
                callBack(done, {QJSValue(QJSValue::NullValue)});
        });
}

void AdsController::fetchCategoryFilterSchema(
    qint64 filterId, std::function<void(const std::optional<AdCategoryFilterFieldModel> &)> done)
{
    // One load per filter at a time: a second asker gets nothing rather than a duplicate.
    if (isLoadingCategoryFilterSchema(filterId)) {
        if (done)
            done(std::nullopt);
        return;
    }
    // Marked before the request goes out, so the guard above already holds if the repository
    // answers or a listener asks again straight away.
    m_loadingFilterSchemas.insert(filterId, true);
    notify();
    m_repository->fetchCategoryFilterField(
        filterId, this,
        [this, filterId, done](const ApiResultOf<AdCategoryFilterFieldModel> &result) {
            std::optional<AdCategoryFilterFieldModel> schema;
            if (result.ok()) {
                schema = result.value();
            } else {
                // A failure is only logged. The caller gets an empty result, the same as when it
                // asks during a running load.
                qCDebug(lcAds).noquote() << QStringLiteral("[AdsController] fetchCategoryFilterSchema(")
                                              + QString::number(filterId)
                                              + QStringLiteral(") error: ")
                                              + extractMessageFromError(result.error());
            }
            // The mark is cleared before done runs, so the callback may ask for the same filter
            // again. The entry stays in the map as false.
            m_loadingFilterSchemas.insert(filterId, false);
            notify();
            if (done)
                done(schema);
        });
}

bool AdsController::isLoadingCategoryFilterSchema(qint64 filterId) const
{
    return m_loadingFilterSchemas.value(filterId, false);
}

// ---- Opening marks of the chips --------------------------------------------------------------

bool AdsController::isOpeningFilterChip(qint64 filterId) const
{
    return m_openingFilterChips.value(filterId, false);
}

void AdsController::setOpeningFilterChip(qint64 filterId, bool opening)
{
    // Setting the state already held does nothing, so an unknown id set to false adds no entry and
    // raises no signal.
    if (isOpeningFilterChip(filterId) == opening)
        return;
    m_openingFilterChips.insert(filterId, opening);
    notify();
}

void AdsController::clearOpeningChipAfterNextFrame(qint64 filterId, QObject *window)
{
    auto clear = [this, filterId] {
        // The mark may have been cleared by the time this runs; then nobody is notified.
        const auto found = m_openingFilterChips.constFind(filterId);
        if (found != m_openingFilterChips.constEnd() && *found) {
            m_openingFilterChips.insert(filterId, false);
            notify();
        }
    };
    auto *quickWindow = qobject_cast<QQuickWindow *>(window);
    if (!quickWindow || !quickWindow->isExposed()) {
        // Nothing is drawn: the next turn of the event loop stands in for the next frame.
        QTimer::singleShot(0, this, clear);
        return;
    }
    // The frame may be drawn on the render thread: the clearing is queued to this thread.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(
        quickWindow, &QQuickWindow::frameSwapped, this,
        [connection, clear] {
            // Several frames may be queued before the first call runs. That call empties the
            // shared connection, so the later ones stop here.
            if (!*connection)
                return;
            QObject::disconnect(*connection);
            *connection = QMetaObject::Connection();
            clear();
        },
        Qt::QueuedConnection);
    // Asks for a frame once the connection is in place; an idle window might otherwise draw none,
    // and the mark would stay set.
    quickWindow->update();
}

// ---- QML values ------------------------------------------------------------------------------

QVariantList AdsController::appliedFilterList() const
{
    // Entries keep the order in which the filters were first applied.
    QVariantList list;
    for (const auto &[id, applied] : m_appliedFilters) {
        list.append(QVariantMap{{QStringLiteral("id"), id},
                                {QStringLiteral("fieldName"), applied.fieldName},
                                {QStringLiteral("value"), applied.value},
                                {QStringLiteral("label"), applied.label}});
    }
    return list;
}

QVariantList AdsController::activeFilterList() const
{
    QVariantList list;
    for (const AdFilterModel &filter : activeFilters())
        list.append(QVariant::fromValue(filter));
    return list;
}

// QVariantMap takes text keys only, so filter 42 appears under "42". Finished loads are listed
// too, with false, so readers must check the value and not just the key.
QVariantMap AdsController::loadingFilterSchemaMap() const
{
    QVariantMap map;
    for (auto it = m_loadingFilterSchemas.constBegin(); it != m_loadingFilterSchemas.constEnd(); ++it)
        map.insert(QString::number(it.key()), it.value());
    return map;
}

// Built like the map of loading marks: ids as text keys, with chips no longer opening still
// present as false.
QVariantMap AdsController::openingFilterChipMap() const
{
    QVariantMap map;
    for (auto it = m_openingFilterChips.constBegin(); it != m_openingFilterChips.constEnd(); ++it)
        map.insert(QString::number(it.key()), it.value());
    return map;
}

}  // namespace velmora::ads
