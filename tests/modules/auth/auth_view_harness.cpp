/*
 * Runs the sign-in pages in a real window for tests, with fakes standing behind them. The
 * constructor builds the fakes and the session controller, show() then opens the view on a route,
 * and the remaining helpers find items by object name, mostly starting from the page on top of the
 * route stack. prepare() has to run before the first Harness, and show() has to succeed before
 * items, the snack bar or the opener are used. The controller is shared with the pages through the
 * process-wide AppSession, so one Harness should live at a time.
 */
#include "auth_view_harness.h"

#include "modules/auth/auth_module.h"
#include "auth_timings.h"
#include "core/navigation/app_session.h"
#include "core/navigation/page_registry.h"
#include "support/channel_test_helpers.h"
#include "support/key_input.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// A statically linked QML plugin has to be named in the program; otherwise the linker may drop it
// and "import Velmora.Auth" finds no module.
Q_IMPORT_QML_PLUGIN(Velmora_AuthPlugin)

using velmora::testing::waitUntil;

namespace authtest {

namespace {

// String() turns each answer into text, so a page closed without a value is recorded as
// "undefined". Answers are appended, so the list keeps their order across several calls in one
// test.
const char *kOpener = R"(
import QtQuick
import Velmora.Navigation
import Velmora.Auth

QtObject {
    property var results: []
    function open(typeName) {
        Navigator.push(typeName, {}, function (r) { results = results.concat([String(r)]) })
    }
    function guard(context, reason) {
        AuthGuard.ensureLoggedIn(context, reason, function (ok) { results = results.concat([String(ok)]) })
    }
}
)";

}  // namespace

void prepare()
{
    shelltest::prepareApplication();
    // Emptied before the two registrations below, so the registry holds just what they add.
    velmora::navigation::PageRegistry::instance()->clearForTesting();
    velmora::navigation::PageRegistry::registerShellPages();
    velmora::auth::registerModule();
}

Harness::Harness()
{
    // The platform comes first because the picker and the controller are both given its messenger.
    m_platform = std::make_unique<shelltest::Platform>();
    m_picker = std::make_unique<velmora::testing::FakeImagePicker>(m_platform->messenger.get());
    m_service = std::make_unique<fake::FakeService>();
    if (!m_service->listen())
        qFatal("the fake service cannot listen");
    m_auth = std::make_unique<velmora::AuthController>(velmora::ApiService(m_service->apiBase()),
                                                       m_platform->messenger.get());
    // The session gets a plain pointer; the controller stays owned by this object, which is why
    // the destructor takes the pointer back.
    velmora::navigation::AppSession::instance()->setAuthController(m_auth.get());
}

Harness::~Harness()
{
    // The view goes first, while the session and services its pages use still exist. The session
    // pointer is cleared before the controller is freed, and the platform goes last because its
    // messenger was handed to the picker and the controller.
    m_view.reset();
    velmora::navigation::AppSession::instance()->setAuthController(nullptr);
    m_auth.reset();
    m_service.reset();
    m_picker.reset();
    m_platform.reset();
}

bool Harness::show(const QString &route)
{
    m_view.reset();
    m_view = shelltest::showRootView(route, QSize(480, 1000));
    if (!m_view)
        return false;
    // A current item alone is not enough: the stack must also have stopped being busy before a
    // test taps on the page.
    return waitUntil([this] { return current() && !stack()->property("busy").toBool(); });
}

bool Harness::signIn(const QString &mobile)
{
    // An empty optional means no answer yet, which keeps a refusal (false) apart from a timeout.
    std::optional<bool> sent, verified;
    m_auth->sendOtp(mobile, m_auth.get(), [&](bool ok) { sent = ok; });
    if (!waitUntil([&] { return sent.has_value(); }) || !*sent)
        return false;
    m_auth->verifyOtp(mobile, QStringLiteral("1234"), m_auth.get(), [&](bool ok) { verified = ok; });
    return waitUntil([&] { return verified.has_value(); }) && *verified;
}

