// Takes screenshots of the shell for a person to look at. Run under a real display, e.g.
//   xvfb-run -a -s "-screen 0 1280x1024x24" shell_screenshots <output folder>
// (the Material controls and the blur are drawn only with OpenGL).
#include "core/auth/auth_controller.h"
#include "core/navigation/app_session.h"
#include "core/navigation/page_registry.h"
#include "core/services/push_navigation_service.h"
#include "shell_test_support.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQuickView>
#include <QTest>

using namespace shelltest;
using velmora::navigation::PageRegistry;

namespace {

// Set once at the start of main, before the first save.
QString g_folder;

// Waits 400 ms so that animations and image loading can settle, then writes what the window shows
// as <name>.png into the output folder. A picture of the same name from an earlier run is
// replaced.
void save(QQuickWindow *window, const QString &name)
{
    QTest::qWait(400);
    const QImage image = window->grabWindow();
    const QString path = QDir(g_folder).filePath(name + QStringLiteral(".png"));
    image.save(path);
    qInfo().noquote() << "saved" << path << image.size();
}

// A page that puts the shared views side by side. It is compiled from this string at run time, so
// a mistake in it shows up when main creates it, not when the program is built. The last icon,
// "no-such-name", is there to show how an unknown name is drawn. The text must not contain a
// closing parenthesis followed directly by a quote, as that would end the raw string.
const char *kGallery = R"(
import QtQuick
import QtQuick.Controls
import Velmora.Widgets
Rectangle {
    width: 480; height: 860
    color: "white"
    WindowMirroring {}
    Image { id: backdrop; source: "qrc:/assets/images/robots/2.webp"; width: parent.width; height: 260; fillMode: Image.PreserveAspectCrop }
    CustomAppBar { width: parent.width; title: "نوار مات روی تصویر"; blurBackground: true; backdrop: backdrop; y: 40 }
    CustomAppBar { width: parent.width; y: 110; title: "نوار ساده با عنوان وسط"; centerTitle: true
        actions: [ ToolButton { contentItem: MaterialIcon { name: "share"; size: 22 } } ] }
    Flow {
        y: 190; x: 8; width: parent.width - 16; spacing: 6
        Repeater {
            model: ["icon-g-car","icon-g-chair","icon-g-diamond","icon-g-handshake","icon-g-real-estate","icon-g-villa",
                    "icon-g-apartment","icon-g-bike","icon-g-truck","icon-g-motor","icon-g-tv","icon-g-laptop_mac",
                    "icon-g-pets","icon-g-book","icon-g-piano","icon-g-school","icon-g-key","icon-g-location","icon-g-eyeglasses","icon-g-pill"]
            IcongIcon { name: modelData; size: 36 }
        }
        Repeater {
            model: ["icon-globe-alt","icon-heart","icon-settings","icon-magnifier","icon-bell","icon-share","icon-user","icon-lock",
                    "icon-whatsapp","icon-telegram-plane","icon-instagram","icon-qr-code","icon-geo-alt-fill","icon-bookmark-fill",
                    "icon-upload-cloud","icon-menu","icon-rocket","icon-percent","icon-shopping-basket","no-such-name"]
            IconxIcon { name: modelData; size: 36 }
        }
    }
    Grid {
        y: 430; x: 8; columns: 4; spacing: 8
        Repeater {
            model: ["qrc:/assets/images/shared/velmora.webp", "qrc:/assets/images/shared/512-ads.webp",
                    "qrc:/assets/images/robots/1.webp", "qrc:/assets/images/robots/2.webp", "qrc:/assets/images/robots/3.webp",
                    "qrc:/assets/images/robots/4.webp", "qrc:/assets/images/robots/5.webp"]
            Image { source: modelData; width: 110; height: 110; fillMode: Image.PreserveAspectFit }
        }
    }
}
)";

}  // namespace

// Walks the real shell through a fixed series of states and saves a picture after each, then does
// the same once for the gallery. The steps build on each other: a state set earlier stays in later
// pictures unless something undoes it. The exit code is 1 when either page's QML cannot be loaded.
int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    g_folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(g_folder);
    prepareApplication();
    // Stands in for the platform side of the channels. It is declared before the views so that it
    // is destroyed after them and their pages keep a messenger to the end.
    Platform platform;

    PageRegistry::registerShellPages();
    PageRegistry::registerPage(QStringLiteral("AdsPage"), QUrl(QStringLiteral("qrc:/shelltest/pages/TestAdsPage.qml")));
    // The base address is the machine itself, so the pictures do not depend on a real server.
    velmora::AuthController auth(velmora::ApiService(QStringLiteral("http://127.0.0.1:9/api/v1/")));
    velmora::navigation::AppSession::instance()->setAuthController(&auth);
    // Set before Main.qml is loaded, in the same order as showRootView does it.
    velmora::navigation::AppSession::instance()->setInitialRoute(QStringLiteral("/main"));

    QQuickView view;

    // The import path must be known before setSource, or the modules the page imports are not
    // found.
    prepareEngine(view.engine());
    view.resize(480, 860);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setSource(QUrl(QStringLiteral("qrc:/Velmora/Routes/Main.qml")));
    if (view.status() != QQuickView::Ready)
        return 1;
    view.show();
    QTest::qWaitForWindowExposed(&view);
    save(&view, QStringLiteral("main_navigation"));

    (void)tap(findItem(view.rootObject(), QStringLiteral("tabArea3")));
    save(&view, QStringLiteral("main_navigation_tab3"));
    (void)tap(findItem(view.rootObject(), QStringLiteral("tabArea0")));

    // Nothing reports a connection again afterwards, so the snackbar and notification pictures are
    // also taken in the offline state.
    platform.connectivity->push({QStringLiteral("none")});
    save(&view, QStringLiteral("offline_indicator"));
    (void)tap(findItem(view.contentItem(), QStringLiteral("offlineButtonArea")));
    save(&view, QStringLiteral("offline_snackbar"));

    // Hands over a notification as if the user had tapped it, as JSON text. The id is a string and
    // ad_id a number.
    velmora::services::PushNavigationService::I().setFromLocalTapPayload(
        QStringLiteral(R"({"title":"آگهی شما تأیید شد","body":"آگهی «پراید ۱۳۹۰» اکنون برای همه نمایش داده می‌شود.","id":"42","ad_id":1234})"));
    // Gives the dialog time to appear, since its toggle is looked up right after this.
    QTest::qWait(300);
    (void)tap(findItem(view.contentItem(), QStringLiteral("payloadToggle")));
    save(&view, QStringLiteral("notification_dialog"));

    QQuickView gallery;

    prepareEngine(gallery.engine());
    // No resize mode is set for this view, so Qt's default applies and the window follows the root
    // item, which has the same 480 by 860.
    gallery.resize(480, 860);
    QQmlComponent component(gallery.engine());
    // The empty URL gives the page no base for relative paths. Images in the gallery therefore
    // need full qrc: addresses.
    component.setData(kGallery, QUrl());
    // Null when the text does not compile, and also when its root is not a visual item.
    auto *root = qobject_cast<QQuickItem *>(component.create());
    if (!root) {
        qWarning().noquote() << component.errorString();
        return 1;
    }
    gallery.setContent(QUrl(), &component, root);
    gallery.show();
    QTest::qWaitForWindowExposed(&gallery);
    save(&gallery, QStringLiteral("shared_views_gallery"));
    return 0;
}
