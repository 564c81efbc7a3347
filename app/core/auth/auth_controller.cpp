#include "auth_controller.h"

#include "auth_logging.h"
#include "secure_call.h"
#include "session_watch.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <utility>
#include <vector>

namespace velmora {

using nlohmann::ordered_json;

namespace {

// Shown by the sign-in screens and the settings page; the session stays as it was.
const QString kSessionNotStoredText =
    QStringLiteral("ورود انجام نشد؛ اطلاعات ورود در حافظه امن دستگاه ذخیره نشد. دوباره تلاش کنید.");
// Signed out all the same; the settings page offers to try the removal again.
const QString kSessionNotRemovedText = QStringLiteral(
    "از حساب خارج شدید، اما اطلاعات ورود از حافظه امن دستگاه (کی‌رینگ) پاک نشد. این ورود در اجرای بعدی برنامه بازنمی‌گردد.");
// The keyring stayed locked (its unlock prompt was refused or left open).
const QString kKeyringLockedText = QStringLiteral(
    "ورود انجام نشد؛ حافظه امن دستگاه (کی‌رینگ) قفل است و اطلاعات ورود در آن ذخیره نشد. برای ورود باید قفل کی‌رینگ را باز کنید.");
// The keyring did not answer the token write in time (its password prompt, say, is open).
const QString kKeyringSilentText = QStringLiteral(
    "ورود انجام نشد؛ حافظه امن دستگاه (کی‌رینگ) به‌موقع پاسخ نداد. اگر کی‌رینگ رمز می‌خواهد، آن را باز کنید و دوباره تلاش کنید.");
// Told wherever the user is (the root view's snack bar).
const QString kSessionRejectedText =
    QStringLiteral("ورود شما دیگر معتبر نیست و از حساب خارج شدید. برای ادامه دوباره وارد شوید.");
// The desktop has no keyring service: a session cannot be kept.
const QString kKeyringMissingText = QStringLiteral(
    "ورود انجام نشد؛ این دستگاه حافظه امن (کی‌رینگ) ندارد و اطلاعات ورود جایی برای ذخیره ندارد. "
    "سرویس کی‌رینگ میز کار را نصب یا روشن کنید و دوباره تلاش کنید.");

QVariant optionalVariant(const std::optional<QString> &value)
{
    return value ? QVariant(*value) : QVariant();
}

QVariant optionalVariant(const std::optional<int> &value)
{
    return value ? QVariant(*value) : QVariant();
}

// Runs `done` on a later turn while `context` lives.
template <typename F>
void later(QObject *context, F done)
{
    if (context)
        QTimer::singleShot(0, context, std::move(done));
    else
        QTimer::singleShot(0, std::move(done));
}

template <typename... Args>
auto guarded(QObject *context, std::function<void(Args...)> done)
{
    return [guard = QPointer<QObject>(context), hasContext = context != nullptr,
            done = std::move(done)](Args... args) {
        if ((hasContext && !guard) || !done)
            return;
        done(args...);
    };
}

}  // namespace

AuthController::AuthController(ApiService api, engine::BinaryMessenger *messenger, QObject *parent)
    : QObject(parent), m_repository(new AuthRepository(std::move(api), this)),
      m_store(new SessionStore(messenger, this))
{
}

// ---- Getters -------------------------------------------------------------------------------

std::optional<QString> AuthController::apiToken() const
{
    if (m_repository->apiToken())
        return m_repository->apiToken();
    return stored().apiToken;
}

bool AuthController::isLoggedIn() const
{
    const auto token = apiToken();
    return token && !token->isEmpty();
}

std::optional<QString> AuthController::userDisplayName() const
{
    return stored().displayName ? stored().displayName : (user() ? user()->name : std::nullopt);
}

std::optional<QString> AuthController::userFirstName() const
{
    return stored().firstName ? stored().firstName : (user() ? user()->firstName : std::nullopt);
}

std::optional<QString> AuthController::userLastName() const
{
    return stored().lastName ? stored().lastName : (user() ? user()->lastName : std::nullopt);
}

std::optional<QString> AuthController::userDisplayMobile() const
{
    return stored().displayMobile ? stored().displayMobile : (user() ? user()->mobile : std::nullopt);
}

std::optional<QString> AuthController::userAvatarUrl() const
{
    return stored().avatarUrl ? stored().avatarUrl : (user() ? user()->avatar : std::nullopt);
}

std::optional<QString> AuthController::userUsername() const
{
    return stored().username ? stored().username : (user() ? user()->username : std::nullopt);
}

bool AuthController::canChangeUsername() const
{
    if (user())
        return user()->canChangeUsername;
    return stored().canChangeUsername.value_or(true);
}

int AuthController::cooldownDays() const
{
    if (user())
        return user()->cooldownDays;
    return stored().cooldownDays.value_or(14);
}

int AuthController::remainingDays() const
{
    if (user())
        return user()->remainingDays;
    return stored().remainingDays.value_or(0);
}

QVariant AuthController::qmlLastOtpValue() const { return optionalVariant(lastOtpValue()); }
QVariant AuthController::qmlLastOtpWaitSeconds() const { return optionalVariant(lastOtpWaitSeconds()); }
QVariant AuthController::qmlLastCode() const { return optionalVariant(m_lastCode); }
QVariant AuthController::qmlLastMessage() const { return optionalVariant(m_lastMessage); }
QVariant AuthController::qmlLastError() const { return optionalVariant(m_lastError); }

// ---- Restore and persist -------------------------------------------------------------------

void AuthController::restoreSessionFromStorage(QObject *context, std::function<void()> done)
{
    // Whatever starts or ends a session meanwhile decides what the screens show.
    const quint64 generation = m_sessionGeneration;
    m_store->restore(
        [this, done = guarded(context, std::move(done))](bool signedOut) {
            if (signedOut) {
                m_storedSessionLeft = true;
                // Tried again now; the settings page offers it again while it fails.
                removeStoredSession(secure_call::Options{}, [](bool) {});
            }
            notify();
            done();
        },
        [this, generation](const QString &token) { takeLateSession(generation, token); });
}

bool AuthController::lateSessionWelcome(quint64 generation) const
{
    return generation == m_sessionGeneration && !isLoggedIn() && !m_codeAsked && !m_isVerifyingOtp
           && !m_pendingSignIn;
}

void AuthController::takeLateSession(quint64 generation, const QString &token)
{
    if (!lateSessionWelcome(generation))
        return;
    m_store->readUser(token, [this, generation](bool ok, const SessionStore::Fields &fields) {
        if (!ok || !lateSessionWelcome(generation))
            return;
        qCDebug(lcAuth).noquote() << "[AuthController] the keyring handed over the stored session late: signed in";
        m_store->setFields(fields);
        notify();
        emit storedSessionArrived();
    });
}

void AuthController::notify()
{
    const QString token = apiToken().value_or(QString());
    if (token != m_announcedToken) {
        m_announcedToken = token;
        emit accountChanged();
    }
    emit changed();
}

void AuthController::persistSession(const QString &token, const std::optional<UserModel> &user,
                                    bool removeMissing, platform::SecureStore::Unlock unlock,
                                    std::function<void(TokenWrite write)> done)
{
    // A sign-out while the session is being written wins: the rest is not written.
    const SessionStore::Current current = [this, generation = m_sessionGeneration] {
        return generation == m_sessionGeneration;
    };
    auto writeUser = [this, user, removeMissing, current, done](TokenWrite write, bool tokenTaken) {
        if (write != TokenWrite::Stored) {
            if (tokenTaken)
                notify();
            return done(write);
        }
        m_store->writeUser(user, removeMissing, current, [this, tokenTaken, done](bool touched) {
            // Whatever of the session changed is told, also when a later step failed.
            if (touched || tokenTaken)
                notify();
            done(TokenWrite::Stored);
        });
    };
    if (token.isEmpty())
        return done(TokenWrite::Failed);
    // The keyring is asked only for a new token: a profile refresh keeps it to the preferences.
    if (stored().apiToken == token)
        return writeUser(TokenWrite::Stored, false);
    m_store->writeToken(token, unlock, current, [this, current, writeUser](TokenWrite write) {
        const bool taken = write == TokenWrite::Stored && current();
        if (taken)
            m_storedSessionLeft = false;
        writeUser(write, taken);
    });
}

void AuthController::resetMeta()
{
    m_lastCode.reset();
    m_lastMessage.reset();
    m_lastError.reset();
    m_lastFailure.reset();
}

namespace {

ApiException notUnderstood()
{
    return ApiException(QStringLiteral("Answer neither a success nor a refusal"),
                        ApiException::Kind::Type);
}

}  // namespace

// ---- Sign-in steps -------------------------------------------------------------------------

void AuthController::sendOtp(const QString &mobile, QObject *context, Done done)
{
    auto finish = guarded(context, std::move(done));
    if (m_isSendingOtp)
        return later(this, [finish] { finish(false); });
    m_isSendingOtp = true;
    m_codeAsked = true;
    m_lastAnsweredOtpValue.reset();
    resetMeta();
    notify();
    m_repository->sendOtp(mobile, this, [this, finish](const AuthRepository::OtpResult &result) {
        bool ok = false;
        if (!result.ok()) {
            m_lastError = result.error().toString();
            m_lastFailure = result.error();
        } else {
            const auto &envelope = result.value();
            m_lastCode = envelope.code;
            if (envelope.data)
                m_lastAnsweredOtpValue = envelope.data->value;
            ok = envelope.succeed && envelope.code == 1000;
            if (ok || envelope.refused)
                m_lastMessage = envelope.message;
            else
                m_lastFailure = notUnderstood();
        }
        m_isSendingOtp = false;
        notify();
        finish(ok);
    });
}

void AuthController::verifyOtp(const QString &mobile, const QString &code, QObject *context,
                               Done done)
{
    auto finish = guarded(context, std::move(done));
    if (m_isVerifyingOtp)
        return later(this, [finish] { finish(false); });
    m_isVerifyingOtp = true;
    resetMeta();
    notify();
    auto end = [this, finish](bool ok) {
        m_isVerifyingOtp = false;
        notify();
        finish(ok);
    };
    // A session is signed in once its token stands in the secure store, and not before: the
    // next start must find the session the screens showed.
    auto store = [this, end](const PendingSignIn &signIn) {
        m_lastCode = signIn.answerCode;
        m_lastMessage = signIn.message;
        persistSession(signIn.data.apiToken, signIn.user, /*removeMissing=*/true,
                       platform::SecureStore::Unlock::Asked,
                       [this, end, signIn, generation = m_sessionGeneration](TokenWrite write) {
                           // Ended while it was being stored: nothing of it is kept.
                           if (generation != m_sessionGeneration)
                               return end(false);
                           if (write != TokenWrite::Stored) {
                               // Kept for the next press with this code, which stores it
                               // without checking the code a second time.
                               m_pendingSignIn = signIn;
                               m_lastMessage = write == TokenWrite::TimedOut      ? kKeyringSilentText
                                               : write == TokenWrite::Locked      ? kKeyringLockedText
                                               : write == TokenWrite::Unavailable ? kKeyringMissingText
                                                                                  : kSessionNotStoredText;
                               return end(false);
                           }
                           m_pendingSignIn.reset();
                           m_repository->keepSession(signIn.data);
                           end(true);
                       });
    };
    // This code was accepted already and only its session is still to be stored.
    if (m_pendingSignIn && m_pendingSignIn->mobile == mobile && m_pendingSignIn->code == code) {
        const PendingSignIn signIn = *std::exchange(m_pendingSignIn, std::nullopt);
        return store(signIn);
    }
    m_pendingSignIn.reset();
    m_repository->verifyOtp(mobile, code, this, [this, end, store, mobile, code](const AuthRepository::TokenResult &result) {
        if (!result.ok()) {
            m_lastError = result.error().toString();
            m_lastFailure = result.error();
            return end(false);
        }
        const auto &envelope = result.value();
        m_lastCode = envelope.code;
        // Without a token in this very answer there is no session to store.
        const bool ok = envelope.succeed && (envelope.code == 2004 || envelope.code == 2005)
                        && envelope.data && !envelope.data->apiToken.isEmpty();
        if (ok || envelope.refused)
            m_lastMessage = envelope.message;
        else
            m_lastFailure = notUnderstood();
        if (!ok)
            return end(false);
        const PendingSignIn signIn{mobile, code, *envelope.data, m_repository->currentUser(), envelope.code,
                                   envelope.message};
        m_repository->forgetSession();
        store(signIn);
    });
}

void AuthController::updateProfile(const QString &apiToken, const QString &firstName,
                                   const QString &lastName, const std::optional<QString> &avatarPath,
                                   const std::optional<QString> &username, QObject *context,
                                   Done done)
{
    auto finish = guarded(context, std::move(done));
    if (m_isUpdatingProfile)
        return later(this, [finish] { finish(false); });
    m_isUpdatingProfile = true;
    resetMeta();
    notify();
    const auto current = sessionTicket();
    m_repository->updateProfile(
        apiToken, firstName, lastName, avatarPath, username, this,
        [this, finish, current](const AuthRepository::TokenResult &result) {
            auto end = [this, finish](bool ok) {
                m_isUpdatingProfile = false;
                notify();
                finish(ok);
            };
            if (!current()) {
                // Saved or not, it was the ended session's profile: nothing of it is stored,
                // and the stores do not get that session's token back.
                qCDebug(lcAuth).noquote() << "[AuthController] a profile answer of an ended session was dropped";
                return end(false);
            }
            if (!result.ok()) {
                const QString error = result.error().toString();
                m_lastError = error;
                m_lastMessage = QStringLiteral("خطا در ارتباط با سرور.");
                // A message is found only where the text holds a real JSON object.
                const qsizetype open = error.indexOf(u'{');
                const qsizetype close = error.lastIndexOf(u'}');
                if (open >= 0 && close > open) {
                    const ordered_json json =
                        parseJsonText(error.mid(open, close - open + 1).toStdString());
                    if (json.is_object() && json.contains("message") && json["message"].is_string())
                        m_lastMessage = QString::fromStdString(json["message"].get<std::string>());
                }
                return end(false);
            }
            const auto &envelope = result.value();
            m_lastCode = envelope.code;
            m_lastMessage = envelope.message;
            if (!(envelope.succeed && envelope.code == 3003))
                return end(false);
            persistSession(this->apiToken().value_or(QString()), m_repository->currentUser(),
                           /*removeMissing=*/false, platform::SecureStore::Unlock::Asked,
                           [end](TokenWrite) { end(true); });
        },
        current);
}

void AuthController::checkUsername(const QString &username, QObject *context,
                                   std::function<void(const ordered_json &)> done)
{
    const auto token = apiToken();
    if (!token || token->isEmpty()) {
        ordered_json answer = ordered_json::object();
        answer["succeed"] = false;
        answer["message"] = "توکن در دسترس نیست";
        later(context, [done = std::move(done), answer] { done(answer); });
        return;
    }
    const auto current = sessionTicket();
    m_repository->checkUsername(*token, username, context,
                                [current, done = std::move(done)](const ordered_json &answer) {
                                    if (current())
                                        return done(answer);
                                    // The name was checked for an ended session.
                                    ordered_json ended = ordered_json::object();
                                    ended["succeed"] = false;
                                    ended["message"] = "توکن در دسترس نیست";
                                    done(ended);
                                });
}

void AuthController::syncProfileSilent()
{
    const auto token = apiToken();
    if (!token || token->isEmpty())
        return;
    // The answer is this session's: after a sign-out or another account's sign-in it would
    // bring the previous account back, so it is then dropped.
    const auto current = sessionTicket();
    m_repository->fetchMe(*token, this, [this, current](const AuthRepository::TokenResult &result) {
        if (!current()) {
            qCDebug(lcAuth).noquote() << "[AuthController] a profile answer of an ended session was dropped";
            return;
        }
        if (result.ok() && result.value().succeed && result.value().data
            && result.value().data->user)
            persistSession(apiToken().value_or(QString()), m_repository->currentUser(),
                           /*removeMissing=*/false, platform::SecureStore::Unlock::Once, [](TokenWrite) {});
    }, current);
}

std::function<bool()> AuthController::sessionTicket() const
{
    return [this, generation = m_sessionGeneration, token = apiToken().value_or(QString())] {
        return !token.isEmpty() && generation == m_sessionGeneration && apiToken() == token;
    };
}

void AuthController::clearSession()
{
    clearSession(this, [this](bool ok) { emit clearSessionFinished(ok); });
}

void AuthController::clearSession(QObject *context, Done done)
{
    endSession(platform::SecureStore::Unlock::Asked, context, std::move(done));
}

void AuthController::forgetStoredSession()
{
    // A session begun since has stored its own token in the place of the old one.
    if (isLoggedIn())
        return;
    resetMeta();
    notify();
    removeStoredSession({/*waitForPrompt=*/true, platform::SecureStore::Unlock::Asked},
                        [this](bool ok) { emit clearSessionFinished(ok); });
}

void AuthController::endSession(platform::SecureStore::Unlock unlock, QObject *context, Done done)
{
    ++m_sessionGeneration;
    m_pendingSignIn.reset();
    m_repository->clearAuthCache();
    m_store->setFields({});
    resetMeta();
    notify();
    removeStoredSession({/*waitForPrompt=*/true, unlock}, guarded(context, std::move(done)));
}

void AuthController::removeStoredSession(secure_call::Options options, Done done)
{
    const quint64 generation = m_sessionGeneration;
    auto current = [this, generation] { return generation == m_sessionGeneration && !isLoggedIn(); };
    m_store->remove(
        options,
        [this, current, done](bool removed) {
            // Signed out all the same: the keyring's copy is not the session, and the mark keeps
            // the next start from taking it back. What is left is said, and can be tried again.
            if (removed) {
                if (current())
                    forgotStoredSession();
            } else if (current()) {
                m_storedSessionLeft = true;
                m_lastMessage = kSessionNotRemovedText;
                notify();
            }
            done(removed);
        },
        // The keyring letting go of the token after all: the mark can go.
        [this, current] {
            if (current())
                forgotStoredSession();
        });
}

void AuthController::forgotStoredSession()
{
    m_store->clearMark();
    if (std::exchange(m_storedSessionLeft, false))
        notify();
}

// ---- The session the application watches ---------------------------------------------------

void AuthController::watchSession()
{
    SessionWatch *watch = SessionWatch::instance();
    watch->attach(this);
    connect(watch, &SessionWatch::tokenRejected, this, &AuthController::onTokenRejected);
}

void AuthController::onTokenRejected(const QString &token)
{
    // Only the session the refused request was made for ends; once it has, the refusals of
    // its other requests on the way find it gone and say nothing more.
    if (!isLoggedIn() || apiToken() != token)
        return;
    qCWarning(lcAuth).noquote() << "[AuthController] the service no longer accepts the session: signed out";
    endSession(platform::SecureStore::Unlock::Once, this, [](bool) {});
    emit notice(kSessionRejectedText);
}

// ---- QML -----------------------------------------------------------------------------------

void AuthController::sendOtp(const QString &mobile)
{
    sendOtp(mobile, this, [this](bool ok) { emit sendOtpFinished(ok); });
}

void AuthController::verifyOtp(const QString &mobile, const QString &code)
{
    verifyOtp(mobile, code, this, [this](bool ok) { emit verifyOtpFinished(ok); });
}

void AuthController::updateProfile(const QString &firstName, const QString &lastName,
                                   const QString &avatarPath, const QString &username)
{
    updateProfile(apiToken().value_or(QString()), firstName, lastName,
                  avatarPath.isEmpty() ? std::nullopt : std::optional<QString>(avatarPath),
                  username.isEmpty() ? std::nullopt : std::optional<QString>(username), this,
                  [this](bool ok) { emit updateProfileFinished(ok); });
}

void AuthController::checkUsername(const QString &username)
{
    checkUsername(username, this, [this, username](const ordered_json &answer) {
        const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(
            answer.dump(-1, ' ', false, ordered_json::error_handler_t::replace)));
        emit usernameChecked(username, document.object().toVariantMap());
    });
}

}  // namespace velmora
