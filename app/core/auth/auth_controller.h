#pragma once

#include "auth_repository.h"
#include "core/platform/preferences_store.h"
#include "core/platform/secure_store.h"
#include "secure_call.h"
#include "session_store.h"

#include <QObject>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace velmora {

// The session holder: the one object that lives from start-up to exit. Holds the session
// token in memory (read from the keyring at start, written to it when a sign-in or sign-out
// changes it; every request takes it from here, SessionWatch), keeps the session between runs
// through its SessionStore, runs the sign-in steps and answers every screen's session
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
    // Signed out, while the keyring still holds the token of the session the user left (it
    // refused to delete it, or did not answer): forgetStoredSession() tries again.
    Q_PROPERTY(bool storedSessionLeft READ storedSessionLeft NOTIFY changed)

public:
    using Done = std::function<void(bool ok)>;

    // `api` is the REST client of the one repository (the API base in production).
    explicit AuthController(ApiService api, engine::BinaryMessenger *messenger = platform::messenger(),
                            QObject *parent = nullptr);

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
    bool storedSessionLeft() const { return m_storedSessionLeft; }
    // Why the last code request or code check failed when the service did not refuse it
    // itself: the request's failure, or a wrong-kind failure for an answer that reads as
    // neither success nor refusal. lastMessage is then none, so no text of an answer that
    // was not understood (a success text, say) is shown as the outcome.
    const std::optional<ApiException> &lastFailure() const { return m_lastFailure; }

    AuthRepository &repository() { return *m_repository; }

    // ---- Operations (C++) ----------------------------------------------------------------
    // Results arrive on a later turn, only while `context` lives. Request failures never
    // escape: they end in false with lastError (and for profile updates lastMessage) set.
    // The restore does not wait on the keyring's unlock prompt past the secure store's bound:
    // it then ends signed out, and the stored session the keyring hands over later is taken
    // (signed in, announced) unless a session was begun or asked for meanwhile. A session
    // the user signed out of is not taken back, whatever the keyring still holds.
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
    // announced by `clearSessionFinished(ok)`. The sign-out holds whatever the keyring does:
    // when it does not let go of the token (once more after a first refusal), ok is false,
    // lastMessage says so, storedSessionLeft is true, and the next start does not take the
    // session back.
    Q_INVOKABLE void clearSession();
    void clearSession(QObject *context, Done done);
    // Asks the keyring again to forget the token of the session the user signed out of; the
    // end is announced by `clearSessionFinished(ok)`.
    Q_INVOKABLE void forgetStoredSession();

signals:
    void changed();
    // The session's token is another one than at the last announcement (none counts as
    // one): whatever a page holds of the previous account is no longer its user's. Emitted
    // before the `changed()` of the same change.
    void accountChanged();
    void clearSessionFinished(bool ok);
    // The keyring handed over the stored session after start-up had gone on without it: signed
    // in without a sign-in of this run (a sign-in screen shown has nothing left to ask).
    void storedSessionArrived();
    void sendOtpFinished(bool ok);
    void verifyOtpFinished(bool ok);
    void updateProfileFinished(bool ok);
    void usernameChecked(const QString &username, const QVariantMap &answer);
    // Something about the session the user must hear of wherever they are (the root view shows
    // it): the service ended the session, the keyring stopped answering.
    void notice(const QString &text);

private:
    // A code check the service accepted whose session is not stored yet.
    struct PendingSignIn
    {
        QString mobile;
        QString code;
        AuthTokenData data;
        std::optional<UserModel> user;
        int answerCode = 0;
        QString message;
    };

    using TokenWrite = SessionStore::TokenWrite;
    // Stores `token` (only when it is not the stored one) and `user`'s fields; what the
    // session shows changes with each part stored, never before. `removeMissing`: user keys
    // the answer does not carry are removed from the store. `done(write)`: whether the token
    // now stands in the secure store.
    void persistSession(const QString &token, const std::optional<UserModel> &user, bool removeMissing,
                        platform::SecureStore::Unlock unlock, std::function<void(TokenWrite write)> done);
    // The keyring handed over the stored session after start-up had gone on without it.
    void takeLateSession(quint64 generation, const QString &token);
    bool lateSessionWelcome(quint64 generation) const;
    // Whether the session a request was made for is still the one signed in: taken when the
    // request goes out, asked when its answer arrives. An answer of an ended session (signed
    // out, or another account since) changes nothing.
    std::function<bool()> sessionTicket() const;
    // Signs out; `unlock` says whether the user asked for it (a locked keyring prompts again).
    void endSession(platform::SecureStore::Unlock unlock, QObject *context, Done done);
    // Removes the stored session in the background; `done(removed)`: the keyring let go of
    // the token.
    void removeStoredSession(secure_call::Options options, Done done);
    const SessionStore::Fields &stored() const { return m_store->fields(); }
    // The keyring no longer holds a session the user left.
    void forgotStoredSession();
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
    SessionStore *m_store;
    bool m_isSendingOtp = false;
    bool m_isVerifyingOtp = false;
    bool m_isUpdatingProfile = false;
    std::optional<int> m_lastCode;
    std::optional<QString> m_lastMessage;
    std::optional<QString> m_lastError;
    std::optional<ApiException> m_lastFailure;
    std::optional<QString> m_lastAnsweredOtpValue;
    std::optional<PendingSignIn> m_pendingSignIn;
    bool m_storedSessionLeft = false;
    // A code was asked for in this run: a stored session the keyring hands over late is not
    // taken any more, the user is signing in anew.
    bool m_codeAsked = false;
    // Bumped by clearSession so a store that is still being written stops there.
    quint64 m_sessionGeneration = 0;
    // The token last announced by accountChanged ("" for none); never shown or logged.
    QString m_announcedToken;
};

}  // namespace velmora
