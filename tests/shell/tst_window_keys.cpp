// The window's keyboard rules where the focus could be lost or doubled: a sheet that closes
// gives the keyboard back to the control that opened it (or its neighbour when that one is
// gone), a control that hides, disables or removes itself hands the keyboard to a neighbour,
// and Enter or Space held down, or let go on another control than where it went down, presses
// nothing more. A small window of standard controls with the root view's WindowKeys, drawn in
// the application's style (whose sheets take time to close).
#include "shell_test_support.h"

#include <QAccessible>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QTest>

using namespace shelltest;
using velmora::testing::waitUntil;

namespace {

const char *kHarness = R"(
import QtQuick
import QtQuick.Controls
import Velmora.Widgets
Item {
    id: root
    width: 480; height: 860
    property int clicks: 0
    property int taps: 0
    WindowKeys {}
    Column {
        objectName: "column"
        Button { objectName: "first"; text: "first" }
        Button { objectName: "opener"; text: "open"; onClicked: sheet.open() }
        Button { objectName: "selfDisabling"; text: "disable"; onClicked: enabled = false }
        Button { objectName: "selfHiding"; text: "hide"; onClicked: visible = false }
        Repeater {
            model: ListModel { id: rows; ListElement { name: "a" } ListElement { name: "b" } ListElement { name: "c" } }
            Button {
                required property string name
                required property int index
                objectName: "row_" + name
                text: name
                onClicked: rows.remove(index)
            }
        }
        TextField {
            objectName: "field"
            Keys.onReturnPressed: counted.forceActiveFocus(Qt.TabFocusReason)
        }
        Button { objectName: "counted"; id: counted; text: "count"; onClicked: root.clicks += 1 }
        Rectangle {
            objectName: "drawn"
            width: 80; height: 40
            TapArea { objectName: "drawnTap"; text: "drawn"; onActivated: root.taps += 1 }
        }
        Button { objectName: "last"; text: "last" }
        ListView {
            id: list
            objectName: "list"
            width: 300; height: 200
            clip: true
            activeFocusOnTab: count > 0
            model: 50
            delegate: Rectangle {
                required property int index
                objectName: "listRow" + index
                width: 300; height: 40
                TapArea { view: list }
            }
        }
        Button { objectName: "afterList"; text: "after" }
        ListView {
            id: headed
            objectName: "headed"
            width: 300; height: 200
            clip: true
            activeFocusOnTab: count > 0
            currentIndex: -1
            model: ListModel {
                id: headedRows
                ListElement { name: "x" } ListElement { name: "y" } ListElement { name: "z" }
            }
            header: Button { objectName: "headerButton"; text: "header" }
            footer: Button { objectName: "footerButton"; text: "footer" }
            delegate: Rectangle {
                required property string name
                objectName: "headedRow_" + name
                width: 300; height: 40
                TapArea { view: headed; text: parent.name }
            }
        }
        Button { objectName: "afterHeaded"; text: "after headed" }
    }
    Popup {
        id: sheet
        objectName: "sheet"
        y: 400; width: 300; height: 300
        modal: true
        focus: true
        Column {
            Button { objectName: "sheetFirst"; text: "in"; focus: true; onClicked: inner.open() }
            Button { objectName: "sheetClose"; text: "close"; onClicked: sheet.close() }
            Button {
                objectName: "sheetRemovesOpener"; text: "remove"
                onClicked: { root.openerGone(); sheet.close() }
            }
        }
    }
    Popup {
        id: inner
        objectName: "inner"
        y: 500; width: 200; height: 100
        modal: true
        focus: true
        Button { objectName: "innerClose"; text: "close"; focus: true; onClicked: inner.close() }
    }
    function reloadHeaded() {
        headedRows.clear()
        headedRows.append({ name: "p" })
        headedRows.append({ name: "q" })
    }
    function openerGone() { const o = findChildByName(root, "opener"); if (o) o.destroy() }
    function findChildByName(item, name) {
        for (let i = 0; i < item.children.length; ++i) {
            const c = item.children[i]
            if (c.objectName === name)
                return c
            const found = findChildByName(c, name)
            if (found)
                return found
        }
        return null
    }
}
)";

