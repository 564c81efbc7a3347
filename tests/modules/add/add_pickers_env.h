/*
 * Loads one harness QML into a bare window and lets a test switch which picker it shows. Env seeds
 * a matching session token on the service and in the secure store, creates a controller against
 * that service, and passes it to the harness as an initial property. The sheets then read their
 * lists from the controller and send taps back to it, while the images section reports its files
 * through the harness. Tests call loadTrees when they need data, then show, then inspect items by
 * name. The messenger and the API host are process-wide, so only one Env may be alive at a time.
 */
#pragma once

// Hosts the posting wizard's picker sheets and images section in a window, bound to a real
// controller that talks to the fake service, as the wizard page binds them. The images
// section makes its own state, which reaches the service through the application's API
// address and platform messenger: both point at this environment.

#include "core/platform/platform_messenger.h"
#include "core/services/api_service.h"
#include "core/theme/app_fonts.h"
#include "engine/binary_messenger.h"
#include "fake_service/fake_service.h"
#include "modules/add/controllers/add_controller.h"
#include "support/channel_test_helpers.h"
#include "support/fake_channels.h"
#include "support/item_lookup.h"
#include "support/view_waits.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

// These static plugins must be named here for the harness's imports to resolve.
Q_IMPORT_QML_PLUGIN(Velmora_NavigationPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Velmora_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_AddPlugin)

namespace addpickers {

// Each Loader is active for one value of show, so changing it destroys one picker and builds
// another with fresh view state, while the controller keeps its own. A sheet takes three quarters
// of the height: 645 of the default 860. Reports are gathered with concat, which assigns a new
// array and so fires the change signal; pushing into the old array would not. A report holds the
// files and the primary id, and is also passed to the controller.
inline const char *kHarness = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velmora.Add
import Velmora.Widgets

Rectangle {
    id: harness
    color: "#9E9E9E"
    WindowMirroring {}
    WindowKeys {}
    Material.primary: "#2196F3"
    Material.accent: "#D32F2F"
    property var controller
    property string show: "category"
    property int debounceMs: 220
    property int closes: 0
    property var reports: []

    Loader {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: harness.show === "files" ? parent.height : parent.height * 0.75
        active: harness.show === "category"
        sourceComponent: CategoryStepView {
            objectName: "categoryPicker"
            debounceMs: harness.debounceMs
            isLoading: controller.isLoadingCategories
            error: controller.categoriesError
            title: controller.categoryRootName !== undefined ? controller.categoryRootName : ""
            path: controller.currentPath
            items: controller.visibleCategories
            canGoBack: controller.canGoBack
            backAvailable: controller.canGoBack
            onBack: controller.goBackOneLevel()
            onRetry: controller.loadCategories(true)
            onTap: (category) => controller.onCategoryTap(category)
            onCrumbTap: (crumb) => controller.goToBreadcrumb(crumb)
            onCloseRequested: harness.closes += 1
        }
    }
    Loader {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: parent.height * 0.75
        active: harness.show === "location"
        sourceComponent: LocationStepView {
            objectName: "locationPicker"
            debounceMs: harness.debounceMs
            isLoading: controller.isLoadingLocations
            error: controller.locationsError
            title: controller.locationRootName !== undefined ? controller.locationRootName : ""
            path: controller.currentLocationPath
            items: controller.visibleLocations
            allItems: controller.allLocationsFlat
            canGoBack: controller.canGoBackLocation
            backAvailable: controller.canGoBackLocation
            onBack: controller.goBackOneLocationLevel()
            onRetry: controller.loadLocations(true)
            onTap: (location) => controller.onLocationTap(location)
            onCrumbTap: (crumb) => controller.goToLocationBreadcrumb(crumb)
        }
    }
    Rectangle {
        anchors.fill: parent
        visible: harness.show === "files"
        color: "#F5F5F5"
        Loader {
            id: filesLoader
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 12
            active: harness.show === "files"
            sourceComponent: FilesSection {
                objectName: "filesSection"
                maxFiles: 10
                initialFiles: controller.tmpFilesForPayload
                initialPrimaryId: controller.primaryFileId
                onChanged: (files, primaryId) => {
                    harness.reports = harness.reports.concat([[files, primaryId]])
                    controller.updateTmpFilesPayload(files, primaryId)
                }
            }
        }
    }
    SnackBarHost {}
}
)";

