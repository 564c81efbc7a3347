#pragma once

#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>

#include <memory>

class QKeyEvent;
class QQuickWindow;

namespace velmora::widgets {

// The keyboard rules of a whole window, popups included, kept in one place: the root view
// holds one (`WindowKeys { stack: ... }`, with the stack of its pages).
// - Enter and Return press the standard button (or closed combo box) that holds the keyboard
//   focus exactly as Space does (the standard controls answer Space only): down while the key
//   is held, clicked when it is let go.
// - Tab and Shift+Tab leave a multi-line text field instead of typing a tab into it.
// - A list or grid that takes the keyboard itself (activeFocusOnTab: its arrows move between
//   the rows, TapArea's `view`) is one Tab stop for its rows: Tab walks its header's stops,
//   then its current row and that row's own controls (a remove button), never another row,
//   then its footer's stops, then on past the list; Shift+Tab goes back the same way. A list
//   in another's header is one of that header's stops. Entered without a current row, it
//   starts at its first. The row of its current item holds the keyboard while the list has
//   it; Home and End go to its first and last row.
// - A control the keyboard moves to is scrolled into view in every list or page around it.
// - One press, one action: Enter, Return or Space held down presses a control once (its
//   auto-repeat presses nothing, whether the system marks the repeats or sends them as
//   releases and presses of their own), and a key that went down on another item (a field
//   whose Enter moves the keyboard on) does nothing where it is let go.
// - One pass decides where the keyboard goes when it has nowhere to be: when a sheet, dialog
//   or question closes, or a page opens or closes, the sheet below (or, with none, the page
//   in front) takes it back as a focus scope, on the control it last held there (a page that
//   never held it: the control it gives `focus`, else its first control); only where that is
//   gone, the control that opened the closing sheet, and if that is gone too, its list or its
//   nearest neighbour. While a sheet closes, nothing outside the sheets still open takes it.
//   When the control that has the keyboard hides, disables or removes itself, a neighbour
//   takes it. A ring shows where it lands when the user was using the keyboard. A list whose
//   current row changes by itself (its rows reloaded) does not take the keyboard from a
//   control of its header or footer.
// - A screen reader's Press presses a button as Space does (accessible_bus.h).
class WindowKeys : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    // The stack of the window's pages (a StackView): its page in front is where the keyboard
    // goes back to when no sheet is open.
    Q_PROPERTY(QQuickItem *stack READ stack WRITE setStack NOTIFY stackChanged)
public:
    explicit WindowKeys(QQuickItem *parent = nullptr);
    ~WindowKeys() override;

    // Scrolls every flickable that holds `item` (innermost first) until the item, with a
    // small margin for its focus ring, lies within its viewport and clear of a bar drawn over
    // the viewport's top or bottom.
    static void reveal(QQuickItem *item);

    QQuickItem *stack() const { return m_stack; }
    void setStack(QQuickItem *stack);

Q_SIGNALS:
    void stackChanged();

private Q_SLOTS:
    void stackMoved();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watch(QQuickWindow *window);
    // Moves the focus for Tab or Shift+Tab where the rules above differ from Qt's chain (or,
    // with `always`, wherever); false leaves the key to the focused item.
    static bool moveTab(QQuickItem *focus, bool forward, bool always);
    void revealIfMoved();
    void enterList();
    void focusChanged();
    void queueSettle();
    void focusHidden();
    void settleFocus();
    void giveBack();

    // Where the keyboard was, enough to find a neighbour once the item is gone: the item, the
    // stops before and after it, and its ancestors (innermost first).
    struct Place {
        QPointer<QQuickItem> item;
        QPointer<QQuickItem> next;
        QPointer<QQuickItem> previous;
        QList<QPointer<QQuickItem>> ancestors;
        // The sheet or dialog it lies in, if any, and where that was opened from.
        QPointer<QQuickItem> surface;
        std::shared_ptr<const Place> surfaceOpener;
    };
    static Place placeOf(QQuickItem *item);
    // The item of the place, or the nearest of its neighbours that can take the keyboard.
    static QQuickItem *landingOf(const Place &place);
    // The open sheet or dialog in front that takes the keyboard, other than `closing`.
    QQuickItem *popupInFront(QQuickItem *closing) const;
    // Where the keyboard belongs while nothing holds it: that sheet, else the page in front.
    QQuickItem *homeOf(QQuickItem *closing) const;
    bool stackBusy() const;
    // Puts the keyboard back in its home (see above), `place` being where it was last.
    void land(const Place &place, QQuickItem *closing);
    // Whether a press or release of a key is an auto-repeat the system did not mark as one.
    bool unmarkedRepeat(const QKeyEvent *key);

    QPointer<QQuickWindow> m_window;
    QPointer<QQuickItem> m_focusBeforeKey;
    bool m_revealQueued = false;
    // The item that has the keyboard, and where it is.
    Place m_focus;
    // Each open sheet or dialog (its surface) and where the keyboard was when it opened.
    QList<QPair<QPointer<QQuickItem>, Place>> m_openers;
    // A surface the keyboard left as it closes, and where the keyboard goes once it is closed;
    // or, with no surface, the place of a control that went away.
    QPointer<QQuickItem> m_closing;
    Place m_return;
    bool m_returnPending = false;
    bool m_settleQueued = false;
    // Whether the user's last input was a key (a ring shows where the keyboard lands).
    bool m_keyboardInput = false;
    // The item that had the keyboard when Enter, Return or Space went down.
    QPointer<QQuickItem> m_pressOrigin;
    // Sending Enter on as Space.
    bool m_converting = false;
    // A key is being handled (from its press until the events it caused have run).
    bool m_keyInFlight = false;
    // A control of a list's header or footer whose focus the list's current row took.
    QPointer<QQuickItem> m_stolenFrom;
    QPointer<QQuickItem> m_stack;
    // The page in front changed: the keyboard goes there once the stack stands still.
    bool m_pageMoved = false;
    // The last press key that went down by a press of its own, and when; whether and when it
    // was let go since; whether its repeats are coming as releases and presses of their own.
    int m_heldKey = 0;
    quint64 m_heldSince = 0;
    bool m_released = false;
    quint64 m_releasedAt = 0;
    bool m_repeating = false;
};

}  // namespace velmora::widgets