QQuickItem *Harness::stack() const
{
    return m_view ? shelltest::findItem(m_view->rootObject(), QStringLiteral("rootStack")) : nullptr;
}

QQuickItem *Harness::current() const
{
    QQuickItem *s = stack();
    return s ? s->property("currentItem").value<QQuickItem *>() : nullptr;
}

int Harness::depth() const
{
    return stack() ? stack()->property("depth").toInt() : 0;
}

QString Harness::currentName() const
{
    return current() ? current()->objectName() : QString();
}

bool Harness::waitForPage(const QString &objectName, int timeoutMs)
{
    return waitUntil([&] { return currentName() == objectName && !stack()->property("busy").toBool(); },
                     timeoutMs);
}

QQuickItem *Harness::item(const QString &name) const
{
    // The top page is searched first because pages lower in the stack can hold items of the same
    // name.
    if (QQuickItem *page = current()) {
        if (QQuickItem *found = shelltest::findItem(page, name))
            return found;
    }
    return shelltest::findItem(m_view->contentItem(), name);
}

QVariant Harness::read(const QString &name, const char *property) const
{
    QQuickItem *found = item(name);
    if (!found) {
        qWarning() << "no item" << name;
        // The invalid QVariant converts to false or an empty string, so the warning is what
        // reveals a misspelt name.
        return {};
    }
    return found->property(property);
}

void Harness::write(const QString &name, const char *property, const QVariant &value)
{
    QQuickItem *found = item(name);
    if (!found) {
        qWarning() << "no item" << name;
        return;
    }
    // Sets the property directly, without the focus and key events that type() goes through.
    found->setProperty(property, value);
}

bool Harness::click(const QString &name)
{
    QQuickItem *found = item(name);
    // Checked before tapping, so a test fails on a hidden or disabled control.
    if (!found || !found->isVisible() || !found->isEnabled())
        return false;
    return shelltest::tap(found);
}

void Harness::type(const QString &name, const QString &text)
{
    QQuickItem *found = item(name);
    if (!found)
        return;
    // Key events go to the window's focus item, so focus has to move first.
    found->forceActiveFocus();
    velmora::testing::typeText(m_view.get(), text);
}

void Harness::pressEnter(const QString &name)
{
    QQuickItem *found = item(name);
    if (!found)
        return;
    found->forceActiveFocus();
    QTest::keyClick(m_view.get(), Qt::Key_Return);
}

QString Harness::snackText() const
{
    QQuickItem *text = shelltest::findItem(m_view->contentItem(), QStringLiteral("snackBarText"));
    return text ? text->property("text").toString() : QString();
}

bool Harness::snackShowing() const
{
    QQuickItem *bar = shelltest::findItem(m_view->contentItem(), QStringLiteral("snackBar"));
    return bar && bar->isVisible();
}

bool Harness::waitForSnack(const QString &text, int timeoutMs)
{
    // Both are tested together, since the text item can be read while the bar is hidden.
    const bool ok = waitUntil([&] { return snackShowing() && snackText() == text; }, timeoutMs);
    if (!ok)
        qWarning().noquote() << "snack bar shows" << snackShowing() << snackText();
    return ok;
}

QObject *Harness::opener()
{
    if (!m_opener) {
        QQmlComponent component(m_view->engine());
        // The URL only names this inline source in error messages and as the base for relative
        // paths.
        component.setData(kOpener, QUrl(QStringLiteral("qrc:/authtest/Opener.qml")));
        m_opener = component.create();
        if (!m_opener)
            qWarning().noquote() << component.errorString();
        else
            m_opener->setParent(m_view.get());
    }
    return m_opener;
}

QStringList Harness::results()
{
    return opener() ? opener()->property("results").toStringList() : QStringList();
}

}  // namespace authtest
