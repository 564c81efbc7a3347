/*
 * Exposes the state of the profile page to QML: editable names, error texts, user-name and
 * cooldown state, avatar and session texts. Input comes in through setters and invokable calls,
 * and results go out through notify signals, several of which serve a group of properties. Code
 * that changes a field has to emit the signal of its group, or QML bindings keep showing the old
 * value. Computed values such as canSave have no field of their own and depend on the fields they
 * read.
 */
#pragma once

#include "core/auth/auth_controller.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace velmora::auth {

// The profile editor: first and last name, the user name with its availability check (after
// the name rests for 600 ms), the public page address, the avatar and the save.
class EditProfileController : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(velmora::AuthController *authController READ authController WRITE setAuthController NOTIFY authControllerChanged)
    Q_PROPERTY(QString firstName READ firstName WRITE setFirstName NOTIFY firstNameChanged)
    Q_PROPERTY(QString lastName READ lastName WRITE setLastName NOTIFY lastNameChanged)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY usernameChanged)
    Q_PROPERTY(QString firstNameError READ firstNameError NOTIFY errorsChanged)
    Q_PROPERTY(QString lastNameError READ lastNameError NOTIFY errorsChanged)
    Q_PROPERTY(bool prefilled READ prefilled NOTIFY stateChanged)
    Q_PROPERTY(bool isSubmitting READ isSubmitting NOTIFY stateChanged)
    Q_PROPERTY(bool isCheckingUsername READ isCheckingUsername NOTIFY stateChanged)
    Q_PROPERTY(QString usernameMessage READ usernameMessage NOTIFY stateChanged)
    Q_PROPERTY(bool isUsernameAvailable READ isUsernameAvailable NOTIFY stateChanged)
    Q_PROPERTY(bool canChangeUsername READ canChangeUsername NOTIFY stateChanged)
    Q_PROPERTY(int remainingDays READ remainingDays NOTIFY stateChanged)
    Q_PROPERTY(int cooldownDays READ cooldownDays NOTIFY stateChanged)
    Q_PROPERTY(QString cooldownNotice READ cooldownNotice NOTIFY stateChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY stateChanged)
    Q_PROPERTY(QString publicAddress READ publicAddress NOTIFY usernameChanged)
    Q_PROPERTY(QString pickedAvatar READ pickedAvatar NOTIFY avatarChanged)
    // What the avatar circle shows: the picked file, else the user's picture (http/https
    // only), else nothing (the camera icon).
    Q_PROPERTY(QUrl avatarSource READ avatarSource NOTIFY avatarChanged)
    Q_PROPERTY(QString displayName READ displayName NOTIFY sessionChanged)
    // The mobile in Persian digits; "" when there is none.
    Q_PROPERTY(QString displayMobile READ displayMobile NOTIFY sessionChanged)
    Q_PROPERTY(int debounceInterval READ debounceInterval WRITE setDebounceInterval NOTIFY debounceIntervalChanged)

public:
    // QML_ELEMENT lets QML create this type, which needs a constructor callable without arguments;
    // the default parent provides that.
    explicit EditProfileController(QObject *parent = nullptr);

    // Null when none was set, and also once the controller has been destroyed, because the
    // QPointer clears itself.
    AuthController *authController() const { return m_auth; }
    void setAuthController(AuthController *auth);
    QString firstName() const { return m_firstName; }
    void setFirstName(const QString &text);
    QString lastName() const { return m_lastName; }
    void setLastName(const QString &text);
    QString username() const { return m_username; }
    // Every change runs the user-name check.
    void setUsername(const QString &text);
    QString firstNameError() const { return m_firstNameError; }
    QString lastNameError() const { return m_lastNameError; }
    bool prefilled() const { return m_prefilled; }
    bool isSubmitting() const { return m_isSubmitting; }
    bool isCheckingUsername() const { return m_isCheckingUsername; }
    QString usernameMessage() const { return m_usernameMessage; }
    bool isUsernameAvailable() const { return m_isUsernameAvailable; }
    bool canChangeUsername() const { return m_canChangeUsername; }
    int remainingDays() const { return m_remainingDays; }
    int cooldownDays() const { return m_cooldownDays; }
    QString cooldownNotice() const;
    // An unavailable name blocks the save only while the name may be changed. With canChange true
    // and available false the result is false; with canChange false the same name no longer
    // matters. A running check is not part of the formula, so it affects saving only through the
    // availability flag.
    bool canSave() const { return !m_isSubmitting && !(m_canChangeUsername && !m_isUsernameAvailable); }
    // Notified by usernameChanged, so a binding on the address is read again on that signal and
    // needs none of its own.
    QString publicAddress() const;
    QString pickedAvatar() const { return m_pickedAvatar; }
    QUrl avatarSource() const;
    QString displayName() const;
    QString displayMobile() const;
    // Read from the timer itself, so there is no second copy that could drift from the interval in
    // use.
    int debounceInterval() const { return m_debounce.interval(); }
    void setDebounceInterval(int ms);

    Q_INVOKABLE void pickImage();
    Q_INVOKABLE void copyLinkToClipboard();
    Q_INVOKABLE void submit();

signals:
    void authControllerChanged();
    void firstNameChanged();
    void lastNameChanged();
    void usernameChanged();
    void errorsChanged();
    // Serves the submit, check, availability, cooldown and save properties together. canSave is
    // derived from three of these flags, so a change to one of them without this signal leaves the
    // save button's binding stale.
    void stateChanged();
    void avatarChanged();
    void sessionChanged();
    void debounceIntervalChanged();
    // The text travels in the argument and has no property behind it, so a page must be connected
    // when it is emitted.
    void message(const QString &text);
    // The service confirmed the save: the page closes with true.
    void saved();

private:
    void prefill();
    void onUsernameChanged();
    void checkRestingUsername(const QString &name);
    void onSessionChanged();

    // Not owned: the pointer turns null when the controller is destroyed, so test it before use,
    // above all after waiting for an answer.
    QPointer<AuthController> m_auth;
    // Handle of a single connection, which lets it be disconnected without touching other
    // connections to the same sender.
    QMetaObject::Connection m_sessionConnection;
    QString m_firstName;
    QString m_lastName;
    QString m_username;
    QString m_firstNameError;
    QString m_lastNameError;
    bool m_prefilled = false;
    bool m_isSubmitting = false;
    bool m_isCheckingUsername = false;
    QString m_usernameMessage;
    // Starts true, as does the flag below. With no submit running, canSave is therefore true from
    // the start; false here would block saving until something set it.
    bool m_isUsernameAvailable = true;
    bool m_canChangeUsername = true;
    int m_remainingDays = 0;
    int m_cooldownDays = 14;
    QString m_pickedAvatar;
    // Held by value, so it is destroyed with this object and cannot fire afterwards.
    QTimer m_debounce;
    QString m_pendingName;
};

}  // namespace velmora::auth
