#include "session_store.h"

#include "auth_logging.h"
#include "core/services/api_service.h"

#include <QHash>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

namespace velmora {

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
// "true" while the keyring may hold a token that must not sign in at the next start.
const QString kSignedOutKey = QStringLiteral("auth_signed_out");
// The secure store's codes for a keyring that stays locked and for a desktop without one.
const QString kLockedCode = QStringLiteral("locked");
const QString kUnavailableCode = QStringLiteral("unavailable");

// A refusal of the secure store, by the plug-in's code and message (which never carry the
// value written).
void logSecureStoreFailure(const char *what, const platform::PlatformStatus &status)
{
    qCWarning(lcAuth).noquote() << QStringLiteral("[SessionStore] %1: %2 %3")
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
// Every step's continuation runs through platform callbacks bound to the store, so nothing
// runs after it is gone.
using Next = std::function<void(bool ok)>;
using Step = std::function<void(Next next)>;

void runSteps(std::shared_ptr<std::vector<Step>> steps, std::size_t index, std::function<void(bool ok)> done)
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

using StoredTexts = QHash<QString, std::optional<QString>>;

// The fields of the stored texts, for a session with `token`; `mobile` and `displayMobile`
// are kept from `previous` unless stored.
SessionStore::Fields fieldsOf(const QString &token, const StoredTexts &stored, const SessionStore::Fields &previous)
{
    const auto text = [&](const QString &key) { return stored.value(key); };
    // The mobile fields are kept with or without a session.
    SessionStore::Fields fields;
    fields.mobile = previous.mobile;
    fields.displayMobile = previous.displayMobile;
    if (const auto mobile = text(kMobileKey); mobile && !mobile->isEmpty())
        fields.mobile = localMobile(*mobile);
    if (const auto mobile = text(kDisplayMobileKey); mobile && !mobile->isEmpty())
        fields.displayMobile = localMobile(*mobile);
    if (token.isEmpty())
        return fields;
    fields.apiToken = token;
    fields.displayName = nonBlankTrimmed(text(kNameKey));
    fields.firstName = nonBlankTrimmed(text(kFirstNameKey));
    fields.lastName = nonBlankTrimmed(text(kLastNameKey));
    fields.avatarUrl = nonBlankTrimmed(text(kAvatarKey));
    fields.username = nonBlankTrimmed(text(kUsernameKey));
    const auto canChange = text(kCanChangeUsernameKey);
    fields.canChangeUsername = !canChange || *canChange == QLatin1String("true");
    fields.cooldownDays = parseWholeNumber(text(kCooldownDaysKey).value_or(QStringLiteral("14")), 14);
    fields.remainingDays = parseWholeNumber(text(kRemainingDaysKey).value_or(QStringLiteral("0")), 0);
    return fields;
}

// Whether the stored texts hold more of a user than a mobile: a session stores the username
// policy keys with every write, so these are the fields of a session that was ended.
bool holdsSessionFields(const StoredTexts &stored)
{
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        if (it.key() != kMobileKey && it.key() != kDisplayMobileKey && it.value())
            return true;
    }
    return false;
}

}  // namespace

SessionStore::SessionStore(engine::BinaryMessenger *messenger, QObject *parent)
    : QObject(parent), m_secure(messenger), m_preferences(messenger)
{
}

// ---- Restore -------------------------------------------------------------------------------

