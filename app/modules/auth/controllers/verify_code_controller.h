#pragma once

#include "core/auth/auth_controller.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace velmora::auth {

// The code check: the code screen's and the modal flow's code step. Holds the resend
// countdown (one tick a second) and, on the screen only, the delay until the guest entry.
// The two differ where `modal` says: the step's countdown starts at 120 unless the waiting
// time is at least 1, it has no guest entry, and its failure texts are informal.
class VerifyCodeController : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(velmora::AuthController *authController READ authController WRITE setAuthController NOTIFY authControllerChanged)
    Q_PROPERTY(QString mobile READ mobile WRITE setMobile NOTIFY mobileChanged)
    Q_PROPERTY(bool modal READ modal WRITE setModal NOTIFY modalChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(int secondsLeft READ secondsLeft NOTIFY secondsLeftChanged)
    // "MM:SS" of secondsLeft.
    Q_PROPERTY(QString countdownText READ countdownText NOTIFY secondsLeftChanged)
    // The resend link replaces the countdown once less than a second is left.
    Q_PROPERTY(bool canResend READ canResend NOTIFY secondsLeftChanged)
    Q_PROPERTY(bool showGuestLogin READ showGuestLogin NOTIFY showGuestLoginChanged)
    Q_PROPERTY(int tickInterval READ tickInterval WRITE setTickInterval NOTIFY timingsChanged)
    Q_PROPERTY(int guestDelay READ guestDelay WRITE setGuestDelay NOTIFY timingsChanged)

public:
    explicit VerifyCodeController(QObject *parent = nullptr);

    AuthController *authController() const { return m_auth; }
    void setAuthController(AuthController *auth);
    QString mobile() const { return m_mobile; }
    void setMobile(const QString &mobile);
    bool modal() const { return m_modal; }
    void setModal(bool modal);
    bool isLoading() const { return m_isLoading; }
    int secondsLeft() const { return m_secondsLeft; }
    QString countdownText() const;
    bool canResend() const { return m_secondsLeft < 1; }
    bool showGuestLogin() const { return m_showGuestLogin; }
    int tickInterval() const { return m_tick.interval(); }
    void setTickInterval(int ms);
    int guestDelay() const { return m_guest.interval(); }
    void setGuestDelay(int ms);

    // When the page opens: the countdown from the last code request's waiting time, and on the
    // screen the guest delay.
    Q_INVOKABLE void start();
    // When the page closes: both timers stop.
    Q_INVOKABLE void stop();
    // The code of the four boxes (each trimmed, in box order) is checked.
    Q_INVOKABLE void verify(const QStringList &boxes);
    Q_INVOKABLE void resend();

    // Restarts the countdown; `initialSeconds` counts when it is at least 1.
    void startTimer(std::optional<int> initialSeconds);
    void startGuestTimer();

signals:
    void authControllerChanged();
    void mobileChanged();
    void modalChanged();
    void isLoadingChanged();
    void secondsLeftChanged();
    void showGuestLoginChanged();
    void timingsChanged();
    void message(const QString &text);
    // Code check answered 2004: a new user, who completes the profile next.
    void needsProfile();
    // Code check answered 2005: signed in.
    void signedIn();

private:
    void setLoading(bool loading);
    void setSecondsLeft(int seconds);
    void tick();
    QString voiced(const QString &formal, const QString &informal) const;

    QPointer<AuthController> m_auth;
    QString m_mobile;
    bool m_modal = false;
    bool m_isLoading = false;
    int m_secondsLeft = 120;
    bool m_showGuestLogin = false;
    QTimer m_tick;
    QTimer m_guest;
};

}  // namespace velmora::auth
