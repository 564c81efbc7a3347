/*
 * Builds one self-contained test world per Env. The constructor starts the service, publishes its
 * address and the messenger process-wide, hands an auth controller to the session, optionally
 * signs in, and only then loads the root QML into a window. A test next calls openPage, which goes
 * through the root's own push function, and reads the outcome through helpers that look items up
 * by object name or ask the service which requests arrived. The API host variable, the messenger
 * and the session's auth controller are shared by the whole process, so two Env objects must not
 * be alive at once.
 */
#pragma once

// Hosts the posting wizard page as the application does: a right-to-left root stack (the
// Navigator's) with the shared snack bar, the session holder, in-memory platform channels
// (secure store, preferences, link opener, image picker) and the fake service. The follows
// page is stood in by a small page that only records its arguments.

#include "core/auth/auth_controller.h"
#include "core/navigation/app_session.h"
#include "core/navigation/page_registry.h"
#include "core/platform/platform_messenger.h"
#include "core/services/api_service.h"
#include "core/theme/app_fonts.h"
#include "engine/binary_messenger.h"
#include "fake_service.h"
#include "modules/add/add_module.h"
#include "modules/add/controllers/add_controller.h"
#include "modules/auth/auth_module.h"
#include "support/channel_test_helpers.h"
#include "support/fake_channels.h"
#include "support/item_lookup.h"
#include "support/view_waits.h"
#include "support/tap.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

// Statically linked QML modules have to be pulled in by name, otherwise the QML imports of them
// fail when the component is created.
Q_IMPORT_QML_PLUGIN(Velmora_NavigationPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Velmora_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_AuthPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_AddPlugin)

namespace addtest {

using velmora::testing::findAllNamed;
using velmora::testing::findItem;
using velmora::testing::findNamed;
using velmora::testing::waitUntil;

// The plain firstPage item keeps the stack at depth 1 before any push, so a page opened on top of
// it has something to return to. Navigator gets its stack only in Component.onCompleted, so
// nothing can be pushed before the root is complete. The push and pop functions exist so that C++
// can reach Navigator through invokeMethod on the root.
inline const char *kRootQml = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velmora.Navigation
import Velmora.Theme
import Velmora.Widgets
Item {
    width: 480; height: 900
    WindowMirroring {}
    WindowKeys {}
    Material.primary: "#2196F3"
    Material.accent: "#2196F3"
    property alias stack: stack
    StackView {
        id: stack
        objectName: "rootStack"
        anchors.fill: parent
        initialItem: Item { objectName: "firstPage" }
        Component.onCompleted: Navigator.stack = stack
    }
    SnackBarHost { objectName: "snackHost" }
    function push(type, props) { return Navigator.push(type, props) }
    function pop(result) { return Navigator.pop(result) }
}
)";

// Records the arguments the follows page was opened with.
inline const char *kFollowsStandIn = R"(
import QtQuick
Item {
    objectName: "followsStandIn"
    property int initialTab: -1
}
)";

