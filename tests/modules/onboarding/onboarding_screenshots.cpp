// Screenshots of the introduction's five pages and of the update dialog (optional and
// compulsory) for a person to look at. Run under a real display:
//   xvfb-run -a -s "-screen 0 1280x1024x24" onboarding_screenshots <output folder>
#include "core/auth/auth_controller.h"
#include "core/navigation/app_session.h"
#include "modules/onboarding/onboarding_module.h"

#include "fake_service.h"
#include "shell_test_support.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// A statically linked QML module needs its plugin named in the program, or the import fails when
// the QML is loaded.
Q_IMPORT_QML_PLUGIN(Velmora_OnboardingPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_SettingsPlugin)

using namespace shelltest;

namespace {

QString g_folder;

// The stack is handed to Navigator before the reset, which needs a stack to put the first page on.
const char *kHarness = R"(
import QtQuick
import QtQuick.Controls
import Velmora.Navigation
ApplicationWindow {
    width: 480; height: 860
    visible: true
    StackView {
        anchors.fill: parent
        Component.onCompleted: { Navigator.stack = this; Navigator.resetToNamed("/") }
    }
}
)";

void save(QQuickWindow *window, const QString &name)
{
    // Gives page slides and dialog transitions time to finish, so the picture shows a settled
    // state.
    QTest::qWait(600);
    const QImage image = window->grabWindow();
    const QString path = QDir(g_folder).filePath(name + QStringLiteral(".png"));
    image.save(path);
    qInfo().noquote() << "saved" << path << image.size();
}

// Answers null when the harness cannot be created, after logging why. The caller owns the window
// and must drop it before the engine.
std::unique_ptr<QQuickWindow> showScreen(QQmlEngine *engine, QSize size)
{
    QQmlComponent component(engine);
    component.setData(kHarness, QUrl());
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.create()));
    if (!window) {
        qWarning().noquote() << component.errorString();
        return window;
    }
    window->resize(size);
    QTest::qWaitForWindowExposed(window.get());
    QTest::qWait(800);
    return window;
}

}  // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    // Without an argument the pictures go to the current directory.
    g_folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(g_folder);
    prepareApplication();
    Platform platform;
    velmora::testing::FakeAppInfo appInfo(platform.messenger.get());
    appInfo.version = QStringLiteral("1.0.0");
    appInfo.buildNumber = QStringLiteral("1");

    fake::FakeService service;
    if (!service.listen())
        return 1;
    qputenv("VELMORA_API_HOST", service.origin().toUtf8());
    velmora::AuthController auth(velmora::ApiService(service.apiBase()), platform.messenger.get());
    // The session is given a plain pointer, so auth stays in main's scope while windows are shown.
    velmora::navigation::AppSession::instance()->setAuthController(&auth);
    velmora::onboarding::registerModule();

    QQmlEngine engine;
    prepareEngine(&engine);

    // The five pages, without an update offer.
    service.state(QStringLiteral("settings_update_mode")) = "none";
    {
        // Each block closes its window before the next one opens, and every new harness starts
        // again at "/", so the small and wide shots show the first page.
        auto window = showScreen(&engine, QSize(480, 860));
        if (!window)
            return 1;
        for (int page = 1; page <= 5; ++page) {
            save(window.get(), QStringLiteral("onboarding_page%1").arg(page));
            // Five pictures need four turns: the tap follows the save, and the last page has no
            // next one.
            if (page < 5)
                (void)tap(findItem(window->contentItem(), QStringLiteral("nextButton")));
        }
    }
    {
        auto window = showScreen(&engine, QSize(400, 650));
        save(window.get(), QStringLiteral("onboarding_page1_small"));
    }
    {
        auto window = showScreen(&engine, QSize(1200, 900));
        save(window.get(), QStringLiteral("onboarding_page1_wide"));
    }

    // The offers the demo data makes.
    for (const char *mode : {"optional", "forced"}) {
        // Set before the window is shown, because the introduction makes its update check on
        // opening.
        service.state(QStringLiteral("settings_update_mode")) = mode;
        auto window = showScreen(&engine, QSize(480, 860));
        save(window.get(), QStringLiteral("update_dialog_%1").arg(QLatin1String(mode)));
    }
    return 0;
}
