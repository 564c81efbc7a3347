/*
 * Builds a complete surrounding for one settings page and gives tests short ways to steer it and
 * read it back. Constructing an Env starts the service and hands its address and a new auth
 * controller to the application; a test then sets the update mode and signs in if it needs to, and
 * showPage creates the view and pushes the page. The platform fakes share one messenger, so calls
 * the page makes through it can be answered by them. The session, the messenger setting and the
 * environment variable belong to the whole process, so only one Env may live at a time.
 */
#pragma once

// Hosts the settings page as the application does: the root stack of Velmora.Navigation with
// the session holder, in-memory platform channels and the fake service; the pages of other
// modules stand in as pages that keep what they were opened with.

#include "core/auth/auth_controller.h"
#include "core/navigation/app_session.h"
#include "core/navigation/page_registry.h"
#include "core/platform/platform_messenger.h"
#include "core/theme/app_fonts.h"
#include "fake_service.h"
#include "modules/settings/settings_module.h"
#include "support/channel_test_helpers.h"
#include "support/fake_channels.h"
#include "support/item_lookup.h"
#include "support/view_waits.h"
#include "support/page_stack_host.h"
#include "support/session_steps.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QUrlQuery>
#include <QQuickStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// In a static build nothing else refers to these plugin classes; without the imports the linker
// may drop them and the QML import of the module fails.
Q_IMPORT_QML_PLUGIN(Velmora_NavigationPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Velmora_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_SettingsPlugin)


