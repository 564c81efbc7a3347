// The shared views: the app bar, the frosted surface's fallback, the offline indicator with
// its snack bar, laid over every page and popup by the root view.
#include "core/auth/auth_controller.h"
#include "core/navigation/app_session.h"
#include "core/navigation/page_registry.h"
#include "core/widgets/connectivity_watcher.h"
#include "shell_test_support.h"

#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickView>
#include <QQuickWindow>
#include <QTest>

using namespace shelltest;
using velmora::widgets::ConnectivityWatcher;

namespace {

// Loads small QML scenes around the shared widgets, and in the last test the application's own
// root view, into a real window, then finds items by object name, reads their properties and taps
// them. Scenes go through load(), which builds a new engine, window and root item, while init()
// and cleanup() put a new Platform around each run. The connectivity tests push events into that
// Platform and watch the indicator follow. Changes that take time are awaited by condition, and
// display times are checked against a lower bound only, so a slow machine does not fail them.
const char *kBackHarness = R"(
import QtQuick
import QtQuick.Controls
import Velmora.Navigation
import Velmora.Widgets
StackView {
    id: stack
    width: 480; height: 860
    property int backs: 0
    property bool custom: false
    Component.onCompleted: { Navigator.stack = stack; Navigator.push("AdsPage", {}); stack.push(page) }
    Component {
        id: page
        Item {
            CustomAppBar {
                width: parent.width
                title: "صفحه"
                backAction: stack.custom ? function () { stack.backs += 1 } : null
            }
        }
    }
}
)";

// Three bars lie over one orange item, 60 apart so that they do not overlap at their height of 58.
// Only the middle one asks for blur and names a backdrop. The aliases let the test fetch each bar
// as a property of the root.
const char *kBackgroundHarness = R"(
import QtQuick
import Velmora.Widgets
Item {
    width: 480; height: 300
    property alias solid: solid
    property alias frosted: frosted
    property alias custom: custom
    Rectangle { id: content; anchors.fill: parent; color: "orange" }
    CustomAppBar { id: solid; width: parent.width; title: "a" }
    CustomAppBar { id: frosted; y: 60; width: parent.width; title: "b"; blurBackground: true; backdrop: content }
    CustomAppBar { id: custom; y: 120; width: parent.width; title: "c"; backgroundColor: "#123456" }
}
)";

}  // namespace

// The members are shared by load(), the tests and cleanup(). A test that never calls load() leaves
// the engine, window and root empty, which cleanup() tolerates.
class TestSharedViews : public QObject {
    Q_OBJECT

    std::unique_ptr<Platform> m_platform;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    // Owned by this class although it is a plain pointer: load() gives it only a visual parent,
    // and a visual parent does not delete its children.
    QQuickItem *m_root = nullptr;

    // Returns null after logging the reason, so callers wrap it in QVERIFY and stop there. If only
    // the exposure fails, m_root is already set and cleanup() still deletes it.
    QQuickItem *load(const QByteArray &qml)
    {
        m_engine = std::make_unique<QQmlEngine>();
        prepareEngine(m_engine.get());
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(480, 860);
        mirrorWindow(m_engine.get(), m_window.get());
        QQmlComponent component(m_engine.get());
        component.setData(qml, QUrl());
        m_root = qobject_cast<QQuickItem *>(component.create());
        // Null covers both a component that failed to build and a root object that is not an item.
        if (!m_root) {
            qWarning().noquote() << component.errorString();
            return nullptr;
        }
        // Without a place under the content item the scene would belong to no window, and would be
        // neither drawn nor reachable by taps.
        m_root->setParentItem(m_window->contentItem());
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get(), velmora::testing::kWaitTimeoutMs)) {
            qWarning("the window was never shown");
            return nullptr;
        }
        return m_root;
    }

