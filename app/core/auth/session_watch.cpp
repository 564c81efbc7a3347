#include "session_watch.h"

#include "auth_controller.h"
#include "secure_call_limit.h"

#include <QLoggingCategory>
#include <QTimer>

// Debug and info lines are off unless QT_LOGGING_RULES turns them on; warnings are shown.
namespace {
Q_LOGGING_CATEGORY(lcAuth, "velmora.auth", QtWarningMsg)
}  // namespace

namespace velmora {

const QString SessionWatch::kTokenNotReadText =
    QStringLiteral("اطلاعات ورود از حافظه امن دستگاه (کی‌رینگ) خوانده نشد. دوباره تلاش کنید.");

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
    m_keyringAnnounced = false;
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
    if (instance()->holdsNoSession()) {
        // A guest's request: the keyring is not asked (a locked one would ask for its
        // password on every request).
        QTimer::singleShot(0, context, [done = std::move(done)] {
            done(TokenResult(std::optional<QString>()));
        });
        return;
    }
    using Read = platform::PlatformResult<std::optional<QString>>;
    // A keyring held by its password prompt fails the read once the session's limit has
    // passed, as one that refused would: a guest browses on, nothing waits for ever.
    secure_call::withinLimit<Read>(
        context, AuthController::secureStoreLimit(),
        [store, context](auto answer) {
            store.read(QStringLiteral("auth_api_token"), context, std::move(answer));
        },
        [done = std::move(done)](const Read &stored) {
            SessionWatch *watch = instance();
            if (stored.ok) {
                watch->noteTokenRead(true);
                return done(TokenResult(stored.value));
            }
            if (!watch->signedIn())
                return done(TokenResult(std::optional<QString>()));
            // The store's code names the kind of failure, never a value.
            qCWarning(lcAuth).noquote() << QStringLiteral("[Session] the session token could not be read: %1")
                                        .arg(stored.errorCode);
            watch->noteTokenRead(false);
            done(TokenResult(ApiException(kTokenNotReadText)));
        });
}

void SessionWatch::reportRejected(const QString &token)
{
    if (!token.isEmpty())
        emit tokenRejected(token);
}

void SessionWatch::noteTokenRead(bool ok)
{
    if (ok) {
        m_keyringAnnounced = false;
        return;
    }
    if (m_keyringAnnounced)
        return;
    m_keyringAnnounced = true;
    emit keyringUnavailable();
}

}  // namespace velmora
