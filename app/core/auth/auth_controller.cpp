#include "auth_controller.h"

#include "secure_call_limit.h"
#include "session_watch.h"

#include <QLoggingCategory>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <utility>
#include <vector>

// Debug and info lines are off unless QT_LOGGING_RULES turns them on; warnings are shown.
namespace {
Q_LOGGING_CATEGORY(lcAuth, "velmora.auth", QtWarningMsg)
}  // namespace

namespace velmora {

using nlohmann::ordered_json;

namespace {

const QString kTokenKey = QStringLiteral("auth_api_token");
const QString kNameKey = QStringLiteral("auth_user_name");
const QString kFirstNameKey = QStringLiteral("auth_user_first_name");
const QString kLastNameKey = QStringLiteral("auth_user_last_name");
const QString kMobileKey = QStringLiteral("auth_user_mobile");
const QString kDisplayMobileKey = QStringLiteral("auth_user_display_mobile");
const QString kEmailKey = QStringLiteral("auth_user_email");
const QString kAvatarKey = QStringLiteral("auth_user_avatar");
const QString kUsernameKey = QStringLiteral("auth_user_username");
const QString kCanChangeUsernameKey = QStringLiteral("auth_user_can_change_username");
const QString kCooldownDaysKey = QStringLiteral("auth_user_cooldown_days");
const QString kRemainingDaysKey = QStringLiteral("auth_user_remaining_days");

// Shown by the sign-in screens and the settings page; the session stays as it was.
const QString kSessionNotStoredText =
    QStringLiteral("ورود انجام نشد؛ اطلاعات ورود در حافظه امن دستگاه ذخیره نشد. دوباره تلاش کنید.");
const QString kSessionNotRemovedText =
    QStringLiteral("خروج از حساب انجام نشد؛ اطلاعات ورود از حافظه امن دستگاه پاک نشد. دوباره تلاش کنید.");
// The keyring did not answer the token write in time (its password prompt, say, is open).
const QString kKeyringSilentText = QStringLiteral(
    "ورود انجام نشد؛ حافظه امن دستگاه (کی‌رینگ) به‌موقع پاسخ نداد. اگر کی‌رینگ رمز می‌خواهد، آن را باز کنید و دوباره تلاش کنید.");
// Told wherever the user is (the root view's snack bar).
const QString kSessionRejectedText =
    QStringLiteral("ورود شما دیگر معتبر نیست و از حساب خارج شدید. برای ادامه دوباره وارد شوید.");
const QString kKeyringAwayText = QStringLiteral(
    "حافظه امن دستگاه (کی‌رینگ) در دسترس نیست؛ تا وقتی در دسترس نباشد کارهای حساب کاربری انجام نمی‌شود.");

using ReadResult = platform::PlatformResult<std::optional<QString>>;

// A refusal of the secure store, by the plug-in's code and message (which never carry the
// value written).
void logSecureStoreFailure(const char *what, const platform::PlatformStatus &status)
{
    qCWarning(lcAuth).noquote() << QStringLiteral("[AuthController] %1: %2 %3")
                                .arg(QString::fromLatin1(what), status.errorCode, status.errorMessage);
}

// The preference keys of a session in the order they are removed.
const QStringList &sessionPreferenceKeys()
{
    static const QStringList keys{kTokenKey,       kNameKey,          kFirstNameKey,
                                  kLastNameKey,    kMobileKey,        kDisplayMobileKey,
                                  kEmailKey,       kAvatarKey,        kUsernameKey,
                                  kCanChangeUsernameKey, kCooldownDaysKey, kRemainingDaysKey};
    return keys;
}

const QStringList &userPreferenceKeys()
{
    static const QStringList keys = sessionPreferenceKeys().mid(1);
    return keys;
}

// A stored mobile as shown: trimmed, with a leading "+98" turned into "0".
QString localMobile(const QString &mobile)
{
    QString text = mobile.trimmed();
    if (text.startsWith(QLatin1String("+98")))
        text.replace(0, 3, QStringLiteral("0"));
    return text;
}

std::optional<QString> nonBlankTrimmed(const std::optional<QString> &text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return text->trimmed();
}

// The most characters of one stored text of the session. The service supplies them, and the
// preferences file that keeps them is put aside at start when it grows past its bound, with
// the guest id and the profile in it: a name of megabytes must not get there.
constexpr qsizetype kStoredTextMaxLength = 1024;

// A user field as stored: trimmed; a text past the bound is cut and marked, except an
// address, which cut would lead elsewhere and is not stored at all.
std::optional<QString> storableText(const QString &key, const std::optional<QString> &text)
{
    const auto trimmed = nonBlankTrimmed(text);
    if (!trimmed || trimmed->size() <= kStoredTextMaxLength)
        return trimmed;
    if (key == kAvatarKey)
        return std::nullopt;
    return boundedText(*trimmed, kStoredTextMaxLength);
}

int parseWholeNumber(const QString &text, int fallback)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? value : fallback;
}

// Runs asynchronous steps one after another; stops at the first that reports failure.
// Every step's continuation runs through platform callbacks bound to the controller, so
// nothing runs after it is gone.
using Next = std::function<void(bool ok)>;
using Step = std::function<void(Next next)>;

void runSteps(std::shared_ptr<std::vector<Step>> steps, std::size_t index,
              std::function<void(bool ok)> done)
{
    if (index >= steps->size())
        return done(true);
    (*steps)[index]([steps, index, done = std::move(done)](bool ok) mutable {
        if (!ok)
            return done(false);
        runSteps(steps, index + 1, std::move(done));
    });
}

void runSteps(std::vector<Step> steps, std::function<void(bool ok)> done)
{
    runSteps(std::make_shared<std::vector<Step>>(std::move(steps)), 0, std::move(done));
}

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

// One secure-store call of the session within AuthController::secureStoreLimit().
template <typename R>
void withinLimit(QObject *context, std::function<void(std::function<void(const R &)>)> call,
                 std::function<void(const R &)> done, std::function<void(const R &)> late = {})
{
    secure_call::withinLimit<R>(context, AuthController::secureStoreLimit(), std::move(call),
                                std::move(done), std::move(late));
}

}  // namespace

