// The main navigation: five flat tabs, each page built on its first visit and kept, the
// support list's reloads, and tapped notifications shown through the dialog.
#include "core/navigation/page_registry.h"
#include "core/services/push_navigation_service.h"
#include "core/tts/tts_service.h"
#include "shell_test_support.h"

#include <QAccessible>
#include <QQmlComponent>
#include <QScopeGuard>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>

using namespace shelltest;
using velmora::navigation::PageRegistry;
using velmora::services::PushNavigationService;

// Tests drive the shell through its QML functions, object names and properties. init() readies the
// singletons and registry, but each test calls createShell() itself, so it can first arrange what
// the shell must meet at its creation, such as a notification already pending.
class TestMainNavigation : public QObject {
    Q_OBJECT

    std::unique_ptr<Platform> m_platform;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    // Owned by the fixture: create() leaves ownership with the caller, and setParentItem() sets
    // only the visual parent, so cleanup() deletes it by hand.
    QQuickItem *m_shell = nullptr;

    void createShell()
    {
        m_engine = std::make_unique<QQmlEngine>();
        prepareEngine(m_engine.get());
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(480, 860);
        mirrorWindow(m_engine.get(), m_window.get());
        QQmlComponent component(m_engine.get());
        // The inline source has no file behind it, hence the empty URL; MainNavigation is found
        // through its module import alone.
        component.setData("import Velmora.Widgets\nMainNavigation { width: 480; height: 860 }", QUrl());
        m_shell = qobject_cast<QQuickItem *>(component.create());
        // Null when the QML fails to load or its root is no item; the error string then carries
        // the QML messages into the test log.
        QVERIFY2(m_shell, qPrintable(component.errorString()));
        // Without a visual parent in the window the shell would be neither drawn nor reached by
        // input.
        m_shell->setParentItem(m_window->contentItem());
        m_window->show();
        // Taps and the first frame need an exposed window, so no test goes on before that.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get(), velmora::testing::kWaitTimeoutMs));
    }

    // QML functions take and return QVariant, so both index and result are wrapped. A slot that
    // holds no page converts to null, which the tests read as "not built yet".
    QQuickItem *pageAt(int index) const
    {
        QVariant page;
        QMetaObject::invokeMethod(m_shell, "pageAt", Q_RETURN_ARG(QVariant, page), Q_ARG(QVariant, index));
        return page.value<QQuickItem *>();
    }

    void tapTab(int index) { QVERIFY(shelltest::tap(findItem(m_shell, QStringLiteral("tabArea%1").arg(index)))); }

    // Gives -1 while the support page is not built, so a wait for 1 can start polling before the
    // page exists, and a missing page differs from one that never reloaded.
    int refreshCount() const { return pageAt(1) ? pageAt(1)->property("refreshCount").toInt() : -1; }

    // Searches from the window's content item, the shell's parent, so a dialog placed beside the
    // shell is counted too.
    QList<QObject *> dialogs() const { return findAllNamed(m_window->contentItem(), QStringLiteral("notificationDialog")); }

private Q_SLOTS:
    void initTestCase() { prepareApplication(); }

    // Runs before each test and each data row. The singletons live as long as the process, so
    // whatever an earlier test left in them has to be emptied here.
    void init()
    {
        m_platform = std::make_unique<Platform>();
        velmora::tts::TtsService::instance().resetForTesting();
        // The result is dropped on purpose: a notification left pending would open a dialog in the
        // next shell.
        PushNavigationService::I().takePending();
        PageRegistry::instance()->clearForTesting();
        // Only tabs 0, 1 and 3 get real test pages. AddPage and SettingsPage stay unregistered, so
        // that tabs 2 and 4 show the placeholders.
        PageRegistry::registerPage(QStringLiteral("AdsPage"), QUrl(QStringLiteral("qrc:/shelltest/pages/TestAdsPage.qml")));
        PageRegistry::registerPage(QStringLiteral("SupportListPage"),
                                   QUrl(QStringLiteral("qrc:/shelltest/pages/TestSupportListPage.qml")));
        PageRegistry::registerPage(QStringLiteral("FollowsPage"),
                                   QUrl(QStringLiteral("qrc:/shelltest/pages/TestFollowsPage.qml")));
    }

