/*
 * Runs the code step: a countdown, a guest delay, the code check and the request for a new code.
 * start() reads the waiting time and the modal flag, so both the auth controller and the flag have
 * to be set before it. Both requests go to the auth controller and come back in callbacks that
 * read its last code, message and waiting time. A code that passes ends in needsProfile() or
 * signedIn().
 */
#include "verify_code_controller.h"

#include "auth_timings.h"
#include "sign_in_rules.h"

#include <exception>

namespace velmora::auth {

namespace {

constexpr int kDefaultCountdown = 120;

}  // namespace

VerifyCodeController::VerifyCodeController(QObject *parent) : QObject(parent)
{
    m_tick.setInterval(AuthTimings::current().tickMs);
    m_guest.setInterval(AuthTimings::current().guestDelayMs);
    // The guest entry needs one firing per start, while the tick timer keeps repeating until it is
    // stopped.
    m_guest.setSingleShot(true);
    connect(&m_tick, &QTimer::timeout, this, &VerifyCodeController::tick);
    connect(&m_guest, &QTimer::timeout, this, [this] {
        // Nothing here sets the flag back, so once the guest entry shows, a later firing after a
        // resend has nothing to announce.
        if (m_showGuestLogin)
            return;
        m_showGuestLogin = true;
        emit showGuestLoginChanged();
    });
}

void VerifyCodeController::setAuthController(AuthController *auth)
{
    if (m_auth == auth)
        return;
    m_auth = auth;
    emit authControllerChanged();
}

void VerifyCodeController::setMobile(const QString &mobile)
{
    if (m_mobile == mobile)
        return;
    m_mobile = mobile;
    emit mobileChanged();
}

void VerifyCodeController::setModal(bool modal)
{
    if (m_modal == modal)
        return;
    m_modal = modal;
    emit modalChanged();
}

void VerifyCodeController::setTickInterval(int ms)
{
    // Zero is refused because a repeating timer with interval 0 fires on every pass of the event
    // loop and would use up the countdown at once.
    if (ms == m_tick.interval() || ms <= 0)
        return;
    m_tick.setInterval(ms);
    emit timingsChanged();
}

void VerifyCodeController::setGuestDelay(int ms)
{
    // Zero is allowed here: the timer fires once, so the guest entry simply appears as soon as the
    // event loop runs.
    if (ms == m_guest.interval() || ms < 0)
        return;
    m_guest.setInterval(ms);
    emit timingsChanged();
}

QString VerifyCodeController::countdownText() const
{
    return formatCountdown(m_secondsLeft);
}

QString VerifyCodeController::voiced(const QString &formal, const QString &informal) const
{
    return m_modal ? informal : formal;
}

void VerifyCodeController::setLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    emit isLoadingChanged();
}

// countdownText and canResend have no signals of their own and are refreshed by this one, so the
// seconds should be changed through here.
void VerifyCodeController::setSecondsLeft(int seconds)
{
    if (m_secondsLeft == seconds)
        return;
    m_secondsLeft = seconds;
    emit secondsLeftChanged();
}

void VerifyCodeController::start()
{
    startTimer(m_auth ? m_auth->lastOtpWaitSeconds() : std::nullopt);
    if (!m_modal)
        startGuestTimer();
}

// The seconds left keep their value; start() works out a new one when the page opens again.
void VerifyCodeController::stop()
{
    m_tick.stop();
    m_guest.stop();
}

// A wait of 45 starts at 45 in both flows. A wait of 0 gives 120 in the modal flow, but 0 on the
// screen through the second branch. With no wait at all, both start at 120.
void VerifyCodeController::startTimer(std::optional<int> initialSeconds)
{
    m_tick.stop();
    int start = kDefaultCountdown;
    if (initialSeconds && *initialSeconds >= 1) {
        start = *initialSeconds;
    } else if (!m_modal && m_auth && m_auth->lastOtpWaitSeconds()) {
        // The screen takes the service's waiting time as it is, also 0 or below: the resend
        // link then shows at once.
        start = *m_auth->lastOtpWaitSeconds();
    }
    setSecondsLeft(start);
    m_tick.start();
}