// Every kind of button a screen reader may press through the bus, each counting its clicks.
const char *kPressHarness = R"(
import QtQuick
import QtQuick.Controls
import Velmora.Widgets
Item {
    width: 480; height: 860
    WindowKeys {}
    Column {
        Button { objectName: "button"; text: "button"; property int clicks: 0; onClicked: clicks += 1 }
        ToolButton { objectName: "toolButton"; text: "tool"; property int clicks: 0; onClicked: clicks += 1 }
        RoundButton { objectName: "roundButton"; text: "round"; property int clicks: 0; onClicked: clicks += 1 }
        Button {
            objectName: "checkableButton"; text: "checkable"; checkable: true
            property int clicks: 0; onClicked: clicks += 1
        }
        CheckBox { objectName: "checkBox"; text: "check"; property int clicks: 0; onClicked: clicks += 1 }
        Switch { objectName: "switch"; text: "switch"; property int clicks: 0; onClicked: clicks += 1 }
        ItemDelegate { objectName: "delegate"; text: "row"; width: 200; property int clicks: 0; onClicked: clicks += 1 }
        Rectangle {
            width: 80; height: 40
            TapArea { objectName: "drawn"; text: "drawn"; property int clicks: 0; onActivated: clicks += 1 }
            TapArea {
                objectName: "drawnToggle"; text: "toggle"; property int clicks: 0; property bool on: false
                readOnOff: true; readOn: on; onActivated: { clicks += 1; on = !on }
            }
            TapArea {
                objectName: "drawnRefused"; text: "refused"; property int clicks: 0
                readOnOff: true; readOn: false; onActivated: clicks += 1
            }
        }
        Rectangle {
            width: 80; height: 40
            TabArea { objectName: "tab"; text: "tab"; property int clicks: 0; onActivated: clicks += 1 }
        }
        Button {
            objectName: "disabled"; text: "disabled"; enabled: false
            property int clicks: 0; onClicked: clicks += 1
        }
        Button {
            objectName: "ownAnswer"; text: "own"
            property int clicks: 0
            Accessible.onPressAction: clicks += 1
            onClicked: clicks += 100
        }
    }
}
)";

// The same rules where the window has a stack of pages (and the navigator's Escape): a page
// with a sheet over which a question opens, a list whose rows open a sheet, and a second page
// with a sheet of its own that closes as its page is popped.
const char *kPagesHarness = R"(
import QtQuick
import QtQuick.Controls
import Velmora.Navigation
import Velmora.Widgets
Item {
    id: root
    width: 480; height: 860
    property int opens: 0
    property int sheetPresses: 0
    property int rowIndex: -1
    property ListModel rowModel: ListModel {
        ListElement { name: "a" } ListElement { name: "b" } ListElement { name: "c" }
    }
    WindowKeys { stack: stack }
    StackView {
        id: stack
        objectName: "stack"
        anchors.fill: parent
        initialItem: firstPage
        Component.onCompleted: Navigator.stack = stack
    }
    Component {
        id: firstPage
        Page {
            objectName: "firstPage"
            Column {
                Button { objectName: "top"; text: "top" }
                Button { objectName: "sheetOpener"; text: "sheet"; onClicked: { root.opens += 1; sheet.open() } }
                Button { objectName: "pageOpener"; text: "page"; onClicked: stack.push(secondPage) }
                ListView {
                    id: rows
                    objectName: "rows"
                    width: 300; height: 160
                    activeFocusOnTab: count > 0
                    model: root.rowModel
                    delegate: Rectangle {
                        required property string name
                        required property int index
                        objectName: "row_" + name
                        width: 300; height: 40
                        TapArea { view: rows; text: parent.name; onActivated: { root.rowIndex = parent.index; rowSheet.open() } }
                    }
                }
                Button { objectName: "afterRows"; text: "after" }
            }
        }
    }
    Component {
        id: secondPage
        Page {
            objectName: "secondPage"
            Column {
                Button { objectName: "secondFirst"; text: "second" }
                Button { objectName: "pageSheetOpener"; text: "open"; onClicked: pageSheet.open() }
            }
            Popup {
                id: pageSheet
                objectName: "pageSheet"
                y: 400; width: 300; height: 200
                modal: true
                focus: true
                Button { objectName: "popPage"; text: "back"; focus: true; onClicked: { pageSheet.close(); stack.pop() } }
            }
        }
    }
    Popup {
        id: sheet
        objectName: "sheet"
        y: 400; width: 300; height: 300
        modal: true
        focus: true
        Button { objectName: "sheetAsks"; text: "ask"; focus: true; onClicked: { root.sheetPresses += 1; question.open() } }
    }
    Popup {
        id: question
        objectName: "question"
        y: 500; width: 200; height: 100
        modal: true
        focus: true
        Button { objectName: "questionClose"; text: "close"; focus: true; onClicked: question.close() }
    }
    Popup {
        id: rowSheet
        objectName: "rowSheet"
        y: 400; width: 300; height: 200
        modal: true
        focus: true
        Button {
            objectName: "removeRow"; text: "remove"; focus: true
            onClicked: { root.rowModel.remove(root.rowIndex); rowSheet.close() }
        }
    }
}
)";

}  // namespace

