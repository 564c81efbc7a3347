// AuthGuard and the modal sign-in flow: true at once when signed in; otherwise the flow's
// number, code and name steps, true only after 2005 or a completed profile, false on every
// close (also after 2004), for QML and C++ callers.
#include "auth_view_harness.h"
#include "core/auth/auth_guard.h"
#include "support/channel_test_helpers.h"

#include <QTest>

using namespace authtest;
using velmora::testing::waitUntil;

namespace {

// With kKnown the code check completes the sign-in; with kNew it leads on to the name step.
const QString kKnown = QStringLiteral("9121234567");
const QString kNew = QStringLiteral("9397654321");

}  // namespace

// Each test gets its own Harness showing the main page, which acts as the caller of the guard. The
// helpers walk the flow one step at a time, and the answer is read from the opener's results or,
// for C++ callers, from a callback.
class TestAuthFlow : public QObject
{
    Q_OBJECT

    std::unique_ptr<Harness> h;
    // The main page of the current view, passed to the guard as its context. The view owns it, so
    // init() fetches it anew for each Harness.
    QQuickItem *m_caller = nullptr;

    // Needs a signed-out session: a signed-in one is answered without a page, and the wait would
    // time out. The arguments are wrapped in QVariant because that is how untyped QML function
    // parameters are seen from C++.
    bool openFlow(const QString &reason = QStringLiteral("ثبت آگهی"))
    {
        QMetaObject::invokeMethod(h->opener(), "guard", Q_ARG(QVariant, QVariant::fromValue<QObject *>(m_caller)),
                                  Q_ARG(QVariant, reason));
        return h->waitForPage(QStringLiteral("authFlowPage"));
    }

    // Reads the page on top. A page without this property, such as the main page after the flow
    // has closed, gives an empty string.
    QString step() const { return h->current()->property("stepName").toString(); }

    // Expects the number step. The click only starts the request, so the wait covers the service's
    // answer before the step changes.
    bool toCodeStep(const QString &mobile)
    {
        h->write(QStringLiteral("mobileField"), "text", mobile);
        return h->click(QStringLiteral("sendCodeButton"))
               && waitUntil([&] { return step() == QLatin1String("verify"); });
    }

    // Only codeBox0 is focused, yet all four digits are typed, so the boxes themselves have to
    // pass the input along. The return value says the button could be tapped, not that the code
    // was accepted; callers wait for the outcome.
    bool checkCode()
    {
        h->type(QStringLiteral("codeBox0"), QStringLiteral("1234"));
        return h->click(QStringLiteral("verifyButton"));
    }

    bool waitForResult(const QString &result)
    {
        // Compares the whole list, so a list already holding two answers, such as "false" and
        // "true", does not pass for one "true".
        const bool ok = waitUntil([&] { return h->results() == QStringList{result}; });
        if (!ok)
            qWarning() << "results" << h->results();
        return ok;
    }

private Q_SLOTS:
    void initTestCase() { prepare(); }

    void init()
    {
        h = std::make_unique<Harness>();
        // Starting at "/main" makes a depth of 1 mean that the main page is alone on the stack.
        QVERIFY(h->show(QStringLiteral("/main")));
        m_caller = h->current();
        QCOMPARE(m_caller->objectName(), QStringLiteral("mainNavigation"));
        // Builds the helper now, so a QML error in it is reported here and not as a missing answer
        // in a later step.
        QVERIFY(h->opener());
    }

    // Drops the window, the fakes and the session together, so a sign-in in one test does not
    // carry into the next.
    void cleanup() { h.reset(); }

    void signedInAnswersTrueAndShowsNothing()
    {
        QVERIFY(h->signIn(kKnown));
        QMetaObject::invokeMethod(h->opener(), "guard", Q_ARG(QVariant, QVariant::fromValue<QObject *>(m_caller)),
                                  Q_ARG(QVariant, QStringLiteral("ثبت آگهی")));
        QVERIFY(waitForResult(QStringLiteral("true")));
        // The answer alone would not show that no page was pushed; the unchanged depth does.
        QCOMPARE(h->depth(), 1);
    }