void VerifyCodeController::tick()
{
    // At 1 the value drops to 0 and canResend turns true; the timer stops one tick later, when it
    // finds nothing left to subtract. A countdown that starts at 0 or below stops on its first
    // tick.
    if (m_secondsLeft > 0) {
        setSecondsLeft(m_secondsLeft - 1);
        return;
    }
    m_tick.stop();
}

void VerifyCodeController::startGuestTimer()
{
    m_guest.stop();
    m_guest.start();
}

void VerifyCodeController::verify(const QStringList &boxes)
{
    // Ignores further calls until the answer has cleared the flag, so one code is not sent twice
    // by a double press.
    if (m_isLoading)
        return;
    const QString code = codeFromBoxes(boxes);
    if (!isCompleteCode(code)) {
        emit message(QStringLiteral("کد تایید ۴ رقمی را کامل وارد کنید."));
        return;
    }
    if (!m_auth)
        return;
    // Set after the early returns above, because only the callback clears it again.
    setLoading(true);
    m_auth->verifyOtp(m_mobile, code, this, [this](bool ok) {
        try {
            if (!ok) {
                // The last failure is passed along so that a lost connection is not reported as a
                // wrong code.
                emit message(codeCheckFailureText(m_auth ? m_auth->lastMessage() : std::nullopt,
                                                  m_auth ? m_auth->lastFailure() : std::nullopt,
                                                  m_modal ? Voice::Informal : Voice::Formal));
                setLoading(false);
                return;
            }
            const auto text = m_auth->lastMessage();
            emit message(text ? *text : QStringLiteral("ورود با موفقیت انجام شد."));
            // Read into a local before the signals below, whose receivers may take the page and
            // this object away.
            const bool isNew = m_auth->lastCode() == 2004;
            // The page goes away with what follows: nothing of this object is touched after it.
            setLoading(false);
            if (isNew)
                emit needsProfile();
            else
                emit signedIn();
        } catch (const std::exception &) {
            emit message(voiced(QStringLiteral("خطا در ارتباط با سرور. دوباره تلاش کنید."),
                                QStringLiteral("خطا در ارتباط با سرور. دوباره تلاش کن.")));
            // Without this the guard at the top of verify() would block another try after an
            // error.
            setLoading(false);
        }
    });
}

// Does not use the loading flag, so a code check can run meanwhile. The countdown changes only
// when the answer arrives.
void VerifyCodeController::resend()
{
    if (!m_auth)
        return;
    m_auth->sendOtp(m_mobile, this, [this](bool ok) {
        try {
            if (!m_auth)
                return;
            // Success needs both the flag and code 1000; an answer with another code is treated as
            // a failure even when ok is true.
            if (ok && m_auth->lastCode() == 1000) {
                emit message(QStringLiteral("کد جدید ارسال شد."));
                startTimer(m_auth->lastOtpWaitSeconds());
                // The guest delay begins anew with each new code, so the guest entry, if not yet
                // shown, is put off by a full delay.
                if (!m_modal)
                    startGuestTimer();
                return;
            }
            const auto wait = m_auth->lastOtpWaitSeconds();
            // A refusal with a wait restarts the countdown, which hides the resend link until the
            // service will take a request again; the text is still shown below. Without a positive
            // wait the countdown is left alone and the link stays available.
            if (m_auth->lastCode() == 1007 && wait && *wait > 0)
                startTimer(*wait);
            const auto text = m_auth->lastMessage();
            emit message(text ? *text
                              : voiced(QStringLiteral("ارسال مجدد کد انجام نشد. بعداً دوباره تلاش کنید."),
                                       QStringLiteral("ارسال مجدد کد انجام نشد. بعداً دوباره تلاش کن.")));
        } catch (const std::exception &) {
            emit message(voiced(QStringLiteral("خطا در ارتباط با سرور. دوباره تلاش کنید."),
                                QStringLiteral("خطا در ارتباط با سرور. دوباره تلاش کن.")));
        }
    });
}

}  // namespace velmora::auth