class TestWindowKeys : public QObject {
    Q_OBJECT

    std::unique_ptr<Platform> m_platform;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QQuickItem *m_root = nullptr;

    QQuickItem *item(const QString &name) { return findItem(m_root, name); }
    QObject *popup(const QString &name) { return findNamed(m_root, name); }
    // The name of what has the keyboard (a drawn control's tap target goes by its control's).
    QString focused() const
    {
        QQuickItem *focus = m_window->activeFocusItem();
        if (focus && focus->objectName() == QLatin1String("keyboardTap")) {
            while (focus->parentItem() && (focus->objectName().isEmpty() || focus->objectName() == QLatin1String("keyboardTap")))
                focus = focus->parentItem();
        }
        return focus ? focus->objectName() : QString();
    }
    // The focus is on the item and, for a standard control, shows its ring.
    bool ringOn(const QString &name)
    {
        QQuickItem *focus = m_window->activeFocusItem();
        return focus && focused() == name
               && (!focus->inherits("QQuickControl") || focus->property("visualFocus").toBool());
    }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(m_window.get(), k, modifiers);
    }
    // A key that goes down, repeats `repeats` times while held, and is let go. The repeats
    // come marked as such, or (`unmarked`, as an X server without detectable auto-repeat
    // sends them) as a release and a press of their own at one moment, the first after the
    // system's delay, then at its rate.
    void hold(Qt::Key k, int repeats, bool unmarked = false)
    {
        const QString text = k == Qt::Key_Space ? QStringLiteral(" ") : QStringLiteral("\r");
        ulong at = m_clock += 10000;
        const auto send = [&](QEvent::Type type, bool repeat) {
            QKeyEvent event(type, k, Qt::NoModifier, text, repeat);
            event.setTimestamp(at);
            QCoreApplication::sendEvent(m_window.get(), &event);
        };
        send(QEvent::KeyPress, false);
        at += 500;
        for (int i = 0; i < repeats; ++i, at += 33) {
            send(QEvent::KeyRelease, !unmarked);
            send(QEvent::KeyPress, !unmarked);
        }
        at += 20;
        send(QEvent::KeyRelease, false);
    }
    // Presses and lets go of the key `times` times, quickly, as a person can.
    void tapQuickly(Qt::Key k, int times)
    {
        const QString text = k == Qt::Key_Space ? QStringLiteral(" ") : QStringLiteral("\r");
        ulong at = m_clock += 10000;
        for (int i = 0; i < times; ++i) {
            for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                QKeyEvent event(type, k, Qt::NoModifier, text, false);
                event.setTimestamp(at += type == QEvent::KeyPress ? 40 : 60);
                QCoreApplication::sendEvent(m_window.get(), &event);
            }
        }
    }
    ulong m_clock = 100000;
    bool closed(const QString &name)
    {
        const QPointer<QObject> p = popup(name);
        return waitUntil([&] { return !p || !p->property("visible").toBool(); });
    }
    // Tab from the first control until the named one has the keyboard.
    bool tabTo(const QString &name)
    {
        item(QStringLiteral("first"))->forceActiveFocus(Qt::TabFocusReason);
        for (int i = 0; i < 20 && focused() != name; ++i)
            key(Qt::Key_Tab);
        return focused() == name;
    }

    // A window with the harness, shown and active.
    void load(const char *harness)
    {
        delete m_root;
        m_root = nullptr;
        m_window.reset();
        m_engine.reset();
        m_platform.reset();
        m_platform = std::make_unique<Platform>();
        m_engine = std::make_unique<QQmlEngine>();
        prepareEngine(m_engine.get());
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(480, 860);
        QQmlComponent component(m_engine.get());
        component.setData(harness, QUrl());
        m_root = qobject_cast<QQuickItem *>(component.create());
        QVERIFY2(m_root, qPrintable(component.errorString()));
        m_root->setParentItem(m_window->contentItem());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }

private Q_SLOTS:
    void initTestCase() { prepareApplication(); }

    void init() { load(kHarness); }

    void cleanup()
    {
        delete m_root;
        m_root = nullptr;
        m_window.reset();
        m_engine.reset();
        m_platform.reset();
    }

    // A sheet opened from the keyboard gives it back to its opener, with the ring, however
    // it closes.
    void closingSheetGivesTheKeyboardBack_data()
    {
        QTest::addColumn<QString>("closeWith");
        QTest::newRow("Escape") << "Escape";
        QTest::newRow("its close button") << "sheetClose";
    }
    void closingSheetGivesTheKeyboardBack()
    {
        QFETCH(QString, closeWith);
        QVERIFY(tabTo(QStringLiteral("opener")));
        key(Qt::Key_Return);
        QVERIFY(waitUntil([&] { return popup(QStringLiteral("sheet"))->property("opened").toBool(); }));
        QCOMPARE(focused(), QStringLiteral("sheetFirst"));
        if (closeWith == QLatin1String("Escape")) {
            key(Qt::Key_Escape);
        } else {
            key(Qt::Key_Tab);
            QCOMPARE(focused(), closeWith);
            key(Qt::Key_Return);
        }
        QVERIFY(closed(QStringLiteral("sheet")));
        QVERIFY2(waitUntil([&] { return ringOn(QStringLiteral("opener")); }), qPrintable(focused()));
        // The next Tab goes on from there, not from the top.
        key(Qt::Key_Tab);
        QCOMPARE(focused(), QStringLiteral("selfDisabling"));
    }

    // A sheet over a sheet: closing the upper one gives the keyboard to the control of the
    // lower one that opened it, with its ring.
    void sheetOverSheet()
    {
        QVERIFY(tabTo(QStringLiteral("opener")));
        key(Qt::Key_Return);
        QVERIFY(waitUntil([&] { return popup(QStringLiteral("sheet"))->property("opened").toBool(); }));
        key(Qt::Key_Return);
        QVERIFY(waitUntil([&] { return focused() == QLatin1String("innerClose"); }));
        key(Qt::Key_Escape);
        QVERIFY(closed(QStringLiteral("inner")));
        QVERIFY2(waitUntil([&] { return ringOn(QStringLiteral("sheetFirst")); }), qPrintable(focused()));
        QVERIFY(popup(QStringLiteral("sheet"))->property("visible").toBool());
    }

    // The opener gone when the sheet closes: its neighbour takes the keyboard.
    void openerGoneGivesItToItsNeighbour()
    {
        QVERIFY(tabTo(QStringLiteral("opener")));
        key(Qt::Key_Return);
        QVERIFY(waitUntil([&] { return popup(QStringLiteral("sheet"))->property("opened").toBool(); }));
        key(Qt::Key_Tab);
        key(Qt::Key_Tab);
        QCOMPARE(focused(), QStringLiteral("sheetRemovesOpener"));
        key(Qt::Key_Return);
        QVERIFY(closed(QStringLiteral("sheet")));
        QVERIFY2(waitUntil([&] { return ringOn(QStringLiteral("selfDisabling")); }), qPrintable(focused()));
    }

    // A sheet opened and closed with the mouse: the keyboard goes back without a ring.
    void mouseUserSeesNoRing()
    {
        QQuickItem *opener = item(QStringLiteral("opener"));
        QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier,
                          opener->mapToScene(QPointF(opener->width() / 2, opener->height() / 2)).toPoint());
        QVERIFY(waitUntil([&] { return popup(QStringLiteral("sheet"))->property("opened").toBool(); }));
        QQuickItem *close = item(QStringLiteral("sheetClose"));
        QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier,
                          close->mapToScene(QPointF(close->width() / 2, close->height() / 2)).toPoint());
        QVERIFY(closed(QStringLiteral("sheet")));
        QVERIFY2(waitUntil([&] { return focused() == QLatin1String("opener"); }), qPrintable(focused()));
        QVERIFY(!opener->property("visualFocus").toBool());
    }

    // A control that goes away while it has the keyboard hands it on to a neighbour.
    void controlThatGoesAwayHandsTheKeyboardOn_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("landing");
        QTest::newRow("disables itself") << "selfDisabling" << "selfHiding";
        QTest::newRow("hides itself") << "selfHiding" << "row_a";
        QTest::newRow("a row that removes itself") << "row_b" << "row_c";
        QTest::newRow("the last row that removes itself") << "row_c" << "field";
    }
    void controlThatGoesAwayHandsTheKeyboardOn()
    {
        QFETCH(QString, control);
        QFETCH(QString, landing);
        QVERIFY(tabTo(control));
        key(Qt::Key_Return);
        QVERIFY2(waitUntil([&] { return ringOn(landing); }), qPrintable(focused()));
    }

    // A list the user scrolled by hand is entered at a row in view, from either side.
    void scrolledListIsEnteredWhereTheUserReads_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<bool>("visitedBefore");
        QTest::newRow("Tab, never entered") << "last" << false;
        QTest::newRow("Shift+Tab, never entered") << "afterList" << false;
        QTest::newRow("Tab, its current row scrolled away") << "last" << true;
    }
    void scrolledListIsEnteredWhereTheUserReads()
    {
        QFETCH(QString, from);
        QFETCH(bool, visitedBefore);
        QQuickItem *list = item(QStringLiteral("list"));
        if (visitedBefore) {
            QVERIFY(tabTo(QStringLiteral("last")));
            key(Qt::Key_Tab);
            QVERIFY(waitUntil([&] { return list->property("currentIndex").toInt() == 0; }));
            key(Qt::Key_Down);
            QCOMPARE(list->property("currentIndex").toInt(), 1);
        }
        // A turn of the wheel over the list, which then stands at row 20.
        const QPoint middle = list->mapToScene(QPointF(list->width() / 2, list->height() / 2)).toPoint();
        QWheelEvent wheel(middle, m_window->mapToGlobal(middle), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(m_window.get(), &wheel);
        QVERIFY(waitUntil([&] { return !list->property("moving").toBool(); }));
        list->setProperty("contentY", 800);
        const qreal top = list->property("contentY").toReal();
        QVERIFY2(top >= 800, qPrintable(QStringLiteral("%1 at %2").arg(top).arg(list->mapToScene(QPointF()).y())));
        item(from)->forceActiveFocus(Qt::TabFocusReason);
        key(from == QLatin1String("last") ? Qt::Key_Tab : Qt::Key_Backtab,
            from == QLatin1String("last") ? Qt::NoModifier : Qt::ShiftModifier);
        const int row = list->property("currentIndex").toInt();
        QVERIFY2(row * 40 >= top - 20 && row * 40 <= top + 200 - 20, qPrintable(QString::number(row)));
        QVERIFY(waitUntil([&] { return focused().startsWith(QLatin1String("listRow")); }));
        QVERIFY2(qAbs(list->property("contentY").toReal() - top) < 41, "the list stays where it was read");
    }

    // A list with a header and a footer is walked as it reads: the header's stops, the rows
    // (one stop), the footer's stops; Shift+Tab the other way round.
    void listWithHeaderReadsInOrder()
    {
        item(QStringLiteral("afterList"))->forceActiveFocus(Qt::TabFocusReason);
        const QStringList order{QStringLiteral("headerButton"), QStringLiteral("headedRow_x"),
                                QStringLiteral("footerButton"), QStringLiteral("afterHeaded")};
        for (const QString &name : order) {
            key(Qt::Key_Tab);
            QVERIFY2(ringOn(name), qPrintable(QStringLiteral("%1 instead of %2").arg(focused(), name)));
        }
        for (qsizetype i = order.size() - 2; i >= 0; --i) {
            key(Qt::Key_Backtab, Qt::ShiftModifier);
            QVERIFY2(ringOn(order.at(i)), qPrintable(QStringLiteral("%1 instead of %2").arg(focused(), order.at(i))));
        }
    }

    // A list whose rows change by themselves (a reload) or whose current row its screen sets
    // keeps the keyboard where it is in its header.
    void listKeepsTheKeyboardInItsHeader()
    {
        item(QStringLiteral("afterList"))->forceActiveFocus(Qt::TabFocusReason);
        key(Qt::Key_Tab);
        key(Qt::Key_Tab);
        QVERIFY(ringOn(QStringLiteral("headedRow_x")));
        key(Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(ringOn(QStringLiteral("headerButton")));
        QQuickItem *list = item(QStringLiteral("headed"));
        QMetaObject::invokeMethod(m_root, "reloadHeaded");
        QVERIFY(waitUntil([&] { return list->property("count").toInt() == 2; }));
        list->setProperty("currentIndex", 1);
        QVERIFY2(waitUntil([&] { return ringOn(QStringLiteral("headerButton")); }), qPrintable(focused()));
        QCOMPARE(list->property("currentIndex").toInt(), 1);
        // The next Tab goes on to the rows, at the current one.
        key(Qt::Key_Tab);
        QVERIFY2(ringOn(QStringLiteral("headedRow_q")), qPrintable(focused()));
    }

    // A drawn control is a button: its ring shows where the keyboard brought the focus (as a
    // standard button's does), not where a click or the program put it; a click leaves the
    // keyboard where it was; assistive technology reads it as a button with its text.
    void drawnControlIsAButton()
    {
        QQuickItem *drawn = item(QStringLiteral("drawnTap"));
        const auto ringShown = [drawn] {
            QQuickItem *ring = findItem(drawn, QStringLiteral("focusRing"));
            return ring && ring->isVisible();
        };
        QVERIFY(tabTo(QStringLiteral("drawnTap")));
        QVERIFY(ringShown());
        // Put there by the program (as after a click elsewhere): no ring.
        item(QStringLiteral("field"))->forceActiveFocus(Qt::MouseFocusReason);
        drawn->forceActiveFocus(Qt::OtherFocusReason);
        QVERIFY(drawn->hasActiveFocus());
        QVERIFY(!ringShown());
        // A click presses it and leaves the keyboard in the field.
        item(QStringLiteral("field"))->forceActiveFocus(Qt::MouseFocusReason);
        QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier,
                          drawn->mapToScene(QPointF(drawn->width() / 2, drawn->height() / 2)).toPoint());
        QCOMPARE(m_root->property("taps").toInt(), 1);
        QCOMPARE(focused(), QStringLiteral("field"));
        QVERIFY(!ringShown());
        // Named for assistive technology.
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(drawn);
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::Button);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("drawn"));
    }

    // One press, one action: a key held down presses once; a key let go on another control
    // than where it went down presses nothing.
    void onePressOneAction_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("repeats");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<int>("taps");
        QTest::addColumn<bool>("unmarked");
        QTest::newRow("Enter held on a button") << "counted" << int(Qt::Key_Return) << 5 << 1 << 0 << false;
        QTest::newRow("Space held on a button") << "counted" << int(Qt::Key_Space) << 5 << 1 << 0 << false;
        QTest::newRow("Enter held on a drawn control") << "drawnTap" << int(Qt::Key_Return) << 5 << 0 << 1 << false;
        QTest::newRow("Space held on a drawn control") << "drawnTap" << int(Qt::Key_Space) << 5 << 0 << 1 << false;
        QTest::newRow("Enter from a field that moves the keyboard on") << "field" << int(Qt::Key_Return) << 0 << 0 << 0 << false;
        QTest::newRow("Enter held from such a field") << "field" << int(Qt::Key_Return) << 4 << 0 << 0 << false;
        QTest::newRow("Enter held on a button, repeats unmarked") << "counted" << int(Qt::Key_Return) << 5 << 1 << 0 << true;
        QTest::newRow("Space held on a drawn control, repeats unmarked") << "drawnTap" << int(Qt::Key_Space) << 5 << 0 << 1 << true;
    }
    void onePressOneAction()
    {
        QFETCH(QString, start);
        QFETCH(int, key);
        QFETCH(int, repeats);
        QFETCH(bool, unmarked);
        QVERIFY(tabTo(start));
        hold(Qt::Key(key), repeats, unmarked);
        QTEST(m_root->property("clicks").toInt(), "clicks");
        QTEST(m_root->property("taps").toInt(), "taps");
        // A next press acts as ever.
        if (start == QLatin1String("field")) {
            QCOMPARE(focused(), QStringLiteral("counted"));
            hold(Qt::Key_Return, 0);
            QCOMPARE(m_root->property("clicks").toInt(), 1);
        }
    }

    // A screen reader's Press (or a check box's Toggle) through the bus presses every kind of
    // button once, as Space does: a checkable one changes its check once; a disabled one does
    // nothing; one that answers Press itself keeps its own answer alone. A tab is read as a
    // page tab; a drawn toggle as a check box whose check is what the app says, not the press.
    void aScreenReadersPressActsOnce_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<bool>("checked");
        const QString press = QAccessibleActionInterface::pressAction();
        const QString toggle = QAccessibleActionInterface::toggleAction();
        QTest::newRow("button") << "button" << press << 1 << false;
        QTest::newRow("tool button") << "toolButton" << press << 1 << false;
        QTest::newRow("round button") << "roundButton" << press << 1 << false;
        QTest::newRow("checkable button") << "checkableButton" << press << 1 << true;
        QTest::newRow("check box, press") << "checkBox" << press << 1 << true;
        QTest::newRow("check box, toggle") << "checkBox" << toggle << 1 << true;
        QTest::newRow("switch, toggle") << "switch" << toggle << 1 << true;
        QTest::newRow("list row") << "delegate" << press << 1 << false;
        QTest::newRow("drawn control") << "drawn" << press << 1 << false;
        QTest::newRow("drawn toggle, press") << "drawnToggle" << press << 1 << true;
        QTest::newRow("drawn toggle, toggle") << "drawnToggle" << toggle << 1 << true;
        QTest::newRow("drawn toggle whose press changes nothing") << "drawnRefused" << toggle << 1 << false;
        QTest::newRow("tab") << "tab" << press << 1 << false;
        QTest::newRow("disabled button") << "disabled" << press << 0 << false;
        QTest::newRow("a button's own answer") << "ownAnswer" << press << 1 << false;
    }
    void aScreenReadersPressActsOnce()
    {
        QFETCH(QString, name);
        QFETCH(QString, action);
        load(kPressHarness);
        QAccessible::setActive(true);
        const auto inactive = qScopeGuard([] { QAccessible::setActive(false); });
        QQuickItem *button = item(name);
        QVERIFY(button);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
        QVERIFY(accessible && accessible->actionInterface());
        if (button->isEnabled())
            QVERIFY2(accessible->actionInterface()->actionNames().contains(action),
                     qPrintable(accessible->actionInterface()->actionNames().join(u',')));
        if (name == QLatin1String("tab"))
            QCOMPARE(accessible->role(), QAccessible::PageTab);
        // An on-or-off drawn control is read as a check box, so an off one is not a plain button.
        if (name.startsWith(QLatin1String("drawnT")) || name == QLatin1String("drawnRefused")) {
            QCOMPARE(accessible->role(), QAccessible::CheckBox);
            QVERIFY(accessible->state().checkable);
        }
        accessible->actionInterface()->doAction(action);
        velmora::testing::allowStrayEffects();
        QTEST(button->property("clicks").toInt(), "clicks");
        QTEST(button->property("checked").toBool(), "checked");
        QVERIFY(!button->property("down").toBool());
    }

    // The pointer over a drawn control shows the hand, and nothing of the control takes part
    // in hover delivery: a list of such rows moving under a still pointer gives the window no
    // hover work.
    void drawnControlShowsTheHandWithoutHover()
    {
        QQuickItem *drawn = item(QStringLiteral("drawnTap"));
        QList<QObject *> parts{drawn};
        for (qsizetype i = 0; i < parts.size(); ++i) {
            parts += parts.at(i)->children();
            if (auto *part = qobject_cast<QQuickItem *>(parts.at(i)))
                QVERIFY2(!part->acceptHoverEvents(), part->metaObject()->className());
            QVERIFY2(!parts.at(i)->inherits("QQuickHoverHandler"), parts.at(i)->metaObject()->className());
        }
        const auto cursorOver = [this](QQuickItem *target) {
            QTest::mouseMove(m_window.get(), target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
            return m_window->cursor().shape();
        };
        QCOMPARE(cursorOver(item(QStringLiteral("field"))), Qt::IBeamCursor);
        QCOMPARE(cursorOver(drawn), Qt::PointingHandCursor);
        QCOMPARE(cursorOver(item(QStringLiteral("field"))), Qt::IBeamCursor);
        // A disabled control shows no hand.
        drawn->setEnabled(false);
        QVERIFY(cursorOver(drawn) != Qt::PointingHandCursor);
    }

    // Quick presses, each let go before the next, each press once.
    void quickPressesEachAct()
    {
        QVERIFY(tabTo(QStringLiteral("counted")));
        tapQuickly(Qt::Key_Space, 3);
        QCOMPARE(m_root->property("clicks").toInt(), 3);
        tapQuickly(Qt::Key_Return, 2);
        QCOMPARE(m_root->property("clicks").toInt(), 5);
    }

    // Where the keyboard goes as pages and sheets open and close over each other, from the
    // keyboard alone: the steps ("tab:<name>" walks there with Tab from the page's top,
    // "open:<popup>" and "closed:<popup>" wait for it, "page:<name>" for that page in front,
    // a key's name presses it at once), then the control that has the keyboard, with its ring,
    // and how often the first page's sheet opener and the sheet's button were pressed.
    void pagesAndSheets_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("landing");
        QTest::addColumn<int>("opens");
        QTest::addColumn<int>("sheetPresses");
        // The question closes over its sheet: the sheet, not the page under it, has the
        // keyboard at once, and the Enter pressed on its heels asks again.
        QTest::newRow("dialog over sheet, Escape then Enter at once")
            << "tab:sheetOpener,Enter,open:sheet,Enter,open:question,Escape,Enter,open:question"
            << "" << 1 << 2;
        QTest::newRow("sheet removes the row that opened it")
            << "tab:rows,Down,Enter,open:rowSheet,Enter,closed:rowSheet" << "row_c" << 0 << 0;
        QTest::newRow("sheet closes as its page is popped")
            << "tab:pageOpener,Enter,page:secondPage,Tab,Enter,open:pageSheet,Enter,closed:pageSheet,page:firstPage"
            << "pageOpener" << 0 << 0;
        QTest::newRow("Back shows the ring")
            << "tab:pageOpener,Enter,page:secondPage,Escape,page:firstPage" << "pageOpener" << 0 << 0;
        QTest::newRow("a page opens on its first control")
            << "tab:pageOpener,Enter,page:secondPage" << "secondFirst" << 0 << 0;
    }
    void pagesAndSheets()
    {
        QFETCH(QString, steps);
        QFETCH(QString, landing);
        load(kPagesHarness);
        QVERIFY(m_root);
        QQuickItem *stack = item(QStringLiteral("stack"));
        const auto front = [stack] {
            auto *page = stack->property("currentItem").value<QQuickItem *>();
            return page && !stack->property("busy").toBool() ? page->objectName() : QString();
        };
        QVERIFY(waitUntil([&] { return front() == QLatin1String("firstPage"); }));
        for (const QString &step : steps.split(u',')) {
            const QString what = step.section(u':', 1);
            if (step.startsWith(QLatin1String("tab:"))) {
                item(QStringLiteral("top"))->forceActiveFocus(Qt::TabFocusReason);
                for (int i = 0; i < 20 && focused() != what && !focused().startsWith(QLatin1String("row_")); ++i)
                    key(Qt::Key_Tab);
                QVERIFY2(focused() == what || (what == QLatin1String("rows") && focused() == QLatin1String("row_a")),
                         qPrintable(focused()));
            } else if (step.startsWith(QLatin1String("open:"))) {
                QVERIFY2(waitUntil([&] { QObject *p = popup(what); return p && p->property("opened").toBool(); }),
                         qPrintable(step));
            } else if (step.startsWith(QLatin1String("closed:"))) {
                QVERIFY(closed(what));
            } else if (step.startsWith(QLatin1String("page:"))) {
                QVERIFY2(waitUntil([&] { return front() == what; }), qPrintable(step));
            } else {
                const QKeySequence sequence(step);
                key(Qt::Key(sequence[0].key()));
            }
        }
        QVERIFY2(landing.isEmpty() || waitUntil([&] { return ringOn(landing); }), qPrintable(focused()));
        QFETCH(int, sheetPresses);
        waitUntil([&] { return m_root->property("sheetPresses").toInt() >= sheetPresses; });
        QTEST(m_root->property("opens").toInt(), "opens");
        QTEST(m_root->property("sheetPresses").toInt(), "sheetPresses");
    }
};

QTEST_MAIN(TestWindowKeys)
#include "tst_window_keys.moc"