// Members are destroyed in reverse order of declaration, so the auth controller and the fake
// channels go before the messenger they were given, and the service goes last. Keep that order
// when adding a member that holds one of those pointers.
struct Env
{
    // With signedIn false the session still has an auth controller, but no sign-in is run, so a
    // test can start from the signed-out state. The result of signIn is not checked here; a test
    // that depends on it can call signIn itself and look at the return value.
    explicit Env(bool signedIn = true)
        : service(std::make_unique<fake::FakeService>()),
          messenger(std::make_unique<velmora::engine::BinaryMessenger>()),
          secure(std::make_unique<velmora::testing::FakeSecureStore>(messenger.get())),
          prefs(std::make_unique<velmora::testing::FakePreferences>(messenger.get())),
          links(std::make_unique<velmora::testing::FakeLinkOpener>(messenger.get())),
          picker(std::make_unique<velmora::testing::FakeImagePicker>(messenger.get()))
    {
        // Style, fonts, module registration and the page registry belong to the process, so they
        // are set up by the first Env only. The style must be chosen before any QML that imports
        // Qt Quick Controls is loaded, which is why this precedes createView.
        static bool prepared = false;
        // Static because the registry keeps pointing at the file written here for later Env
        // objects too; a directory owned by one Env would be deleted with it.
        static QTemporaryDir pagesDir;
        if (!prepared) {
            prepared = true;
            QQuickStyle::setStyle(QStringLiteral("Material"));
            velmora::theme::registerAppFonts();
            velmora::add::registerModule();
            velmora::auth::registerModule();
            QFile follows(pagesDir.filePath(QStringLiteral("FollowsStandIn.qml")));
            follows.open(QIODevice::WriteOnly);
            follows.write(kFollowsStandIn);
            follows.close();
            velmora::navigation::PageRegistry::registerPage(QStringLiteral("FollowsPage"),
                                                            QUrl::fromLocalFile(follows.fileName()));
        }
        // Listening comes before origin() and apiBase() are read, since both describe the running
        // service.
        if (!service->listen())
            qFatal("the fake service cannot listen");
        // Code that builds its own API client from the environment must see this Env's service, so
        // the variable is rewritten for each Env and set before any page exists.
        qputenv("VELMORA_API_HOST", service->origin().toUtf8());
        velmora::platform::setMessenger(messenger.get());
        auth = std::make_unique<velmora::AuthController>(velmora::ApiService(service->apiBase()),
                                                         messenger.get());
        // The session must hold the controller before the sign-in and before the QML loads, so
        // that pages find it from their first binding.
        velmora::navigation::AppSession::instance()->setAuthController(auth.get());
        if (signedIn)
            signIn();
        createView();
    }

    ~Env()
    {
        // Waits while the service and channels are still alive, so pictures in flight can finish
        // before the view is torn down.
        if (view && !velmora::testing::waitForPictures(view.get()))
            qWarning("a picture was still loading when the view went");
        // The view goes first because it owns the root item and every page below it, and those may
        // still use the session and the messenger. The raw pointers root and addPage are dead from
        // here on.
        view.reset();
        velmora::navigation::AppSession::instance()->setAuthController(nullptr);
        velmora::platform::setMessenger(nullptr);
    }

    // A sign-in through the session holder (code 1234), which stores the session token.
    bool signIn(const QString &mobile = QStringLiteral("9121234567"))
    {
        // An optional tells "no answer yet" from "answered no": the waits end on either answer,
        // and the value is read only once there is one.
        std::optional<bool> sent, verified;
        auth->sendOtp(mobile, auth.get(), [&](bool ok) { sent = ok; });
        if (!waitUntil([&] { return sent.has_value(); }) || !*sent)
            return false;
        // The code is sent only after the service accepted the number. The result is true only if
        // both answers were positive and the controller itself reports a signed-in state.
        auth->verifyOtp(mobile, QStringLiteral("1234"), auth.get(), [&](bool ok) { verified = ok; });
        return waitUntil([&] { return verified.has_value(); }) && *verified && auth->isLoggedIn();
    }

    void createView()
    {
        view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/"));
        view->resize(480, 900);
        // The root item follows the window size, so a test that resizes the view also lays the
        // page out again.
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        QQmlComponent component(view->engine());
        // The URL gives the inline text a base address, which is also what error messages name.
        component.setData(kRootQml, QUrl(QStringLiteral("qrc:/add_page_root.qml")));
        root = qobject_cast<QQuickItem *>(component.create());
        if (!root)
            qWarning().noquote() << component.errorString();
        view->setContent(QUrl(), &component, root);
        view->show();
        // Rendering and pointer input need an exposed window; a timeout only warns, so later
        // failures should be read together with this message.
        if (!QTest::qWaitForWindowExposed(view.get(), velmora::testing::kWaitTimeoutMs))
            qWarning("add page test window was not exposed");
    }

    // The four helpers below read the live StackView and need a root that was built successfully.
    // The view is busy while a push or pop transition runs, so depth can already have changed when
    // settled is still false.
    QQuickItem *stack() const { return findItem(root, QStringLiteral("rootStack")); }
    QQuickItem *current() const { return stack()->property("currentItem").value<QQuickItem *>(); }
    int depth() const { return stack()->property("depth").toInt(); }
    bool settled() const { return !stack()->property("busy").toBool(); }

