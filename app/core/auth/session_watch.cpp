#include "session_watch.h"

#include "auth_controller.h"
#include "secure_call.h"

#include <QTimer>

namespace velmora {

SessionWatch::SessionWatch(QObject *parent) : QObject(parent)
{
    setApiRejectionListener([this](const QString &token) { reportRejected(token); });
}

SessionWatch *SessionWatch::instance()
{
    static auto *watch = new SessionWatch;
    return watch;
}

void SessionWatch::attach(AuthController *holder)
{
    // One holder at a time hears of the session's events.
    if (m_holder)
        disconnect(this, nullptr, m_holder, nullptr);
    m_holder = holder;
}

bool SessionWatch::signedIn() const
{
    return m_holder && m_holder->isLoggedIn();
}

bool SessionWatch::holdsNoSession() const
{
    return m_holder && !m_holder->isLoggedIn();
}

void SessionWatch::readToken(const platform::SecureStore &store, QObject *context,
                             std::function<void(const TokenResult &)> done)
{
    if (instance()->m_holder) {
        // Taken when the request is about to leave, not when it was asked for: a request
        // made just before a sign-out goes without the ended session's token.
        auto deliver = [done = std::move(done)] {
            SessionWatch *watch = instance();
            std::optional<QString> token;
            if (watch->signedIn())
                token = watch->m_holder->apiToken();
            done(TokenResult(token));
        };
        if (context)
            QTimer::singleShot(0, context, std::move(deliver));
        else
            QTimer::singleShot(0, std::move(deliver));
        return;
    }
    // Bounded, and not waiting on the keyring's unlock prompt.
    secure_call::read(
        store, QStringLiteral("auth_api_token"), context,
        [done = std::move(done)](const secure_call::Read &stored) {
            done(TokenResult(stored.ok ? stored.value : std::nullopt));
        },
        {/*waitForPrompt=*/false});
}

void SessionWatch::reportRejected(const QString &token)
{
    if (!token.isEmpty())
        emit tokenRejected(token);
}

}  // namespace velmora
