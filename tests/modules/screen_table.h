#pragma once

// The table of every screen of the application (each page, sheet and dialog) and how it is
// opened in the real root view against the fake service, signed in: the right-to-left layout
// test and the keyboard reach test walk the same screens.

#include "core/auth/auth_controller.h"
#include "core/navigation/app_session.h"
#include "core/services/api_service.h"
#include "fake_service.h"
#include "screen_layout_checks.h"
#include "shell_test_support.h"
#include "support/channel_test_helpers.h"
#include "support/fake_channels.h"
#include "support/view_waits.h"
#include "whole_app_steps.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickView>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>

namespace screentable {

using layouttest::Screen;
using layouttest::shownItems;
using velmora::testing::waitUntil;

constexpr int kWait = 30000;

inline const char *kOpener = R"(
import QtQuick
import Velmora.Navigation
QtObject {
    function push(type, props) { return Navigator.push(type, props) }
    function pushNamed(name) { return Navigator.pushNamed(name) }
}
)";

// The application as it runs: the root view on "/main" with a signed-in user.
class App
{
public:
    explicit App(QSize size)
    {
        m_service = std::make_unique<fake::FakeService>();
        if (!m_service->listen())
            qFatal("the fake service cannot listen");
        qputenv("VELMORA_API_HOST", m_service->origin().toUtf8());
        m_platform = std::make_unique<shelltest::Platform>();
        m_picker = std::make_unique<velmora::testing::FakeImagePicker>(m_platform->messenger.get());
        m_auth = std::make_unique<velmora::AuthController>(velmora::ApiService(m_service->apiBase()),
                                                           m_platform->messenger.get());
        velmora::navigation::AppSession::instance()->setAuthController(m_auth.get());
        signIn();
        velmora::navigation::AppSession::instance()->setInitialRoute(QStringLiteral("/main"));
        view = std::make_unique<QQuickView>();
        shelltest::prepareEngine(view->engine());
        view->resize(size);
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->setSource(QUrl(QStringLiteral("qrc:/Velmora/Routes/Main.qml")));
        if (view->status() != QQuickView::Ready)
            qWarning() << view->errors();
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get(), kWait))
            qWarning("the window was not shown");
        started = waitUntil([this] {
            return current() && current()->objectName() == QLatin1String("mainNavigation") && idle();
        }, kWait);
    }

    ~App()
    {
        if (!velmora::testing::waitForPictures(view.get()))
            qWarning("a picture was still loading when the view went");
        view.reset();
        velmora::navigation::AppSession::instance()->setAuthController(nullptr);
        m_auth.reset();
        m_picker.reset();
        m_platform.reset();
        m_service.reset();
    }

    QQuickItem *stack() const { return shelltest::findItem(view->rootObject(), QStringLiteral("rootStack")); }
    QQuickItem *current() const { return stack()->property("currentItem").value<QQuickItem *>(); }
    bool idle() const { return !stack()->property("busy").toBool(); }

    // The page pushed, once it is in place; null when it never is.
    QQuickItem *push(const QString &type, const QVariantMap &props = {})
    {
        QVariant page;
        QMetaObject::invokeMethod(opener(), "push", Q_RETURN_ARG(QVariant, page), Q_ARG(QVariant, type),
                                  Q_ARG(QVariant, props));
        auto *item = page.value<QQuickItem *>();
        return item && waitUntil([&] { return idle() && current() == item; }, kWait) ? item : nullptr;
    }
    QQuickItem *pushNamed(const QString &name)
    {
        QVariant page;
        QMetaObject::invokeMethod(opener(), "pushNamed", Q_RETURN_ARG(QVariant, page), Q_ARG(QVariant, name));
        return waitUntil([this] { return idle(); }, kWait) ? current() : nullptr;
    }

    // The main navigation's tab page, shown.
    QQuickItem *tab(int index) { return shelltest::showTab(current(), index); }

    QQuickItem *find(const QString &name) const { return shelltest::findItem(view->contentItem(), name); }
    // A sheet or dialog by its objectName, once it exists.
    QObject *popup(const QString &name)
    {
        QObject *found = nullptr;
        waitUntil([&] { found = shelltest::findNamed(view->contentItem(), name); return found != nullptr; }, kWait);
        return found;
    }
    // Whether the page has loaded what it shows: no busy indicator of it runs any more.
    [[nodiscard]] bool waitLoaded(QQuickItem *page)
    {
        return page && waitUntil([&] {
            for (QQuickItem *item : shownItems(page)) {
                if (item->inherits("QQuickBusyIndicator"))
                    return false;
            }
            return true;
        }, kWait);
    }
    // The item of that objectName once it is shown; null when it never is.
    QQuickItem *waitFor(const QString &name)
    {
        QQuickItem *found = nullptr;
        return waitUntil([&] { found = find(name); return found && found->isVisible(); }, kWait) ? found : nullptr;
    }

    // A sheet or dialog as a screen, once it has opened and settled; no screen when it never
    // opens.
    Screen sheet(QObject *popup)
    {
        if (!popup || !waitUntil([&] { return popup->property("opened").toBool(); }, kWait))
            return {};
        auto *content = popup->property("contentItem").value<QQuickItem *>();
        QQuickItem *item = content ? content->parentItem() : nullptr;
        while (item && item->parentItem() && !item->parentItem()->inherits("QQuickOverlay"))
            item = item->parentItem();
        return {item, popup};
    }

    // The user signs out, as from the settings page; false when the sign-out does not end.
    bool signOut()
    {
        std::optional<bool> done;
        m_auth->clearSession(m_auth.get(), [&](bool ok) { done = ok; });
        return waitUntil([&] { return done.has_value(); }, kWait) && *done;
    }

    fake::FakeService &service() { return *m_service; }
    std::unique_ptr<QQuickView> view;
    // The main navigation was shown, signed in.
    bool started = false;