// Owns everything the harness touches. The destructor resets the members by hand, because QML
// objects, the engine and the channels must go in an order that the declarations alone do not
// give.
struct Env
{
    // The size applies to the window and the harness alike, so a test can compare a narrow and a
    // wide layout by building one Env for each.
    explicit Env(QSize size = QSize(480, 860))
    {
        // Style and fonts are process-wide and the style must be set before Controls are first
        // loaded, so only the first Env does this.
        static bool prepared = false;
        if (!prepared) {
            prepared = true;
            QQuickStyle::setStyle(QStringLiteral("Material"));
            velmora::theme::registerAppFonts();
        }
        service = std::make_unique<fake::FakeService>();
        if (!service->listen())
            qFatal("fake service");
        // The same token is placed here and in the secure store below, which makes the session
        // valid on both sides without running a sign-in. Changing one without the other leaves the
        // client with a token the service does not know.
        service->state(QStringLiteral("auth_tokens"))[std::string("pickers-token")] = "9121234567";
        messenger = std::make_unique<velmora::engine::BinaryMessenger>();
        secure = std::make_unique<velmora::testing::FakeSecureStore>(messenger.get());
        secure->values.insert(QStringLiteral("auth_api_token"), QStringLiteral("pickers-token"));
        picker = std::make_unique<velmora::testing::FakeImagePicker>(messenger.get());
        // The address and the messenger must be in place before the harness can build an images
        // section, because that section finds both on its own and is not handed the controller's.
        qputenv("VELMORA_API_HOST", service->origin().toUtf8());
        velmora::platform::setMessenger(messenger.get());
        controller = std::make_unique<velmora::add::AddController>(
            velmora::ApiService(service->apiBase()), messenger.get());

        window = std::make_unique<QQuickWindow>();
        window->resize(size);
        // Declared after the window but released before it; see the destructor for the order.
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(engine.get());
        component.setData(kHarness, QUrl(QStringLiteral("qrc:/add_pickers_harness.qml")));
        // Initial properties are set before the bindings are first evaluated. That gives the
        // pickers a controller from the start, and "none" matches no Loader, so nothing is built
        // until show is called; the harness default would open the category sheet at once.
        root.reset(qobject_cast<QQuickItem *>(component.createWithInitialProperties(
            {{QStringLiteral("controller"), QVariant::fromValue<QObject *>(controller.get())},
             {QStringLiteral("show"), QStringLiteral("none")}})));
        if (!root)
            qFatal("%s", qPrintable(component.errorString()));
        // This sets only the visual parent. The window does not own the root, which stays with the
        // unique_ptr.
        root->setParentItem(window->contentItem());
        root->setSize(size);
        window->show();
    }

    ~Env()
    {
        // Picture loads are given time to end while the service can still answer them.
        if (window && !velmora::testing::waitForPictures(window.get()))
            qWarning("a picture was still loading when the view went");
        // The root goes first, since its bindings read the controller and its objects belong to
        // the engine's context. The engine may follow only when no QML object is left.
        root.reset();
        engine.reset();
        window.reset();
        // The controller and the fakes were given the messenger's raw pointer, so they are
        // released before it.
        controller.reset();
        picker.reset();
        secure.reset();
        // The global pointer is cleared before the messenger is deleted, so that nothing can look
        // up a dead one.
        velmora::platform::setMessenger(nullptr);
        messenger.reset();
        service.reset();
    }

    bool loadTrees()
    {
        // Returns false on a timeout and also when either tree came back empty, since init reports
        // the end of loading and not its success.
        bool done = false;
        controller->init([&] { done = true; });
        return velmora::testing::waitUntil([&] { return done; })
               && !controller->allCategories().isEmpty() && !controller->allLocationsFlat().isEmpty();
    }

    // Takes "category", "location" or "files"; any other text unloads all three. A picker's items
    // may need a moment to appear, so wait for them before searching.
    void show(const QString &what) { root->setProperty("show", what); }

    // Gives null for a name that does not exist at the moment, which is normal for a picker that
    // is not shown.
    QObject *find(const QString &name) const { return velmora::testing::findNamed(root.get(), name); }

    // The visible items of that name, in the order their texts read on screen (top first).
    QList<QQuickItem *> visible(const QString &name) const
    {
        QList<QQuickItem *> items;
        for (QObject *object : velmora::testing::findAllNamed(root.get(), name)) {
            auto *item = qobject_cast<QQuickItem *>(object);
            // An item's visibility includes that of its ancestors, so rows inside a hidden parent
            // are dropped too.
            if (item && item->isVisible() && item->window())
                items.append(item);
        }
        std::sort(items.begin(), items.end(), [](QQuickItem *a, QQuickItem *b) {
            const QPointF pa = a->mapToScene(QPointF()), pb = b->mapToScene(QPointF());
            // Rows run top to bottom, and within one row from right to left, as the mirrored
            // layout is read. Items at (100, 10), (300, 10) and (200, 50) come out with x 300,
            // 100, 200. Two items share a row only if their y values are exactly equal.
            return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() > pb.x();
        });
        return items;
    }
    QStringList texts(const QString &name) const
    {
        QStringList result;
        for (QQuickItem *item : visible(name))
            result.append(item->property("text").toString());
        return result;
    }

    // A JPEG picture of one colour (or a text file the service refuses).
    QString picture(const QString &name, QColor colour, bool good = true)
    {
        // Only the extension differs for a bad file: its content is still a JPEG, because the save
        // below names the format explicitly. A refusal therefore rests on the file name and not on
        // unreadable data. The same name used twice in one Env overwrites the first file.
        const QString path = dir.filePath(name + (good ? QStringLiteral(".jpg") : QStringLiteral(".txt")));
        QImage image(320, 240, QImage::Format_RGB32);
        image.fill(colour);
        QPainter painter(&image);
        painter.setBrush(colour.lighter(150));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPoint(160, 120), 70, 70);
        // The painter must let go of the image before it is saved.
        painter.end();
        image.save(path, "JPEG");
        return path;
    }

    std::unique_ptr<fake::FakeService> service;
    std::unique_ptr<velmora::engine::BinaryMessenger> messenger;
    std::unique_ptr<velmora::testing::FakeSecureStore> secure;
    std::unique_ptr<velmora::testing::FakeImagePicker> picker;
    std::unique_ptr<velmora::add::AddController> controller;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickItem> root;
    // Holds the pictures made above; it is deleted with the Env, so their paths are of no use
    // afterwards.
    QTemporaryDir dir;
};

}  // namespace addpickers
