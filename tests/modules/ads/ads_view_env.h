/*
 * Builds a window around an inline QML root scene whose StackView hands itself to Navigator once
 * completed, so pages pushed by type name land on a real stack. The constructor points the API
 * host variable and the process-wide messenger at the test's fakes before creating QML, so page
 * code finds both in place from its first call. Tests then push a page, read its controller
 * through a property and look items up by object name; laidOut() belongs before taps on the ads
 * page. The destructor undoes this in reverse: the view goes first, the messenger after it.
 */
#pragma once

// Hosts the ads pages as the application does: the root stack of Velmora.Navigation, the
// page's own controller talking to the fake service over the platform messenger of the test.

#include "ads_test_env.h"
#include "core/navigation/page_registry.h"
#include "core/platform/platform_messenger.h"
#include "core/theme/app_fonts.h"
#include "modules/ads/ads_module.h"
#include "support/item_lookup.h"
#include "support/tap.h"
#include "support/view_waits.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QSet>
#include <QtQml/qqmlextensionplugin.h>

// Static QML plugins have to be referenced from code, otherwise the linker may drop them and the
// matching imports in the QML below fail to resolve.
Q_IMPORT_QML_PLUGIN(Velmora_NavigationPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Velmora_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_AdsPlugin)

namespace adstest {

// The stack starts with a placeholder page, so depth is already 1 before the first push and a
// pushed page has something beneath it. SnackBarHost is declared after the stack and so paints
// above the pages.
inline const char *kRootQml = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velmora.Navigation
import Velmora.Widgets
Item {
    width: 480; height: 860
    WindowMirroring {}
    WindowKeys { stack: stack }
    Material.primary: "#2196F3"
    Material.accent: "#2196F3"
    StackView {
        id: stack
        objectName: "rootStack"
        anchors.fill: parent
        initialItem: Item { objectName: "bottomPage" }
        Component.onCompleted: Navigator.stack = stack
    }
    SnackBarHost {}
}
)";

using velmora::testing::findItem;

inline QList<QObject *> findAll(QObject *root, const QString &name)
{
    return velmora::testing::findAllNamed(root, name);
}

// The visible items of that name.
inline QList<QQuickItem *> visibleItems(QObject *root, const QString &name)
{
    QList<QQuickItem *> result;
    for (QObject *object : findAll(root, name)) {
        // Objects that share the name without being items are skipped. isVisible() reports
        // effective visibility, so an item under a hidden parent is left out too.
        auto *item = qobject_cast<QQuickItem *>(object);
        if (item && item->isVisible())
            result.append(item);
    }
    return result;
}

struct ViewEnv : Env
{
    explicit ViewEnv(QSize size = QSize(480, 860))
    {
        // Style, fonts and module registration are process-wide and run for the first environment
        // alone. The style has to be chosen before any QML that imports Qt Quick Controls is
        // loaded.
        static bool prepared = false;
        if (!prepared) {
            prepared = true;
            QQuickStyle::setStyle(QStringLiteral("Material"));
            velmora::theme::registerAppFonts();
            velmora::ads::registerModule();
        }
        // Set again for every environment, since the address comes from this instance's own
        // service.
        qputenv("VELMORA_API_HOST", service->origin().toUtf8());
        velmora::platform::setMessenger(messenger.get());

        view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/"));
        view->resize(size);
        // The root follows the window, so the size given to the constructor wins over the 480 by
        // 860 written in the QML.
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        QQmlComponent component(view->engine());
        component.setData(kRootQml, QUrl());
        root = qobject_cast<QQuickItem *>(component.create());
        if (!root)
            qWarning().noquote() << component.errorString();
        view->setContent(QUrl(), &component, root);
        view->show();
        stack = findItem(root, QStringLiteral("rootStack"));
    }

    ~ViewEnv()
    {
        // Gives pictures under way a chance to finish; a timeout is only reported, and teardown
        // carries on.
        if (!velmora::testing::waitForPictures(view.get()))
            qWarning("a picture was still loading when the view went");
        // The view takes the scene and its engine with it while the messenger is still set, so
        // code that runs during their destruction can still reach it.
        view.reset();
        velmora::platform::setMessenger(nullptr);
    }

    QQuickItem *push(const QString &typeName, const QVariantMap &properties = {})
    {
        QVariant page;
        // Functions declared in QML without types take and return QVariant, so the arguments must
        // be passed as exactly that type for the call to match. The result is null when the
        // returned value is not an item.
        QMetaObject::invokeMethod(helper(), "push", Q_RETURN_ARG(QVariant, page),
                                  Q_ARG(QVariant, typeName), Q_ARG(QVariant, properties));
        return qvariant_cast<QQuickItem *>(page);
    }

    QObject *helper()
    {
        // Created on first use, on the view's engine: QML singletons exist once per engine, so
        // this Navigator is the one the root stack registered with.
        if (!m_helper) {
            QQmlComponent c(view->engine());
            c.setData(R"(
import QtQml
import Velmora.Navigation
import Velmora.Widgets
QtObject {
    function push(type, props) { return Navigator.push(type, props) }
    function snackText() { return SnackBar.host ? SnackBar.host.text : "" }
    function snackShowing() { return SnackBar.host ? SnackBar.host.showing : false }
})", QUrl());
            m_helper = c.create();
            if (!m_helper)
                qWarning().noquote() << c.errorString();
            // Parented to the root so that it is destroyed with the scene.
            m_helper->setParent(root);
        }
        return m_helper;
    }

    QQuickItem *currentPage() const { return qvariant_cast<QQuickItem *>(stack->property("currentItem")); }
    int depth() const { return stack->property("depth").toInt(); }

    std::unique_ptr<QQuickView> view;
    // Points into the view's scene, as stack does, and is valid only as long as the view exists.
    QQuickItem *root = nullptr;
    QQuickItem *stack = nullptr;

private:
    QObject *m_helper = nullptr;
};

inline QObject *controllerOf(QQuickItem *page)
{
    return qvariant_cast<QObject *>(page->property("controller"));
}

// Waits until the ads page's breadcrumbs strip has folded or unfolded to where it goes (it
// slides what is below it) and the window is laid out: taps then land where things are.
inline bool laidOut(ViewEnv &env, QQuickItem *page)
{
    // A page without the strip makes the result false at once, without waiting.
    QQuickItem *strip = findItem(page, QStringLiteral("adsBreadcrumbsBox"));
    return strip && velmora::testing::waitUntil([&] {
        const bool open = page->property("hasBreadcrumbs").toBool() && page->property("showBreadcrumbs").toBool();
        // An exact height is compared, so a strip still sliding, say at 30, does not pass: it must
        // reach 48 when both properties hold and 0 otherwise. The polish wait comes second because
        // the final height itself causes another layout.
        return strip->height() == (open ? 48.0 : 0.0);
    }) && velmora::testing::waitForPolish(env.view.get());
}

}  // namespace adstest