void SessionStore::restore(std::function<void(bool signedOut)> done, std::function<void(const QString &token)> late)
{
    auto token = std::make_shared<QString>();
    auto signedOut = std::make_shared<bool>(false);

    std::vector<Step> steps;
    // A session the user signed out of, whose token the keyring did not give up then, is
    // not taken back.
    steps.push_back([this, signedOut](Next next) {
        m_preferences.getString(kSignedOutKey, this, [this, signedOut, next](const auto &result) {
            *signedOut = result.ok && result.value == QStringLiteral("true");
            m_marked = *signedOut;
            next(true);
        });
    });
    steps.push_back([this, token, signedOut, late](Next next) {
        if (*signedOut)
            return next(true);
        // Start-up does not wait on the keyring's unlock prompt: past the bound it goes on
        // signed out, and the session the keyring hands over once the user has unlocked it
        // is taken then, unless the user began another one meanwhile.
        secure_call::read(
            m_secure, kTokenKey, this,
            [this, token, next](const secure_call::Read &result) {
                if (result.ok) {
                    *token = result.value.value_or(QString());
                    return next(true);
                }
                // Said aloud only when there was a session to lose: a guest on a desktop
                // without a keyring is told nothing (a sign-in says what is missing).
                m_preferences.getString(kCanChangeUsernameKey, this, [code = result.errorCode, next](const auto &kept) {
                    const QString line = QStringLiteral("[SessionStore] the stored session could not be read "
                                                        "(%1): starting signed out")
                                             .arg(code);
                    if (kept.ok && kept.value)
                        qCWarning(lcAuth).noquote() << line;
                    else
                        qCDebug(lcAuth).noquote() << line;
                    next(false);
                });
            },
            {/*waitForPrompt=*/false},
            [late](const secure_call::Read &answer) {
                if (answer.ok && answer.value && !answer.value->isEmpty())
                    late(*answer.value);
            });
    });
    // A session of an older installation lies in the preferences: carry it over.
    steps.push_back([this, token, signedOut](Next next) {
        if (!token->isEmpty() || *signedOut)
            return next(true);
        m_preferences.getString(kTokenKey, this, [this, token, next](const auto &result) {
            if (!result.ok)
                return next(false);
            const QString older = result.value.value_or(QString());
            if (older.isEmpty())
                return next(true);
            secure_call::write(
                m_secure, kTokenKey, older, this,
                [this, token, older, next](const secure_call::Status &written) {
                    if (!written.ok)
                        return next(false);
                    m_preferences.remove(kTokenKey, this, [token, older, next](const auto &removed) {
                        if (removed.ok)
                            *token = older;
                        next(removed.ok);
                    });
                },
                {/*waitForPrompt=*/false});
        });
    });
    steps.push_back([this, token](Next next) {
        readUser(*token, [this, next](bool ok, const Fields &fields) {
            if (!ok)
                return next(false);
            m_fields = fields;
            next(true);
        });
    });

    runSteps(std::move(steps), [signedOut, done = std::move(done)](bool) { done(*signedOut); });
}

void SessionStore::readUser(const QString &token, std::function<void(bool ok, const Fields &fields)> done)
{
    auto stored = std::make_shared<StoredTexts>();
    std::vector<Step> steps;
    for (const QString &key : userPreferenceKeys()) {
        steps.push_back([this, key, stored](Next next) {
            m_preferences.getString(key, this, [key, stored, next](const auto &result) {
                if (result.ok)
                    stored->insert(key, result.value);
                next(result.ok);
            });
        });
    }
    runSteps(std::move(steps), [this, token, stored, done = std::move(done)](bool ok) {
        if (!ok)
            return done(false, m_fields);
        if (token.isEmpty() && !m_marked && holdsSessionFields(*stored)) {
            // No session, yet a user's fields: a sign-out whose removals the preferences
            // refused (a full disk, say). They go now; the mobile read from them is shown for
            // this run only, as a stored mobile is without a session.
            qCDebug(lcAuth).noquote() << "[SessionStore] the fields of an ended session are removed";
            for (const QString &key : userPreferenceKeys())
                m_preferences.remove(key, this);
        }
        done(true, fieldsOf(token, *stored, m_fields));
    });
}

// ---- Writes --------------------------------------------------------------------------------

void SessionStore::setMark(std::function<void(bool ok)> done)
{
    m_preferences.setString(kSignedOutKey, QStringLiteral("true"), this, [this, done](const auto &marked) {
        if (marked.ok)
            m_marked = true;
        else
            qCWarning(lcAuth).noquote() << "[SessionStore] the sign-out mark could not be written";
        done(marked.ok);
    });
}

void SessionStore::clearMark()
{
    m_preferences.remove(kSignedOutKey, this, [this](const auto &cleared) {
        if (cleared.ok)
            m_marked = false;
    });
}

