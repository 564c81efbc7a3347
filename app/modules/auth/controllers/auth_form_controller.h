#pragma once

#include "core/auth/auth_controller.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace velmora::auth {

// The mobile number form of the sign-in screen and of the modal flow's first step: the field's
// input rules, the validation on submit and the code request through the session holder.
class AuthFormController : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(velmora::AuthController *authController READ authController WRITE setAuthController NOTIFY authControllerChanged)
    // The field's text as the rules left it.
    Q_PROPERTY(QString mobile READ mobile NOTIFY mobileChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool isMobileValid READ isMobileValid NOTIFY mobileChanged)
    // The validation text under the field; set only by submit.
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)

public:
    explicit AuthFormController(QObject *parent = nullptr);

    AuthController *authController() const { return m_auth; }
    void setAuthController(AuthController *auth);
    QString mobile() const { return m_mobile; }
    bool isLoading() const { return m_isLoading; }
    bool isMobileValid() const { return m_isMobileValid; }
    QString errorText() const { return m_errorText; }

    // Applies the input rules to an edit and keeps the result, which the field then shows.
    Q_INVOKABLE QString applyEdit(const QString &edited);
    Q_INVOKABLE void clearMobile();
    // Validates and asks for a code; the outcome is codeSent or message.
    Q_INVOKABLE void submit();

signals:
    void authControllerChanged();
    void mobileChanged();
    void isLoadingChanged();
    void errorTextChanged();
    // A code was sent: the number the code must be checked against.
    void codeSent(const QString &mobile);
    // A snack bar text.
    void message(const QString &text);

private:
    void setLoading(bool loading);
    void finishRequest(bool ok, const QString &digits);

    QPointer<AuthController> m_auth;
    QString m_mobile;
    bool m_isLoading = false;
    bool m_isMobileValid = false;
    QString m_errorText;
};

}  // namespace velmora::auth