private:
    void signIn()
    {
        const QString mobile = QStringLiteral("9121234567");
        std::optional<bool> sent, verified;
        m_auth->sendOtp(mobile, m_auth.get(), [&](bool ok) { sent = ok; });
        waitUntil([&] { return sent.has_value(); }, kWait);
        m_auth->verifyOtp(mobile, QStringLiteral("1234"), m_auth.get(), [&](bool ok) { verified = ok; });
        waitUntil([&] { return verified.has_value(); }, kWait);
    }

    QObject *opener()
    {
        if (!m_opener) {
            QQmlComponent c(view->engine());
            c.setData(kOpener, QUrl());
            m_opener = c.create();
            m_opener->setParent(view->rootObject());
        }
        return m_opener;
    }

    std::unique_ptr<fake::FakeService> m_service;
    std::unique_ptr<shelltest::Platform> m_platform;
    std::unique_ptr<velmora::testing::FakeImagePicker> m_picker;
    std::unique_ptr<velmora::AuthController> m_auth;
    QObject *m_opener = nullptr;
};

// A control that its own press takes away (a sheet's close button, a chip's remove mark, a
// search field's clear mark) or disables (a zoom button at its limit): the keyboard test
// presses and lets go Enter on it `times` times over, then looks where the keyboard is.
struct Press {
    // The objectName of the control (or of the drawn control that holds its tap target).
    QString control;
    // The objectName of the control the keyboard lands on or in; empty: any control that
    // shows it.
    QString lands;
    int times = 1;
    // Brings the screen to where the control is offered (a search typed, values chosen);
    // false when that does not come.
    std::function<bool(App &)> prepare = {};
};

struct Case {
    const char *name;
    std::function<Screen(App &)> open;
    layouttest::Expectation expect;
    // In order, once the screen has been walked.
    QList<Press> presses = {};
};

// screen -> how it is opened -> what it must show where.
const QList<Case> &cases();

// One row a screen, named after it, with the column "index" into cases().
void addScreenRows();

// Screens in the states only a user's own steps bring them to (a search typed, a load that
// failed, signed out): the keyboard test walks them too.
const QList<Case> &stateCases();
// One row each, with the column "index" counting on after cases(); caseAt() takes either.
void addStateRows();
const Case &caseAt(int index);

QVariant call(QObject *object, const char *method);

// Layouts settle when the window draws: wait for two frames after the screen opened.
void waitForFrames(QQuickWindow *window);

}  // namespace screentable