void SessionStore::writeToken(const QString &token, platform::SecureStore::Unlock unlock, Current current,
                              std::function<void(TokenWrite write)> done)
{
    const bool markedBefore = m_marked;
    auto write = std::make_shared<TokenWrite>(TokenWrite::Failed);
    auto written = std::make_shared<bool>(false);
    std::vector<Step> steps;
    steps.push_back([this](Next next) { setMark([next](bool) { next(true); }); });
    steps.push_back([this, current, write, written, token, unlock](Next next) {
        if (!current())
            return next(false);
        const quint64 writeNumber = ++m_tokenWrites;
        secure_call::write(
            m_secure, kTokenKey, token, this,
            [write, written, next](const secure_call::Status &result) {
                *written = result.ok;
                if (result.ok)
                    return next(true);
                if (result.errorCode == secure_call::kTimeoutCode) {
                    *write = TokenWrite::TimedOut;
                    qCWarning(lcAuth).noquote() << QStringLiteral("[SessionStore] the secure store did not answer "
                                                                  "within %1 ms: the session token is not stored")
                                                       .arg(secure_call::limit().count());
                } else {
                    if (result.errorCode == kLockedCode)
                        *write = TokenWrite::Locked;
                    else if (result.errorCode == kUnavailableCode)
                        *write = TokenWrite::Unavailable;
                    logSecureStoreFailure("the session token could not be stored", result);
                }
                next(false);
            },
            {/*waitForPrompt=*/true, unlock},
            // Written after all, once the session that wanted it had given up: unless a later
            // write decides what is stored, it goes again (the mark keeps the next start from
            // taking it meanwhile).
            [this, token, writeNumber](const secure_call::Status &late) {
                if (late.ok && writeNumber == m_tokenWrites && m_fields.apiToken != token)
                    m_secure.remove(kTokenKey, this);
            });
    });
    steps.push_back([this](Next next) {
        m_preferences.remove(kTokenKey, this, [next](const auto &removed) { next(removed.ok); });
    });
    // A session is stored: no sign-out is pending any more. Only now is the write done.
    steps.push_back([this, current, write, token](Next next) {
        // Signed out while the token was being written: that session is over, and its token
        // goes again (below).
        if (!current())
            return next(false);
        m_preferences.remove(kSignedOutKey, this, [this, current, write, token, next](const auto &cleared) {
            if (!cleared.ok)
                return next(false);
            m_marked = false;
            *write = TokenWrite::Stored;
            if (current())
                m_fields.apiToken = token;
            next(true);
        });
    });
    runSteps(std::move(steps), [this, write, written, markedBefore, done = std::move(done)](bool) {
        // Written, but the rest of the step failed: the sign-in did not happen, and the next
        // start must not find it (the mark says so too, where it could be written).
        if (*written && *write != TokenWrite::Stored) {
            m_secure.remove(kTokenKey, this, [this, markedBefore](const platform::PlatformStatus &removed) {
                if (removed.ok && !markedBefore)
                    clearMark();
            });
        }
        // A keyring that stayed locked or has no service wrote nothing: the mark this write set
        // goes again, so the next start neither prompts nor speaks of a session left behind.
        if ((*write == TokenWrite::Locked || *write == TokenWrite::Unavailable) && !markedBefore)
            clearMark();
        done(*write);
    });
}

