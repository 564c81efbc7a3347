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
// - the stored session token, read for each request (readToken); the secure store failing
//   that read means something else to a signed-in user than to a guest (below);
// - a 401 answer to a request that carried the session's token (every REST client reports
//   it here): the service no longer knows that session.
// The one session holder attaches itself (AuthController::watchSession, done by start-up) and
// acts on both; nothing else keeps state here. UI thread only.
class SessionWatch : public QObject
{
    Q_OBJECT

public:
    using TokenResult = ApiResultOf<std::optional<QString>>;

    // Shown by a screen whose request could not read the session token ("Exception: " + it).
    static const QString kTokenNotReadText;

    static SessionWatch *instance();

    // The session holder whose session the rules below are about; it alone stays connected to
    // the signals below (it connects itself after attaching).
    void attach(AuthController *holder);
    // Whether the attached holder has a session now (false while none is attached).
    bool signedIn() const;
    // Whether a holder is attached and holds no session: then no request reads or sends a
    // token, whatever the stores still hold (a session the start-up read gave up on, say).
    bool holdsNoSession() const;

    // Reads the stored session token ("auth_api_token") as stored (none when nothing is
    // stored). While the holder holds no session the store is not asked: the answer is none,
    // so what the screens say and what the requests carry agree. A read that the secure
    // store fails, or does not answer within its bound (secure_call; a keyring waiting on
    // its unlock prompt is waited for), counts as none while no session is held, so a guest
    // browses on whatever the keyring does; while a session is held it is a failure with
    // kTokenNotReadText, so a signed-in user's request never goes out as a guest's, and the
    // first such failure after a working read emits keyringUnavailable().
    // `done` runs on a later turn, only while `context` lives.
    static void readToken(const platform::SecureStore &store, QObject *context,
                          std::function<void(const TokenResult &result)> done);

    // A request carrying `token` was answered 401: tokenRejected(token) when it is not empty.
    void reportRejected(const QString &token);

signals:
    // The holder ends its session when `token` is still that session's; a refusal of a token
    // that is no longer the session's changes nothing.
    void tokenRejected(const QString &token);
    // The keyring failed a read of a signed-in session's token; once until a read works again.
    void keyringUnavailable();

private:
    explicit SessionWatch(QObject *parent = nullptr);
    void noteTokenRead(bool ok);

    QPointer<AuthController> m_holder;
    bool m_keyringAnnounced = false;
};

}  // namespace velmora
