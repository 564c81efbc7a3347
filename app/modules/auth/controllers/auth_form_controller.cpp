#include "auth_form_controller.h"

#include "sign_in_rules.h"

#include <exception>

namespace velmora::auth {

AuthFormController::AuthFormController(QObject *parent) : QObject(parent) {}

void AuthFormController::setAuthController(AuthController *auth)
{
    if (m_auth == auth)
        return;
    m_auth = auth;
    emit authControllerChanged();
}

QString AuthFormController::applyEdit(const QString &edited)
{
    const QString next = filterMobileEdit(m_mobile, edited);
    m_mobile = next;
    m_isMobileValid = isCompleteMobile(next);
    // Announced on every edit, also when nothing changed, so the field falls back to the kept text.
    emit mobileChanged();
    return next;
}

void AuthFormController::clearMobile()
{
    applyEdit(QString());
}

void AuthFormController::setLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    emit isLoadingChanged();
}

void AuthFormController::submit()
{
    if (m_isLoading)
        return;
    const QString error = mobileValidationText(m_mobile);
    if (error != m_errorText) {
        m_errorText = error;
        emit errorTextChanged();
    }
    if (!error.isEmpty() || !m_auth)
        return;
    setLoading(true);
    const QString digits = mobileDigits(m_mobile);
    m_auth->sendOtp(digits, this, [this, digits](bool ok) { finishRequest(ok, digits); });
}

void AuthFormController::finishRequest(bool ok, const QString &digits)
{
    try {
        if (!m_auth) {
            setLoading(false);
            return;
        }
        if (ok && m_auth->lastCode() == 1000) {
            // The service's own form of the number only when this very answer carried one: an
            // older request's value would check the code against another number.
            const auto value = m_auth->lastAnsweredOtpValue();
            const QString target = value && !value->trimmed().isEmpty() ? *value : digits;
            setLoading(false);
            emit codeSent(target);
            return;
        }
        emit message(codeRequestFailureText(m_auth->lastCode(), m_auth->lastMessage(),
                                            m_auth->lastOtpWaitSeconds()));
    } catch (const std::exception &) {
        emit message(QStringLiteral("خطا در ارتباط با سرور. دوباره تلاش کنید."));
    }
    setLoading(false);
}

}  // namespace velmora::auth
