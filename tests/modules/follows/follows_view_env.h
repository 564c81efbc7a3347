#pragma once

// Hosts the follows pages as the application does: the root stack of Velmora.Navigation with
// the session holder signed in (or out) against the fake service.

#include "core/auth/auth_controller.h"
#include "core/navigation/app_session.h"
#include "core/navigation/page_registry.h"
#include "core/platform/platform_messenger.h"
#include "core/theme/app_fonts.h"
#include "support/item_lookup.h"
#include "modules/follows/follows_module.h"
#include "follows_test_env.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QSet>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Velmora_NavigationPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Velmora_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_FollowsPlugin)

namespace followstest {

inline const char *kRootQml = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velmora.Navigation
Item {
    width: 480; height: 860
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    Material.primary: "#2196F3"
    Material.accent: "#2196F3"
    StackView {
        id: stack
        objectName: "rootStack"
        anchors.fill: parent
        initialItem: Item { objectName: "bottomPage" }
        Component.onCompleted: Navigator.stack = stack
    }
}
)";

using velmora::testing::findItem;

inline QList<QObject *> findAll(QObject *root, const QString &name)
{
    return velmora::testing::findAllNamed(root, name);
}

struct ViewEnv : Env
{
    explicit ViewEnv(bool signedIn = true)
    {
        static bool prepared = false;
        if (!prepared) {
            prepared = true;
            QQuickStyle::setStyle(QStringLiteral("Material"));
            velmora::theme::registerAppFonts();
            velmora::follows::registerModule();
        }
        qputenv("VELMORA_API_HOST", service->origin().toUtf8());
        velmora::platform::setMessenger(messenger.get());
        if (signedIn)
            signIn();
        auth = std::make_unique<velmora::AuthController>(api(), messenger.get());
        bool restored = false;
        auth->restoreSessionFromStorage(auth.get(), [&restored] { restored = true; });
        velmora::testing::waitUntil([&] { return restored; });
        velmora::navigation::AppSession::instance()->setAuthController(auth.get());

        view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/"));
        view->resize(480, 860);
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
        view.reset();
        velmora::navigation::AppSession::instance()->setAuthController(nullptr);
    }

    // Navigator.push(typeName, properties) with a result callback; the result lands in
    // helper()'s "lastResult" ("undefined" for none) and "results" counts them.
    QQuickItem *push(const QString &typeName, const QVariantMap &properties = {})
    {
        QVariant page;
        QMetaObject::invokeMethod(helper(), "pushWaiting", Q_RETURN_ARG(QVariant, page),
                                  Q_ARG(QVariant, typeName), Q_ARG(QVariant, properties));
        return qvariant_cast<QQuickItem *>(page);
    }

    QObject *helper()
    {
        if (!m_helper) {
            QQmlComponent c(view->engine());
            c.setData(R"(
import QtQml
import Velmora.Navigation
import Velmora.Follows
QtObject {
    property var sheet: null
    property int sheetsClosed: 0
    property int refreshes: 0
    function openSheet(host, title, users, loading) {
        sheet = FollowSheets.showFollowUsersListSheet(host, title, users, loading,
                                                      function () { refreshes += 1 },
                                                      function () { sheetsClosed += 1 })
        return sheet
    }
    property var lastResult: "none"
    property int results: 0
    function pushWaiting(type, props) {
        return Navigator.push(type, props, function (r) {
            lastResult = r === undefined ? "undefined" : r
            results += 1
        })
    }
    function pop(result) { return Navigator.pop(result) }
})", QUrl());
            m_helper = c.create();
            if (!m_helper)
                qWarning().noquote() << c.errorString();
            m_helper->setParent(root);
        }
        return m_helper;
    }

    QQuickItem *currentPage() const { return qvariant_cast<QQuickItem *>(stack->property("currentItem")); }
    int depth() const { return stack->property("depth").toInt(); }

    std::unique_ptr<velmora::AuthController> auth;
    std::unique_ptr<QQuickView> view;
    QQuickItem *root = nullptr;
    QQuickItem *stack = nullptr;

private:
    QObject *m_helper = nullptr;
};

}  // namespace followstest
