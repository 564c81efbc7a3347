// The page registry and the navigator: pages resolved by type name in any registration
// order, placeholders for pages not yet built, the named routes and "Page not found", and
// results handed back to the page that pushed.
#include "core/navigation/page_registry.h"
#include "shell_test_support.h"
#include "support/page_stack_host.h"

#include <QQmlComponent>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>

using namespace shelltest;
using velmora::navigation::PageRegistry;

namespace {

// One test page stands in for both AdDetailPage and EditProfileScreen; its object name,
// testDetailPage, tells it from a placeholder.
const QUrl kDetail(QStringLiteral("qrc:/shelltest/pages/TestDetailPage.qml"));

// The root item hands its StackView to Navigator and forwards each call, since the C++ side can
// invoke functions of this item only. Results are stored as text, so true becomes "true" and a
// missing result "undefined". The list is replaced through concat() because changing a var array
// in place sends no change signal.
const char *kHarness = R"(
import QtQuick
import QtQuick.Controls
import Velmora.Navigation

Item {
    id: root
    width: 480; height: 800
    property var results: []
    property alias depth: stack.depth
    property alias currentItem: stack.currentItem
    StackView { id: stack; anchors.fill: parent; Component.onCompleted: Navigator.stack = stack }
    function push(type, props) { return Navigator.push(type, props) }
    function pushWithResult(type, props) {
        return Navigator.push(type, props, function (r) { root.results = root.results.concat([String(r)]) })
    }
    function pushNamed(route) { return Navigator.pushNamed(route) }
    function replace(type, props) { return Navigator.replace(type, props) }
    function resetTo(type) { return Navigator.resetTo(type, {}) }
    function resetToNamed(route) { return Navigator.resetToNamed(route) }
    function pop(result) { return Navigator.pop(result) }
    function isShown(item) { return Navigator.isShown(item) }
}
)";

}  // namespace

// Each test works on a fresh harness built by init(): it acts through call() and reads the outcome
// back from current(), depth() and results(). The window is never shown; it only gives the items a
// scene.
class TestNavigation : public QObject {
    Q_OBJECT

    std::unique_ptr<Platform> m_platform;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    // The harness root, not the StackView inside it. The fixture owns it and deletes it in
    // cleanup().
    QQuickItem *m_stack = nullptr;

    // invokeMethod() needs the argument count of the QML function, so b and c are passed only when
    // not null, while a always is. call("pop", QVariant()) thus sends one argument, and an empty
    // QVariantMap still counts as a second one, because a variant holding a map is not null.
    QQuickItem *call(const char *method, const QVariant &a = {}, const QVariant &b = {}, const QVariant &c = {})
    {
        QVariant result;
        bool ok = false;
        if (!c.isNull())
            ok = QMetaObject::invokeMethod(m_stack, method, Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, a),
                                           Q_ARG(QVariant, b), Q_ARG(QVariant, c));
        else if (!b.isNull())
            ok = QMetaObject::invokeMethod(m_stack, method, Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, a),
                                           Q_ARG(QVariant, b));
        else
            ok = QMetaObject::invokeMethod(m_stack, method, Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, a));
        // A misspelt name or a wrong number of arguments ends here, with a warning and a null
        // result.
        if (!ok)
            qWarning() << "cannot call" << method;
        // An answer that is no item, such as a boolean, also becomes null; where the boolean
        // matters, the method is invoked directly.
        return result.value<QQuickItem *>();
    }
    QQuickItem *current() const { return m_stack->property("currentItem").value<QQuickItem *>(); }
    int depth() const { return m_stack->property("depth").toInt(); }
    QStringList results() const { return m_stack->property("results").toStringList(); }
    // Invokes the harness itself because call() would lose the boolean. fromValue() keeps the
    // pointer type, so even a null item arrives as an argument.
    bool isShown(QQuickItem *item)
    {
        QVariant shown;
        QMetaObject::invokeMethod(m_stack, "isShown", Q_RETURN_ARG(QVariant, shown),
                                  Q_ARG(QVariant, QVariant::fromValue(item)));
        return shown.toBool();
    }

