// The sign-in screens against the fake service, driven through their objectNames: number,
// code and main navigation for a known number; a new number through profile completion; both
// guest entries; the input and validation texts; the countdown and the resend.
#include "auth_timings.h"
#include "auth_view_harness.h"
#include "core/auth/secure_call.h"
#include "core/navigation/page_registry.h"
#include "support/channel_test_helpers.h"

#include <QAccessible>
#include <QScopeGuard>
#include <QTest>

using namespace authtest;
using velmora::testing::waitUntil;

namespace {

const QString kSend = QStringLiteral("frontend/auth/otp/send");
const QString kVerify = QStringLiteral("frontend/auth/otp/verify");
const QString kUpdate = QStringLiteral("frontend/auth/profile/update");

fake::ScriptedAnswer json(const QByteArray &body, int status = 200)
{
    fake::ScriptedAnswer answer;
    answer.status = status;
    answer.body = body;
    return answer;
}

}  // namespace

class TestSignInScreens : public QObject
{
    Q_OBJECT

    std::unique_ptr<Harness> h;

    // From the sign-in screen to the code screen with `mobile` typed key by key.
    bool reachCodeScreen(const QString &typed)
    {
        h->type(QStringLiteral("mobileField"), typed);
        if (!h->click(QStringLiteral("sendCodeButton")))
            return false;
        return h->waitForPage(QStringLiteral("verifyCodeScreen"));
    }

    void typeCode(const QString &code)
    {
        h->type(QStringLiteral("codeBox0"), code);
    }

private Q_SLOTS:
    void initTestCase()
    {
        prepare();
        velmora::auth::AuthTimings::current() = {};
    }

    void init()
    {
        velmora::auth::AuthTimings::current() = {};
        h = std::make_unique<Harness>();
        QVERIFY(h->show(QStringLiteral("/login")));
        QCOMPARE(h->currentName(), QStringLiteral("loginScreen"));
    }

    void cleanup() { h.reset(); }

    void knownNumberLandsOnMainNavigation()
    {
        QVERIFY(!h->read("sendCodeButton", "enabled").toBool());
        QVERIFY(reachCodeScreen(QStringLiteral("09121234567")));
        QCOMPARE(h->depth(), 2);
        // The service answered with a waiting time of 120.
        QCOMPARE(h->read("resendCountdown", "text").toString(), QStringLiteral("امکان ارسال مجدد کد تا 02:00"));
        QVERIFY(!h->read("resendButton", "visible").toBool());
        QVERIFY(!h->read("guestLoginButton", "visible").toBool());

        typeCode(QStringLiteral("1234"));
        QCOMPARE(h->read("codeBox3", "text").toString(), QStringLiteral("4"));
        QVERIFY(h->item(QStringLiteral("codeBox3"))->hasActiveFocus());
        QCOMPARE(h->requestCount(kVerify), 0);  // nothing is checked before the button
        QVERIFY(h->click(QStringLiteral("verifyButton")));

        QVERIFY(h->waitForPage(QStringLiteral("mainNavigation")));
        QCOMPARE(h->depth(), 1);  // no sign-in form stays beneath a signed-in user
        QVERIFY(h->waitForSnack(QStringLiteral("ورود با موفقیت انجام شد.")));
        QVERIFY(h->auth().isLoggedIn());
        const auto body = h->service().requestsTo(kVerify).last().jsonBody();
        QCOMPARE(body["mobile"].get<std::string>(), std::string("9121234567"));
        QCOMPARE(body["token"].get<std::string>(), std::string("1234"));
    }

