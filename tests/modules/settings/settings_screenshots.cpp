// Screenshots of the settings page, signed in and signed out, for a person to look at.
// Run under xvfb-run with the xcb platform (Material controls draw only with OpenGL):
//   xvfb-run -a env QT_QPA_PLATFORM=xcb settings_screenshots <output dir>
#include "settings_view_env.h"

#include <QDir>
#include <QImage>
#include <QQuickWindow>

using namespace settingstest;

namespace {

// Saves what the window of env shows to path and returns whether that worked. main ignores the
// result, so a failed save shows only as "FAILED" in the log and the exit code stays 0. A scrollTo
// of 0 leaves the scroll position alone rather than going back to the top: the logout picture sets
// contentY to 300 itself and keeps it through this call.
bool shoot(Env &env, const QString &path, qreal scrollTo = 0)
{
    QQuickItem *scroll = env.item(QStringLiteral("settingsScroll"));
    if (scroll && scrollTo > 0)
        scroll->setProperty("contentY", scrollTo);
    // A fixed wait that runs the event loop, so scrolling, resizing and dialog transitions started
    // just before can finish; the grab takes whatever is drawn at that moment.
    QTest::qWait(900);
    const QImage image = env.view->grabWindow();
    const bool ok = image.save(path);
    qInfo().noquote() << (ok ? "saved" : "FAILED") << path;
    return ok;
}

}  // namespace

// Each block builds its own Env, so the session, the scripted answers and the window size of one
// picture do not reach the next. The results of the waits are not looked at: a state that never
// comes is still photographed once its wait runs out.
int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Persian, QLocale::Iran));
    // The style has to be chosen before the first QML that imports Qt Quick Controls is loaded, so
    // it stands ahead of every Env.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    velmora::theme::registerAppFonts();
    velmora::settings::registerModule();
    registerStubPages();
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(out);

    {
        Env env;
        env.setUpdateMode("none");
        env.signIn(QStringLiteral("9351112233"));
        env.showPage();
        waitUntil([&] { return env.settingsRequests() == 1 && env.page->property("hasInformation").toBool(); });
        shoot(env, out + QStringLiteral("/settings_signed_in.png"));
        // The offsets are absolute positions in the same page, not steps: this shot is at 560 and
        // the next at 1300.
        shoot(env, out + QStringLiteral("/settings_signed_in_list.png"), 560);
        shoot(env, out + QStringLiteral("/settings_signed_in_contacts.png"), 1300);
    }
    for (const QSize size : {QSize(480, 860), QSize(1200, 900)}) {
        // The settings information still on its way.
        Env env;
        fake::ScriptedAnswer held{200, QByteArray(R"({"succeed":true,"status":200,"message":"","data":{}})")};
        // A held answer counts as a request but is not sent, which keeps the page in its loading
        // state. The wait below therefore asks for the request alone and not for hasInformation.
        held.held = true;
        env.service->script(QStringLiteral("GET"), QStringLiteral("frontend/settings/information"), held, 1);
        env.signIn(QStringLiteral("9351112233"));
        env.showPage();
        env.view->resize(size);
        waitUntil([&] { return env.settingsRequests() == 1; });
        shoot(env, out + QStringLiteral("/settings_loading_%1x%2.png").arg(size.width()).arg(size.height()));
        env.service->releaseHeld();
    }
    {
        Env env;
        env.setUpdateMode("optional");
        env.showPage();
        waitUntil([&] { return env.settingsRequests() == 1 && env.page->property("hasInformation").toBool(); });
        shoot(env, out + QStringLiteral("/settings_signed_out_update.png"));
        // The offer lies over the page, so it is closed before the second shot; the wait inside
        // shoot covers the closing.
        for (QObject *dialog : findAllNamed(env.view->contentItem(), QStringLiteral("appUpdateDialog")))
            QMetaObject::invokeMethod(dialog, "close");
        shoot(env, out + QStringLiteral("/settings_signed_out.png"));
    }
    {
        Env env;
        env.setUpdateMode("none");
        env.signIn(QStringLiteral("9121234567"));
        env.showPage();
        waitUntil([&] { return env.settingsRequests() == 1 && env.page->property("hasInformation").toBool(); });
        QTest::qWait(300);
        QQuickItem *tile = env.item(QStringLiteral("settingsTile_logout"));
        if (tile) {
            env.item(QStringLiteral("settingsScroll"))->setProperty("contentY", 300);
            QMetaObject::invokeMethod(tile, "tap");
        }
        shoot(env, out + QStringLiteral("/settings_logout_confirm.png"));
    }
    {
        // The service answers with a server's error page.
        Env env;
        env.service->script(QStringLiteral("GET"), QStringLiteral("frontend/settings/information"),
                            {500, QByteArray("<html><body>Server Error</body></html>"), "text/html"});
        env.signIn(QStringLiteral("9121234567"));
        env.showPage();
        // Asks for the end of loading instead of hasInformation, since this load fails. The
        // request count comes first, so a page that has not begun to load does not pass as
        // finished.
        waitUntil([&] { return env.settingsRequests() == 1
                               && !env.page->property("controller").value<QObject *>()->property("isLoading").toBool(); });
        shoot(env, out + QStringLiteral("/settings_load_failed.png"));
        env.view->resize(1200, 900);
        shoot(env, out + QStringLiteral("/settings_load_failed_wide.png"));
    }
    for (const QSize size : {QSize(480, 860), QSize(1200, 900)}) {
        // Signed out while the keyring kept the token: the page says so and offers to try again.
        Env env;
        env.setUpdateMode("none");
        env.signIn(QStringLiteral("9121234567"));
        env.showPage();
        env.view->resize(size);
        waitUntil([&] { return env.settingsRequests() == 1 && env.page->property("hasInformation").toBool(); });
        // Has to be set before clearSession, whose deletes it is meant to fail.
        env.secure->failNextDeletes = 2;
        env.auth->clearSession();
        waitUntil([&] { return env.auth->storedSessionLeft(); });
        shoot(env, out + QStringLiteral("/settings_stored_session_left_%1x%2.png").arg(size.width()).arg(size.height()));
    }
    return 0;
}
