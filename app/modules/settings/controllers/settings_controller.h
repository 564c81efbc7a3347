#pragma once

#include "core/platform/platform_messenger.h"
#include "core/services/api_service.h"
#include "modules/settings/data/settings_repository.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>

namespace velmora::settings {

// The settings information of one screen: the last answer of "frontend/settings/information"
// kept in memory for up to six hours, and the typed values read from it. Each screen creates
// its own controller (with its own repository and REST client) and disposes it when it goes;
// after `dispose` a late answer is dropped without a notification.
//
// QML: properties below (all notified by `changed()`), `loadInformation(...)` whose end is
// announced by `loadFinished(information)`, and `dispose()`.
class SettingsController : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool isActive READ isActive NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(QVariant information READ qmlInformation NOTIFY changed)
    Q_PROPERTY(QString platform READ platform NOTIFY changed)
    Q_PROPERTY(bool hasUpdate READ hasUpdate NOTIFY changed)
    Q_PROPERTY(bool isForceUpdate READ isForceUpdate NOTIFY changed)
    Q_PROPERTY(QString latestVersionName READ latestVersionName NOTIFY changed)
    Q_PROPERTY(QString updateReleaseNotes READ updateReleaseNotes NOTIFY changed)
    Q_PROPERTY(bool hasDirectDownloadUrl READ hasDirectDownloadUrl NOTIFY changed)
    // The direct download address; undefined in QML when the answer names none.
    Q_PROPERTY(QVariant directDownloadUrl READ qmlDirectDownloadUrl NOTIFY changed)
    Q_PROPERTY(QVariantList marketLinks READ qmlMarketLinks NOTIFY changed)
    // The "user_stats" object; undefined in QML when absent.
    Q_PROPERTY(QVariant userStats READ qmlUserStats NOTIFY changed)
    // The last load failed (cleared by the next success), and what more the user may read
    // about it (empty when the failure has no text fit to show).
    Q_PROPERTY(bool loadFailed READ loadFailed NOTIFY changed)
    Q_PROPERTY(QString loadFailure READ loadFailure NOTIFY changed)

public:
    using Clock = std::function<QDateTime()>;
    using Information = std::optional<nlohmann::ordered_json>;
    using LoadCallback = std::function<void(const Information &information)>;

    static constexpr qint64 kDefaultCacheTtlSeconds = 21600;  // six hours
    static const QString kDefaultReleaseNotes;

    // The plain form: its own repository over a REST client on the application's API base.
    explicit SettingsController(QObject *parent = nullptr);
    // For tests: a REST client and messenger of the caller's choice.
    SettingsController(ApiService api, engine::BinaryMessenger *messenger, QObject *parent = nullptr);
    ~SettingsController() override;

    // Asks for the settings information unless the kept answer has the same key, is at most
    // the cache life old and does not demand a forced update. `done` gets the information in
    // force after the call: the kept answer, the new one, or the earlier one after a failure
    // (none before any success); none when the answer arrived after `dispose`. It runs on a
    // later turn and only while `context` lives. Never fails.
    void loadInformation(int build, const QString &platform, const QString &version,
                         bool forceRefresh, const std::optional<QString> &locale,
                         QObject *context, LoadCallback done);

    // QML form: the end is announced by `loadFinished(information)` (not after dispose).
    // `locale` undefined or null counts as none.
    Q_INVOKABLE void loadInformation(int build, const QString &platform, const QString &version,
                                     bool forceRefresh = false, const QVariant &locale = QVariant());

    // Marks the controller inactive: no later answer is stored and nothing more is notified.
    Q_INVOKABLE void dispose();

    // The session now belongs to someone else (or no one): the kept "user_stats" go at once,
    // and an answer asked for before this call is kept without its "user_stats". The rest of
    // the information is the same for everyone and stays.
    Q_INVOKABLE void forgetUserStats();

    // "p=<platform>|b=<build>|v=<version>|l=<locale>", trimmed; the platform also lower-cased.
    static QString makeCacheKey(int build, const QString &platform, const QString &version,
                                const std::optional<QString> &locale);

    bool isActive() const { return m_isActive; }
    bool isLoading() const { return m_isLoading; }
    bool loadFailed() const { return m_loadFailure.has_value(); }
    QString loadFailure() const { return m_loadFailure.value_or(QString()); }
    const Information &information() const { return m_information; }
    QString platform() const { return m_platform; }
    bool hasUpdate() const;
    bool isForceUpdate() const;
    QString latestVersionName() const;
    QString updateReleaseNotes() const;
    std::optional<QString> directDownloadUrl() const;
    bool hasDirectDownloadUrl() const { return directDownloadUrl().has_value(); }
    // The enabled store entries of the platform family ("ios" when the platform contains
    // "ios", else "android"), in the answer's order.
    QList<nlohmann::ordered_json> marketLinks() const;
    Information userStats() const;

    const std::optional<QDateTime> &lastLoadedAt() const { return m_lastLoadedAt; }
    const std::optional<QString> &cacheKey() const { return m_cacheKey; }
    bool isCacheValid(const QString &key) const;

    // Injectable for tests: the local clock and the cache life.
    void setClock(Clock clock) { m_clock = std::move(clock); }
    qint64 cacheTtlSeconds() const { return m_cacheTtlSeconds; }
    void setCacheTtlSeconds(qint64 seconds) { m_cacheTtlSeconds = seconds; }

    SettingsRepository &repository() { return *m_repository; }

signals:
    void changed();
    void loadFinished(const QVariant &information);

private:
    QDateTime now() const { return m_clock ? m_clock() : QDateTime::currentDateTime(); }
    const nlohmann::ordered_json *updateInfo() const;
    void notify();

    QVariant qmlInformation() const;
    QVariant qmlDirectDownloadUrl() const;
    QVariantList qmlMarketLinks() const;
    QVariant qmlUserStats() const;

    SettingsRepository *m_repository;
    bool m_isActive = true;
    bool m_isLoading = false;
    Information m_information;
    std::optional<QString> m_loadFailure;
    QString m_platform = QStringLiteral("android");
    std::optional<QDateTime> m_lastLoadedAt;
    std::optional<QString> m_cacheKey;
    qint64 m_cacheTtlSeconds = kDefaultCacheTtlSeconds;
    Clock m_clock;
    // Bumped by forgetUserStats: tells an answer asked for by the previous account.
    quint64 m_accountGeneration = 0;
};

// The QML form of a JSON value: objects as maps, lists as lists, null as an invalid value.
QVariant jsonToVariant(const nlohmann::ordered_json &value);

}  // namespace velmora::settings
