/*
 * Validates the two names and, when both pass and a token is at hand, sends them as a profile
 * update. submit() stores the error texts, then marks the request as running; the answer arrives
 * in a callback that reports a text and clears the mark. Success ends in completed(), after which
 * the callback touches nothing more.
 */
#include "profile_form_controller.h"

#include "sign_in_rules.h"

#include <exception>

namespace velmora::auth {

ProfileFormController::ProfileFormController(QObject *parent) : QObject(parent) {}

void ProfileFormController::setAuthController(AuthController *auth)
{
    if (m_auth == auth)
        return;
    m_auth = auth;
    emit authControllerChanged();
}

void ProfileFormController::setModal(bool modal)
{
    if (m_modal == modal)
        return;
    m_modal = modal;
    emit modalChanged();
}

QString ProfileFormController::voiced(const QString &formal, const QString &informal) const
{
    return m_modal ? informal : formal;
}

void ProfileFormController::setSubmitting(bool submitting)
{
    if (m_isSubmitting == submitting)
        return;
    m_isSubmitting = submitting;
    emit isSubmittingChanged();
}

bool ProfileFormController::submit(const QString &firstName, const QString &lastName)
{
    // One request at a time: a call during a running one returns false and leaves the error texts
    // as they are.
    if (m_isSubmitting)
        return false;
    const Voice voice = m_modal ? Voice::Informal : Voice::Formal;
    m_firstNameError = firstNameValidationText(firstName, voice);
    m_lastNameError = lastNameValidationText(lastName, voice);
    // Emitted also when both texts are empty, so that errors from an earlier attempt disappear
    // once the names pass.
    emit errorsChanged();
    if (!m_firstNameError.isEmpty() || !m_lastNameError.isEmpty())
        return false;

    const auto token = m_auth ? m_auth->apiToken() : std::nullopt;
    if (!token || token->isEmpty()) {
        emit message(voiced(QStringLiteral("توکن ورود در دسترس نیست. لطفاً دوباره وارد شوید."),
                            QStringLiteral("توکن ورود در دسترس نیست. لطفاً دوباره وارد شو.")));
        // True although nothing was sent: the result speaks for the names alone, and the missing
        // token is reported through message().
        return true;
    }
    setSubmitting(true);
    m_auth->updateProfile(*token, firstName.trimmed(), lastName.trimmed(), std::nullopt, std::nullopt,
                          this, [this](bool ok) {
        try {
            // The controller may have gone while the request ran, so the weak pointer is tested
            // again; without it the fallback texts below are used.
            const auto text = m_auth ? m_auth->lastMessage() : std::nullopt;
            if (!ok) {
                emit message(text ? *text
                                  : voiced(QStringLiteral("به‌روزرسانی پروفایل با مشکل مواجه شد. بعداً دوباره تلاش کنید."),
                                           QStringLiteral("به‌روزرسانی پروفایل با مشکل مواجه شد. بعداً دوباره تلاش کن.")));
                setSubmitting(false);
                return;
            }
            emit message(text ? *text : QStringLiteral("پروفایل با موفقیت تکمیل شد."));
            // The page goes away with what follows.
            setSubmitting(false);
            emit completed();
        } catch (const std::exception &) {
            emit message(voiced(QStringLiteral("خطا در ارتباط با سرور. دوباره تلاش کنید."),
                                QStringLiteral("خطا در ارتباط با سرور. دوباره تلاش کن.")));
            // Clears the mark here too, otherwise the guard at the top of submit() would refuse
            // further attempts.
            setSubmitting(false);
        }
    });
    return true;
}

}  // namespace velmora::auth
