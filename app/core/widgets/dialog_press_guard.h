#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QSet>
#include <QTimer>

class QQuickWindow;

namespace velmora::widgets {

// Keeps a dialog that opens on its own (an answer arrived, a message was handed over) from
// taking a press meant for the screen beneath it. Declared inside the dialog:
//   DialogPressGuard { popup: dialog }
// While the dialog is shown:
// - a press that began before it was shown (a finger or mouse button held, or Enter, Return
//   or Space held) acts nowhere: the control beneath that took it lets it go, and the rest of
//   that press (moves, release) reaches no one;
// - a press that begins in its first `settleMs` milliseconds is dropped whole, also when it
//   is let go later: the dialog's buttons (and a tap beside it) never act on it.
// Everything else (hover, wheel, other keys such as Escape) passes untouched.
class DialogPressGuard : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *popup READ popup WRITE setPopup NOTIFY popupChanged)
    Q_PROPERTY(int settleMs READ settleMs WRITE setSettleMs NOTIFY settleMsChanged)
    // Within the first `settleMs` of the dialog being shown.
    Q_PROPERTY(bool settling READ settling NOTIFY settlingChanged)

public:
    explicit DialogPressGuard(QObject *parent = nullptr);
    ~DialogPressGuard() override;

    QObject *popup() const { return m_popup; }
    void setPopup(QObject *popup);
    int settleMs() const { return m_settleMs; }
    void setSettleMs(int ms);
    bool settling() const { return m_settleTimer.isActive(); }

    // The settle time of guards made from now on (400 ms); tests shorten or lengthen it.
    static int defaultSettleMs();
    static void setDefaultSettleMs(int ms);

Q_SIGNALS:
    void popupChanged();
    void settleMsChanged();
    void settlingChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private Q_SLOTS:
    void onPopupVisibleChanged();

private:
    void shown();
    void hidden();

    QPointer<QObject> m_popup;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_visibleConnection;
    int m_settleMs;
    QTimer m_settleTimer;
    bool m_visible = false;
    // The presses whose every further event is dropped.
    bool m_dropMouse = false;
    bool m_dropTouch = false;
    QSet<int> m_dropKeys;
};

}  // namespace velmora::widgets