    // Takes things down in the reverse order of their making: the shell before its window, both
    // before the engine the QML objects depend on, and the platform last.
    void cleanup()
    {
        delete m_shell;
        m_shell = nullptr;
        m_window.reset();
        m_engine.reset();
        PageRegistry::instance()->clearForTesting();
        m_platform.reset();
    }

    void tabBarIsFlatRightToLeftAndInPersian()
    {
        createShell();
        // The zero-width non-joiner is written as an escape because it can't be seen in the
        // source; the comparison is exact, so a label without it fails.
        const QStringList labels = {"آگهی\u200Cها", "چت", "ثبت آگهی", "شبکه", "تنظیمات"};
        QQuickItem *bar = findItem(m_shell, QStringLiteral("mainTabBar"));
        QCOMPARE(bar->height(), 58.0);
        // Larger than any real position, so tab 0 passes the first comparison. After it each tab
        // must lie strictly further left: with a bar 480 wide, at 384, 288, 192, 96 and 0.
        qreal previousX = 1e9;
        for (int i = 0; i < 5; ++i) {
            QQuickItem *label = findItem(m_shell, QStringLiteral("tabLabel%1").arg(i));
            QCOMPARE(label->property("text").toString(), labels.at(i));
            QQuickItem *tab = findItem(m_shell, QStringLiteral("tab%1").arg(i));
            QCOMPARE(tab->width(), bar->width() / 5);  // equal items, the centre one too
            const qreal x = tab->mapToScene(QPointF()).x();
            QVERIFY2(x < previousX, "tab 0 is the rightmost");
            previousX = x;
        }
        const QColor selected = findItem(m_shell, QStringLiteral("tabLabel0"))->property("color").value<QColor>();
        QCOMPARE(selected, QColor("#2196F3"));
        const QColor other = findItem(m_shell, QStringLiteral("tabLabel2"))->property("color").value<QColor>();
        // rgb() reports an opaque alpha in its top byte, so black reads 0xFF000000 and the mask
        // leaves 0. The real alpha is checked next, rounded to a percentage because a stored
        // channel can't hold 0.62 exactly.
        QCOMPARE(other.rgb() & 0xFFFFFF, 0x000000u);
        QCOMPARE(qRound(other.alphaF() * 100), 62);
    }

    void pagesAreBuiltOnFirstVisitAndKept()
    {
        createShell();
        QVERIFY(pageAt(0));
        for (int i = 1; i < 5; ++i)
            QVERIFY2(!pageAt(i), "a tab never shown builds no page");

        QQuickItem *ads = pageAt(0);
        QQuickItem *list = findItem(ads, QStringLiteral("testAdsList"));
        // The scroll offset serves as a probe: a list built anew would not come back at 1500.
        list->setProperty("contentY", 1500);

        tapTab(3);
        QCOMPARE(m_shell->property("currentIndex").toInt(), 3);
        QQuickItem *follows = pageAt(3);
        QVERIFY(follows);
        // A plain tap opens the page at its first inner tab; highlightFollowsTheShownPage() passes
        // 1 instead.
        QCOMPARE(follows->property("initialTab").toInt(), 0);
        QVERIFY(!pageAt(1) && !pageAt(2) && !pageAt(4));

        tapTab(0);
        // Pointers are compared, so a new page of the same type would fail.
        QCOMPARE(pageAt(0), ads);
        QCOMPARE(pageAt(3), follows);
        QCOMPARE(list->property("contentY").toReal(), 1500.0);
        QVERIFY(!follows->isVisible());

        // Pages not registered yet stand as placeholders bearing their type names.
        tapTab(2);
        QCOMPARE(pageAt(2)->property("typeName").toString(), QStringLiteral("AddPage"));
        tapTab(4);
        QCOMPARE(pageAt(4)->property("typeName").toString(), QStringLiteral("SettingsPage"));
    }

