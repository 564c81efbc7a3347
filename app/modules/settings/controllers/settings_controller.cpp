/*
 * Loads the settings answer, keeps it in memory and reads typed values from it. loadInformation
 * builds a key from its arguments and either serves the kept answer or asks the repository; a good
 * answer replaces information, key and time together, while a failure just records its text. The
 * getters look into m_information at each call and give a default, an empty value or none when a
 * level is missing or has the wrong type; the qml forms convert those results. dispose clears
 * m_isActive, which silences later answers, and m_accountGeneration tells which answers were asked
 * for before the last forgetUserStats.
 */
#include "settings_controller.h"

#include "core/app_config.h"

#include <QPointer>
#include <QTimer>
#include <QVariantMap>

namespace velmora::settings {

using nlohmann::ordered_json;

const QString SettingsController::kDefaultReleaseNotes =
    QStringLiteral("نسخه جدید با بهبود عملکرد در دسترس است.");

namespace {

// Only the boolean true counts; "true", 1 and the like do not.
bool isTrue(const ordered_json &object, const char *key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_boolean() && it->get<bool>();
}

// An empty string is still a text, so the callers' defaults apply just when the key is absent or
// holds another type.
std::optional<QString> textOf(const ordered_json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

}  // namespace

QVariant jsonToVariant(const ordered_json &value)
{
    switch (value.type()) {
    case ordered_json::value_t::object: {
        // QVariantMap sorts by key, so the order of the object's members is lost here; lists keep
        // theirs.
        QVariantMap map;
        for (auto it = value.begin(); it != value.end(); ++it)
            map.insert(QString::fromStdString(it.key()), jsonToVariant(it.value()));
        return map;
    }
    case ordered_json::value_t::array: {
        QVariantList list;
        for (const ordered_json &item : value)
            list.append(jsonToVariant(item));
        return list;
    }
    case ordered_json::value_t::string:
        return QString::fromStdString(value.get<std::string>());
    case ordered_json::value_t::boolean:
        return value.get<bool>();
    case ordered_json::value_t::number_integer:
        return QVariant::fromValue(value.get<qint64>());
    // The JSON parser stores non-negative integers as unsigned, so a separate case keeps values
    // above the signed 64-bit range exact.
    case ordered_json::value_t::number_unsigned:
        return QVariant::fromValue(value.get<quint64>());
    case ordered_json::value_t::number_float:
        return value.get<double>();
    default:
        return QVariant();
    }
}

SettingsController::SettingsController(QObject *parent)
    : SettingsController(ApiService(AppConfig::apiBase()), platform::messenger(), parent)
{
}

SettingsController::SettingsController(ApiService api, engine::BinaryMessenger *messenger,
                                       QObject *parent)
    : QObject(parent), m_repository(new SettingsRepository(std::move(api), messenger, this))
{
}

SettingsController::~SettingsController()
{
    m_isActive = false;
}

// Build 42, platform " Web ", version "1.2.0" and no locale give "p=web|b=42|v=1.2.0|l=". No
// locale and a blank one share a key.
QString SettingsController::makeCacheKey(int build, const QString &platform, const QString &version,
                                         const std::optional<QString> &locale)
{
    return QStringLiteral("p=") + platform.trimmed().toLower() + QStringLiteral("|b=")
           + QString::number(build) + QStringLiteral("|v=") + version.trimmed()
           + QStringLiteral("|l=") + (locale ? locale->trimmed() : QString());
}

bool SettingsController::isCacheValid(const QString &key) const
{
    // A kept answer that demands a forced update is never fresh, so each load asks again and can
    // learn that the demand was lifted.
    if (!m_information || m_cacheKey != key || !m_lastLoadedAt || isForceUpdate())
        return false;
    // Exactly the cache life still counts as fresh.
    return m_lastLoadedAt->secsTo(now()) <= m_cacheTtlSeconds;
}

void SettingsController::notify()
{
    if (m_isActive)
        emit changed();
}

void SettingsController::loadInformation(int build, const QString &platform, const QString &version,
                                         bool forceRefresh, const std::optional<QString> &locale,
                                         QObject *context, LoadCallback done)
{
    // Held weakly: if the context is destroyed before the answer, `done` is skipped. A null
    // context means `done` never runs.
    QPointer<QObject> receiver(context);
    auto deliver = [receiver, done = std::move(done)](const Information &information) {
        if (receiver && done)
            done(information);
    };

    // Kept for marketLinks(), which picks the store family from it and relies on the lower case.
    m_platform = platform.trimmed().toLower();
    const QString key = makeCacheKey(build, platform, version, locale);

    if (!forceRefresh && isCacheValid(key)) {
        // Served without a request and without a notification; still on a later turn, like
        // an answer from the network.
        QTimer::singleShot(0, this, [deliver, information = m_information]() { deliver(information); });
        return;
    }

    m_isLoading = true;
    notify();

    // No guard against overlapping calls: each stores its own answer, so the last to arrive
    // wins, and the first to arrive already clears the busy flag.
    m_repository->fetchInformation(
        build, locale, platform, version, this,
        [this, key, deliver, generation = m_accountGeneration](const ApiResultOf<ordered_json> &result) {
            // Disposed while the request ran: nothing is stored, but `done` still runs, with none,
            // so a waiting caller can finish.
            if (!m_isActive) {
                deliver(std::nullopt);
                return;
            }
            m_isLoading = false;
            if (result.ok()) {
                m_information = result.value();
                // If the request left at generation 0 and forgetUserStats() has since made it 1,
                // these stats belong to the previous account and are removed before anyone is
                // notified. The object test comes first because erasing by key throws on other
                // JSON types.
                if (generation != m_accountGeneration && m_information->is_object())
                    m_information->erase("user_stats");
                m_cacheKey = key;
                m_lastLoadedAt = now();
                m_loadFailure.reset();
            } else {
                // Set even when the text is empty, since loadFailed() tests for presence and not
                // for content.
                m_loadFailure = result.error().userText();
            }
            // A failure keeps the earlier information, key and time.
            notify();
            // Runs after the notification, so listeners have seen the new state before `done`
            // does. After a failure it passes the earlier answer, or none if no load has succeeded
            // yet.
            deliver(m_information);
        });
}

void SettingsController::loadInformation(int build, const QString &platform, const QString &version,
                                         bool forceRefresh, const QVariant &locale)
{
    std::optional<QString> givenLocale;
    if (locale.isValid() && !locale.isNull())
        givenLocale = locale.toString();
    loadInformation(build, platform, version, forceRefresh, givenLocale, this,
                    [this](const Information &information) {
                        // The callback also runs for an answer that comes after dispose(), so the
                        // flag is tested before announcing the end.
                        if (m_isActive)
                            emit loadFinished(information ? jsonToVariant(*information) : QVariant());
                    });
}

void SettingsController::dispose()
{
    if (!m_isActive)
        return;
    // Cleared before disconnecting; answers under way test this flag to decide whether to store
    // anything. The kept information stays readable.
    m_isActive = false;
    // Listeners are released: nothing this controller emits reaches anyone any more.
    disconnect(this, &SettingsController::changed, nullptr, nullptr);
    disconnect(this, &SettingsController::loadFinished, nullptr, nullptr);
}

void SettingsController::forgetUserStats()
{
    // Raised before the early return: a request may be under way while nothing is kept yet, and
    // its answer must still lose its "user_stats".
    ++m_accountGeneration;
    if (!m_information || !m_information->is_object() || !m_information->contains("user_stats"))
        return;
    m_information->erase("user_stats");
    notify();
}

const ordered_json *SettingsController::updateInfo() const
{
    if (!m_information || !m_information->is_object())
        return nullptr;
    const auto it = m_information->find("update");
    // The pointer leads into m_information, so it is good just until the next load or erase
    // changes that; use it at once and do not store it.
    return it != m_information->end() && it->is_object() ? &*it : nullptr;
}

bool SettingsController::hasUpdate() const
{
    const ordered_json *update = updateInfo();
    return update && isTrue(*update, "has_update");
}

bool SettingsController::isForceUpdate() const
{
    const ordered_json *update = updateInfo();
    return update && isTrue(*update, "force_update");
}

QString SettingsController::latestVersionName() const
{
    const ordered_json *update = updateInfo();
    return update ? textOf(*update, "version_name").value_or(QString()) : QString();
}

QString SettingsController::updateReleaseNotes() const
{
    const ordered_json *update = updateInfo();
    return update ? textOf(*update, "release_notes").value_or(kDefaultReleaseNotes)
                  : kDefaultReleaseNotes;
}

std::optional<QString> SettingsController::directDownloadUrl() const
{
    const ordered_json *update = updateInfo();
    return update ? textOf(*update, "action_url") : std::nullopt;
}

QList<ordered_json> SettingsController::marketLinks() const
{
    QList<ordered_json> links;
    if (!m_information || !m_information->is_object())
        return links;
    const auto app = m_information->find("app");
    if (app == m_information->end() || !app->is_object())
        return links;
    const auto markets = app->find("marketplaces");
    if (markets == app->end() || !markets->is_object())
        return links;
    // "ios" anywhere in the platform selects that family; "web" or any other text falls to
    // "android", as does the initial value before the first load.
    const char *family = m_platform.contains(QLatin1String("ios")) ? "ios" : "android";
    const auto entries = markets->find(family);
    if (entries == markets->end() || !entries->is_array())
        return links;
    for (const ordered_json &entry : *entries) {
        if (entry.is_object() && isTrue(entry, "is_enabled"))
            links.append(entry);
    }
    return links;
}

SettingsController::Information SettingsController::userStats() const
{
    if (!m_information || !m_information->is_object())
        return std::nullopt;
    const auto it = m_information->find("user_stats");
    // JSON null counts as absent; any other value is returned as a copy, whatever its type.
    if (it == m_information->end() || it->is_null())
        return std::nullopt;
    return *it;
}

QVariant SettingsController::qmlInformation() const
{
    return m_information ? jsonToVariant(*m_information) : QVariant();
}

QVariant SettingsController::qmlDirectDownloadUrl() const
{
    const std::optional<QString> url = directDownloadUrl();
    // An address that is present but empty stays an empty string; just a missing one becomes
    // undefined.
    return url ? QVariant(*url) : QVariant();
}

QVariantList SettingsController::qmlMarketLinks() const
{
    QVariantList list;
    // Converts the already filtered entries, so QML sees the same ones in the same order as
    // marketLinks().
    for (const ordered_json &entry : marketLinks())
        list.append(jsonToVariant(entry));
    return list;
}

QVariant SettingsController::qmlUserStats() const
{
    const Information stats = userStats();
    return stats ? jsonToVariant(*stats) : QVariant();
}

}  // namespace velmora::settings
