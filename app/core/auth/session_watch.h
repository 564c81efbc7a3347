#pragma once

#include "core/platform/secure_store.h"
#include "core/services/api_service.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace velmora {

class AuthController;

// What every request learns about the session, in one place:
// - the session token, as the session holder holds it in memory when the request leaves
//   (readToken): no request reads the keyring, so a keyring that is locked, stopped or slow
//   during the session neither holds a request nor shows its unlock prompt;
// - a 401 answer to a request that carried the session's token (every REST client reports
//   it here): the service no longer knows that session.
// The one session holder attaches itself (AuthController::watchSession, done by start-up) and
// acts on both; nothing else keeps state here. UI thread only.
class SessionWatch : public QObject
{
    Q_OBJECT

public:
    using TokenResult = ApiResultOf<std::optional<QString>>;

    static SessionWatch *instance();

    // The session holder whose session the rules below are about; it alone stays connected to
    // the signals below (it connects itself after attaching).
    void attach(AuthController *holder);
    // Whether the attached holder has a session now (false while none is attached).
    bool signedIn() const;
    // Whether a holder is attached and holds no session: then no request reads or sends a
    // token, whatever the stores still hold (a session the start-up read gave up on, say).
    bool holdsNoSession() const;

    // The session token a request is to carry (none without a session), taken from the
    // attached holder on a later turn, so a sign-out or another account's sign-in before the
    // request leaves is what it carries. Never fails. Without an attached holder (a repository
    // used on its own, as by a tool) the token is read from `store` as stored, a failed read
    // counting as none. `done` runs only while `context` lives.
    static void readToken(const platform::SecureStore &store, QObject *context,
                          std::function<void(const TokenResult &result)> done);

    // A request carrying `token` was answered 401: tokenRejected(token) when it is not empty.
    void reportRejected(const QString &token);

signals:
    // The holder ends its session when `token` is still that session's; a refusal of a token
    // that is no longer the session's changes nothing.
    void tokenRejected(const QString &token);

private:
    explicit SessionWatch(QObject *parent = nullptr);

    QPointer<AuthController> m_holder;
};

}  // namespace velmora