void SessionStore::writeUser(const std::optional<UserModel> &user, bool removeMissing, Current current,
                             std::function<void(bool touched)> done)
{
    // What the session shows changes with each part stored, never before.
    auto touched = std::make_shared<bool>(false);
    std::vector<Step> steps;
    auto writePref = [this, current, touched](const QString &key, const QString &value,
                                              std::function<void()> keep) -> Step {
        return [this, current, touched, key, value, keep](Next next) {
            if (!current())
                return next(false);
            m_preferences.setString(key, value, this, [keep, next, current, touched](const auto &result) {
                if (result.ok && keep && current()) {
                    keep();
                    *touched = true;
                }
                next(result.ok);
            });
        };
    };
    auto removePref = [this, current, touched](const QString &key, std::function<void()> keep) -> Step {
        return [this, current, touched, key, keep](Next next) {
            if (!current())
                return next(false);
            m_preferences.remove(key, this, [keep, next, current, touched](const auto &result) {
                if (result.ok && keep && current()) {
                    keep();
                    *touched = true;
                }
                next(result.ok);
            });
        };
    };
    // Writes a non-blank value; otherwise the key keeps what it held, or is removed when
    // the stores must match this answer exactly.
    auto writeOrSkip = [&](const QString &key, const std::optional<QString> &value,
                           std::optional<QString> Fields::*field) {
        if (const auto text = storableText(key, value)) {
            steps.push_back(writePref(key, *text,
                                      field ? std::function<void()>([this, field, t = *text] { m_fields.*field = t; })
                                            : std::function<void()>()));
        } else if (removeMissing) {
            steps.push_back(removePref(key, field ? std::function<void()>([this, field] { (m_fields.*field).reset(); })
                                                  : std::function<void()>()));
        }
    };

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
    writeOrSkip(kNameKey, name, &Fields::displayName);
    writeOrSkip(kFirstNameKey, user ? user->firstName : std::nullopt, &Fields::firstName);
    writeOrSkip(kLastNameKey, user ? user->lastName : std::nullopt, &Fields::lastName);
    writeOrSkip(kUsernameKey, user ? user->username : std::nullopt, &Fields::username);

    const bool canChange = user ? user->canChangeUsername : true;
    const int cooldown = user ? user->cooldownDays : 14;
    const int remaining = user ? user->remainingDays : 0;
    steps.push_back(writePref(kCanChangeUsernameKey, canChange ? QStringLiteral("true") : QStringLiteral("false"),
                              [this, canChange] { m_fields.canChangeUsername = canChange; }));
    steps.push_back(writePref(kCooldownDaysKey, QString::number(cooldown),
                              [this, cooldown] { m_fields.cooldownDays = cooldown; }));
    steps.push_back(writePref(kRemainingDaysKey, QString::number(remaining),
                              [this, remaining] { m_fields.remainingDays = remaining; }));

    // Mobile: stored as received, shown with a local "0".
    if (const auto mobile = storableText(kMobileKey, user ? user->mobile : std::nullopt)) {
        steps.push_back(writePref(kMobileKey, *mobile, {}));
        steps.push_back(writePref(kDisplayMobileKey, *mobile, [this, m = *mobile] {
            m_fields.mobile = localMobile(m);
            m_fields.displayMobile = localMobile(m);
        }));
    } else if (removeMissing) {
        steps.push_back(removePref(kMobileKey, [this] { m_fields.mobile.reset(); }));
        steps.push_back(removePref(kDisplayMobileKey, [this] { m_fields.displayMobile.reset(); }));
    }
    writeOrSkip(kEmailKey, user ? user->email : std::nullopt, nullptr);
    writeOrSkip(kAvatarKey, user ? user->avatar : std::nullopt, &Fields::avatarUrl);

    runSteps(std::move(steps), [touched, done = std::move(done)](bool) { done(*touched); });
}

// ---- Removal -------------------------------------------------------------------------------

void SessionStore::remove(secure_call::Options options, std::function<void(bool removed)> done,
                          std::function<void()> lateRemoved)
{
    // In the background. A mark goes first: a token the keyring keeps (it refuses, or does not
    // answer) must not sign the user back in at the next start, which honours the mark. The
    // token goes next, with a second try, then the preference keys (their failures ignored:
    // the next start removes what is left), and the mark last, once the token is gone.
    std::vector<Step> steps;
    steps.push_back([this](Next next) { setMark([next](bool) { next(true); }); });
    auto tokenGone = std::make_shared<bool>(false);
    steps.push_back([this, options, tokenGone, lateRemoved](Next next) {
        auto late = [lateRemoved](const secure_call::Status &removed) {
            if (removed.ok && lateRemoved)
                lateRemoved();
        };
        auto settle = [tokenGone, next](bool gone) {
            *tokenGone = gone;
            next(true);
        };
        secure_call::remove(
            m_secure, kTokenKey, this,
            [this, settle, options, late](const secure_call::Status &first) {
                if (first.ok)
                    return settle(true);
                // A refusal may pass; a keyring that is locked (the user said no to its
                // prompt) or does not answer is not asked a second time.
                if (first.errorCode == secure_call::kTimeoutCode || first.errorCode == kLockedCode) {
                    logSecureStoreFailure("the session token could not be removed", first);
                    return settle(false);
                }
                logSecureStoreFailure("the session token could not be removed, trying once more", first);
                secure_call::remove(
                    m_secure, kTokenKey, this,
                    [settle](const secure_call::Status &second) {
                        if (!second.ok)
                            logSecureStoreFailure("the session token could not be removed", second);
                        settle(second.ok);
                    },
                    options, late);
            },
            options, late);
    });
    for (const QString &key : sessionPreferenceKeys()) {
        steps.push_back([this, key](Next next) {
            m_preferences.remove(key, this, [next](const auto &) { next(true); });
        });
    }
    runSteps(std::move(steps), [tokenGone, done = std::move(done)](bool) { done(*tokenGone); });
}

}  // namespace velmora