    void newNumberCompletesProfileAndMainNavigationIsAlone()
    {
        QVERIFY(reachCodeScreen(QStringLiteral("9397654321")));
        typeCode(QStringLiteral("1234"));
        QVERIFY(h->click(QStringLiteral("verifyButton")));
        QVERIFY(h->waitForPage(QStringLiteral("profileCompletionScreen")));
        QCOMPARE(h->depth(), 2);
        QVERIFY(h->waitForSnack(QStringLiteral("کد تایید شد. لطفاً پروفایل خود را تکمیل کنید.")));

        // Both fields empty: both texts, no request.
        QVERIFY(h->click(QStringLiteral("profileSubmitButton")));
        QCOMPARE(h->read("firstNameError", "text").toString(), QStringLiteral("نام را وارد کنید."));
        QCOMPARE(h->read("lastNameError", "text").toString(), QStringLiteral("نام خانوادگی را وارد کنید."));
        h->write(QStringLiteral("firstNameField"), "text", QStringLiteral("  مه "));
        h->write(QStringLiteral("lastNameField"), "text", QStringLiteral("رستمی"));
        h->pressEnter(QStringLiteral("lastNameField"));
        QCOMPARE(h->read("firstNameError", "text").toString(), QStringLiteral("نام باید حداقل ۳ کاراکتر باشد."));
        QCOMPARE(h->read("lastNameError", "text").toString(), QString());
        QCOMPARE(h->requestCount(kUpdate), 0);

        h->write(QStringLiteral("firstNameField"), "text", QStringLiteral("  مینا "));
        h->pressEnter(QStringLiteral("lastNameField"));
        QVERIFY(h->waitForPage(QStringLiteral("mainNavigation")));
        QCOMPARE(h->depth(), 1);
        QVERIFY(h->waitForSnack(QStringLiteral("پروفایل با موفقیت به‌روزرسانی شد.")));
        const auto body = h->service().requestsTo(kUpdate).last().jsonBody();
        QCOMPARE(body["first_name"].get<std::string>(), std::string("مینا"));
        QCOMPARE(h->auth().userDisplayName().value_or(QString()), QStringLiteral("مینا رستمی"));
    }

    // A Persian (or Arabic) keyboard types its own digits, key by key, into the number field
    // and the code boxes; the service gets ASCII digits and the user is signed in.
    void persianKeyboardSignsIn_data()
    {
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<QString>("code");
        QTest::newRow("Persian digits") << "۰۹۱۲۱۲۳۴۵۶۷" << "۱۲۳۴";
        QTest::newRow("Arabic-Indic digits") << "٩١٢١٢٣٤٥٦٧" << "١٢٣٤";
    }

    void persianKeyboardSignsIn()
    {
        QFETCH(QString, mobile);
        QFETCH(QString, code);
        h->type(QStringLiteral("mobileField"), mobile);
        QCOMPARE(h->read("mobileField", "text").toString(), QStringLiteral("9121234567"));
        QVERIFY(h->click(QStringLiteral("sendCodeButton")));
        QVERIFY(h->waitForPage(QStringLiteral("verifyCodeScreen")));
        QCOMPARE(h->service().requestsTo(kSend).last().jsonBody()["mobile"].get<std::string>(),
                 std::string("9121234567"));

        typeCode(code);
        QVERIFY(h->item(QStringLiteral("codeBox3"))->hasActiveFocus());
        QVERIFY(h->click(QStringLiteral("verifyButton")));
        QVERIFY(h->waitForPage(QStringLiteral("mainNavigation")));
        QVERIFY(h->auth().isLoggedIn());
        QCOMPARE(h->service().requestsTo(kVerify).last().jsonBody()["token"].get<std::string>(),
                 std::string("1234"));
    }

    // A screen reader that connects once the screen is up (as one does on the desktop's bus)
    // hears the number field by its label and its example in Persian digits: the toolkit's
    // own description, the bare placeholder, does not stay.
    void numberFieldReadWhenAReaderConnects()
    {
        QVERIFY(!QAccessible::isActive());
        QAccessible::setActive(true);
        const auto inactive = qScopeGuard([] { QAccessible::setActive(false); });
        QAccessibleInterface *field = QAccessible::queryAccessibleInterface(h->item(QStringLiteral("mobileField")));
        QVERIFY(field);
        QCOMPARE(field->text(QAccessible::Name), QStringLiteral("شماره موبایل"));
        QCOMPARE(field->text(QAccessible::Description), QStringLiteral("۹۱۲۱۲۳۴۵۶۷"));
    }

