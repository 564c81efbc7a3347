#pragma once

#include "auth_repository.h"
#include "core/platform/preferences_store.h"
#include "core/platform/secure_store.h"

#include <QObject>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace velmora {

// The session holder: the one object that lives from start-up to exit. Keeps the session
// token in the secure store ("auth_api_token") and the user's fields in the preferences store
// (the "auth_user_*" keys), runs the sign-in steps and answers every screen's session
// questions. Every change is announced by `changed()`; a change of the session's token
// (sign-in, sign-out, another account) first by `accountChanged()`.
//
// The token is never handed to QML, never logged and never put in a text.
class AuthController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The session holder is created once at start-up.")

    Q_PROPERTY(bool isLoggedIn READ isLoggedIn NOTIFY changed)
    Q_PROPERTY(QString userDisplayName READ qmlUserDisplayName NOTIFY changed)
    Q_PROPERTY(QString userFirstName READ qmlUserFirstName NOTIFY changed)
    Q_PROPERTY(QString userLastName READ qmlUserLastName NOTIFY changed)
    Q_PROPERTY(QString userDisplayMobile READ qmlUserDisplayMobile NOTIFY changed)
    Q_PROPERTY(QString userAvatarUrl READ qmlUserAvatarUrl NOTIFY changed)
    Q_PROPERTY(QString userUsername READ qmlUserUsername NOTIFY changed)
    Q_PROPERTY(bool canChangeUsername READ canChangeUsername NOTIFY changed)
    Q_PROPERTY(int cooldownDays READ cooldownDays NOTIFY changed)
    Q_PROPERTY(int remainingDays READ remainingDays NOTIFY changed)
    // undefined in QML while none.
    Q_PROPERTY(QVariant lastOtpValue READ qmlLastOtpValue NOTIFY changed)
    Q_PROPERTY(QVariant lastOtpWaitSeconds READ qmlLastOtpWaitSeconds NOTIFY changed)
    Q_PROPERTY(bool isSendingOtp READ isSendingOtp NOTIFY changed)
    Q_PROPERTY(bool isVerifyingOtp READ isVerifyingOtp NOTIFY changed)
    Q_PROPERTY(bool isUpdatingProfile READ isUpdatingProfile NOTIFY changed)
    Q_PROPERTY(QVariant lastCode READ qmlLastCode NOTIFY changed)
    Q_PROPERTY(QVariant lastMessage READ qmlLastMessage NOTIFY changed)
    Q_PROPERTY(QVariant lastError READ qmlLastError NOTIFY changed)

public:
    using Done = std::function<void(bool ok)>;

    // `api` is the REST client of the one repository (the API base in production).
    explicit AuthController(ApiService api, engine::BinaryMessenger *messenger = platform::messenger(),
                            QObject *parent = nullptr);

    // How long the session's own secure-store calls (the read at start-up, the token writes)
    // may take: a keyring waiting on its password prompt must not hold start-up or a sign-in
    // for ever. Past it the call counts as failed and its late answer changes nothing.
    // Process-wide; tests shorten it.
    static std::chrono::milliseconds &secureStoreLimit();

    // Makes this the session the whole application watches (SessionWatch): a 401 to a
    // request that carried this session's token ends it as a sign-out does, and a keyring
    // that stops answering a signed-in session's reads is announced; both by `notice`.
    void watchSession();

    // ---- Session getters -----------------------------------------------------------------
    std::optional<QString> apiToken() const;
    bool isLoggedIn() const;
    std::optional<QString> userDisplayName() const;
    std::optional<QString> userFirstName() const;
    std::optional<QString> userLastName() const;
    std::optional<QString> userDisplayMobile() const;
    std::optional<QString> userAvatarUrl() const;
    std::optional<QString> userUsername() const;
    bool canChangeUsername() const;
    int cooldownDays() const;
    int remainingDays() const;
    std::optional<QString> lastOtpValue() const { return m_repository->lastOtpValue(); }
    std::optional<int> lastOtpWaitSeconds() const { return m_repository->lastOtpWaitSeconds(); }
    // The "value" that the last code request's own answer carried; none when that answer
    // carried none (lastOtpValue keeps an older request's value then).
    std::optional<QString> lastAnsweredOtpValue() const { return m_lastAnsweredOtpValue; }
    bool isSendingOtp() const { return m_isSendingOtp; }
    bool isVerifyingOtp() const { return m_isVerifyingOtp; }
    bool isUpdatingProfile() const { return m_isUpdatingProfile; }
    std::optional<int> lastCode() const { return m_lastCode; }
    std::optional<QString> lastMessage() const { return m_lastMessage; }
    std::optional<QString> lastError() const { return m_lastError; }
    // Why the last code request or code check failed when the service did not refuse it
    // itself: the request's failure, or a wrong-kind failure for an answer that reads as
    // neither success nor refusal. lastMessage is then none, so no text of an answer that
    // was not understood (a success text, say) is shown as the outcome.
    const std::optional<ApiException> &lastFailure() const { return m_lastFailure; }

    AuthRepository &repository() { return *m_repository; }

    // ---- Operations (C++) ----------------------------------------------------------------
    // Results arrive on a later turn, only while `context` lives. Request failures never
    // escape: they end in false with lastError (and for profile updates lastMessage) set.
    void restoreSessionFromStorage(QObject *context, std::function<void()> done);
    void sendOtp(const QString &mobile, QObject *context, Done done);
    void verifyOtp(const QString &mobile, const QString &code, QObject *context, Done done);
    void updateProfile(const QString &apiToken, const QString &firstName, const QString &lastName,
                       const std::optional<QString> &avatarPath,
                       const std::optional<QString> &username, QObject *context, Done done);
    void checkUsername(const QString &username, QObject *context,
                       std::function<void(const nlohmann::ordered_json &answer)> done);

    // ---- Operations (QML) ----------------------------------------------------------------
    // Each announces its end with the matching signal.
    Q_INVOKABLE void sendOtp(const QString &mobile);
    Q_INVOKABLE void verifyOtp(const QString &mobile, const QString &code);
    // With the session's own token; an empty avatar path or user name counts as not given.
    Q_INVOKABLE void updateProfile(const QString &firstName, const QString &lastName,
                                   const QString &avatarPath = QString(),
                                   const QString &username = QString());
    Q_INVOKABLE void checkUsername(const QString &username);
    // With a session: refreshes the stored user from the service; every failure is ignored.
    Q_INVOKABLE void syncProfileSilent();
    // Signs out at once; the stored session is removed in the background and the end is
    // announced by `clearSessionFinished(ok)`. A secure store that refuses to forget the token
    // (once more after a first refusal) keeps the session: it comes back at once, signed in,
    // with lastMessage saying so, and ok is false.
    Q_INVOKABLE void clearSession();
    void clearSession(QObject *context, Done done);

