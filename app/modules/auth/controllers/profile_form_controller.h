#pragma once

#include "core/auth/auth_controller.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace velmora::auth {

// The first and last name of a new user: the profile completion screen and the modal flow's
// name step (`modal`: informal texts).
class ProfileFormController : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(velmora::AuthController *authController READ authController WRITE setAuthController NOTIFY authControllerChanged)
    Q_PROPERTY(bool modal READ modal WRITE setModal NOTIFY modalChanged)
    Q_PROPERTY(bool isSubmitting READ isSubmitting NOTIFY isSubmittingChanged)
    // Validation texts under the fields; set only by submit.
    Q_PROPERTY(QString firstNameError READ firstNameError NOTIFY errorsChanged)
    Q_PROPERTY(QString lastNameError READ lastNameError NOTIFY errorsChanged)

public:
    explicit ProfileFormController(QObject *parent = nullptr);

    AuthController *authController() const { return m_auth; }
    void setAuthController(AuthController *auth);
    bool modal() const { return m_modal; }
    void setModal(bool modal);
    bool isSubmitting() const { return m_isSubmitting; }
    QString firstNameError() const { return m_firstNameError; }
    QString lastNameError() const { return m_lastNameError; }

    // Validates both names and sends them trimmed; true means the form was valid.
    Q_INVOKABLE bool submit(const QString &firstName, const QString &lastName);

signals:
    void authControllerChanged();
    void modalChanged();
    void isSubmittingChanged();
    void errorsChanged();
    void message(const QString &text);
    // The service accepted the names (3003).
    void completed();

private:
    void setSubmitting(bool submitting);
    QString voiced(const QString &formal, const QString &informal) const;

    QPointer<AuthController> m_auth;
    bool m_modal = false;
    bool m_isSubmitting = false;
    QString m_firstNameError;
    QString m_lastNameError;
};

}  // namespace velmora::auth