std::chrono::milliseconds &AuthController::secureStoreLimit()
{
    static std::chrono::milliseconds limit{5000};
    return limit;
}

AuthController::AuthController(ApiService api, engine::BinaryMessenger *messenger, QObject *parent)
    : QObject(parent), m_repository(new AuthRepository(std::move(api), this)),
      m_secure(messenger), m_preferences(messenger)
{
}

// ---- Getters -------------------------------------------------------------------------------

std::optional<QString> AuthController::apiToken() const
{
    if (m_repository->apiToken())
        return m_repository->apiToken();
    return m_cache.apiToken;
}

bool AuthController::isLoggedIn() const
{
    const auto token = apiToken();
    return token && !token->isEmpty();
}

std::optional<QString> AuthController::userDisplayName() const
{
    return m_cache.displayName ? m_cache.displayName : (user() ? user()->name : std::nullopt);
}

std::optional<QString> AuthController::userFirstName() const
{
    return m_cache.firstName ? m_cache.firstName : (user() ? user()->firstName : std::nullopt);
}

std::optional<QString> AuthController::userLastName() const
{
    return m_cache.lastName ? m_cache.lastName : (user() ? user()->lastName : std::nullopt);
}

std::optional<QString> AuthController::userDisplayMobile() const
{
    return m_cache.displayMobile ? m_cache.displayMobile : (user() ? user()->mobile : std::nullopt);
}

std::optional<QString> AuthController::userAvatarUrl() const
{
    return m_cache.avatarUrl ? m_cache.avatarUrl : (user() ? user()->avatar : std::nullopt);
}

std::optional<QString> AuthController::userUsername() const
{
    return m_cache.username ? m_cache.username : (user() ? user()->username : std::nullopt);
}

bool AuthController::canChangeUsername() const
{
    if (user())
        return user()->canChangeUsername;
    return m_cache.canChangeUsername.value_or(true);
}

int AuthController::cooldownDays() const
{
    if (user())
        return user()->cooldownDays;
    return m_cache.cooldownDays.value_or(14);
}

int AuthController::remainingDays() const
{
    if (user())
        return user()->remainingDays;
    return m_cache.remainingDays.value_or(0);
}

QVariant AuthController::qmlLastOtpValue() const { return optionalVariant(lastOtpValue()); }
QVariant AuthController::qmlLastOtpWaitSeconds() const { return optionalVariant(lastOtpWaitSeconds()); }
QVariant AuthController::qmlLastCode() const { return optionalVariant(m_lastCode); }
QVariant AuthController::qmlLastMessage() const { return optionalVariant(m_lastMessage); }
QVariant AuthController::qmlLastError() const { return optionalVariant(m_lastError); }

// ---- Restore and persist -------------------------------------------------------------------