    void guestEntryOfTheSignInScreenReplacesIt()
    {
        QVERIFY(h->click(QStringLiteral("guestLoginButton")));
        QVERIFY(h->waitForPage(QStringLiteral("mainNavigation")));
        QCOMPARE(h->depth(), 1);
        QCOMPARE(h->service().requests().size(), 0);
    }

    // The keyring hands over the stored session after the start had gone on without it (its
    // unlock prompt answered late): signed in, the sign-in screen moves on as the guest entry
    // does, instead of asking for a number the user no longer needs to give.
    void aStoredSessionArrivingLateMovesTheSignInScreenOn()
    {
        using namespace std::chrono_literals;
        h->platform().secure->values.insert(QStringLiteral("auth_api_token"), QStringLiteral("tok-late"));
        h->platform().secure->holdReads = true;
        const auto limit = velmora::secure_call::limit();
        velmora::secure_call::limit() = 300ms;
        bool restored = false;
        h->auth().restoreSessionFromStorage(&h->auth(), [&restored] { restored = true; });
        const bool restoredInTime = waitUntil([&] { return restored; });
        velmora::secure_call::limit() = limit;
        QVERIFY(restoredInTime);
        QVERIFY(!h->auth().isLoggedIn());
        QCOMPARE(h->currentName(), QStringLiteral("loginScreen"));

        h->platform().secure->holdReads = false;
        h->platform().secure->releaseHeld();
        QVERIFY(waitUntil([&] { return h->auth().isLoggedIn(); }));
        QVERIFY(h->waitForPage(QStringLiteral("mainNavigation")));
        QCOMPARE(h->depth(), 1);
    }

    // Opened over another page (a screen that needs an account), both guest entries return to
    // that page: the main navigation beneath stays the only one, with its pages, and nothing
    // is built anew.
    void guestEntriesOverAnotherPageReturnToIt_data()
    {
        QTest::addColumn<bool>("fromCodeScreen");
        QTest::newRow("the sign-in screen's entry") << false;
        QTest::newRow("the code screen's entry") << true;
    }

    void guestEntriesOverAnotherPageReturnToIt()
    {
        QFETCH(bool, fromCodeScreen);
        h.reset();
        h = std::make_unique<Harness>();
        QVERIFY(h->show(QStringLiteral("/main")));
        QPointer<QQuickItem> shell = h->current();
        QCOMPARE(shell->objectName(), QStringLiteral("mainNavigation"));
        QMetaObject::invokeMethod(h->opener(), "open",
                                  Q_ARG(QVariant, velmora::navigation::PageRegistry::instance()->pageTypeForRoute(
                                                      QStringLiteral("/login"))));
        QVERIFY(h->waitForPage(QStringLiteral("loginScreen")));
        if (fromCodeScreen) {
            QVERIFY(reachCodeScreen(QStringLiteral("9121234567")));
            QCOMPARE(h->depth(), 3);
            QObject *controller = h->item(QStringLiteral("verifyCodeContent"))->property("controller").value<QObject *>();
            controller->setProperty("guestDelay", 300);
            QVERIFY(waitUntil([&] { return h->read("guestLoginButton", "visible").toBool(); }));
        }
        QVERIFY(h->click(QStringLiteral("guestLoginButton")));
        QVERIFY(h->waitForPage(QStringLiteral("mainNavigation")));
        QCOMPARE(h->depth(), 1);
        QVERIFY(shell);
        QCOMPARE(h->current(), shell.data());
        QVERIFY(waitUntil([&] {
            return velmora::testing::findAllNamed(h->view().contentItem(), QStringLiteral("mainNavigation")).size() == 1;
        }));
        QCOMPARE(h->results(), QStringList{QStringLiteral("undefined")});
        QVERIFY(!h->auth().isLoggedIn());
    }