    // Pushes the wizard page and waits for its steps (or its loading view) to exist.
    QQuickItem *openPage(const QVariantMap &properties = {})
    {
        QVariant page;
        QMetaObject::invokeMethod(root, "push", Q_RETURN_ARG(QVariant, page),
                                  Q_ARG(QVariant, QStringLiteral("AddPage")), Q_ARG(QVariant, properties));
        addPage = qvariant_cast<QQuickItem *>(page);
        // Read before the wait below lets the event loop run, so it keeps the first state the page
        // showed, such as a loading view that a quick reply would replace.
        screenAtPush = addPage ? addPage->property("screen").toString() : QString();
        // The wait ends when the transition does; it does not wait for the page's data, so tests
        // must wait for that themselves.
        waitUntil([this] { return settled(); });
        return addPage;
    }

    velmora::add::AddController *controller() const
    {
        // Null until openPage has succeeded. The page hands out the controller, so the pointer
        // should not be kept after the page is popped.
        return addPage ? addPage->property("controller").value<velmora::add::AddController *>() : nullptr;
    }

    QObject *named(const QString &name) const
    {
        // Popups are shown in the window's overlay, beside the root item and not below it, so a
        // miss in the root is followed by a search from the content item.
        if (QObject *found = findNamed(root, name))
            return found;
        return findNamed(view->contentItem(), name);
    }
    QQuickItem *item(const QString &name) const { return qobject_cast<QQuickItem *>(named(name)); }

    bool click(const QString &name)
    {
        QQuickItem *target = item(name);
        // A hidden or disabled target gives false instead of a tap that would land on whatever
        // lies there.
        if (!target || !target->isVisible() || !target->isEnabled())
            return false;
        return click(target);
    }
    bool click(QQuickItem *target) { return velmora::testing::tap(target); }
    // A press on the window's corner, outside any dialog.
    bool clickOutside() { return velmora::testing::tapAt(view.get(), QPointF(6, 6)); }

    QString snackText() const
    {
        QObject *text = named(QStringLiteral("snackBarText"));
        QQuickItem *bar = item(QStringLiteral("snackBar"));
        // A text left over in a hidden bar counts as no text, so waiting for an empty string means
        // waiting until no snack bar is visible.
        return text && bar && bar->isVisible() ? text->property("text").toString() : QString();
    }
    bool waitForSnack(const QString &text)
    {
        const bool ok = waitUntil([&] { return snackText() == text; });
        if (!ok)
            qWarning() << "snack bar shows" << snackText();
        return ok;
    }

    bool popupOpen(const QString &name) const
    {
        QObject *popup = named(name);
        // A popup's opened property turns true only once its enter transition is over, so wrap
        // this in a wait right after opening one.
        return popup && popup->property("opened").toBool();
    }

    // A small picture file for uploads.
    QString pictureFile()
    {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(QColor(QStringLiteral("#4CAF50")));
        // The name is fixed, so a second call rewrites the same file; the directory and the
        // picture go away with the Env.
        const QString path = files.filePath(QStringLiteral("picture.png"));
        image.save(path);
        return path;
    }

    // The service is new for each Env, so counts never carry over from an earlier one.
    int requests(const QString &path) const { return service->requestsTo(path).size(); }

    std::unique_ptr<fake::FakeService> service;
    std::unique_ptr<velmora::engine::BinaryMessenger> messenger;
    std::unique_ptr<velmora::testing::FakeSecureStore> secure;
    std::unique_ptr<velmora::testing::FakePreferences> prefs;
    std::unique_ptr<velmora::testing::FakeLinkOpener> links;
    std::unique_ptr<velmora::testing::FakeImagePicker> picker;
    std::unique_ptr<velmora::AuthController> auth;
    std::unique_ptr<QQuickView> view;
    QQuickItem *root = nullptr;
    QQuickItem *addPage = nullptr;
    // What the page showed right after it was built.
    QString screenAtPush;
    QTemporaryDir files;
};

}  // namespace addtest
