/*
 * Runs the profile editing form: it fills the fields from the session holder, checks the user name
 * while it is typed, and sends the result. Setting the holder, or a change in it, leads to
 * prefill, which fills the form once. Each change of the user name goes through the local rules
 * first and, after a rest, to the service. Submitting validates the names, needs a usable user
 * name and a token, and then reports the outcome through message and saved.
 */
#include "edit_profile_controller.h"

#include "auth_timings.h"
#include "core/app_config.h"
#include "core/platform/image_picker_channel.h"
#include "core/utils/digit_helpers.h"
#include "sign_in_rules.h"

#include <QClipboard>
#include <QGuiApplication>

#include <exception>

namespace velmora::auth {

using nlohmann::ordered_json;

EditProfileController::EditProfileController(QObject *parent) : QObject(parent)
{
    // Single shot, so one rest in typing leads to one check.
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(AuthTimings::current().usernameDebounceMs);
    // The name is read from m_pendingName when the timer fires, so the check gets the latest name
    // that passed the rules.
    connect(&m_debounce, &QTimer::timeout, this, [this] { checkRestingUsername(m_pendingName); });
}

void EditProfileController::setAuthController(AuthController *auth)
{
    if (m_auth == auth)
        return;
    // Without this the earlier holder's changes would go on refreshing the form.
    if (m_sessionConnection)
        disconnect(m_sessionConnection);
    m_auth = auth;
    if (m_auth)
        m_sessionConnection = connect(m_auth, &AuthController::changed, this, &EditProfileController::onSessionChanged);
    emit authControllerChanged();
    // Called directly because the new holder may have its session read already and so have no
    // change left to announce.
    onSessionChanged();
}

void EditProfileController::onSessionChanged()
{
    emit sessionChanged();
    emit avatarChanged();
    prefill();
}

void EditProfileController::prefill()
{
    // Once filled, the form ignores later session changes, which would otherwise overwrite what
    // the user has typed.
    if (m_prefilled || !m_auth)
        return;
    const auto mobile = m_auth->userDisplayMobile();
    // Without a mobile the session is not read yet; the next change of the holder tries again.
    if (!mobile || mobile->isEmpty())
        return;
    setFirstName(m_auth->userFirstName().value_or(QString()));
    setLastName(m_auth->userLastName().value_or(QString()));
    const auto stored = m_auth->userUsername();
    // A user name typed before the session was read is kept. Setting the stored one goes through
    // setUsername, so it is checked like a typed one.
    if (m_username.isEmpty() && stored && !stored->isEmpty())
        setUsername(*stored);
    m_canChangeUsername = m_auth->canChangeUsername();
    m_remainingDays = m_auth->remainingDays();
    m_cooldownDays = m_auth->cooldownDays();
    m_prefilled = true;
    emit stateChanged();
}

void EditProfileController::setFirstName(const QString &text)
{
    if (m_firstName == text)
        return;
    m_firstName = text;
    emit firstNameChanged();
}

void EditProfileController::setLastName(const QString &text)
{
    if (m_lastName == text)
        return;
    m_lastName = text;
    emit lastNameChanged();
}

void EditProfileController::setUsername(const QString &edited)
{
    // Digits typed on a Persian keyboard are the user name's ASCII digits.
    const QString text = toAsciiDigits(edited);
    // Compared after the digits are converted: with "sara12" kept, an edit to "sara۱۲" is no
    // change and does not restart the check.
    if (m_username == text)
        return;
    m_username = text;
    emit usernameChanged();
    onUsernameChanged();
}

void EditProfileController::setDebounceInterval(int ms)
{
    if (ms < 0 || ms == m_debounce.interval())
        return;
    m_debounce.setInterval(ms);
    emit debounceIntervalChanged();
}

void EditProfileController::onUsernameChanged()
{
    // Stopped before the rules run; otherwise a check waiting for the earlier name could fire
    // after the new one was refused and replace the rule's text.
    m_debounce.stop();
    const QString name = m_username.trimmed();
    const QString rule = usernameRuleText(name);
    if (!rule.isEmpty()) {
        m_isCheckingUsername = false;
        m_usernameMessage = rule;
        m_isUsernameAvailable = false;
        emit stateChanged();
        return;
    }
    m_isCheckingUsername = true;
    m_usernameMessage = QStringLiteral("در حال بررسی...");
    m_isUsernameAvailable = true;
    emit stateChanged();
    m_pendingName = name;
    // Each accepted edit starts the wait again: with 600 ms, edits at 0 and 400 ms lead to one
    // check at 1000 ms.
    m_debounce.start();
}

void EditProfileController::checkRestingUsername(const QString &name)
{
    // The user's own stored name counts as available without asking the service.
    if (m_auth && name == m_auth->userUsername().value_or(QString())) {
        m_isCheckingUsername = false;
        m_isUsernameAvailable = true;
        m_usernameMessage.clear();
        emit stateChanged();
        return;
    }
    if (!m_auth)
        return;
    m_auth->checkUsername(name, this, [this, name](const ordered_json &answer) {
        // An answer for a name the field no longer holds says nothing about the field.
        if (name != m_username.trimmed())
            return;
        m_isCheckingUsername = false;
        const auto succeed = answer.find("succeed");
        // Only a JSON true counts as available; a missing key, null, 1 or "true" all give false.
        m_isUsernameAvailable = succeed != answer.end() && succeed->is_boolean() && succeed->get<bool>();
        const auto text = answer.find("message");
        m_usernameMessage = text != answer.end() && text->is_string()
            ? QString::fromStdString(text->get<std::string>())
            : QString();
        emit stateChanged();
    });
}

QString EditProfileController::cooldownNotice() const
{
    return usernameCooldownNotice(m_remainingDays, m_cooldownDays);
}

QString EditProfileController::publicAddress() const
{
    return publicPageAddress(AppConfig::webHost(), m_username);
}

QUrl EditProfileController::avatarSource() const
{
    // A newly picked picture wins over the stored one, so the user sees it before it is uploaded.
    if (!m_pickedAvatar.isEmpty())
        return QUrl::fromLocalFile(m_pickedAvatar);
    const QString address = m_auth ? m_auth->userAvatarUrl().value_or(QString()).trimmed() : QString();
    const QUrl url(address);
    // Pictures from the service load only over http or https.
    if (!address.isEmpty() && url.isValid()
        && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")))
        return url;
    return {};
}

QString EditProfileController::displayName() const
{
    return m_auth ? m_auth->userDisplayName().value_or(QString()).trimmed() : QString();
}

QString EditProfileController::displayMobile() const
{
    const QString mobile = m_auth ? m_auth->userDisplayMobile().value_or(QString()) : QString();
    return mobile.trimmed().isEmpty() ? QString() : toPersianDigits(mobile);
}

void EditProfileController::pickImage()
{
    platform::ImagePickerChannel().pickImage(
        platform::ImageSource::Gallery, {}, this,
        [this](const platform::PlatformResult<std::optional<QString>> &result) {
            // A failed or empty pick keeps the picture chosen earlier.
            if (!result.ok || !result.value || result.value->isEmpty())
                return;
            m_pickedAvatar = *result.value;
            emit avatarChanged();
        });
}

void EditProfileController::copyLinkToClipboard()
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(publicAddress());
    emit message(QStringLiteral("لینک پروفایل کپی شد!"));
}

void EditProfileController::submit()
{
    // Stops a second press from sending the profile twice while a request is running.
    if (m_isSubmitting)
        return;
    // Both names are checked before any return, so both errors show together. The signal is also
    // sent when the texts are empty, which clears errors of an earlier attempt.
    m_firstNameError = editorFirstNameValidationText(m_firstName);
    m_lastNameError = editorLastNameValidationText(m_lastName);
    emit errorsChanged();
    if (!m_firstNameError.isEmpty() || !m_lastNameError.isEmpty())
        return;
    // An unavailable name blocks saving only while the name may be changed; otherwise the stored
    // name is sent and the field does not matter.
    if (!m_isUsernameAvailable && m_canChangeUsername) {
        emit message(QStringLiteral("لطفاً نام کاربری معتبری انتخاب کنید."));
        return;
    }
    const auto token = m_auth ? m_auth->apiToken() : std::nullopt;
    // Passing this test also proves that m_auth is set, which the calls below rely on. It comes
    // before m_isSubmitting is set, so returning here does not leave the form locked.
    if (!token || token->isEmpty())
        return;

    m_isSubmitting = true;
    emit stateChanged();
    const std::optional<QString> username =
        m_canChangeUsername ? std::optional<QString>(m_username.trimmed()) : m_auth->userUsername();
    // No picked picture is passed on as an absent value, not as an empty path.
    const std::optional<QString> avatar =
        m_pickedAvatar.isEmpty() ? std::nullopt : std::optional<QString>(m_pickedAvatar);
    m_auth->updateProfile(*token, m_firstName.trimmed(), m_lastName.trimmed(), avatar, username, this,
                          [this](bool ok) {
        try {
            const auto text = m_auth ? m_auth->lastMessage() : std::nullopt;
            if (ok) {
                emit message(text ? *text : QStringLiteral("اطلاعات پروفایل با موفقیت ذخیره شد."));
                // Cleared before saved is emitted, so whoever handles that signal finds the form
                // idle again.
                m_isSubmitting = false;
                emit stateChanged();
                emit saved();
                return;
            }
            emit message(text ? *text : QStringLiteral("به‌روزرسانی با مشکل مواجه شد."));
        } catch (const std::exception &) {
            emit message(QStringLiteral("خطا در ارتباط با سرور. دوباره تلاش کنید."));
        }
        // Reached after a refusal and after an exception alike, so the user can submit again in
        // both cases.
        m_isSubmitting = false;
        emit stateChanged();
    });
}

}  // namespace velmora::auth