    // Opened over another page (by a screen that needs an account), the sign-in screen goes
    // back to it with the system's back action, or with the back control every pushed page has
    // for a mouse user; as the first page it has nowhere to go, and shows no back control.
    void backActionOfTheSignInScreen_data()
    {
        QTest::addColumn<bool>("overAnotherPage");
        QTest::addColumn<bool>("onScreen");  // the back control rather than Escape
        QTest::newRow("opened over another page, Escape") << true << false;
        QTest::newRow("opened over another page, back control") << true << true;
        QTest::newRow("the first page") << false << false;
    }

    void backActionOfTheSignInScreen()
    {
        QFETCH(bool, overAnotherPage);
        QFETCH(bool, onScreen);
        if (overAnotherPage) {
            h.reset();
            h = std::make_unique<Harness>();
            QVERIFY(h->show(QStringLiteral("/main")));
            QMetaObject::invokeMethod(h->opener(), "open",
                                      Q_ARG(QVariant, velmora::navigation::PageRegistry::instance()->pageTypeForRoute(
                                                          QStringLiteral("/login"))));
            QVERIFY(h->waitForPage(QStringLiteral("loginScreen")));
            QCOMPARE(h->depth(), 2);
        }
        QCOMPARE(h->read("loginBackButton", "visible").toBool(), overAnotherPage);
        if (onScreen)
            QVERIFY(h->click(QStringLiteral("loginBackButton")));
        else
            QTest::keyClick(&h->view(), Qt::Key_Escape);
        if (overAnotherPage) {
            QVERIFY(h->waitForPage(QStringLiteral("mainNavigation")));
            QCOMPARE(h->depth(), 1);
            QCOMPARE(h->results(), QStringList{QStringLiteral("undefined")});
        } else {
            QCOMPARE(h->depth(), 1);
            QCOMPARE(h->currentName(), QStringLiteral("loginScreen"));
        }
    }

    // The service forgets the session while the user browses: the first request it refuses
    // ends the session wherever the user is, and the root view says so in Persian.
    void refusedSessionEndsWithANotice()
    {
        h.reset();
        h = std::make_unique<Harness>();
        QVERIFY(h->signIn(QStringLiteral("9121234567")));
        QVERIFY(h->show(QStringLiteral("/main")));
        h->service().script(QStringLiteral("GET"), QStringLiteral("frontend/ads/index"),
                            json(R"({"message":"Unauthenticated."})", 401));
        // A request of any module that carries the session's token.
        velmora::ApiService(h->service().apiBase())
            .get(QStringLiteral("frontend/ads/index?page=1&api_token=") + h->auth().apiToken().value_or(QString()),
                 h->stack(), [](const velmora::ApiResult &) {});
        QVERIFY(waitUntil([&] { return !h->auth().isLoggedIn(); }));
        QVERIFY(h->waitForSnack(
            QStringLiteral("ورود شما دیگر معتبر نیست و از حساب خارج شدید. برای ادامه دوباره وارد شوید.")));
        QCOMPARE(h->currentName(), QStringLiteral("mainNavigation"));
    }

    void guestEntryOfTheCodeScreenShowsAfterItsDelay()
    {
        // Reaching the code screen may take long on a busy machine, so the delay is the
        // normal one until the screen is there, then made short (which restarts it).
        QVERIFY(reachCodeScreen(QStringLiteral("9121234567")));
        QVERIFY(!h->read("guestLoginButton", "visible").toBool());
        QObject *controller = h->item(QStringLiteral("verifyCodeContent"))->property("controller").value<QObject *>();
        QVERIFY(controller);
        controller->setProperty("guestDelay", 300);
        QVERIFY(!h->read("guestLoginButton", "visible").toBool());
        QVERIFY(waitUntil([&] { return h->read("guestLoginButton", "visible").toBool(); }));
        QVERIFY(h->click(QStringLiteral("guestLoginButton")));
        QVERIFY(h->waitForPage(QStringLiteral("mainNavigation")));
        QCOMPARE(h->depth(), 2);  // the code screen was replaced; sign-in stays beneath
        QVERIFY(!h->auth().isLoggedIn());
    }

