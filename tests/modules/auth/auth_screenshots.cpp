// Screenshots of the sign-in pages for a person to look at. Run under a real display:
//   xvfb-run -a -s "-screen 0 1280x1024x24" auth_screenshots <output folder>
// (the Material controls are drawn only with OpenGL).
#include "auth_timings.h"
#include "auth_view_harness.h"
#include "support/channel_test_helpers.h"

#include <QDir>
#include <QGuiApplication>
#include <QTest>

using namespace authtest;
using velmora::testing::waitUntil;

namespace {

// Walks through the sign-in, profile and session pages in separate scenes and writes a PNG of the
// window at chosen moments. main fills this folder name and does the common preparation first,
// because save() builds its paths from it. Every scene has a Harness of its own, brings its page
// into the wanted state and then calls save(), often again after a resize. Nothing is compared:
// the program returns 0 whatever the pictures show.
QString g_folder;

// Waits half a second with the event loop running, so that animations can move on before the
// window is grabbed. A picture of the same name in the folder is overwritten.
void save(Harness &h, const QString &name)
{
    QTest::qWait(500);
    const QImage image = h.view().grabWindow();
    const QString path = QDir(g_folder).filePath(name + QStringLiteral(".png"));
    image.save(path);
    qInfo().noquote() << "saved" << path << image.size();
}

}  // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    // Arguments arrive in the locale's encoding, so a folder name with other letters needs this
    // conversion. Without an argument the pictures go to the current folder.
    g_folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    // Saving an image doesn't create folders, so the whole path is made beforehand; an existing
    // one is fine.
    QDir().mkpath(g_folder);
    prepare();
    velmora::auth::AuthTimings::current().guestDelayMs = 500;

    {
        // The braces end each Harness before the next one is built, so two never exist at once.
        Harness h;
        h.show(QStringLiteral("/login"));
        h.view().resize(420, 860);
        save(h, QStringLiteral("01_login"));
        // Nine digits, one short of the 9121234567 used below, so that Enter brings up the error
        // for the picture.
        h.write(QStringLiteral("mobileField"), "text", QStringLiteral("912123456"));
        h.pressEnter(QStringLiteral("mobileField"));
        save(h, QStringLiteral("02_login_error"));
        h.write(QStringLiteral("mobileField"), "text", QStringLiteral("9121234567"));
        // The keyboard's ring on the button.
        h.item(QStringLiteral("sendCodeButton"))->forceActiveFocus(Qt::TabFocusReason);
        save(h, QStringLiteral("02b_login_button_focus"));
        h.view().resize(1200, 900);
        save(h, QStringLiteral("02c_login_button_focus_wide"));
        // Back to the narrow size before the flow goes on, so the code page is pictured at 420
        // wide.
        h.view().resize(420, 860);
        h.click(QStringLiteral("sendCodeButton"));
        h.waitForPage(QStringLiteral("verifyCodeScreen"));
        h.type(QStringLiteral("codeBox0"), QStringLiteral("12"));
        save(h, QStringLiteral("03_verify"));
        QTest::qWait(600);
        // The first two digits filled boxes 0 and 1, so typing goes on at box 2. That makes three
        // of four digits, and the button answers with the notice awaited below.
        h.type(QStringLiteral("codeBox2"), QStringLiteral("9"));
        h.click(QStringLiteral("verifyButton"));
        h.waitForSnack(QStringLiteral("کد تایید ۴ رقمی را کامل وارد کنید."));
        save(h, QStringLiteral("04_verify_guest_snack"));
    }
    {
        Harness h;
        h.show(QStringLiteral("/login"));
        h.view().resize(420, 860);
        // The refusal sits in the body: the reply is 200, but succeed is false, with status 429
        // and a wait of 95. It is scripted before the click so that the send request meets it.
        h.service().script(QStringLiteral("POST"), QStringLiteral("frontend/auth/otp/send"),
                           {200, R"({"succeed":false,"status":429,"code":1007,"message":"کد تایید به‌تازگی ارسال شده است. کمی بعد دوباره تلاش کنید.","data":{"wait":95}})"}, 1);
        h.write(QStringLiteral("mobileField"), "text", QStringLiteral("9121234567"));
        h.click(QStringLiteral("sendCodeButton"));
        waitUntil([&] { return h.snackShowing(); });
        save(h, QStringLiteral("05_login_wait_snack"));
        // A second number gets through to the code page, and after the code to profile completion.
        h.write(QStringLiteral("mobileField"), "text", QStringLiteral("9397654321"));
        h.click(QStringLiteral("sendCodeButton"));
        h.waitForPage(QStringLiteral("verifyCodeScreen"));
        h.type(QStringLiteral("codeBox0"), QStringLiteral("1234"));
        h.click(QStringLiteral("verifyButton"));
        h.waitForPage(QStringLiteral("profileCompletionScreen"));
        h.write(QStringLiteral("firstNameField"), "text", QStringLiteral("مه"));
        h.click(QStringLiteral("profileSubmitButton"));
        save(h, QStringLiteral("06_profile_completion"));
    }
    {
        Harness h;
        h.show(QStringLiteral("/main"));
        h.view().resize(420, 860);
        // Functions written in QML take their untyped parameters as QVariant, so the page pointer
        // is wrapped as a QObject pointer. Nobody is signed in here, so the guard leads to the
        // sign-in flow.
        QMetaObject::invokeMethod(h.opener(), "guard", Q_ARG(QVariant, QVariant::fromValue<QObject *>(h.current())),
                                  Q_ARG(QVariant, QStringLiteral("برای ثبت آگهی ابتدا وارد حساب کاربری شوید.")));
        h.waitForPage(QStringLiteral("authFlowPage"));
        save(h, QStringLiteral("07_flow_number"));
        h.write(QStringLiteral("mobileField"), "text", QStringLiteral("9397654321"));
        h.click(QStringLiteral("sendCodeButton"));
        // The flow stays on one page and changes its stepName, so waiting for another page would
        // not notice the step.
        waitUntil([&] { return h.current()->property("stepName").toString() == QLatin1String("verify"); });
        h.type(QStringLiteral("codeBox0"), QStringLiteral("12"));
        save(h, QStringLiteral("08_flow_code"));
        h.type(QStringLiteral("codeBox2"), QStringLiteral("34"));
        h.click(QStringLiteral("verifyButton"));
        waitUntil([&] { return h.current()->property("stepName").toString() == QLatin1String("completeProfile"); });
        // Submitted without writing a name, to picture the name step's answer.
        h.click(QStringLiteral("profileSubmitButton"));
        save(h, QStringLiteral("09_flow_name"));
    }
    {
        Harness h;
        h.show(QStringLiteral("/main"));
        h.view().resize(420, 900);
        h.signIn(QStringLiteral("9121234567"));
        QMetaObject::invokeMethod(h.opener(), "open", Q_ARG(QVariant, QStringLiteral("EditProfileScreen")));
        h.waitForPage(QStringLiteral("editProfileScreen"));
        QTest::qWait(800);
        h.write(QStringLiteral("usernameField"), "text", QStringLiteral("sara_new"));
        // Gives the page time to respond to the new user name before the picture.
        QTest::qWait(900);
        save(h, QStringLiteral("10_edit_profile_free"));
        // A user name with a space and a two-letter first name are both entered before one press
        // of save, so a single picture covers both.
        h.write(QStringLiteral("usernameField"), "text", QStringLiteral("sara ahmadi"));
        h.write(QStringLiteral("editFirstNameField"), "text", QStringLiteral("سا"));
        h.click(QStringLiteral("saveButton"));
        save(h, QStringLiteral("11_edit_profile_invalid"));
    }
    {
        Harness h;
        h.show(QStringLiteral("/main"));
        h.view().resize(420, 900);
        h.signIn(QStringLiteral("9351112233"));
        QMetaObject::invokeMethod(h.opener(), "open", Q_ARG(QVariant, QStringLiteral("EditProfileScreen")));
        h.waitForPage(QStringLiteral("editProfileScreen"));
        QTest::qWait(1500);
        save(h, QStringLiteral("12_edit_profile_cooldown"));
    }
    // A fresh Harness for each size, and the size goes into the file name, as in 480x860, so the
    // second picture doesn't replace the first.
    for (const QSize size : {QSize(480, 860), QSize(1200, 900)}) {
        // The keyboard in the first name field: the ring goes round its card.
        Harness h;
        h.show(QStringLiteral("/main"));
        h.view().resize(size);
        h.signIn(QStringLiteral("9121234567"));
        QMetaObject::invokeMethod(h.opener(), "open", Q_ARG(QVariant, QStringLiteral("EditProfileScreen")));
        h.waitForPage(QStringLiteral("editProfileScreen"));
        QTest::qWait(800);
        QQuickItem *field = h.item(QStringLiteral("editFirstNameField"));
        // If the field isn't found, the picture is still taken, only without the focus ring.
        if (field)
            field->forceActiveFocus(Qt::TabFocusReason);
        save(h, QStringLiteral("13_edit_profile_field_focus_%1x%2").arg(size.width()).arg(size.height()));
    }
    {
        // The sign-in screen opened over another page, with its back control.
        Harness h;
        h.show(QStringLiteral("/main"));
        // Opened from the main page instead of being shown as the first route, which is what gives
        // it a page to go back to.
        QMetaObject::invokeMethod(h.opener(), "open", Q_ARG(QVariant, QStringLiteral("LoginScreen")));
        h.waitForPage(QStringLiteral("loginScreen"));
        h.view().resize(480, 860);
        save(h, QStringLiteral("13_login_over_another_page"));
        h.view().resize(1200, 900);
        save(h, QStringLiteral("13b_login_over_another_page_wide"));
    }
    {
        // The service refused the session's token: signed out, with the notice.
        Harness h;
        // Signed in before the page is shown, unlike the scenes above, so the main page starts
        // with a session to lose.
        h.signIn(QStringLiteral("9121234567"));
        h.show(QStringLiteral("/main"));
        h.view().resize(480, 860);
        h.service().script(QStringLiteral("GET"), QStringLiteral("frontend/ping"),
                           {401, QByteArray(R"({"message":"Unauthenticated."})")});
        // The callback ignores the result, because the scene is about the notice the refusal sets
        // off, which the wait below looks for.
        velmora::ApiService(h.service().apiBase())
            .get(QStringLiteral("frontend/ping?api_token=") + h.auth().apiToken().value_or(QString()), h.stack(),
                 [](const velmora::ApiResult &) {});
        waitUntil([&] { return h.snackShowing(); });
        save(h, QStringLiteral("14_session_refused_notice"));
        h.view().resize(1200, 900);
        save(h, QStringLiteral("14b_session_refused_notice_wide"));
    }
    return 0;
}