namespace settingstest {

using velmora::testing::findAllNamed;
using velmora::testing::findItem;
using velmora::testing::waitUntil;

inline const QString kSettingsPath = QStringLiteral("frontend/settings/information");
inline const QString kProfilePath = QStringLiteral("frontend/auth/profile/me");

// Pages of other modules, standing in as pages that keep what they were opened with.
inline const QStringList kOtherPages{QStringLiteral("FollowsPage"), QStringLiteral("BookmarksPage"),
                              QStringLiteral("LikesPage"), QStringLiteral("SupportListPage"),
                              QStringLiteral("EditProfileScreen"), QStringLiteral("LoginScreen")};

// Created on the first call and kept until the process ends, when the directory is removed with
// its files. The registered page addresses point into it, so it has to outlive every Env.
inline QTemporaryDir &stubDir()
{
    static QTemporaryDir dir;
    return dir;
}

// Writes one small QML file a type and registers it under the type's name. Opening "LoginScreen"
// then shows an Item named "stub_LoginScreen", and its initialTab stays undefined unless the
// opener passed one. Call it before a test navigates away from the settings page.
inline void registerStubPages()
{
    for (const QString &type : kOtherPages) {
        const QString path = stubDir().filePath(type + QStringLiteral(".qml"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(QStringLiteral("import QtQuick\nItem { objectName: \"stub_%1\"; property var initialTab: undefined }\n")
                       .arg(type)
                       .toUtf8());
        file.close();
        velmora::navigation::PageRegistry::registerPage(type, QUrl::fromLocalFile(path));
    }
}

struct Env : velmora::testing::PageStackHost
{
    // The two strings go to the host base class: an import and a QML function for its helper
    // object. The function lets C++ tell three cases apart: "no host" without a SnackBarHost, an
    // empty text when nothing is showing, and otherwise the text shown.
    Env()
        : PageStackHost(QStringLiteral("import Velmora.Widgets"), QStringLiteral(R"(
    function snackText() { return SnackBar.host ? (SnackBar.host.showing ? SnackBar.host.text : "") : "no host" }
)")),
          service(std::make_unique<fake::FakeService>()),
          messenger(std::make_unique<velmora::engine::BinaryMessenger>()),
          secure(std::make_unique<velmora::testing::FakeSecureStore>(messenger.get())),
          prefs(std::make_unique<velmora::testing::FakePreferences>(messenger.get())),
          share(std::make_unique<velmora::testing::FakeShare>(messenger.get())),
          appInfo(std::make_unique<velmora::testing::FakeAppInfo>(messenger.get())),
          links(std::make_unique<velmora::testing::FakeLinkOpener>(messenger.get()))
    {
        service->listen();
        qputenv("VELMORA_API_HOST", service->origin().toUtf8());
        velmora::platform::setMessenger(messenger.get());
        auth = std::make_unique<velmora::AuthController>(velmora::ApiService(service->apiBase()),
                                                         messenger.get());
        velmora::navigation::AppSession::instance()->setAuthController(auth.get());
    }

    ~Env()
    {
        // The view goes first, because its page may still use the session and the messenger that
        // the next lines take away. The members themselves are destroyed after this body.
        destroyView();
        velmora::navigation::AppSession::instance()->setAuthController(nullptr);
        velmora::platform::setMessenger(nullptr);
    }

    // Changes the state the service answers from, so call it before showPage, which sets off the
    // page's request.
    void setUpdateMode(const char *mode)
    {
        service->state(QStringLiteral("settings_update_mode")) = mode;
    }

    bool signIn(const QString &mobile) { return velmora::testing::signInThrough(*auth, mobile); }

    // Shows the settings page with the host's SnackBarHost over it.
    QQuickItem *showPage()
    {
        createView();
        QQmlComponent snack(view->engine());
        snack.setData("import QtQuick\nimport Velmora.Widgets\nSnackBarHost { z: 100 }", QUrl());
        auto *host = qobject_cast<QQuickItem *>(snack.create());
        if (host) {
            host->setParent(root);  // deleted with the page's root, as it is shown in it
            // The parent set above decides only who deletes the host; without a parent item it
            // would not be drawn at all.
            host->setParentItem(root);
        }
        page = push(QStringLiteral("SettingsPage"));
        return page;
    }

    int settingsRequests() const { return service->requestsTo(kSettingsPath).size(); }
    int profileRequests() const { return service->requestsTo(kProfilePath).size(); }

    // Searches below the page host's root only. Open popups live in the window's overlay, which is
    // why openDialogs starts from the view's contentItem.
    QQuickItem *item(const QString &name) const { return findItem(root, name); }

    // Calls the item's own "tap" method without a pointer event, so it works on items scrolled out
    // of view and says nothing about whether a user could reach them. False when the item or the
    // method is missing.
    bool tap(const QString &name)
    {
        QQuickItem *target = item(name);
        if (!target)
            return false;
        return QMetaObject::invokeMethod(target, "tap");
    }

    // Update dialogs that are open now.
    int openDialogs() const
    {
        int count = 0;
        // Closed dialogs can still be in the tree, so being found is not enough: two found with
        // one visible count as 1.
        for (QObject *dialog : findAllNamed(view->contentItem(), QStringLiteral("appUpdateDialog")))
            count += dialog->property("visible").toBool() ? 1 : 0;
        return count;
    }

    QString snackText() { return helper()->metaObject()->invokeMethod(helper(), "snackText", Q_RETURN_ARG(QVariant, lastSnack)) ? lastSnack.toString() : QString(); }

    // Finds the icon first and the badge inside it, because the badge's objectName does not carry
    // the stat. An empty result means that the icon is missing, the badge is hidden or its text is
    // empty.
    QString badge(const QString &stat) const
    {
        QQuickItem *icon = item(QStringLiteral("settingsStat_") + stat);
        QQuickItem *badgeItem = icon ? findItem(icon, QStringLiteral("settingsStatBadge")) : nullptr;
        if (!badgeItem || !badgeItem->isVisible())
            return QString();
        return findItem(badgeItem, QStringLiteral("settingsStatBadgeText"))->property("text").toString();
    }

    QString currentType() const
    {
        QQuickItem *current = currentPage();
        return current ? current->objectName() : QString();
    }

    // The order of these members matters: they are destroyed from the last to the first, so auth
    // and the fakes go before the messenger they were given a plain pointer to.
    std::unique_ptr<fake::FakeService> service;
    std::unique_ptr<velmora::engine::BinaryMessenger> messenger;
    std::unique_ptr<velmora::testing::FakeSecureStore> secure;
    std::unique_ptr<velmora::testing::FakePreferences> prefs;
    std::unique_ptr<velmora::testing::FakeShare> share;
    std::unique_ptr<velmora::testing::FakeAppInfo> appInfo;
    std::unique_ptr<velmora::testing::FakeLinkOpener> links;
    std::unique_ptr<velmora::AuthController> auth;
    QQuickItem *page = nullptr;
    QVariant lastSnack;
};

}  // namespace settingstest