void AuthController::restoreSessionFromStorage(QObject *context, std::function<void()> done)
{
    auto token = std::make_shared<QString>();
    auto stored = std::make_shared<QHash<QString, std::optional<QString>>>();

    std::vector<Step> steps;
    steps.push_back([this, token](Next next) {
        withinLimit<ReadResult>(
            this, [this](auto answer) { m_secure.read(kTokenKey, this, std::move(answer)); },
            [token, next](const ReadResult &result) {
                if (result.ok)
                    *token = result.value.value_or(QString());
                else
                    qCWarning(lcAuth).noquote() << QStringLiteral("[AuthController] the stored session could not be read "
                                                           "(%1): starting signed out")
                                                .arg(result.errorCode);
                next(result.ok);
            });
    });
    // A session of an older installation lies in the preferences: carry it over.
    steps.push_back([this, token](Next next) {
        if (!token->isEmpty())
            return next(true);
        m_preferences.getString(kTokenKey, this, [this, token, next](const auto &result) {
            if (!result.ok)
                return next(false);
            const QString older = result.value.value_or(QString());
            if (older.isEmpty())
                return next(true);
            withinLimit<platform::PlatformStatus>(
                this, [this, older](auto answer) { m_secure.write(kTokenKey, older, this, std::move(answer)); },
                [this, token, older, next](const platform::PlatformStatus &written) {
                    if (!written.ok)
                        return next(false);
                    m_preferences.remove(kTokenKey, this, [token, older, next](const auto &removed) {
                        if (removed.ok)
                            *token = older;
                        next(removed.ok);
                    });
                });
        });
    });
    for (const QString &key : userPreferenceKeys()) {
        steps.push_back([this, key, stored](Next next) {
            m_preferences.getString(key, this, [key, stored, next](const auto &result) {
                if (result.ok)
                    stored->insert(key, result.value);
                next(result.ok);
            });
        });
    }
    steps.push_back([this, token, stored](Next next) {
        const auto text = [&](const QString &key) { return stored->value(key); };
        // The mobile fields are kept with or without a session.
        UserCache cache;
        cache.mobile = m_cache.mobile;
        cache.displayMobile = m_cache.displayMobile;
        if (const auto mobile = text(kMobileKey); mobile && !mobile->isEmpty())
            cache.mobile = localMobile(*mobile);
        if (const auto mobile = text(kDisplayMobileKey); mobile && !mobile->isEmpty())
            cache.displayMobile = localMobile(*mobile);
        if (!token->isEmpty()) {
            cache.apiToken = *token;
            cache.displayName = nonBlankTrimmed(text(kNameKey));
            cache.firstName = nonBlankTrimmed(text(kFirstNameKey));
            cache.lastName = nonBlankTrimmed(text(kLastNameKey));
            cache.avatarUrl = nonBlankTrimmed(text(kAvatarKey));
            cache.username = nonBlankTrimmed(text(kUsernameKey));
            const auto canChange = text(kCanChangeUsernameKey);
            cache.canChangeUsername = !canChange || *canChange == QLatin1String("true");
            cache.cooldownDays =
                parseWholeNumber(text(kCooldownDaysKey).value_or(QStringLiteral("14")), 14);
            cache.remainingDays =
                parseWholeNumber(text(kRemainingDaysKey).value_or(QStringLiteral("0")), 0);
        }
        m_cache = cache;
        next(true);
    });

    runSteps(std::move(steps), [this, done = guarded(context, std::move(done))](bool) {
        notify();
        done();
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

void AuthController::persistSession(bool removeMissing, std::function<void(TokenWrite write)> done)
{
    const std::optional<QString> token =
        m_repository->apiToken() ? m_repository->apiToken() : m_cache.apiToken;
    const std::optional<UserModel> user = m_repository->currentUser();
    const quint64 generation = m_sessionGeneration;
    m_cache = UserCache();

    std::vector<Step> steps;
    // A logout while the session is being written wins: the rest is not written.
    auto stillCurrent = [this, generation] { return generation == m_sessionGeneration; };
    auto writePref = [this, stillCurrent](const QString &key, const QString &value,
                                          std::function<void()> keep) -> Step {
        return [this, stillCurrent, key, value, keep](Next next) {
            if (!stillCurrent())
                return next(false);
            m_preferences.setString(key, value, this, [keep, next, stillCurrent](const auto &result) {
                if (result.ok && keep && stillCurrent())
                    keep();
                next(result.ok);
            });
        };
    };
    auto removePref = [this, stillCurrent](const QString &key) -> Step {
        return [this, stillCurrent, key](Next next) {
            if (!stillCurrent())
                return next(false);
            m_preferences.remove(key, this, [next](const auto &result) { next(result.ok); });
        };
    };
    // Writes a non-blank value; otherwise the key keeps what it held, or is removed when
    // the stores must match this answer exactly.
    auto writeOrSkip = [&](const QString &key, const std::optional<QString> &value,
                           std::function<void(const QString &)> keep) {
        if (const auto text = storableText(key, value)) {
            steps.push_back(writePref(key, *text, keep ? std::function<void()>([keep, t = *text] { keep(t); })
                                                       : std::function<void()>()));
        } else if (removeMissing) {
            steps.push_back(removePref(key));
        }
    };

    if (!token || token->isEmpty()) {
        steps.push_back([this](Next next) {
            m_secure.remove(kTokenKey, this, [next](const auto &result) { next(result.ok); });
        });
        for (const QString &key : sessionPreferenceKeys())
            steps.push_back(removePref(key));
        runSteps(std::move(steps), [done = std::move(done)](bool) { done(TokenWrite::Failed); });
        return;
    }

    auto write = std::make_shared<TokenWrite>(TokenWrite::Failed);
    steps.push_back([this, stillCurrent, write, token = *token](Next next) {
        if (!stillCurrent())
            return next(false);
        const quint64 writeNumber = ++m_tokenWrites;
        withinLimit<platform::PlatformStatus>(
            this, [this, token](auto answer) { m_secure.write(kTokenKey, token, this, std::move(answer)); },
            [this, stillCurrent, write, token, next](const platform::PlatformStatus &result) {
                if (!result.ok) {
                    if (result.errorCode == secure_call::kTimeoutCode) {
                        *write = TokenWrite::TimedOut;
                        qCWarning(lcAuth).noquote() << QStringLiteral("[AuthController] the secure store did not answer "
                                                               "within %1 ms: the session token is not stored")
                                                    .arg(secureStoreLimit().count());
                    } else {
                        logSecureStoreFailure("the session token could not be stored", result);
                    }
                    return next(false);
                }
                *write = TokenWrite::Stored;
                // A sign-out while the store was writing wins: the token does not come back.
                m_preferences.remove(kTokenKey, this, [this, stillCurrent, token, next](const auto &removed) {
                    if (removed.ok && stillCurrent())
                        m_cache.apiToken = token;
                    next(removed.ok);
                });
            },
            // Written after all, once the session that wanted it had given up: unless the
            // token is the session's (a profile refresh) or a later write decides what is
            // stored, it goes again, or the next start would sign in a failed sign-in.
            [this, token, writeNumber](const platform::PlatformStatus &late) {
                if (late.ok && writeNumber == m_tokenWrites && apiToken() != token)
                    m_secure.remove(kTokenKey, this);
            });
    });

    std::optional<QString> name = user ? user->name : std::nullopt;
    if (user && (!name || name->trimmed().isEmpty())) {
        QStringList parts;
        for (const auto &part : {user->firstName, user->lastName}) {
            if (const auto text = nonBlankTrimmed(part))
                parts.append(*text);
        }
        if (!parts.isEmpty())
            name = parts.join(u' ');
    }
    writeOrSkip(kNameKey, name, [this](const QString &v) { m_cache.displayName = v; });
    writeOrSkip(kFirstNameKey, user ? user->firstName : std::nullopt,
                [this](const QString &v) { m_cache.firstName = v; });
    writeOrSkip(kLastNameKey, user ? user->lastName : std::nullopt,
                [this](const QString &v) { m_cache.lastName = v; });
    writeOrSkip(kUsernameKey, user ? user->username : std::nullopt,
                [this](const QString &v) { m_cache.username = v; });

    const bool canChange = user ? user->canChangeUsername : true;
    const int cooldown = user ? user->cooldownDays : 14;
    const int remaining = user ? user->remainingDays : 0;
    steps.push_back(writePref(kCanChangeUsernameKey,
                              canChange ? QStringLiteral("true") : QStringLiteral("false"),
                              [this, canChange] { m_cache.canChangeUsername = canChange; }));
    steps.push_back(writePref(kCooldownDaysKey, QString::number(cooldown),
                              [this, cooldown] { m_cache.cooldownDays = cooldown; }));
    steps.push_back(writePref(kRemainingDaysKey, QString::number(remaining),
                              [this, remaining] { m_cache.remainingDays = remaining; }));

    // Mobile: stored as received, shown with a local "0".
    if (const auto mobile = storableText(kMobileKey, user ? user->mobile : std::nullopt)) {
        steps.push_back(writePref(kMobileKey, *mobile, {}));
        steps.push_back(writePref(kDisplayMobileKey, *mobile, [this, m = *mobile] {
            m_cache.mobile = localMobile(m);
            m_cache.displayMobile = localMobile(m);
        }));
    } else if (removeMissing) {
        steps.push_back(removePref(kMobileKey));
        steps.push_back(removePref(kDisplayMobileKey));
    }
    writeOrSkip(kEmailKey, user ? user->email : std::nullopt, {});
    writeOrSkip(kAvatarKey, user ? user->avatar : std::nullopt,
                [this](const QString &v) { m_cache.avatarUrl = v; });

    runSteps(std::move(steps), [this, write, done = std::move(done)](bool ok) {
        if (ok)
            notify();
        done(*write);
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
    m_repository->verifyOtp(mobile, code, this, [this, finish](const AuthRepository::TokenResult &result) {
        auto end = [this, finish](bool ok) {
            m_isVerifyingOtp = false;
            notify();
            finish(ok);
        };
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
        persistSession(/*removeMissing=*/true, [this, end](TokenWrite write) {
            if (write != TokenWrite::Stored) {
                // Every request reads the token from the secure store: without it there is
                // no session, so this is no sign-in.
                m_repository->forgetSession();
                m_cache = UserCache();
                m_lastMessage = write == TokenWrite::TimedOut ? kKeyringSilentText : kSessionNotStoredText;
                return end(false);
            }
            end(true);
        });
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
            persistSession(/*removeMissing=*/false, [end](TokenWrite) { end(true); });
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
            persistSession(/*removeMissing=*/false, [](TokenWrite) {});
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
    endSession(/*keepWhenNotRemoved=*/true, context, std::move(done));
}

void AuthController::endSession(bool keepWhenNotRemoved, QObject *context, Done done)
{
    auto finish = guarded(context, std::move(done));
    // What comes back when the secure store keeps the token: the session it still holds.
    UserCache kept = m_cache;
    kept.apiToken = apiToken();
    const quint64 generation = ++m_sessionGeneration;
    m_repository->clearAuthCache();
    m_cache = UserCache();
    resetMeta();
    notify();

    // In the background. The token goes first, with a second try: a session the secure store
    // still holds would come back at the next start and still ride on every request. The
    // preference removals that follow ignore their failures.
    std::vector<Step> steps;
    steps.push_back([this](Next next) {
        m_secure.remove(kTokenKey, this, [this, next](const platform::PlatformStatus &first) {
            if (first.ok)
                return next(true);
            logSecureStoreFailure("the session token could not be removed, trying once more", first);
            m_secure.remove(kTokenKey, this, [next](const platform::PlatformStatus &second) {
                if (!second.ok)
                    logSecureStoreFailure("the session token could not be removed", second);
                next(second.ok);
            });
        });
    });
    for (const QString &key : sessionPreferenceKeys()) {
        steps.push_back([this, key](Next next) {
            m_preferences.remove(key, this, [next](const auto &) { next(true); });
        });
    }
    runSteps(std::move(steps), [this, generation, kept, keepWhenNotRemoved, finish](bool removed) {
        if (!removed && keepWhenNotRemoved) {
            // Signed out only on screen would be a lie: the user is told, and the session
            // they still have shows again (unless another sign-in came meanwhile).
            if (generation == m_sessionGeneration && !isLoggedIn() && kept.apiToken
                && !kept.apiToken->isEmpty())
                m_cache = kept;
            m_lastMessage = kSessionNotRemovedText;
            notify();
        }
        finish(removed);
    });
}

// ---- The session the application watches ---------------------------------------------------

void AuthController::watchSession()
{
    SessionWatch *watch = SessionWatch::instance();
    watch->attach(this);
    connect(watch, &SessionWatch::tokenRejected, this, &AuthController::onTokenRejected);
    connect(watch, &SessionWatch::keyringUnavailable, this, [this] { emit notice(kKeyringAwayText); });
}

void AuthController::onTokenRejected(const QString &token)
{
    // Only the session the refused request was made for ends; once it has, the refusals of
    // its other requests on the way find it gone and say nothing more.
    if (!isLoggedIn() || apiToken() != token)
        return;
    qCWarning(lcAuth).noquote() << "[AuthController] the service no longer accepts the session: signed out";
    endSession(/*keepWhenNotRemoved=*/false, this, [](bool) {});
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