private Q_SLOTS:
    void initTestCase() { prepareApplication(); }

    void init()
    {
        m_platform = std::make_unique<Platform>();
        PageRegistry::instance()->clearForTesting();
        // Has to follow the clearing, which would otherwise wipe the shell's own pages and leave
        // "/main" without the real MainNavigation.
        PageRegistry::registerShellPages();
        m_engine = std::make_unique<QQmlEngine>();
        prepareEngine(m_engine.get());
        QQmlComponent component(m_engine.get());
        component.setData(kHarness, QUrl());
        m_window = std::make_unique<QQuickWindow>();
        // The StackView's Component.onCompleted runs inside create(), so Navigator already has its
        // stack when the first test call comes.
        m_stack = qobject_cast<QQuickItem *>(component.create());
        QVERIFY2(m_stack, qPrintable(component.errorString()));
        m_stack->setParentItem(m_window->contentItem());
        m_window->resize(480, 800);
    }

    // The items go first, then the window and the engine they were made with; the registry is
    // emptied so that pages registered by one test don't turn up in the next.
    void cleanup()
    {
        delete m_stack;
        m_stack = nullptr;
        m_window.reset();
        m_engine.reset();
        PageRegistry::instance()->clearForTesting();
        m_platform.reset();
    }

    void routeTableNamesThreePages_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("pageType");
        QTest::newRow("onboarding") << "/" << "OnBoardingScreen";
        QTest::newRow("login") << "/login" << "LoginScreen";
        QTest::newRow("main") << "/main" << "MainNavigation";
        // Routes must match exactly: an unknown path, an empty one and "/login/" with its extra
        // slash all give an empty type.
        QTest::newRow("unknown") << "/settings" << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("trailing slash") << "/login/" << "";
    }

    void routeTableNamesThreePages()
    {
        QFETCH(QString, route);
        QFETCH(QString, pageType);
        QCOMPARE(PageRegistry::instance()->pageTypeForRoute(route), pageType);
        // An unknown route still yields a URL, that of the not-found page, so there is something
        // to open.
        if (pageType.isEmpty())
            QCOMPARE(PageRegistry::instance()->routeUrl(route), PageRegistry::instance()->notFoundUrl());
    }

    void unknownRouteShowsPageNotFound()
    {
        call("pushNamed", QStringLiteral("/nowhere"));
        QCOMPARE(current()->objectName(), QStringLiteral("notFoundPage"));
        QQuickItem *text = findItem(current(), QStringLiteral("notFoundText"));
        QVERIFY(text);
        QCOMPARE(text->property("text").toString(), QStringLiteral("Page not found"));
    }

    void namedRoutesOpenTheirPages()
    {
        call("resetToNamed", QStringLiteral("/login"));
        // The login page is known by the typeName that placeholders bear, the main page below by
        // the object name of the real shell.
        QCOMPARE(current()->property("typeName").toString(), QStringLiteral("LoginScreen"));
        call("resetToNamed", QStringLiteral("/main"));
        QCOMPARE(current()->objectName(), QStringLiteral("mainNavigation"));
        // The second reset cleared the login page instead of stacking on it; a push would have
        // left 2.
        QCOMPARE(depth(), 1);
    }

    void unregisteredPageIsAPlaceholderBearingItsName_data()
    {
        QTest::addColumn<QString>("type");
        // The rows come from the registry's own list, so a type added there is tested without a
        // change here.
        for (const QString &type : PageRegistry::knownPageTypes())
            QTest::newRow(qPrintable(type)) << type;
    }

    void unregisteredPageIsAPlaceholderBearingItsName()
    {
        QFETCH(QString, type);
        // Each type gets the same two arguments, whether its real page would use them or not; they
        // must not keep the placeholder from opening.
        call("push", type, QVariantMap{{"adId", 3}, {"userId", 4}});
        QCOMPARE(current()->objectName(), QStringLiteral("placeholderPage"));
        QCOMPARE(current()->property("typeName").toString(), type);
        QQuickItem *label = findItem(current(), QStringLiteral("placeholderTypeName"));
        QCOMPARE(label->property("text").toString(), type);
    }

    void registeredPageGetsItsArgumentsWhateverTheOrder()
    {
        // Opened before its module registered it: a placeholder.
        call("push", QStringLiteral("AdDetailPage"), QVariantMap{{"adId", 7}});
        QCOMPARE(current()->objectName(), QStringLiteral("placeholderPage"));

        // The module lands later; the next opening is the real page with its arguments.
        PageRegistry::registerPage(QStringLiteral("AdDetailPage"), kDetail);
        // The type is looked up again at each push, so the earlier placeholder doesn't stick to
        // the name.
        call("push", QStringLiteral("AdDetailPage"), QVariantMap{{"adId", 12}, {"note", "سلام"}});
        QCOMPARE(current()->objectName(), QStringLiteral("testDetailPage"));
        QCOMPARE(current()->property("adId").toInt(), 12);
        QCOMPARE(current()->property("note").toString(), QStringLiteral("سلام"));
        // The placeholder opened first stays beneath the real page; registering a type doesn't
        // swap pages already on the stack.
        QCOMPARE(depth(), 2);
        QVERIFY(PageRegistry::instance()->isRegistered(QStringLiteral("AdDetailPage")));
        QVERIFY(!PageRegistry::instance()->isRegistered(QStringLiteral("UserProfilePage")));
    }

    void resultsGoBackToWhoeverPushed()
    {
        PageRegistry::registerPage(QStringLiteral("EditProfileScreen"), kDetail);
        // Puts a page at the bottom, since the first page can't be popped and the pushed one needs
        // something to go back to.
        call("resetTo", QStringLiteral("SettingsPage"));
        call("pushWithResult", QStringLiteral("EditProfileScreen"), QVariantMap{});
        QVERIFY(call("pop", true) == nullptr);
        QCOMPARE(results(), QStringList{"true"});

        // Going back without a result completes with none.
        call("pushWithResult", QStringLiteral("EditProfileScreen"), QVariantMap{});
        // An empty QVariant reaches QML as undefined, which the harness stores as "undefined".
        call("pop", QVariant());
        QCOMPARE(results(), (QStringList{"true", "undefined"}));

        // A page replaced or cleared away completes with none as well.
        call("pushWithResult", QStringLiteral("EditProfileScreen"), QVariantMap{});
        call("replace", QStringLiteral("LikesPage"), QVariantMap{});
        // The list grows by exactly one entry for each page that leaves, so a callback called
        // twice or not at all would show.
        QCOMPARE(results(), (QStringList{"true", "undefined", "undefined"}));
        call("pushWithResult", QStringLiteral("EditProfileScreen"), QVariantMap{});
        call("resetTo", QStringLiteral("AdsPage"));
        // The fourth entry comes from resetTo(), which clears the whole stack and must still
        // complete the waiting push.
        QCOMPARE(results().size(), 4);
        QCOMPARE(depth(), 1);
    }

    // A page is shown while it is on the stack, covered by another or not, and no longer from
    // the moment it is popped or replaced, although it is still there on its way out; any
    // item inside a page answers for its page, and an item outside the stack while it lives.
    void aPageIsShownWhileOnTheStack()
    {
        PageRegistry::registerPage(QStringLiteral("AdDetailPage"), kDetail);
        // Keeps a leaving page alive; without it the page could be destroyed before the checks
        // that it exists but is no longer shown.
        velmora::testing::holdExitTransitions(m_engine.get());
        QQuickItem *first = call("resetTo", QStringLiteral("AdsPage"));
        // A QPointer turns null when its item is destroyed, so QVERIFY(popped) after the pop
        // really tells that the page still lives; a raw pointer would dangle.
        QPointer<QQuickItem> popped = call("push", QStringLiteral("AdDetailPage"), QVariantMap{{"adId", 1}});
        QQuickItem *inside = qvariant_cast<QQuickItem *>(popped->property("contentItem"));
        QVERIFY(inside);
        QVERIFY(isShown(first));  // covered
        QVERIFY(isShown(popped));
        QVERIFY(isShown(inside));
        // The harness root contains the StackView and so belongs to no page; it counts as shown
        // simply because it exists.
        QVERIFY(isShown(m_stack));
        QVERIFY(!isShown(nullptr));

        call("pop", QVariant());
        QVERIFY(popped);  // on its way out
        QVERIFY(!isShown(popped));
        QVERIFY(!isShown(inside));
        // Stays valid as a raw pointer because this bottom page is never popped or replaced in the
        // test.
        QVERIFY(isShown(first));

        QPointer<QQuickItem> replaced = call("push", QStringLiteral("AdDetailPage"), QVariantMap{{"adId", 2}});
        QQuickItem *replacement = call("replace", QStringLiteral("LikesPage"), QVariantMap{});
        QVERIFY(replaced);
        QVERIFY(!isShown(replaced));
        QVERIFY(isShown(replacement));
    }

    void theFirstPageStays()
    {
        call("resetTo", QStringLiteral("AdsPage"));
        QVariant popped;
        // Invoked directly because call() would turn the false into a null item.
        QMetaObject::invokeMethod(m_stack, "pop", Q_RETURN_ARG(QVariant, popped), Q_ARG(QVariant, QVariant()));
        QCOMPARE(popped.toBool(), false);
        QCOMPARE(depth(), 1);
    }
};

// QTEST_MAIN supplies main() and creates the application object before initTestCase() runs.
QTEST_MAIN(TestNavigation)
#include "tst_navigation.moc"