    void numberStepShowsTheReasonAndNoGuestEntry_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("boxShown");
        QTest::newRow("posting") << "ثبت آگهی" << true;
        QTest::newRow("editing") << "ویرایش آگهی" << true;
        // Three blanks count as no reason, just like the empty string in the next row, so the box
        // stays hidden.
        QTest::newRow("blank") << "   " << false;
        QTest::newRow("empty") << "" << false;
    }

    void numberStepShowsTheReasonAndNoGuestEntry()
    {
        QFETCH(QString, reason);
        QFETCH(bool, boxShown);
        QVERIFY(openFlow(reason));
        QCOMPARE(step(), QStringLiteral("login"));
        QCOMPARE(h->read("flowReasonBox", "visible").toBool(), boxShown);
        if (boxShown)
            QCOMPARE(h->read("flowReasonText", "text").toString(), reason);
        QVERIFY(!h->read("guestLoginButton", "visible").toBool());
    }

    // Each row picks how far to go and how to leave. An empty mobile stays on the number step, a
    // mobile alone stops at the code step, and checkCode with kNew reaches the name step.
    void everyCloseGivesFalse_data()
    {
        QTest::addColumn<QString>("mobile");    // "" : closed on the number step
        QTest::addColumn<bool>("checkCode");    // closed after the code check
        QTest::addColumn<QString>("how");
        QTest::newRow("cross, number step") << "" << false << "cross";
        QTest::newRow("back action, number step") << "" << false << "back";
        QTest::newRow("escape key, number step") << "" << false << "escape";
        QTest::newRow("cross, code step") << kKnown << false << "cross";
        QTest::newRow("back action, code step") << kKnown << false << "back";
        QTest::newRow("cross, name step after 2004") << kNew << true << "cross";
        QTest::newRow("back action, name step after 2004") << kNew << true << "back";
    }

    void everyCloseGivesFalse()
    {
        QFETCH(QString, mobile);
        QFETCH(bool, checkCode);
        QFETCH(QString, how);
        QVERIFY(openFlow());
        if (!mobile.isEmpty()) {
            QVERIFY(toCodeStep(mobile));
            if (checkCode) {
                // The fetched bool hides the method of the same name, hence the explicit this.
                QVERIFY(this->checkCode());
                QVERIFY(waitUntil([&] { return step() == QLatin1String("completeProfile"); }));
                QCOMPARE(h->read("profileSubmitButton", "text").toString(), QStringLiteral("ثبت و ادامه"));
            }
        }
        if (how == QLatin1String("cross")) {
            QVERIFY(h->click(QStringLiteral("flowCloseButton")));
        } else if (how == QLatin1String("escape")) {
            // Sent to the window, as a real key press would be, without choosing an item first.
            QTest::keyClick(&h->view(), Qt::Key_Escape);
        } else {
            QVariant allowed;
            // Calls the page's back handler directly. It must refuse the plain pop with false,
            // because the flow closes itself and delivers the answer. On the code step this closes
            // the whole flow, whereas flowBackButton returns to the number step.
            QMetaObject::invokeMethod(h->current(), "onWillPop", Q_RETURN_ARG(QVariant, allowed));
            QCOMPARE(allowed.toBool(), false);
        }
        QVERIFY(waitForResult(QStringLiteral("false")));
        QVERIFY(h->waitForPage(QStringLiteral("mainNavigation")));
        QCOMPARE(h->depth(), 1);

        // A new user who left at the name step is signed in all the same: the next call answers
        // true at once.
        QCOMPARE(h->auth().isLoggedIn(), checkCode);
        if (checkCode) {
            QMetaObject::invokeMethod(h->opener(), "guard", Q_ARG(QVariant, QVariant::fromValue<QObject *>(m_caller)),
                                      Q_ARG(QVariant, QString()));
            // The earlier "false" is still in the list, so the second answer shows up as a second
            // entry.
            QVERIFY(waitUntil([&] { return h->results() == QStringList{"false", "true"}; }));
            QCOMPARE(h->depth(), 1);
        }
    }

    void knownUserGivesTrue()
    {
        QVERIFY(openFlow());
        QVERIFY(toCodeStep(kKnown));
        // The step follows the page's right-to-left direction: the first box is the rightmost.
        QVERIFY(h->item(QStringLiteral("codeBox0"))->mapToScene({0, 0}).x()
                > h->item(QStringLiteral("codeBox3"))->mapToScene({0, 0}).x());
        QVERIFY(checkCode());
        QVERIFY(waitForResult(QStringLiteral("true")));
        QVERIFY(h->waitForPage(QStringLiteral("mainNavigation")));
        QVERIFY(h->auth().isLoggedIn());
    }

    void newUserGivesTrueAfterTheNameStep()
    {
        QVERIFY(openFlow());
        QVERIFY(toCodeStep(kNew));
        QVERIFY(checkCode());
        QVERIFY(waitUntil([&] { return step() == QLatin1String("completeProfile"); }));
        // Submits with both fields empty first: each error must appear and the caller must not be
        // answered yet.
        QVERIFY(h->click(QStringLiteral("profileSubmitButton")));
        QCOMPARE(h->read("firstNameError", "text").toString(), QStringLiteral("نام را وارد کن."));
        QCOMPARE(h->read("lastNameError", "text").toString(), QStringLiteral("نام خانوادگی را وارد کن."));
        QVERIFY(h->results().isEmpty());
        h->write(QStringLiteral("firstNameField"), "text", QStringLiteral("مینا"));
        h->write(QStringLiteral("lastNameField"), "text", QStringLiteral("رستمی"));
        QVERIFY(h->click(QStringLiteral("profileSubmitButton")));
        QVERIFY(waitForResult(QStringLiteral("true")));
        // The snack bar lies outside the flow page, so its text can still be read after the flow
        // has closed.
        QVERIFY(h->waitForSnack(QStringLiteral("پروفایل با موفقیت به‌روزرسانی شد.")));
    }

    void backFromTheCodeStepStartsTheNumberFormAfresh()
    {
        QVERIFY(openFlow());
        QVERIFY(toCodeStep(kKnown));
        QVERIFY(h->click(QStringLiteral("flowBackButton")));
        QCOMPARE(step(), QStringLiteral("login"));
        // The number is gone from the field, which is why toCodeStep() below has to enter it
        // again.
        QCOMPARE(h->read("mobileField", "text").toString(), QString());
        // The service asks to wait now; a scripted acceptance with a waiting time of 0 gives a
        // fresh step whose countdown starts at 120.
        h->service().script(QStringLiteral("POST"), QStringLiteral("frontend/auth/otp/send"),
                            {200, R"({"succeed":true,"status":200,"code":1000,"message":"ok","data":{"value":"9121234567","wait":0}})"}, 1);
        QVERIFY(toCodeStep(kKnown));
        // The 120 seconds are shown as minutes and seconds, 02:00. The text is read as soon as the
        // step appears, before the first second has passed.
        QCOMPARE(h->read("resendCountdown", "text").toString(), QStringLiteral("امکان ارسال مجدد کد تا 02:00"));
    }

    void codeStepSpeaksInformally()
    {
        QVERIFY(openFlow());
        QVERIFY(toCodeStep(kKnown));
        // A client error status: the service did not take the code.
        h->service().script(QStringLiteral("POST"), QStringLiteral("frontend/auth/otp/verify"),
                            {422, R"({"message":"invalid"})"}, 1);
        QVERIFY(checkCode());
        QVERIFY(h->waitForSnack(QStringLiteral("کد تایید معتبر نیست. دوباره تلاش کن.")));
        // A refused code keeps the user on the code step, where another try is possible.
        QCOMPARE(step(), QStringLiteral("verify"));
    }

    void cppCallersGetTheAnswerToo()
    {
        std::optional<bool> answer;
        velmora::AuthGuard::ensureLoggedIn(m_caller, QStringLiteral("ثبت آگهی"), [&](bool ok) { answer = ok; });
        QVERIFY(h->waitForPage(QStringLiteral("authFlowPage")));
        // Opening the page must not answer: the callback waits for the end of the flow.
        QVERIFY(!answer.has_value());
        QVERIFY(toCodeStep(kKnown));
        QVERIFY(checkCode());
        QVERIFY(waitUntil([&] { return answer.has_value(); }));
        QCOMPARE(*answer, true);

        // Signed in now: true without a page.
        answer.reset();
        velmora::AuthGuard::ensureLoggedIn(m_caller, QString(), [&](bool ok) { answer = ok; });
        QVERIFY(waitUntil([&] { return answer.has_value(); }));
        QCOMPARE(*answer, true);
        QCOMPARE(h->depth(), 1);
    }

    void answerIsDroppedWhenTheCallerIsGone()
    {
        // A separate child object serves as context, so it can be deleted while the main page
        // stays alive for the flow to return to.
        auto *context = new QObject(m_caller);
        bool called = false;
        velmora::AuthGuard::ensureLoggedIn(context, QString(), [&](bool) { called = true; });
        QVERIFY(h->waitForPage(QStringLiteral("authFlowPage")));
        delete context;
        // Closing would normally answer false; with the context deleted the callback must not run
        // at all.
        QVERIFY(h->click(QStringLiteral("flowCloseButton")));
        QVERIFY(h->waitForPage(QStringLiteral("mainNavigation")));
        // Gives a late callback time to arrive, since its absence means little straight after the
        // close.
        velmora::testing::allowStrayEffects();
        QVERIFY(!called);
    }
};

// Supplies main() with an application object, so this class has a process of its own and prepare()
// runs once in it.
QTEST_MAIN(TestAuthFlow)
#include "tst_auth_flow.moc"
