// A dialog that opens on its own over a screen the user is pressing: a press that began before
// the dialog showed, or one that begins in its first moments, acts neither on the dialog's
// buttons nor on the control beneath; a press after that acts as usual. By mouse, finger and
// keyboard.
#include "core/widgets/dialog_press_guard.h"
#include "shell_test_support.h"

#include <QPointingDevice>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>

using namespace shelltest;
using velmora::testing::kWaitTimeoutMs;
using velmora::widgets::DialogPressGuard;

namespace {

// A page with a button where the dialog's button will stand, and the dialog that opens when
// the test says (as when an answer arrives); both count their clicks.
const char *kHarness = R"(
import QtQuick
import QtQuick.Controls
import Velmora.Widgets
Item {
    width: 480; height: 860
    property int pageClicks: 0
    property int dialogClicks: 0
    property alias dialog: dialog
    property alias guard: guard
    property alias pageButton: pageButton
    property alias dialogButton: dialogButton
    WindowKeys {}
    Button {
        id: pageButton
        anchors.centerIn: parent
        width: 220; height: 64
        text: "page"
        focus: true
        onClicked: pageClicks += 1
    }
    Popup {
        id: dialog
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        focus: true
        closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
        padding: 0
        DialogPressGuard { id: guard; popup: dialog }
        contentItem: Button {
            id: dialogButton
            implicitWidth: 220; implicitHeight: 64
            text: "dialog"
            onClicked: dialogClicks += 1
        }
        onOpened: dialogButton.forceActiveFocus(Qt.TabFocusReason)
    }
}
)";

enum class Input { Mouse, Finger, Key };

}  // namespace

class TestDialogPressGuard : public QObject {
    Q_OBJECT

    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QQuickItem *m_root = nullptr;
    QPointingDevice *m_touch = nullptr;

    QObject *dialog() const { return m_root->property("dialog").value<QObject *>(); }
    QObject *guard() const { return m_root->property("guard").value<QObject *>(); }
    QQuickItem *item(const char *name) const { return m_root->property(name).value<QQuickItem *>(); }
    int clicks(const char *counter) const { return m_root->property(counter).toInt(); }

    // The middle of the page's button, where the dialog's button stands once it is open.
    QPoint middle() const
    {
        QQuickItem *button = item("pageButton");
        return button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
    }

    void press(Input input)
    {
        switch (input) {
        case Input::Mouse: QTest::mousePress(m_window.get(), Qt::LeftButton, {}, middle()); break;
        case Input::Finger: QTest::touchEvent(m_window.get(), m_touch).press(0, middle(), m_window.get()); break;
        case Input::Key: QTest::keyPress(m_window.get(), Qt::Key_Return); break;
        }
    }

    void release(Input input)
    {
        switch (input) {
        case Input::Mouse: QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, middle()); break;
        case Input::Finger: QTest::touchEvent(m_window.get(), m_touch).release(0, middle(), m_window.get()); break;
        case Input::Key: QTest::keyRelease(m_window.get(), Qt::Key_Return); break;
        }
    }

    bool openDialog()
    {
        QMetaObject::invokeMethod(dialog(), "open");
        return QTest::qWaitFor([this] { return dialog()->property("opened").toBool(); }, kWaitTimeoutMs);
    }

    // The harness, its dialog's guard made with `settleMs`.
    void load(int settleMs)
    {
        DialogPressGuard::setDefaultSettleMs(settleMs);
        m_engine = std::make_unique<QQmlEngine>();
        prepareEngine(m_engine.get());
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(480, 860);
        QQmlComponent component(m_engine.get());
        component.setData(kHarness, QUrl());
        m_root = qobject_cast<QQuickItem *>(component.create());
        QVERIFY2(m_root, qPrintable(component.errorString()));
        m_root->setParentItem(m_window->contentItem());
        m_window->show();
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get(), kWaitTimeoutMs));
        QVERIFY(item("pageButton")->hasActiveFocus());
    }

private Q_SLOTS:
    void initTestCase()
    {
        prepareApplication();
        m_touch = QTest::createTouchDevice();
    }

    void cleanup()
    {
        delete m_root;
        m_root = nullptr;
        m_window.reset();
        m_engine.reset();
        DialogPressGuard::setDefaultSettleMs(400);
    }

    void pressesTheDialogDidNotSee_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("mouse") << int(Input::Mouse);
        QTest::newRow("finger") << int(Input::Finger);
        QTest::newRow("Return") << int(Input::Key);
    }

    // Pressed on the page, the dialog opens, then let go over the dialog's button once the
    // dialog has settled: nothing acts, neither the dialog's button nor the one beneath. The
    // next press is the dialog's.
    void pressesTheDialogDidNotSee()
    {
        QFETCH(int, kind);
        const auto input = Input(kind);
        load(1);
        if (QTest::currentTestFailed())
            return;
        press(input);
        QVERIFY(openDialog());
        QVERIFY(QTest::qWaitFor([this] { return !guard()->property("settling").toBool(); }, kWaitTimeoutMs));
        QVERIFY(item("dialogButton")->hasActiveFocus());
        release(input);
        QVERIFY(velmora::testing::waitUntilSteady(m_window.get()));
        QCOMPARE(clicks("pageClicks"), 0);
        QCOMPARE(clicks("dialogClicks"), 0);
        QVERIFY(dialog()->property("visible").toBool());

        press(input);
        release(input);
        QVERIFY(QTest::qWaitFor([this] { return clicks("dialogClicks") == 1; }, kWaitTimeoutMs));
        QCOMPARE(clicks("pageClicks"), 0);
    }

    // A press on the page whose end never came (the window lost the key's release; the
    // finger's end went elsewhere): the dialog's first press after its first moments is a new
    // press and acts.
    void aPressWhoseReleaseWasLostEndsWithTheNext_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("Return") << int(Input::Key);
        QTest::newRow("finger") << int(Input::Finger);
    }
    void aPressWhoseReleaseWasLostEndsWithTheNext()
    {
        QFETCH(int, kind);
        const auto input = Input(kind);
        load(1);
        if (QTest::currentTestFailed())
            return;
        press(input);
        QVERIFY(openDialog());
        QVERIFY(QTest::qWaitFor([this] { return !guard()->property("settling").toBool(); }, kWaitTimeoutMs));
        press(input);
        release(input);
        QVERIFY(QTest::qWaitFor([this] { return clicks("dialogClicks") == 1; }, kWaitTimeoutMs));
        QCOMPARE(clicks("pageClicks"), 0);
    }

    // A press that begins in the dialog's first moments is dropped whole; a tap beside the
    // dialog does not close it then either.
    void pressesInTheFirstMoments()
    {
        QFETCH(int, kind);
        const auto input = Input(kind);
        load(60 * 60 * 1000);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(openDialog());
        QVERIFY(guard()->property("settling").toBool());
        press(input);
        release(input);
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, QPoint(20, 20));
        velmora::testing::allowStrayEffects();
        QCOMPARE(clicks("dialogClicks"), 0);
        QCOMPARE(clicks("pageClicks"), 0);
        QVERIFY(dialog()->property("opened").toBool());
        QVERIFY(guard()->property("settling").toBool());
    }

    void pressesInTheFirstMoments_data() { pressesTheDialogDidNotSee_data(); }
};

QTEST_MAIN(TestDialogPressGuard)
#include "tst_dialog_press_guard.moc"