    void supportListReloadsOnEntryAndOnRepeatedTap()
    {
        createShell();
        tapTab(1);
        QVERIFY(pageAt(1));
        // The reload on entry may come after the tap has returned, so it is polled for; the
        // repeated tap below has to count at once.
        QVERIFY(QTest::qWaitFor([&] { return refreshCount() == 1; }, velmora::testing::kWaitTimeoutMs));

        tapTab(1);  // selected: at once
        QCOMPARE(refreshCount(), 2);

        tapTab(0);
        tapTab(0);  // selected, but not the support tab: nothing
        // Gives a late reload time to show itself; without the pause the unchanged count might
        // only mean that the check came too early.
        velmora::testing::allowStrayEffects();
        QCOMPARE(refreshCount(), 2);

        tapTab(1);
        QVERIFY(QTest::qWaitFor([&] { return refreshCount() == 3; }, velmora::testing::kWaitTimeoutMs));
        // The wait above ends as soon as the count is 3, so a second reload for the same entry
        // would go unseen without this pause.
        velmora::testing::allowStrayEffects();
        QCOMPARE(refreshCount(), 3);
    }

    // A screen reader's user reads the tabs as page tabs, the shown one checked and
    // selected, and the page by its tab's name; the reader's press (the bus's Press action) acts once, as a tap does: the
    // support tab is shown and its list loads once; pressed again, it reloads once more.
    void aScreenReaderReadsAndPressesTheTabs()
    {
        QAccessible::setActive(true);
        // A failing check returns from the test at once; the guard still switches accessibility
        // off, so later tests don't inherit it.
        const auto inactive = qScopeGuard([] { QAccessible::setActive(false); });
        createShell();
        const auto tab = [this](int index) {
            return QAccessible::queryAccessibleInterface(findItem(m_shell, QStringLiteral("tabArea%1").arg(index)));
        };
        // Asks for both flags together; a tab without an interface counts as not selected instead
        // of crashing the test.
        const auto selected = [&](int index) {
            QAccessibleInterface *accessible = tab(index);
            return accessible && accessible->state().selected && accessible->state().checked;
        };
        for (int i = 0; i < 5; ++i) {
            QVERIFY(tab(i));
            QCOMPARE(tab(i)->role(), QAccessible::PageTab);
            QVERIFY(tab(i)->state().checkable);
            QVERIFY(tab(i)->state().selectable);
            QCOMPARE(selected(i), i == 0);
        }
        QCOMPARE(m_shell->property("title").toString(), QStringLiteral("آگهی\u200Cها"));

        QAccessibleActionInterface *press = tab(1)->actionInterface();
        QVERIFY(press);
        QVERIFY(press->actionNames().contains(QAccessibleActionInterface::pressAction()));
        press->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(QTest::qWaitFor([&] { return refreshCount() == 1; }, velmora::testing::kWaitTimeoutMs));
        QVERIFY(selected(1));
        QVERIFY(!selected(0));
        QCOMPARE(m_shell->property("title").toString(), QStringLiteral("چت"));
        velmora::testing::allowStrayEffects();
        // A press handled twice would show here: the second handling would find the tab already
        // selected and reload again, making 2.
        QCOMPARE(refreshCount(), 1);

        tab(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        velmora::testing::allowStrayEffects();
        QCOMPARE(refreshCount(), 2);
    }

    // The highlighted tab is always the shown page's, whichever way it was reached: a tap, or
    // the network page shown by a page of another tab ("بازگشت به آگهی‌های من" after an
    // edit, "آگهی‌های من" of the lost-answer dialog), and a tap after that.
    void highlightFollowsTheShownPage_data()
    {
        QTest::addColumn<int>("tappedFirst");
        QTest::newRow("from the settings tab") << 4;
        QTest::newRow("from the posting tab") << 2;
        // Tab 0 is shown from the start, so this first tap changes no page and must still leave
        // exactly one tab highlighted.
        QTest::newRow("from the ads tab, tapped again") << 0;
    }

    void highlightFollowsTheShownPage()
    {
        QFETCH(int, tappedFirst);
        createShell();
        // Collects every highlighted tab rather than the first found, so none at all or two at
        // once, such as 3 and 4, fail as well.
        const auto highlighted = [this] {
            QList<int> selected;
            for (int i = 0; i < 5; ++i) {
                if (findItem(m_shell, QStringLiteral("tab%1").arg(i))->property("selected").toBool())
                    selected.append(i);
            }
            return selected;
        };
        tapTab(tappedFirst);
        QCOMPARE(highlighted(), QList<int>{tappedFirst});

        QVariant page;
        const QVariantMap arguments{{QStringLiteral("initialTab"), 1}};
        // Names the page by type, not by index; the shell itself has to find that FollowsPage
        // belongs to tab 3.
        QVERIFY(QMetaObject::invokeMethod(m_shell, "showKeptPage", Q_RETURN_ARG(QVariant, page),
                                          Q_ARG(QVariant, QStringLiteral("FollowsPage")), Q_ARG(QVariant, arguments)));
        QCOMPARE(m_shell->property("currentIndex").toInt(), 3);
        // The caller must get the very page kept in the tab, not a second FollowsPage.
        QCOMPARE(page.value<QQuickItem *>(), pageAt(3));
        QCOMPARE(highlighted(), QList<int>{3});
        // Polled, since the label's colour may settle later than the selected flag.
        QTRY_COMPARE_WITH_TIMEOUT(findItem(m_shell, QStringLiteral("tabLabel3"))->property("color").value<QColor>(),
                                  QColor("#2196F3"), velmora::testing::kWaitTimeoutMs);

        // Tapping after the switch made by code shows that neither way stops the highlight from
        // following the other.
        tapTab(tappedFirst);
        QCOMPARE(highlighted(), QList<int>{tappedFirst});
        QCOMPARE(m_shell->property("currentIndex").toInt(), tappedFirst);
    }

    void aNotificationHandedOverEarlierIsShownOnceAfterTheFirstFrame()
    {
        PushNavigationService::I().setFromLocalTapPayload(QStringLiteral(R"({"title":"پیش از باز شدن"})"));
        // Spends the announcement while no shell exists, so the dialog can only come from the
        // notification still pending in the service.
        QCoreApplication::processEvents();  // announced to nobody
        createShell();
        QVERIFY(QTest::qWaitFor([&] { return dialogs().size() == 1; }, velmora::testing::kWaitTimeoutMs));
        QCOMPARE(findItem(m_window->contentItem(), QStringLiteral("notificationTitle"))->property("text").toString(),
                 QStringLiteral("پیش از باز شدن"));
        velmora::testing::allowStrayEffects(300);
        QCOMPARE(dialogs().size(), 1);
        // Showing it must also take it from the service, or it would remain to be shown again.
        QVERIFY(!PushNavigationService::I().hasPending());

        // One handed over while the shell is shown comes through the announcement.
        PushNavigationService::I().setFromLocalTapPayload(QStringLiteral("دومی"));
        // The first dialog is still open, so the count rises to 2. This payload is plain text, not
        // JSON, and must open a dialog all the same.
        QVERIFY(QTest::qWaitFor([&] { return dialogs().size() == 2; }, velmora::testing::kWaitTimeoutMs));
    }
};

// The Q_OBJECT class is defined in a .cpp, so its moc output has to be included after it.
QTEST_MAIN(TestMainNavigation)
#include "tst_main_navigation.moc"