private Q_SLOTS:
    void initTestCase() { prepareApplication(); }

    // Table-driven tests get a new Platform for each row, so no connectivity state or stored value
    // carries over.
    void init() { m_platform = std::make_unique<Platform>(); }

    // The order matters: items go before the window that shows them and the engine that created
    // them. The Platform goes last, because an indicator in the scene listens to its connectivity
    // stream until it is deleted.
    void cleanup()
    {
        delete m_root;
        m_root = nullptr;
        m_window.reset();
        m_engine.reset();
        velmora::navigation::PageRegistry::instance()->clearForTesting();
        m_platform.reset();
    }

    // The reserved width is 56 for up to one button, 88 for two and 112 from three on, so the
    // fourth button adds nothing.
    void appBarReservesRoomForItsLeadingPart_data()
    {
        QTest::addColumn<QString>("leading");
        QTest::addColumn<bool>("backButton");
        QTest::addColumn<qreal>("width");
        const QString button = QStringLiteral("ToolButton { text: \"x\" }");
        QTest::newRow("none: the back button") << QString() << true << 56.0;
        // The width stays 56 even with the back button switched off, so the room is kept when
        // nothing fills it.
        QTest::newRow("empty list: nothing") << QStringLiteral("showBackButton: false") << false << 56.0;
        QTest::newRow("one") << QStringLiteral("leading: [%1]").arg(button) << false << 56.0;
        // arg() replaces every %1 in the text, so a single argument fills in all the buttons of
        // the list.
        QTest::newRow("two") << QStringLiteral("leading: [%1, %1]").arg(button) << false << 88.0;
        QTest::newRow("three") << QStringLiteral("leading: [%1, %1, %1]").arg(button) << false << 112.0;
        QTest::newRow("four") << QStringLiteral("leading: [%1, %1, %1, %1]").arg(button) << false << 112.0;
    }

    void appBarReservesRoomForItsLeadingPart()
    {
        QFETCH(QString, leading);
        QFETCH(bool, backButton);
        QFETCH(qreal, width);
        QVERIFY(load(QStringLiteral("import QtQuick.Controls\nimport Velmora.Widgets\n"
                                    "CustomAppBar { width: 480; title: \"عنوان\"; %1 }")
                         .arg(leading)
                         .toUtf8()));
        QCOMPARE(m_root->height(), 58.0);
        QCOMPARE(findItem(m_root, QStringLiteral("appBarLeading"))->width(), width);
        QCOMPARE(findItem(m_root, QStringLiteral("appBarBackButton"))->isVisible(), backButton);
        // Right to left: the leading part sits at the right edge.
        QQuickItem *leadingPart = findItem(m_root, QStringLiteral("appBarLeading"));
        // Maps the right edge of the leading part into the window: 480 is the full width, so
        // nothing lies between it and the border.
        QCOMPARE(leadingPart->mapToScene(QPointF(leadingPart->width(), 0)).x(), 480.0);
    }

    // One page is pushed through Navigator and the page with the bar on top of it, hence a depth
    // of 2. A custom action replaces closing altogether: it counts one call and leaves the depth
    // alone. With the action back at null, the same button closes the page.
    void backButtonClosesThePageOrRunsBackAction()
    {
        QVERIFY(load(kBackHarness));
        QCOMPARE(m_root->property("depth").toInt(), 2);
        // Waits for the push transition to end, so the button is tapped at its final place.
        QVERIFY(QTest::qWaitFor([&] { return !m_root->property("busy").toBool(); }, velmora::testing::kWaitTimeoutMs));
        m_root->setProperty("custom", true);
        QVERIFY(tap(findItem(m_root->property("currentItem").value<QQuickItem *>(), QStringLiteral("appBarBackButton"))));
        QCOMPARE(m_root->property("backs").toInt(), 1);
        QCOMPARE(m_root->property("depth").toInt(), 2);

        m_root->setProperty("custom", false);
        QVERIFY(tap(findItem(m_root->property("currentItem").value<QQuickItem *>(), QStringLiteral("appBarBackButton"))));
        QCOMPARE(m_root->property("depth").toInt(), 1);
    }

    void longTitleIsOneLineWithAnEllipsis()
    {
        QVERIFY(load("import Velmora.Widgets\nCustomAppBar { width: 320; centerTitle: true; title: \""
                     + QStringLiteral("عنوانی بسیار بلند که در یک خط جا نمی‌شود و باید کوتاه شود تا نوار به‌هم نریزد")
                           .toUtf8()
                     + "\" }"));
        QQuickItem *title = findItem(m_root, QStringLiteral("appBarTitle"));
        // truncated is true only if the text was really cut, so this also proves that the title is
        // too long for a bar 320 wide; without that the single line would show nothing.
        QVERIFY(title->property("truncated").toBool());
        QCOMPARE(title->property("lineCount").toInt(), 1);
        QCOMPARE(title->property("font").value<QFont>().pixelSize(), 16);
        QCOMPARE(title->property("color").value<QColor>(), QColor(Qt::black));
    }

    void backgroundIsSolidOrFrostedWithTheTintAlone()
    {
        QVERIFY(load(kBackgroundHarness));
        // Reads an alias of the harness root, which gives the bar itself; the searches below then
        // stay inside that one bar, since all three use the same object names.
        auto bar = [&](const char *name) { return m_root->property(name).value<QQuickItem *>(); };
        QCOMPARE(findItem(bar("solid"), "appBarSolidBackground")->property("color").value<QColor>(), QColor("#F2F3F5"));
        QCOMPARE(findItem(bar("custom"), "appBarSolidBackground")->property("color").value<QColor>(), QColor("#123456"));
        QQuickItem *frosted = findItem(bar("frosted"), "appBarFrostedBackground");
        QVERIFY(frosted->isVisible());
        QVERIFY(!findItem(bar("frosted"), "appBarSolidBackground")->isVisible());
        // The tests' software scene graph cannot blur: the tint alone is drawn.
        QCOMPARE(frosted->property("blurring").toBool(), false);
        // The tint stays translucent even when nothing is blurred, so the content behind the bar
        // can still show through.
        QVERIFY(findItem(frosted, "frostedTint")->property("color").value<QColor>().alphaF() < 1.0);
    }

    void offlineMeansEveryEntryIsNone_data()
    {
        QTest::addColumn<QStringList>("kinds");
        QTest::addColumn<bool>("offline");
        // An empty list counts as offline too: no entry in it names a connection.
        QTest::newRow("no entries") << QStringList() << true;
        QTest::newRow("none") << QStringList{"none"} << true;
        QTest::newRow("all none") << QStringList{"none", "none"} << true;
        QTest::newRow("wifi") << QStringList{"wifi"} << false;
        // One entry other than none is enough to be online, wherever it stands in the list.
        QTest::newRow("cable beside none") << QStringList{"none", "ethernet"} << false;
        QTest::newRow("mobile") << QStringList{"mobile"} << false;
        QTest::newRow("vpn") << QStringList{"vpn"} << false;
    }

    void offlineMeansEveryEntryIsNone()
    {
        QFETCH(QStringList, kinds);
        QFETCH(bool, offline);
        QCOMPARE(ConnectivityWatcher::isOfflineEvent(kinds), offline);
    }

    // Each message gets its whole time on screen: those shown meanwhile wait their turn, in
    // order. Only what still matters waits: a source's new message replaces its waiting one,
    // the same text waits once, the queue is bounded (the oldest goes), and hiding drops
    // everything.
    void snackBarsTakeTurns()
    {
        // The QML functions give C++ a way to the SnackBar calls. An empty source is false in
        // JavaScript, so the message is then sent with a duration alone and belongs to no source.
        QVERIFY(load("import QtQuick\nimport Velmora.Widgets\nItem { width: 480; height: 860\n"
                     "  function show(text, ms, source) { SnackBar.show(text, source ? { duration: ms, source: source }"
                     " : { duration: ms }) }\n"
                     "  function hide() { SnackBar.hide() }\n  SnackBarHost {} }"));
        QQuickItem *snack = findItem(m_root, QStringLiteral("snackBar"));
        QQuickItem *text = findItem(snack, QStringLiteral("snackBarText"));
        auto show = [&](const QString &message, int ms, const QString &source = {}) {
            // Untyped QML function parameters are seen from C++ as QVariant, so each argument has
            // to be wrapped as one or the call finds no match.
            QMetaObject::invokeMethod(m_root, "show", Q_ARG(QVariant, message), Q_ARG(QVariant, ms),
                                      Q_ARG(QVariant, source));
        };
        // Folds visibility and text into one value: an empty string means that no message is on
        // screen, whatever text the hidden bar still holds.
        auto shown = [&] { return snack->isVisible() ? text->property("text").toString() : QString(); };
        // The texts shown from now until the bar is empty, in order.
        auto shownUntilEmpty = [&] {
            QStringList seen{shown()};
            // QVERIFY returns without a value when it fails, which a lambda returning a list
            // cannot do, so it sits in an inner lambda that returns nothing.
            [&] { QVERIFY(QTest::qWaitFor([&] {
                if (shown() != seen.last())
                    seen.append(shown());
                return shown().isEmpty();
            }, velmora::testing::kWaitTimeoutMs)); }();
            // Drops the empty text that ended the wait, and also the first entry if nothing was
            // showing at the start.
            seen.removeAll(QString());
            return seen;
        };

        QElapsedTimer clock;
        // Started before the first message is shown, so the time measured below covers its whole
        // stay. The bound of 570 is 600 less 5%.
        clock.start();
        show(QStringLiteral("اول"), 600);
        show(QStringLiteral("دوم"), 600);
        QCOMPARE(shown(), QStringLiteral("اول"));
        QVERIFY(QTest::qWaitFor([&] { return shown() == QStringLiteral("دوم"); }, velmora::testing::kWaitTimeoutMs));
        QVERIFY(clock.elapsed() >= 570);  // the first had its time (a timer may end up to 5% early)
        QCOMPARE(shownUntilEmpty(), (QStringList{QStringLiteral("دوم")}));

        // A source's newer message replaces its waiting one; the same text waits once.
        show(QStringLiteral("اول"), 300);
        show(QStringLiteral("حذف ناموفق بود."), 300, QStringLiteral("list"));
        // The final order tells how replacing works: the new message from "list" does not take
        // over the place of the old one but joins at the end, behind this text.
        show(QStringLiteral("تکراری"), 300);
        show(QStringLiteral("تکراری"), 300);
        show(QStringLiteral("حذف شد."), 300, QStringLiteral("list"));
        QCOMPARE(shownUntilEmpty(), (QStringList{QStringLiteral("اول"), QStringLiteral("تکراری"),
                                                 QStringLiteral("حذف شد.")}));

        // At most three wait: the newest.
        show(QStringLiteral("اول"), 300);
        // The message already on screen does not count towards the three. The first three of these
        // fill the queue, and 4, 5 and 6 then push out 1, 2 and 3 in turn.
        for (int i = 1; i <= 6; ++i)
            show(QStringLiteral("پیام %1").arg(i), 300);
        QCOMPARE(shownUntilEmpty(), (QStringList{QStringLiteral("اول"), QStringLiteral("پیام 4"),
                                                 QStringLiteral("پیام 5"), QStringLiteral("پیام 6")}));

        // Hiding ends the one on screen and drops what waits; the next message shows at once.
        show(QStringLiteral("اول"), 60000);
        // The message before this one would stay for a minute, so only hide() can be what clears
        // the bar in this test.
        show(QStringLiteral("دوم"), 300);
        QMetaObject::invokeMethod(m_root, "hide");
        QCOMPARE(shown(), QString());
        // Gives a message wrongly left in the queue, or a leftover timer, the chance to show
        // itself before the bar is checked again.
        velmora::testing::allowStrayEffects();
        QCOMPARE(shown(), QString());
        show(QStringLiteral("سوم"), 300);
        QCOMPARE(shown(), QStringLiteral("سوم"));
    }

    void indicatorFollowsConnectivityWithOneSubscription()
    {
        QVERIFY(load("import QtQuick\nimport Velmora.Widgets\nItem { width: 480; height: 860\n"
                     "  function showOther() { SnackBar.show(\"دیگر\", { duration: 300 }) }\n"
                     "  function hideAll() { SnackBar.hide() }\n"
                     "  InternetFloatingButton { objectName: \"indicator\" }\n  SnackBarHost {} }"));
        QQuickItem *indicator = findItem(m_root, QStringLiteral("indicator"));
        // Events pushed before the indicator subscribes might be missed, so the test waits for the
        // listener first.
        QVERIFY(QTest::qWaitFor([&] { return m_platform->connectivity->listening(); }, velmora::testing::kWaitTimeoutMs));
        QVERIFY(!indicator->isVisible());
        QCOMPARE(indicator->width(), 0.0);

        // The list alternates between offline and online, so each push has to flip the indicator
        // and no wait can pass on the previous state. It ends offline because the position and tap
        // checks below need a visible button.
        for (const QStringList &kinds : {QStringList{"none"}, QStringList{"wifi"}, QStringList{}, QStringList{"ethernet"},
                                          QStringList{"none", "none"}}) {
            m_platform->connectivity->push(kinds);
            const bool offline = ConnectivityWatcher::isOfflineEvent(kinds);
            QVERIFY(QTest::qWaitFor([&] { return indicator->isVisible() == offline; }, velmora::testing::kWaitTimeoutMs));
        }
        // Counted after five events: following them must not have created further watchers.
        QCOMPARE(indicator->findChildren<ConnectivityWatcher *>().size(), 1);

        // Offline: a round red button 60 across, 20 from the left and 180 from the bottom.
        QCOMPARE(indicator->width(), 60.0);
        const QPointF topLeft = indicator->mapToScene(QPointF());
        QCOMPARE(topLeft.x(), 20.0);
        // The bottom edge is the top plus the height of 60, and has to come to 680.
        QCOMPARE(topLeft.y() + 60.0, 860.0 - 180.0);

        // A tap says so at once, even while another message has the bar; that one has its
        // whole time afterwards.
        QMetaObject::invokeMethod(m_root, "showOther");
        QVERIFY(tap(findItem(m_root, QStringLiteral("offlineButtonArea"))));
        QQuickItem *bar = findItem(m_root, QStringLiteral("snackBar"));
        QCOMPARE(findItem(bar, QStringLiteral("snackBarText"))->property("text").toString(),
                 QStringLiteral("No internet connection!"));
        // The other message had only 300 ms and was interrupted, yet its text returns once the
        // offline notice is over.
        QVERIFY(QTest::qWaitFor([&] {
            return findItem(bar, QStringLiteral("snackBarText"))->property("text").toString() == QStringLiteral("دیگر");
        }, velmora::testing::kWaitTimeoutMs));
        // Clears the bar so that the measurement below starts with nothing on screen or waiting.
        QMetaObject::invokeMethod(m_root, "hideAll");

        // A tap says so for 2 seconds (a timer may end up to 5% early).
        QElapsedTimer shownFor;
        shownFor.start();
        QVERIFY(tap(findItem(m_root, QStringLiteral("offlineButtonArea"))));
        QQuickItem *snack = findItem(m_root, QStringLiteral("snackBar"));
        QVERIFY(snack->isVisible());
        QCOMPARE(findItem(snack, QStringLiteral("snackBarText"))->property("text").toString(),
                 QStringLiteral("No internet connection!"));
        QVERIFY(QTest::qWaitFor([&] { return !snack->isVisible(); }, velmora::testing::kWaitTimeoutMs));
        // The bound is 2000 ms less 5%; on failure the measured time is printed.
        QVERIFY2(shownFor.elapsed() >= 1900, qPrintable(QString::number(shownFor.elapsed())));

        // Gone with its view: the platform stream is no longer listened to.
        delete m_root;
        // cleanup() deletes m_root again, so it must be null once the test has deleted it itself.
        m_root = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return !m_platform->connectivity->listening(); }, velmora::testing::kWaitTimeoutMs));
    }

    void indicatorFloatsOverPagesAndPopups()
    {
        // Nothing left in the secure store can then influence the page the root view opens on; the
        // dialog below is meant to lie over the onboarding page.
        m_platform->secure->values.clear();
        velmora::AuthController auth(velmora::ApiService(QStringLiteral("http://127.0.0.1:9/api/v1/")));
        velmora::navigation::AppSession::instance()->setAuthController(&auth);
        // Done before the root view is loaded, so that its pages can already be looked up in the
        // registry.
        velmora::navigation::PageRegistry::registerShellPages();
        QQuickView view;
        prepareEngine(view.engine());
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(480, 860);
        view.setSource(QUrl(QStringLiteral("qrc:/Velmora/Routes/Main.qml")));
        QCOMPARE(view.status(), QQuickView::Ready);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view, velmora::testing::kWaitTimeoutMs));

        // A modal dialog over the onboarding page.
        QQmlComponent dialogComponent(view.engine());
        dialogComponent.setData("import QtQuick.Controls\nDialog { modal: true; width: 400; height: 700; "
                                "title: \"برگه\"; standardButtons: Dialog.Ok }",
                                QUrl());
        QObject *dialog = dialogComponent.create();
        QVERIFY(dialog);
        // The dialog was created by hand, so its lifetime has to be settled: with the root object
        // as its QObject parent it is deleted together with the view.
        QQmlEngine::setObjectOwnership(dialog, QQmlEngine::JavaScriptOwnership);
        dialog->setParent(view.rootObject());
        // For a popup the parent property is the item it is shown in, which is separate from the
        // QObject parent set above; both are needed.
        dialog->setProperty("parent", QVariant::fromValue(view.rootObject()));
        QMetaObject::invokeMethod(dialog, "open");
        QVERIFY(QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }, velmora::testing::kWaitTimeoutMs));

        // Sent only after the dialog is fully open, so the indicator has to appear over a popup
        // that is already there.
        m_platform->connectivity->push({QStringLiteral("none")});
        QQuickItem *indicator = findItem(view.contentItem(), QStringLiteral("internetFloatingButton"));
        QVERIFY(QTest::qWaitFor([&] { return indicator->isVisible(); }, velmora::testing::kWaitTimeoutMs));

        // It is stacked over the overlay that holds the popup, and takes the tap despite the
        // modal dialog.
        QQuickItem *layer = findItem(view.contentItem(), QStringLiteral("rootOverlayLayer"));
        auto *popupItem = dialog->property("contentItem").value<QQuickItem *>();
        QVERIFY(popupItem);
        QQuickItem *overlay = popupItem;
        // Climbs from the dialog's content to the ancestor directly under the window's content
        // item, which is the overlay. The loop also stops when the parents run out, and the check
        // after it then fails.
        while (overlay->parentItem() && overlay->parentItem() != view.contentItem())
            overlay = overlay->parentItem();
        QCOMPARE(overlay->parentItem(), view.contentItem());
        QCOMPARE(layer->parentItem(), view.contentItem());
        // Comparing z says something only between siblings, which is why both parents are checked
        // first.
        QVERIFY(layer->z() > overlay->z());
        QQuickItem *snack = findItem(view.contentItem(), QStringLiteral("snackBar"));
        QVERIFY(!snack->isVisible());
        QVERIFY(tap(findItem(view.contentItem(), QStringLiteral("offlineButtonArea"))));
        QVERIFY(snack->isVisible());
        // The tap reached the button without closing the dialog, so the layer above took it and
        // the popup was left alone.
        QVERIFY(dialog->property("opened").toBool());
        // The session was given the address of a local controller, so it is detached before that
        // controller goes out of scope.
        velmora::navigation::AppSession::instance()->setAuthController(nullptr);
    }
};

// Unlike the push tests, these need a full GUI application, since they open windows.
QTEST_MAIN(TestSharedViews)
#include "tst_shared_views.moc"