    void numberFieldRules_data()
    {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("0912... loses its 0") << "09121234567" << "9121234567" << true;
        QTest::newRow("+98 loses its country code") << "+98 912 123 4567" << "9121234567" << true;
        QTest::newRow("0098 loses its country code") << "00989121234567" << "9121234567" << true;
        QTest::newRow("dashes") << "912-123-4567" << "9121234567" << true;
        QTest::newRow("Persian digits") << "۹۱۲۱۲۳۴۵۶۷" << "9121234567" << true;
        QTest::newRow("Persian 0912...") << "۰۹۱۲۱۲۳۴۵۶۷" << "9121234567" << true;
        QTest::newRow("Arabic-Indic digits") << "٩١٢١٢٣٤٥٦٧" << "9121234567" << true;
        QTest::newRow("00 then no country code") << "0012345678" << "" << false;
        QTest::newRow("eleven digits") << "91212345678" << "9121234567" << true;
        QTest::newRow("nine digits") << "912123456" << "912123456" << false;
    }

    void numberFieldRules()
    {
        QFETCH(QString, pasted);
        QFETCH(QString, shown);
        QFETCH(bool, enabled);
        h->write(QStringLiteral("mobileField"), "text", pasted);
        QCOMPARE(h->read("mobileField", "text").toString(), shown);
        QCOMPARE(h->read("sendCodeButton", "enabled").toBool(), enabled);
        QCOMPARE(h->read("mobileClearButton", "visible").toBool(), !shown.isEmpty());
    }

    void typingKeyByKey()
    {
        h->type(QStringLiteral("mobileField"), QStringLiteral("0"));
        QCOMPARE(h->read("mobileField", "text").toString(), QString());
        h->type(QStringLiteral("mobileField"), QStringLiteral("912123456"));
        QVERIFY(!h->read("sendCodeButton", "enabled").toBool());
        h->type(QStringLiteral("mobileField"), QStringLiteral("78"));
        QCOMPARE(h->read("mobileField", "text").toString(), QStringLiteral("9121234567"));
        QVERIFY(h->read("sendCodeButton", "enabled").toBool());
        QVERIFY(h->click(QStringLiteral("mobileClearButton")));
        QCOMPARE(h->read("mobileField", "text").toString(), QString());
        QVERIFY(!h->read("sendCodeButton", "enabled").toBool());
    }