signals:
    void changed();
    // The session's token is another one than at the last announcement (none counts as
    // one): whatever a page holds of the previous account is no longer its user's. Emitted
    // before the `changed()` of the same change.
    void accountChanged();
    void clearSessionFinished(bool ok);
    void sendOtpFinished(bool ok);
    void verifyOtpFinished(bool ok);
    void updateProfileFinished(bool ok);
    void usernameChecked(const QString &username, const QVariantMap &answer);
    // Something about the session the user must hear of wherever they are (the root view shows
    // it): the service ended the session, the keyring stopped answering.
    void notice(const QString &text);

private:
    struct UserCache
    {
        std::optional<QString> apiToken;
        std::optional<QString> displayName;
        std::optional<QString> firstName;
        std::optional<QString> lastName;
        std::optional<QString> mobile;
        std::optional<QString> displayMobile;
        std::optional<QString> avatarUrl;
        std::optional<QString> username;
        std::optional<bool> canChangeUsername;
        std::optional<int> cooldownDays;
        std::optional<int> remainingDays;
    };

    // How the token write of persistSession ended.
    enum class TokenWrite { Stored, Failed, TimedOut };
    // `removeMissing`: user keys the answer does not carry are removed from the store.
    // `done(write)`: whether the token now stands in the secure store.
    void persistSession(bool removeMissing, std::function<void(TokenWrite write)> done);
    // Whether the session a request was made for is still the one signed in: taken when the
    // request goes out, asked when its answer arrives. An answer of an ended session (signed
    // out, or another account since) changes nothing.
    std::function<bool()> sessionTicket() const;
    // Signs out; with `keepWhenNotRemoved` a session whose token the secure store refuses to
    // forget comes back (a sign-out the user asked for must not pretend); without it the
    // session ends all the same (a token the service refused is of no use).
    void endSession(bool keepWhenNotRemoved, QObject *context, Done done);
    // The service refused `token` (a 401): the session ends when it is still this one.
    void onTokenRejected(const QString &token);
    void resetMeta();
    void notify();
    const std::optional<UserModel> &user() const { return m_repository->currentUser(); }

    QString qmlUserDisplayName() const { return userDisplayName().value_or(QString()); }
    QString qmlUserFirstName() const { return userFirstName().value_or(QString()); }
    QString qmlUserLastName() const { return userLastName().value_or(QString()); }
    QString qmlUserDisplayMobile() const { return userDisplayMobile().value_or(QString()); }
    QString qmlUserAvatarUrl() const { return userAvatarUrl().value_or(QString()); }
    QString qmlUserUsername() const { return userUsername().value_or(QString()); }
    QVariant qmlLastOtpValue() const;
    QVariant qmlLastOtpWaitSeconds() const;
    QVariant qmlLastCode() const;
    QVariant qmlLastMessage() const;
    QVariant qmlLastError() const;

    AuthRepository *m_repository;
    platform::SecureStore m_secure;
    platform::PreferencesStore m_preferences;
    UserCache m_cache;
    bool m_isSendingOtp = false;
    bool m_isVerifyingOtp = false;
    bool m_isUpdatingProfile = false;
    std::optional<int> m_lastCode;
    std::optional<QString> m_lastMessage;
    std::optional<QString> m_lastError;
    std::optional<ApiException> m_lastFailure;
    std::optional<QString> m_lastAnsweredOtpValue;
    // Bumped by clearSession so a store that is still being written stops there.
    quint64 m_sessionGeneration = 0;
    // Counts token writes: a write answered after its time limit removes what it wrote only
    // while no later write has been started.
    quint64 m_tokenWrites = 0;
    // The token last announced by accountChanged ("" for none); never shown or logged.
    QString m_announcedToken;
};

}  // namespace velmora
