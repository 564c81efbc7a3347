#pragma once

#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>

class QQuickWindow;

namespace velmora::widgets {

// The keyboard rules of a whole window, popups included, kept in one place: the root view
// holds one (`WindowKeys {}`).
// - Enter and Return press the standard button (or closed combo box) that holds the keyboard
//   focus exactly as Space does (the standard controls answer Space only): down while the key
//   is held, clicked when it is let go.
// - Tab and Shift+Tab leave a multi-line text field instead of typing a tab into it.
// - A list or grid that takes the keyboard itself (activeFocusOnTab: its arrows move between
//   the rows, KeyboardTap's `view`) is one Tab stop: from its current row Tab goes on to that
//   row's own controls (a remove button) and then past the list, never to another row;
//   Shift+Tab goes back the same way. Entered without a current row, it starts at its first.
// - A control the keyboard moves to is scrolled into view in every list or page around it.
class WindowKeys : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit WindowKeys(QQuickItem *parent = nullptr);
    ~WindowKeys() override;

    // Scrolls every flickable that holds `item` (innermost first) until the item, with a
    // small margin for its focus ring, lies within its viewport and clear of a bar drawn over
    // the viewport's top or bottom.
    static void reveal(QQuickItem *item);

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

    QPointer<QQuickWindow> m_window;
    QPointer<QQuickItem> m_focusBeforeKey;
    bool m_revealQueued = false;
};

}  // namespace velmora::widgets