    void doneActionValidates_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("error");
        QTest::newRow("empty") << "" << "شماره موبایل را وارد کنید.";
        QTest::newRow("nine digits") << "912123456" << "شماره باید ۱۰ رقم باشد.";
    }

    void doneActionValidates()
    {
        QFETCH(QString, typed);
        QFETCH(QString, error);
        QCOMPARE(h->read("mobileError", "visible").toBool(), false);
        h->write(QStringLiteral("mobileField"), "text", typed);
        h->pressEnter(QStringLiteral("mobileField"));
        QCOMPARE(h->read("mobileError", "text").toString(), error);
        QVERIFY(h->read("mobileError", "visible").toBool());
        velmora::testing::allowStrayEffects();
        QCOMPARE(h->requestCount(kSend), 0);
    }

    void refusedCodeRequests_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("snack");
        QTest::newRow("1007 with 95")
            << 200 << QByteArray(R"({"succeed":false,"status":429,"code":1007,"message":"صبر کنید.","data":{"value":"9121234567","wait":95}})")
            << QStringLiteral("صبر کنید.\n(حدود 01:35 دقیقه دیگه می‌تونی درخواست کد بدی.)");
        QTest::newRow("1007 without wait")
            << 200 << QByteArray(R"({"succeed":false,"status":429,"code":1007,"message":"صبر کنید."})")
            << QStringLiteral("صبر کنید.");
        QTest::newRow("no answer")
            << 500 << QByteArray(R"({"message":"boom"})")
            << QStringLiteral("ارسال کد ورود با مشکل مواجه شد. بعداً دوباره تلاش کنید.");
    }

    void refusedCodeRequests()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, snack);
        fake::ScriptedAnswer answer = json(body, status);
        answer.held = true;  // the screen is looked at while the request runs
        h->service().script(QStringLiteral("POST"), kSend, answer, 1);
        h->write(QStringLiteral("mobileField"), "text", QStringLiteral("9121234567"));
        QVERIFY(h->click(QStringLiteral("sendCodeButton")));
        // While the request runs: everything disabled, the ring instead of the label.
        QVERIFY(h->read("buttonProgress", "visible").toBool());
        QVERIFY(!h->read("sendCodeButton", "enabled").toBool());
        QVERIFY(!h->read("mobileClearButton", "enabled").toBool());
        QVERIFY(!h->read("guestLoginButton", "enabled").toBool());
        QVERIFY(waitUntil([&] { return h->requestCount(kSend) == 1; }));
        h->service().releaseHeld();
        QVERIFY(h->waitForSnack(snack));
        QCOMPARE(h->currentName(), QStringLiteral("loginScreen"));
        QVERIFY(h->read("sendCodeButton", "enabled").toBool());
    }

    void codeScreenValidatesAndShowsRefusals()
    {
        QVERIFY(reachCodeScreen(QStringLiteral("9121234567")));
        typeCode(QStringLiteral("123"));
        QVERIFY(h->click(QStringLiteral("verifyButton")));
        QVERIFY(h->waitForSnack(QStringLiteral("کد تایید ۴ رقمی را کامل وارد کنید.")));
        QCOMPARE(h->requestCount(kVerify), 0);
        h->write(QStringLiteral("codeBox3"), "text", QStringLiteral("9"));
        QVERIFY(h->click(QStringLiteral("verifyButton")));
        QVERIFY(h->waitForSnack(QStringLiteral("کد تایید نادرست است.")));
        QCOMPARE(h->currentName(), QStringLiteral("verifyCodeScreen"));
        QCOMPARE(h->read("codeBox3", "text").toString(), QStringLiteral("9"));  // boxes keep their text
    }

    void codeBoxFocusRule()
    {
        QVERIFY(reachCodeScreen(QStringLiteral("9121234567")));
        h->type(QStringLiteral("codeBox1"), QStringLiteral("5"));
        QVERIFY(h->item(QStringLiteral("codeBox2"))->hasActiveFocus());
        h->write(QStringLiteral("codeBox2"), "text", QStringLiteral("7"));
        h->write(QStringLiteral("codeBox2"), "text", QString());
        QVERIFY(h->item(QStringLiteral("codeBox1"))->hasActiveFocus());
        // The code screen's boxes run left to right whatever the page's direction.
        QVERIFY(h->item(QStringLiteral("codeBox0"))->mapToScene({0, 0}).x()
                < h->item(QStringLiteral("codeBox3"))->mapToScene({0, 0}).x());
    }

    void countdownStart_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("countdown");  // "" : the resend link shows at once
        QTest::newRow("wait 90") << QByteArray(R"(,"data":{"value":"9121234567","wait":90})") << "01:30";
        QTest::newRow("no wait") << QByteArray(R"(,"data":{"value":"9121234567"})") << "02:00";
        QTest::newRow("wait 0") << QByteArray(R"(,"data":{"value":"9121234567","wait":0})") << "";
    }

    void countdownStart()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, countdown);
        // No step of the countdown before the start value is read, however long the way there.
        velmora::auth::AuthTimings::current().tickMs = 1000000;
        h->service().script(QStringLiteral("POST"), kSend,
                            json(R"({"succeed":true,"status":200,"code":1000,"message":"ok")" + data + "}"), 1);
        QVERIFY(reachCodeScreen(QStringLiteral("9121234567")));
        QCOMPARE(h->read("resendButton", "visible").toBool(), countdown.isEmpty());
        if (!countdown.isEmpty())
            QCOMPARE(h->read("resendCountdown", "text").toString(), QStringLiteral("امکان ارسال مجدد کد تا ") + countdown);
    }

    void countdownRunsDownToTheResendLink()
    {
        h.reset();
        velmora::auth::AuthTimings::current().tickMs = 20;
        h = std::make_unique<Harness>();
        QVERIFY(h->show(QStringLiteral("/login")));
        h->service().script(QStringLiteral("POST"), kSend,
                            json(R"({"succeed":true,"status":200,"code":1000,"message":"ok","data":{"value":"9121234567","wait":3}})"), 1);
        QVERIFY(reachCodeScreen(QStringLiteral("9121234567")));
        QVERIFY(waitUntil([&] { return h->read("resendButton", "visible").toBool(); }));
        QVERIFY(!h->read("resendCountdown", "visible").toBool());

        // Refused with 1007 and 45: the countdown restarts at 00:45, the message without a time.
        h.get()->service().script(QStringLiteral("POST"), kSend,
                                  json(R"({"succeed":false,"status":429,"code":1007,"message":"کمی صبر کنید.","data":{"wait":45}})"), 1);
        velmora::auth::AuthTimings::current().tickMs = 1000;
        QObject *controller = h->item(QStringLiteral("verifyCodeContent"))->property("controller").value<QObject *>();
        controller->setProperty("tickInterval", 100000);
        QVERIFY(h->click(QStringLiteral("resendButton")));
        QVERIFY(h->waitForSnack(QStringLiteral("کمی صبر کنید.")));
        QCOMPARE(h->read("resendCountdown", "text").toString(), QStringLiteral("امکان ارسال مجدد کد تا 00:45"));

        // Accepted: "کد جدید ارسال شد." and the countdown at the new waiting time.
        controller->setProperty("tickInterval", 20);
        QVERIFY(waitUntil([&] { return h->read("resendButton", "visible").toBool(); }));
        controller->setProperty("tickInterval", 100000);
        h->service().script(QStringLiteral("POST"), kSend,
                            json(R"({"succeed":true,"status":200,"code":1000,"message":"ok","data":{"value":"9121234567","wait":75}})"), 1);
        QVERIFY(h->click(QStringLiteral("resendButton")));
        QVERIFY(h->waitForSnack(QStringLiteral("کد جدید ارسال شد.")));
        QCOMPARE(h->read("resendCountdown", "text").toString(), QStringLiteral("امکان ارسال مجدد کد تا 01:15"));
    }

    void staleServiceValueIsNotUsed()
    {
        // An earlier request left a value for another number; this answer carries none.
        h->service().script(QStringLiteral("POST"), kSend,
                            json(R"({"succeed":true,"status":200,"code":1000,"message":"ok","data":{"value":"9351112233","wait":60}})"), 1);
        h->service().script(QStringLiteral("POST"), kSend,
                            json(R"({"succeed":true,"status":200,"code":1000,"message":"ok","data":{"value":"","wait":60}})"), 1);
        std::optional<bool> sent;
        h->auth().sendOtp(QStringLiteral("9351112233"), &h->auth(), [&](bool ok) { sent = ok; });
        QVERIFY(waitUntil([&] { return sent.has_value(); }));
        QCOMPARE(h->auth().lastOtpValue().value_or(QString()), QStringLiteral("9351112233"));

        QVERIFY(reachCodeScreen(QStringLiteral("9121234567")));
        QCOMPARE(h->current()->property("mobile").toString(), QStringLiteral("9121234567"));
    }
};

QTEST_MAIN(TestSignInScreens)
#include "tst_sign_in_screens.moc"
