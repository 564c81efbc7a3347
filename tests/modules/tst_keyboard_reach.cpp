// Every control of every screen from the keyboard. Each page, sheet and dialog of the layout
// test's table is opened in the real root view; every shown, enabled item that answers a tap
// (a mouse area or tap handler with a handler, a standard button or delegate) is collected;
// then the keyboard alone walks the screen: Tab from stop to stop (and Shift+Tab back from the
// first, for what stands after a list too long to walk), at a list or grid its arrow keys from
// row to row, and in each row its own controls. A screen fails for each control no stop
// reaches, each stop that holds the focus without showing a mark in view or under something
// drawn over it (a bar over a list), each text field that keeps Tab as typed text, each button
// or tap target that Enter does not press as Space does (down while held, acting when let go),
// each stop that does nothing, each sheet or dialog that opens without taking the keyboard, in
// its text field when it has one, and each Tab that leaves an open sheet. Then Enter is pressed
// and let go on the controls of the screen's table row that close, remove or disable
// themselves: the keyboard must land on a control that shows it, never on the window's root.
// The screen is walked once its data has arrived (the table's waits are checked).
// A screen reader hears what the screen shows: every stop is on the accessibility bus as a
// control (a text field as one, a slider as one) with a Persian name (a field's its label, not
// its example) and, where its control shows an on or off (a like, the shown tab, the chosen
// reason or option), the same state; the page and the sheet or dialog the keyboard is in say
// their names when the screen opens and after each press; an ad row and the ad page let a
// reader reach the price they show.
// Every failure names the screen and the item.
#include "core/navigation/page_registry.h"
#include "modules/feature_modules.h"
#include "screen_layout_checks.h"
#include "screen_table.h"
#include "shell_test_support.h"
#include "whole_app_steps.h"

#include <QAccessible>
#include <QMetaEnum>
#include <QKeySequence>
#include <QMetaMethod>
#include <QPointer>
#include <QQuickView>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <functional>

using namespace layouttest;
using namespace screentable;

namespace {

// More than any screen has stops before a long list ends (the ads list grows while it is
// walked: the walk turns round there).
constexpr int kMaxStops = 80;

bool isA(const QObject *object, const char *className)
{
    return object && object->inherits(className);
}

// The button of a drawn control (TapArea, or KeyboardTap), whatever its objectName.
bool isTapTarget(const QQuickItem *item)
{
    for (const QMetaObject *type = item ? item->metaObject() : nullptr; type; type = type->superClass()) {
        const QByteArray name(type->className());
        if (name.startsWith("TapArea_") || name.startsWith("KeyboardTap_") || name.startsWith("TabArea_"))
            return true;
    }
    return false;
}

bool within(const QQuickItem *item, const QQuickItem *ancestor)
{
    for (; item; item = item->parentItem()) {
        if (item == ancestor)
            return true;
    }
    return false;
}

// Whether a QML handler or a connection listens to the object's signal of that name.
bool listened(const QObject *object, const char *signal)
{
    const QMetaObject *meta = object->metaObject();
    const int index = meta->indexOfSignal(signal);
    if (index < 0)
        return false;
    // isSignalConnected is protected: a derived type hands out a pointer to it, which is
    // called on the object as it is (no cast to a type the object is not).
    struct Peek : QObject {
        static auto check() { return &Peek::isSignalConnected; }
    };
    return (object->*Peek::check())(meta->method(index));
}

bool answersTap(const QQuickItem *item)
{
    if (isA(item, "QQuickAbstractButton"))
        return true;
    if (isA(item, "QQuickMouseArea")) {
        // (A mouse area's own `enabled`, which stops the mouse alone.)
        const auto buttons = Qt::MouseButtons(item->property("acceptedButtons").toInt());
        return item->property("enabled").toBool() && (buttons & Qt::LeftButton)
               && (listened(item, "clicked(QQuickMouseEvent*)") || listened(item, "pressed(QQuickMouseEvent*)")
                   || listened(item, "released(QQuickMouseEvent*)")
                   || listened(item, "doubleClicked(QQuickMouseEvent*)")
                   || listened(item, "pressAndHold(QQuickMouseEvent*)"));
    }
    for (QObject *child : item->children()) {
        if (isA(child, "QQuickTapHandler") && child->property("enabled").toBool()
            && (listened(child, "tapped(QEventPoint,Qt::MouseButton)")
                || listened(child, "singleTapped(QEventPoint,Qt::MouseButton)")
                || listened(child, "doubleTapped(QEventPoint,Qt::MouseButton)")))
            return true;
    }
    return false;
}

// Shown and usable: visible, enabled, not transparent, not empty, and not cut away by an
// ancestor. A control that a page or form has scrolled out of view counts (the keyboard has
// to reach it there); a row a list or grid has scrolled away does not (its arrows reach it).
bool usable(const QQuickItem *item)
{
    if (!item->isVisible() || !item->isEnabled() || item->width() <= 0 || item->height() <= 0
        || effectiveOpacity(item) < 0.01)
        return false;
    const QRectF rect = sceneRect(item);
    for (const QQuickItem *a = item->parentItem(); a; a = a->parentItem()) {
        const bool scrolls = isA(a, "QQuickFlickable") && !isA(a, "QQuickItemView");
        if (a->clip() && !scrolls && !rect.intersects(sceneRect(a)))
            return false;
    }
    return true;
}

// A barrier over the screen (a tap outside a sheet closes it): Escape is its key.
bool isBarrier(const QQuickItem *item)
{
    const QRectF rect = sceneRect(item);
    const QSizeF window = item->window()->size();
    return rect.width() * rect.height() >= 0.95 * window.width() * window.height();
}

// A row a list keeps aside for reuse (reuseItems): still a visible child of the list, culled
// from drawing and showing a row that is no longer there, until the list reuses or drops it.
bool keptForReuse(const QQuickItem *item)
{
    const QQuickItem *content = item->parentItem();
    const QQuickItem *view = content ? content->parentItem() : nullptr;
    if (!isA(view, "QQuickItemView") || view->property("contentItem").value<QQuickItem *>() != content
        || !view->property("reuseItems").toBool() || view->property("headerItem").value<QQuickItem *>() == item
        || view->property("footerItem").value<QQuickItem *>() == item)
        return false;
    const int count = view->property("count").toInt();
    for (int i = 0; i < count; ++i) {
        QQuickItem *row = nullptr;
        QMetaObject::invokeMethod(const_cast<QQuickItem *>(view), "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row),
                                  Q_ARG(int, i));
        if (row == item)
            return false;
    }
    // (The list's highlight is none of its rows either: a row has an `index`.)
    return item->property("index").isValid();
}

void collectTargets(QQuickItem *item, QList<QPointer<QQuickItem>> &out)
{
    if (!item->isVisible() || keptForReuse(item))
        return;
    if (answersTap(item) && usable(item) && !isBarrier(item))
        out.append(item);
    for (QQuickItem *child : item->childItems())
        collectTargets(child, out);
}

QString typeName(const QObject *object)
{
    QString name = QString::fromLatin1(object->metaObject()->className());
    name.remove(QRegularExpression(QStringLiteral("_QML(TYPE)?_\\d+$")));
    if (name.startsWith(QLatin1String("QQuick")))
        name = name.mid(6);
    return name;
}

QString firstText(const QQuickItem *item)
{
    for (const char *property : {"text", "label", "title"}) {
        const QVariant value = item->property(property);
        if (value.typeId() == QMetaType::QString && !value.toString().trimmed().isEmpty())
            return value.toString().trimmed();
    }
    for (const QQuickItem *child : item->childItems()) {
        if (!child->isVisible())
            continue;
        const QString text = firstText(child);
        if (!text.isEmpty())
            return text;
    }
    return {};
}

// "where/Type [name] «text»": the nearest named ancestor, the item's type and name, and the
// first text it or its control shows.
QString describe(const QQuickItem *item)
{
    if (!item)
        return QStringLiteral("(gone)");
    static const QSet<QString> plain = {QStringLiteral("keyboardTap"), QStringLiteral("focusRing")};
    QString where;
    for (const QQuickItem *a = item->parentItem(); a && where.isEmpty(); a = a->parentItem()) {
        if (!a->objectName().isEmpty() && !plain.contains(a->objectName()))
            where = a->objectName();
    }
    const QQuickItem *control = isTapTarget(item) && item->parentItem() ? item->parentItem() : item;
    QString text = firstText(control);
    if (text.size() > 30)
        text = text.left(30) + QStringLiteral("…");
    QString out = where.isEmpty() ? QString() : where + QLatin1Char('/');
    out += typeName(item);
    if (!item->objectName().isEmpty())
        out += QStringLiteral(" [%1]").arg(item->objectName());
    if (!text.isEmpty())
        out += QStringLiteral(" «%1»").arg(text);
    return out;
}

bool shown(const QQuickItem *item)
{
    if (!item->isVisible() || effectiveOpacity(item) < 0.01)
        return false;
    const QRectF all = sceneRect(item);
    const QRectF left = visibleRect(item);
    return !left.isEmpty() && left.width() * left.height() >= 0.5 * all.width() * all.height();
}

qreal luminance(const QColor &c)
{
    return 0.2126 * c.redF() + 0.7152 * c.greenF() + 0.0722 * c.blueF();
}

// The style's focus highlight of a standard control (its ripple) counts where it can be seen:
// over the page or a light fill, not over a strong colour it hardly darkens.
bool rippleShows(const QQuickItem *ripple)
{
    if (!ripple->property("active").toBool() || !shown(ripple))
        return false;
    const QColor tint = ripple->property("color").value<QColor>();
    QColor fill = Qt::white;
    const QQuickItem *under = ripple->parentItem();
    if (isA(under, "QQuickRectangle") && under->property("color").value<QColor>().alphaF() > 0.5)
        fill = under->property("color").value<QColor>();
    const qreal a = tint.alphaF();
    const QColor mixed = QColor::fromRgbF(fill.redF() * (1 - a) + tint.redF() * a,
                                          fill.greenF() * (1 - a) + tint.greenF() * a,
                                          fill.blueF() * (1 - a) + tint.blueF() * a);
    return qAbs(luminance(mixed) - luminance(fill)) >= 0.05;
}

bool isText(const QQuickItem *item)
{
    return isA(item, "QQuickTextInput") || isA(item, "QQuickTextEdit");
}

QString textOf(const QQuickItem *item)
{
    return isText(item) ? item->property("text").toString() : QString();
}

// A ring of ours shown over the control, or the style's own focus highlight where it shows;
// a text input shows its cursor.
bool hasMark(const QQuickItem *item)
{
    if (isText(item))
        return item->property("cursorVisible").toBool() && shown(item);
    if ((item->objectName() == QLatin1String("focusRing") && shown(item))
        || (isA(item, "QQuickMaterialRipple") && rippleShows(item)))
        return true;
    for (const QQuickItem *child : item->childItems()) {
        if (child->isVisible() && hasMark(child))
            return true;
    }
    return false;
}

// The list or grid (and its row) that holds the item in one of its rows; null outside rows.
QQuickItem *rowOf(QQuickItem *item, QQuickItem **view)
{
    for (QQuickItem *a = item; a && a->parentItem(); a = a->parentItem()) {
        QQuickItem *holder = a->parentItem()->parentItem();
        if (isA(holder, "QQuickItemView") && holder->property("contentItem").value<QQuickItem *>() == a->parentItem()
            && holder->property("headerItem").value<QQuickItem *>() != a
            && holder->property("footerItem").value<QQuickItem *>() != a) {
            *view = holder;
            return a;
        }
    }
    return nullptr;
}

// The key that moves a list or grid to its next row, as it reads (right to left here).
Qt::Key forwardKey(const QQuickItem *view)
{
    const bool rightToLeft = view->property("effectiveLayoutDirection").toInt() == Qt::RightToLeft;
    const bool sideways = isA(view, "QQuickGridView")
                              ? view->property("flow").toInt() == 0  // GridView.FlowLeftToRight
                              : view->property("orientation").toInt() == Qt::Horizontal;
    if (!sideways)
        return Qt::Key_Down;
    return rightToLeft ? Qt::Key_Left : Qt::Key_Right;
}

// A control Enter presses: a standard button or combo box, or one of our tap targets.
bool pressable(const QQuickItem *item)
{
    return isA(item, "QQuickAbstractButton") || isA(item, "QQuickComboBox") || isTapTarget(item);
}

// What holds the focus without being a control: a sheet's or dialog's own surface.
bool isSurface(const QQuickItem *item)
{
    return isA(item, "QQuickPopupItem");
}

// A stop as the walk knows it: the item, and the row it stands for when a list or grid
// reuses its rows for others as it scrolls.
using StopKey = QPair<QQuickItem *, int>;

StopKey keyOf(QQuickItem *item)
{
    QQuickItem *view = nullptr;
    QQuickItem *row = rowOf(item, &view);
    int index = -1;
    if (row) {
        const QPointF centre = row->mapToItem(view->property("contentItem").value<QQuickItem *>(),
                                              QPointF(row->width() / 2, row->height() / 2));
        QMetaObject::invokeMethod(view, "indexAt", Q_RETURN_ARG(int, index), Q_ARG(qreal, centre.x()),
                                  Q_ARG(qreal, centre.y()));
    }
    return {item, index};
}

// The drawn control a stop stands for: a tap target's control (the item its mouse area
// fills), or the stop itself.
const QQuickItem *controlOf(const QQuickItem *stop)
{
    if (!isTapTarget(stop) || !stop->parentItem())
        return stop;
    const QQuickItem *area = stop->parentItem();
    const QQuickItem *holder = area->parentItem();
    if (isA(area, "QQuickMouseArea") && holder && sceneRect(area).contains(sceneRect(holder)))
        return holder;
    return area;
}

// The window's items in the order they are drawn: an item, then its children by z.
void paintOrder(QQuickItem *item, QList<QQuickItem *> &out)
{
    if (!item->isVisible() || item->opacity() <= 0)
        return;
    out.append(item);
    QList<QQuickItem *> children = item->childItems();
    std::stable_sort(children.begin(), children.end(), [](const QQuickItem *a, const QQuickItem *b) {
        return a->z() < b->z();
    });
    for (QQuickItem *child : std::as_const(children))
        paintOrder(child, out);
}

// An item that hides what is drawn before it: a solid fill, a picture or an effect (a blur).
bool hides(const QQuickItem *item)
{
    if (isA(item, "QQuickRectangle"))
        return item->property("color").value<QColor>().alphaF() >= 0.5;
    if (isA(item, "QQuickImage"))
        return item->property("status").toInt() == 1;  // Image.Ready
    return isA(item, "QQuickShaderEffect");
}

// What the window draws over the middle of the stop's shown part (a bar over a list, a sheet),
// apart from the stop's own control; null when nothing does.
const QQuickItem *drawnOver(QQuickItem *stop)
{
    const QQuickItem *control = controlOf(stop);
    const QPointF middle = visibleRect(stop).center();
    QList<QQuickItem *> order;
    paintOrder(stop->window()->contentItem(), order);
    for (qsizetype i = order.indexOf(stop) + 1; i > 0 && i < order.size(); ++i) {
        const QQuickItem *over = order.at(i);
        if (!within(over, control) && hides(over) && effectiveOpacity(over) >= 0.5
            && visibleRect(over).contains(middle))
            return over;
    }
    return nullptr;
}

class Walk
{
public:
    // `fenced`: the screen is a sheet or dialog, which keeps the keyboard while it is open.
    Walk(QQuickWindow *window, QQuickItem *scope, bool fenced)
        : m_window(window), m_scope(scope), m_fenced(fenced)
    {
    }

    // Tab round the window until a stop Tab reached comes again, then Shift+Tab back from the
    // first stop (what stands after a list too long to walk forwards is reached that way).
    // At a stop in a row of a list or grid, its arrow keys walk the rows, and each row's own
    // controls are visited.
    void run()
    {
        // What only holds the keyboard for the screen (its surface, its scrolling body) is none.
        // (A control the screen put the keyboard on without a key shows no ring, as the
        // toolkit's do not: Tab visits it.)
        if (QQuickItem *first = m_window->activeFocusItem(); first && within(first, m_scope) && !isSurface(first)
            && (first->activeFocusOnTab() || pressable(first))
            && !(isA(first, "QQuickControl") && !first->property("visualFocus").toBool()))
            visit(first);
        QPointer<QQuickItem> firstStop;
        QSet<StopKey> tabbed;
        for (const Qt::Key direction : {Qt::Key_Tab, Qt::Key_Backtab}) {
            if (direction == Qt::Key_Backtab) {
                if (!firstStop)
                    break;
                firstStop->forceActiveFocus(Qt::TabFocusReason);
            }
            for (int i = 0; i < kMaxStops; ++i) {
                const QPointer<QQuickItem> before = m_window->activeFocusItem();
                const QString typed = before ? textOf(before) : QString();
                if (!key(direction))
                    break;
                QPointer<QQuickItem> stop = m_window->activeFocusItem();
                // A text field that keeps Tab as a typed character holds the keyboard there.
                if (stop && stop == before && isText(stop) && textOf(stop) != typed) {
                    failures << QStringLiteral("%1 keeps %2 as typed text instead of letting the keyboard leave")
                                    .arg(describe(stop), direction == Qt::Key_Tab ? QStringLiteral("Tab")
                                                                                  : QStringLiteral("Shift+Tab"));
                    break;
                }
                if (stop && m_fenced && !within(stop, m_scope)) {
                    failures << QStringLiteral("%1 leaves the open sheet for %2")
                                    .arg(direction == Qt::Key_Tab ? QStringLiteral("Tab") : QStringLiteral("Shift+Tab"),
                                         describe(stop));
                    break;
                }
                if (!stop || tabbed.contains(keyOf(stop)) || (direction == Qt::Key_Backtab && m_seen.contains(keyOf(stop))))
                    break;
                tabbed.insert(keyOf(stop));
                if (!firstStop)
                    firstStop = stop;
                visit(stop);
                QQuickItem *view = nullptr;
                // (A control that acts as Enter goes down may have taken its screen away.)
                if (stop && rowOf(stop, &view) && !m_walked.contains(view)) {
                    m_walked.insert(view);
                    walkRows(view, stop);
                    // Tab came to a row's own control (a picture's zoom button), not to the row:
                    // it goes on from there, to what follows that control.
                    if (stop && stop->property("view").value<QQuickItem *>() != view && stop->isVisible()
                        && stop->isEnabled())
                        stop->forceActiveFocus(Qt::TabFocusReason);
                }
            }
        }
    }

    QList<QPointer<QQuickItem>> stops;
    QStringList failures;

private:
    // Presses a key and waits until the window has drawn what it did.
    bool key(Qt::Key k, bool release = true)
    {
        // A dialog that has only just opened takes no Enter yet: a user reads it first.
        if (k == Qt::Key_Return)
            velmora::testing::waitForDialogsToSettle(m_window);
        int frames = 0;
        const auto connection = QObject::connect(m_window, &QQuickWindow::frameSwapped, m_window, [&] { ++frames; });
        if (release)
            QTest::keyClick(m_window, k, k == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        else
            QTest::keyPress(m_window, k);
        m_window->update();
        const bool drawn = waitUntil([&] { return frames >= 1; }, kWait);
        QObject::disconnect(connection);
        if (qEnvironmentVariableIsSet("VELMORA_KEYBOARD_WALK"))
            qDebug().noquote() << "key" << QKeySequence(k).toString() << (release ? "" : "(held)") << (drawn ? "" : "(nothing drawn)") << "->"
                               << describe(m_window->activeFocusItem());
        return drawn;
    }

    void visit(QQuickItem *stop)
    {
        if (m_seen.contains(keyOf(stop)))
            return;
        m_seen.insert(keyOf(stop));
        stops.append(stop);
        if (qEnvironmentVariableIsSet("VELMORA_KEYBOARD_WALK"))
            qDebug().noquote() << "stop" << describe(stop);
        if (!within(stop, m_scope) || isSurface(stop))
            return;
        // (The mark may come with a strip or a page that moves the control into view.)
        const QString name = describe(stop);
        QPointer<QQuickItem> held = stop;
        if (!waitUntil([&] { return !held || hasMark(held); }, kWait) || !held)
            failures << QStringLiteral("%1 holds the focus without a focus mark").arg(name);
        if (!held)
            return;
        // A tap target does what its control does on a tap: none when nothing listens to it or
        // its mouse area takes no tap.
        if (isTapTarget(stop)
            && (!listened(stop, "activated()")
                || (isA(stop->parentItem(), "QQuickMouseArea") && !stop->parentItem()->property("enabled").toBool())))
            failures << QStringLiteral("%1 is a stop that does nothing").arg(describe(stop));
        else if (const QQuickItem *over = drawnOver(stop))
            failures << QStringLiteral("%1 holds the focus under %2, drawn over it").arg(describe(stop), describe(over));
        // Pressed, not let go: the next key takes the focus away and cancels the press.
        if (pressable(stop)) {
            const QString name = describe(stop);
            QPointer<QQuickItem> pressed = stop;
            key(Qt::Key_Return, false);
            if (!pressed || m_window->activeFocusItem() != pressed)
                failures << QStringLiteral("%1 acts as Enter goes down, before it is let go").arg(name);
            else if (!pressed->property("down").toBool())
                failures << QStringLiteral("Enter does not press %1").arg(name);
        }
    }

    // The row's own controls after the one that has the keyboard: Tab to each while the
    // keyboard stays in the row, then Shift+Tab as often back to where it was.
    void visitRowControls(QQuickItem *row, QQuickItem *from)
    {
        int forward = 0;
        for (; forward < 20; ++forward) {
            key(Qt::Key_Tab);
            QQuickItem *inner = m_window->activeFocusItem();
            if (!inner || !within(inner, row) || inner == from)
                break;
            visit(inner);
        }
        for (int back = 0; back <= forward + 1 && m_window->activeFocusItem() != from; ++back)
            key(Qt::Key_Backtab);
    }

    // From the row that has the keyboard, the view's arrow key as long as it brings the
    // keyboard to another row. A pager that turns by itself may move the keyboard on between
    // two keys: the row it went to counts as reached.
    void walkRows(QQuickItem *view, QQuickItem *first)
    {
        const Qt::Key next = forwardKey(view);
        QSet<QQuickItem *> rows;
        const auto arrive = [&](QQuickItem *stop) {
            QQuickItem *in = nullptr;
            QQuickItem *row = stop ? rowOf(stop, &in) : nullptr;
            if (!row || in != view)
                return false;
            visit(stop);
            if (!rows.contains(row)) {
                rows.insert(row);
                visitRowControls(row, stop);
            }
            return true;
        };
        QQuickItem *at = first;
        if (!arrive(first))
            return;
        for (int i = 0; i < 2 * view->property("count").toInt() + 2; ++i) {
            QQuickItem *now = m_window->activeFocusItem();
            if (now != at && !arrive(now))
                return;
            at = now;
            if (!key(next) || m_window->activeFocusItem() == at || !arrive(m_window->activeFocusItem()))
                return;
            at = m_window->activeFocusItem();
        }
    }

    QQuickWindow *m_window;
    QQuickItem *m_scope;
    bool m_fenced;
    QSet<StopKey> m_seen;
    QSet<QQuickItem *> m_walked;
};

// A stop reaches a control when it is the control, lies inside it (the tap target of a mouse
// area) or is the tap target beside it in the same drawn control. A standard control that
// declines the keyboard (no Tab focus) inside a drawn control that is a stop only shows that
// control's state (a check box in a row) and is reached with it.
bool reaches(const QQuickItem *stop, const QQuickItem *target)
{
    if (within(stop, target))
        return true;
    if (isTapTarget(stop) && stop->parentItem() == target->parentItem() && isA(target, "QQuickMouseArea"))
        return true;
    return isA(target, "QQuickAbstractButton") && !(target->property("focusPolicy").toInt() & Qt::TabFocus)
           && within(target, controlOf(stop));
}

// ---- What a screen reader hears ----------------------------------------------------------
// The keyboard's stops, the pages and the popups as the desktop's accessibility bus gives them
// to a screen reader: role, name and state.

// The interface the bus has for the item, once the toolkit has set up its controls for a
// screen reader. (The offscreen platform runs no bus: the controls are told a reader is there
// each time, so those made since are set up too.)
QAccessibleInterface *accessibleOf(QObject *object)
{
    QAccessible::setActive(true);
    return object ? QAccessible::queryAccessibleInterface(object) : nullptr;
}

// The name the bus reads. On a live bus the toolkit names a standard button by its text and a
// page or dialog by its title; without one those names stay unset, so they are read here as
// the bus reads them.
QString spokenName(QObject *object)
{
    QAccessibleInterface *accessible = accessibleOf(object);
    QString name = accessible ? accessible->text(QAccessible::Name).trimmed() : QString();
    if (name.isEmpty() && (isA(object, "QQuickAbstractButton") || isA(object, "QQuickComboBox")))
        name = object->property("text").toString().trimmed();
    if (name.isEmpty() && isA(object, "QQuickPage"))
        name = object->property("title").toString().trimmed();
    if (name.isEmpty() && isA(object, "QQuickPopupItem") && object->parent())
        name = object->parent()->property("title").toString().trimmed();
    return name;
}

// A name a Persian reader says right: words, no Latin digits (read in English) and no English
// words.
QString misspoken(const QString &name)
{
    static const QRegularExpression latinDigit(QStringLiteral("[0-9]"));
    static const QRegularExpression latinWord(QStringLiteral("[A-Za-z]{2,}"));
    if (name.isEmpty())
        return QStringLiteral("no name");
    if (name.contains(latinDigit))
        return QStringLiteral("Latin digits in its name «%1»").arg(name);
    if (name.contains(latinWord))
        return QStringLiteral("English in its name «%1»").arg(name);
    return {};
}

QString roleName(QAccessible::Role role)
{
    return QString::fromLatin1(QMetaEnum::fromType<QAccessible::Role>().valueToKey(role));
}

// A QML property of that name the item declares itself (not one of its type's own).
QVariant declared(const QObject *object, const char *name)
{
    const QMetaObject *meta = object->metaObject();
    const int index = meta->indexOfProperty(name);
    if (index < 0 || QByteArray(meta->property(index).enclosingMetaObject()->className()).startsWith("QQuick"))
        return {};
    return meta->property(index).read(object);
}

// The on or off a stop's control shows, when it shows one: its own flag (a tab or segment
// "selected", a row's "checked" or "ticked", a like's "active"), or the check box or radio
// mark drawn in it. Invalid when it shows none.
QVariant shownState(QQuickItem *stop)
{
    if (!isTapTarget(stop))
        return isA(stop, "QQuickAbstractButton") && stop->property("checkable").toBool() ? stop->property("checked")
                                                                                         : QVariant();
    QQuickItem *control = stop->parentItem();
    QQuickItem *a = control;
    for (int up = 0; a && up < 3; ++up, a = a->parentItem()) {
        // (A row that toggles nothing shows no on or off.)
        if (const QVariant toggles = declared(a, "toggles"); toggles.typeId() == QMetaType::Bool && !toggles.toBool())
            return {};
        for (const char *name : {"selected", "checked", "ticked"}) {
            const QVariant value = declared(a, name);
            if (value.typeId() == QMetaType::Bool)
                return value;
        }
        // (The like and the save of an ad show theirs by their colour and icon.)
        if (a->objectName() == QLatin1String("adDetailLike") || a->objectName() == QLatin1String("adDetailBookmark"))
            return declared(a, "active");
    }
    std::function<QVariant(QQuickItem *)> mark = [&](QQuickItem *item) -> QVariant {
        if (item == stop || !item->isVisible())
            return {};
        if (isA(item, "QQuickCheckBox") || isA(item, "QQuickRadioButton"))
            return item->property("checked");
        if (const QVariant own = declared(item, "checked"); own.typeId() == QMetaType::Bool)
            return own;
        for (QQuickItem *child : item->childItems()) {
            if (const QVariant found = mark(child); found.isValid())
                return found;
        }
        return {};
    };
    return control && !isA(control, "QQuickItemView") ? mark(control) : QVariant();
}

// A keyboard stop as a screen reader meets it: a control's role, a Persian name, and the on or
// off its control shows (a like that is on, the shown tab, the chosen reason or option).
void checkSpoken(QQuickItem *stop, QStringList &failures)
{
    QAccessibleInterface *accessible = accessibleOf(stop);
    if (!accessible || accessible->role() == QAccessible::NoRole || accessible->role() == QAccessible::Client) {
        failures << QStringLiteral("%1 is not on the accessibility bus").arg(describe(stop));
        return;
    }
    const QAccessible::Role role = accessible->role();
    static const QSet<QAccessible::Role> controls = {
        QAccessible::Button, QAccessible::CheckBox, QAccessible::RadioButton, QAccessible::PageTab,
        QAccessible::ListItem, QAccessible::MenuItem, QAccessible::Link, QAccessible::ComboBox,
        QAccessible::ButtonMenu, QAccessible::ButtonDropDown, QAccessible::Cell};
    const bool field = isText(stop);
    const bool slider = isA(stop, "QQuickSlider") || isA(stop, "QQuickRangeSlider") || role == QAccessible::Slider;
    if (field && role != QAccessible::EditableText)
        failures << QStringLiteral("%1 is read as %2, not as a text field").arg(describe(stop), roleName(role));
    else if (slider && role != QAccessible::Slider)
        failures << QStringLiteral("%1 is read as %2, not as a slider").arg(describe(stop), roleName(role));
    else if (!field && !slider && !controls.contains(role))
        failures << QStringLiteral("%1 is read as %2, not as a control").arg(describe(stop), roleName(role));
    if (const QString fault = misspoken(spokenName(stop)); !fault.isEmpty())
        failures << QStringLiteral("%1: %2").arg(describe(stop), fault);
    const QVariant shown = shownState(stop);
    if (!shown.isValid())
        return;
    const QAccessible::State state = accessible->state();
    const bool read = state.checked || state.selected;
    if (!state.checkable && !state.selectable)
        failures << QStringLiteral("%1 shows it is %2 but is read with no on or off")
                        .arg(describe(stop), shown.toBool() ? QStringLiteral("on") : QStringLiteral("off"));
    else if (read != shown.toBool())
        failures << QStringLiteral("%1 shows it is %2 but is read as %3")
                        .arg(describe(stop), shown.toBool() ? QStringLiteral("on") : QStringLiteral("off"),
                             read ? QStringLiteral("on") : QStringLiteral("off"));
}

// Where the keyboard is, as a screen reader says it: the page it is on and the sheet or
// dialog around it, each by its name.
void checkWhereSpoken(QQuickWindow *window, const QString &when, QStringList &failures)
{
    QQuickItem *focus = window->activeFocusItem();
    bool named = false;
    for (QQuickItem *a = focus; a; a = a->parentItem()) {
        if (!isA(a, "QQuickPage") && !isA(a, "QQuickPopupItem"))
            continue;
        const QString kind = isA(a, "QQuickPage") ? QStringLiteral("page") : QStringLiteral("sheet or dialog");
        const QString name = spokenName(a);
        if (const QString fault = misspoken(name); !fault.isEmpty())
            failures << QStringLiteral("%1 the keyboard is in a %2 (%3) with %4")
                            .arg(when, kind, a->objectName().isEmpty() ? typeName(a) : a->objectName(), fault);
        named = true;
        break;
    }
    if (!named && focus && focus != window->contentItem())
        failures << QStringLiteral("%1 the keyboard is on %2, in no page or popup that says where").arg(when, describe(focus));
}

// Every name the bus gives to what lies in the item, walked as a screen reader walks the
// window's tree.
QStringList spokenWithin(QQuickWindow *window, QQuickItem *item)
{
    QStringList names;
    std::function<void(QAccessibleInterface *, int)> walk = [&](QAccessibleInterface *node, int depth) {
        if (!node || depth > 60)
            return;
        auto *object = qobject_cast<QQuickItem *>(node->object());
        if (object && within(object, item))
            names << node->text(QAccessible::Name);
        for (int i = 0; i < node->childCount(); ++i)
            walk(node->child(i), depth + 1);
    };
    walk(accessibleOf(window), 0);
    return names;
}

// Digits as ASCII, whichever the text is written in (a price is shown in either).
QString asciiDigits(QString text)
{
    for (QChar &c : text) {
        if (c.unicode() >= 0x06F0 && c.unicode() <= 0x06F9)
            c = QChar(u'0' + (c.unicode() - 0x06F0));
    }
    return text;
}

// The price a screen reader reaches in an ad row and on the ad page: the price shown there is
// among the names of what the row or page holds.
void checkPriceSpoken(QQuickWindow *window, QQuickItem *scope, QStringList &failures)
{
    for (const QString &holder : {QStringLiteral("adListItem"), QStringLiteral("adDetailPriceMain")}) {
        QQuickItem *item = nullptr;
        for (QQuickItem *candidate : shownItems(scope)) {
            if (candidate->objectName() == holder) {
                item = candidate;
                break;
            }
        }
        if (!item)
            continue;
        const QVariantMap ad = item->property("ad").toMap();
        const QString price = (holder == QLatin1String("adListItem")
                                   ? ad.value(ad.value(QStringLiteral("isRental")).toBool() ? QStringLiteral("rentLine")
                                                                                          : QStringLiteral("mainPrice"))
                                   : item->property("text"))
                                  .toString()
                                  .trimmed();
        QQuickItem *whole = holder == QLatin1String("adListItem") ? item : scope;
        const QStringList names = spokenWithin(window, whole);
        const bool reached = !price.isEmpty() && std::any_of(names.cbegin(), names.cend(), [&](const QString &name) {
            return asciiDigits(name).contains(asciiDigits(price));
        });
        if (!reached)
            failures << QStringLiteral("the price «%1» shown in %2 is not read by a screen reader")
                            .arg(price, holder == QLatin1String("adListItem") ? QStringLiteral("an ad row")
                                                                               : QStringLiteral("the ad page"));
    }
}

// The texts the screen shows, as a screen reader reads them: no number in Latin digits (read
// in English), whatever digits the screen draws (a counter, a step's number).
void checkTextsSpoken(QQuickWindow *window, QQuickItem *scope, QStringList &failures)
{
    static const QRegularExpression latinDigit(QStringLiteral("[0-9]"));
    std::function<void(QAccessibleInterface *, int)> walk = [&](QAccessibleInterface *node, int depth) {
        if (!node || depth > 60)
            return;
        auto *item = qobject_cast<QQuickItem *>(node->object());
        if (item && within(item, scope) && node->role() == QAccessible::StaticText && !node->state().invisible
            && item->isVisible() && effectiveOpacity(item) >= 0.01) {
            const QString name = node->text(QAccessible::Name);
            if (name.contains(latinDigit))
                failures << QStringLiteral("%1 is read with Latin digits «%2»").arg(describe(item), name);
        }
        for (int i = 0; i < node->childCount(); ++i)
            walk(node->child(i), depth + 1);
    };
    walk(accessibleOf(window), 0);
}

// Where the keyboard can rest: a Tab stop, a tap target, a text field, a focusable control.
bool isStop(const QQuickItem *item)
{
    return item->activeFocusOnTab() || isTapTarget(item) || isText(item)
           || (isA(item, "QQuickControl") && !isSurface(item) && (item->property("focusPolicy").toInt() & Qt::TabFocus));
}

// The first visible, enabled item of that objectName (the first one the window shows, if any
// is shown: a control a page has scrolled away comes after).
QQuickItem *namedControl(QQuickItem *item, const QString &name, bool inView)
{
    if (!item->isVisible())
        return nullptr;
    if (item->objectName() == name && item->isEnabled() && (!inView || shown(item)))
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = namedControl(child, name, inView))
            return found;
    }
    return nullptr;
}

// Where the keyboard goes to press the control: the control, or the first stop in it.
QQuickItem *stopIn(QQuickItem *control)
{
    if (isStop(control))
        return control;
    for (QQuickItem *child : control->childItems()) {
        if (QQuickItem *found = child->isVisible() ? stopIn(child) : nullptr)
            return found;
    }
    return nullptr;
}

// Whether the stop is the control of that objectName: itself, or the tap target of it (in it,
// or in its mouse area).
bool isNamed(const QQuickItem *stop, const QString &name)
{
    if (stop->objectName() == name)
        return true;
    if (!isTapTarget(stop) || !stop->parentItem())
        return false;
    const QQuickItem *parent = stop->parentItem();
    return parent->objectName() == name
           || (isA(parent, "QQuickMouseArea") && parent->parentItem() && parent->parentItem()->objectName() == name);
}

// Whether a control can no longer be pressed: gone, hidden, disabled or transparent.
bool pressedAway(const QQuickItem *item)
{
    return !item || !item->window() || !item->isVisible() || !item->isEnabled() || effectiveOpacity(item) < 0.01;
}

// Enter pressed and let go on the control, as often as asked, until the control has closed,
// gone or disabled itself; then the keyboard must be on a control that shows it (where the
// table says), never dropped on the window's root or on an item that no longer shows.
QStringList pressAway(screentable::App &app, const screentable::Press &press)
{
    QQuickWindow *window = app.view.get();
    if (press.prepare && !press.prepare(app))
        return {QStringLiteral("the screen does not come to offer %1").arg(press.control)};
    QQuickItem *control = nullptr;
    waitUntil([&] {
        control = namedControl(window->contentItem(), press.control, true);
        if (!control)
            control = namedControl(window->contentItem(), press.control, false);
        return control != nullptr;
    }, kWait);
    QPointer<QQuickItem> stop = control ? stopIn(control) : nullptr;
    if (!stop)
        return {QStringLiteral("%1 is not offered to be pressed").arg(press.control)};
    const QString name = describe(stop);
    // Reached with Tab from where the keyboard is, as a user does (the page scrolls it into
    // view).
    for (int i = 0; i < kMaxStops && stop && window->activeFocusItem() != stop; ++i)
        QTest::keyClick(window, Qt::Key_Tab);
    if (!stop || window->activeFocusItem() != stop)
        return {QStringLiteral("Tab does not come to %1").arg(name)};
    for (int i = 0; i < press.times && !pressedAway(stop); ++i)
        QTest::keyClick(window, Qt::Key_Return);
    if (!waitUntil([&] { return pressedAway(stop); }, kWait))
        return {QStringLiteral("%1 can still be pressed after Enter %2 times").arg(name).arg(press.times)};
    const auto landed = [&] {
        QQuickItem *focus = window->activeFocusItem();
        return focus && focus != window->contentItem() && !isSurface(focus) && isStop(focus) && shown(focus)
               && hasMark(focus) && (press.lands.isEmpty() || isNamed(focus, press.lands));
    };
    const bool settled = waitUntil(landed, kWait);
    if (qEnvironmentVariableIsSet("VELMORA_KEYBOARD_WALK"))
        qDebug().noquote() << "Enter on" << name << "->" << describe(window->activeFocusItem());
    if (!settled) {
        QQuickItem *focus = window->activeFocusItem();
        QString where = describe(focus);
        if (!focus || focus == window->contentItem())
            where = QStringLiteral("the window's root item");
        else if (!shown(focus))
            where += QStringLiteral(", not shown");
        else if (!hasMark(focus))
            where += QStringLiteral(", without a focus mark");
        return {QStringLiteral("after Enter on %1 the keyboard is on %2%3")
                    .arg(name, where,
                         press.lands.isEmpty() ? QString() : QStringLiteral(" (expected on %1)").arg(press.lands))};
    }
    return {};
}

QQuickItem *firstEditable(QQuickItem *item)
{
    if (!item->isVisible() || !item->isEnabled())
        return nullptr;
    if ((isA(item, "QQuickTextInput") || isA(item, "QQuickTextEdit"))
        && !item->property("readOnly").toBool() && usable(item))
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = firstEditable(child))
            return found;
    }
    return nullptr;
}

}  // namespace

class TestKeyboardReach : public QObject
{
    Q_OBJECT

    int m_targets = 0;
    int m_screens = 0;

private Q_SLOTS:
    void initTestCase()
    {
        shelltest::prepareApplication();
        velmora::navigation::PageRegistry::instance()->clearForTesting();
        velmora::navigation::PageRegistry::registerShellPages();
        velmora::registerFeatureModules();
    }

    void cleanupTestCase()
    {
        qInfo("%d screens, %d controls that answer a tap", m_screens, m_targets);
    }

    void everyControl_data()
    {
        addScreenRows();
        addStateRows();
    }
    void everyControl()
    {
        QFETCH(int, index);
        // (VELMORA_KEYBOARD_SIZE, say "1200x900", and VELMORA_KEYBOARD_SHOTS, a folder, keep
        // pictures of where the keyboard ends on each screen and after each press.)
        const QStringList size = qEnvironmentVariable("VELMORA_KEYBOARD_SIZE", QStringLiteral("480x860")).split(u'x');
        App app(QSize(size.value(0).toInt(), size.value(1).toInt()));
        QVERIFY2(app.started, "the application did not start signed in");
        const Screen screen = caseAt(index).open(app);
        QVERIFY2(screen.scope, "the screen did not open");
        waitForFrames(app.view.get());
        QQuickWindow *window = app.view.get();

        QStringList failures;
        // A sheet or dialog takes the keyboard when it opens (keys would otherwise go to the
        // page under it); one with a text field takes it there.
        if (screen.popup && !waitUntil([&] { return within(window->activeFocusItem(), screen.scope); }))
            failures << QStringLiteral("it opens without taking the keyboard");
        else if (screen.popup && firstEditable(screen.scope)) {
            const bool typing = waitUntil([&] {
                QQuickItem *focus = window->activeFocusItem();
                return focus && within(focus, screen.scope)
                       && (isA(focus, "QQuickTextInput") || isA(focus, "QQuickTextEdit"));
            });
            if (!typing)
                failures << QStringLiteral("it opens without the keyboard in its text field %1")
                                .arg(describe(firstEditable(screen.scope)));
        }

        // A screen reader says where the keyboard is when the screen opens.
        checkWhereSpoken(window, QStringLiteral("as the screen opens"), failures);

        QList<QPointer<QQuickItem>> targets;
        collectTargets(screen.scope, targets);
        Walk walk(window, screen.scope, screen.popup != nullptr);
        walk.run();
        failures += walk.failures;
        for (const QPointer<QQuickItem> &stop : std::as_const(walk.stops)) {
            if (stop && within(stop, screen.scope) && !isSurface(stop))
                checkSpoken(stop, failures);
        }
        for (const QPointer<QQuickItem> &target : std::as_const(targets)) {
            if (!target)
                continue;  // a row the list let go while it scrolled
            const bool reached = std::any_of(walk.stops.cbegin(), walk.stops.cend(), [&](const QPointer<QQuickItem> &stop) {
                return stop && reaches(stop, target);
            });
            if (!reached)
                failures << QStringLiteral("%1 cannot be reached from the keyboard").arg(describe(target));
        }
        checkPriceSpoken(window, screen.scope, failures);
        checkTextsSpoken(window, screen.scope, failures);
        shelltest::saveShotIfAsked(window, "VELMORA_KEYBOARD_SHOTS", QString::fromUtf8(QTest::currentDataTag()));
        // What closes, removes or disables itself hands the keyboard on.
        for (const Press &press : caseAt(index).presses) {
            const QStringList pressed = pressAway(app, press);
            failures += pressed;
            if (pressed.isEmpty())
                checkWhereSpoken(window, QStringLiteral("after Enter on %1").arg(press.control), failures);
            shelltest::saveShotIfAsked(window, "VELMORA_KEYBOARD_SHOTS",
                                       QStringLiteral("%1 after Enter on %2").arg(QString::fromUtf8(QTest::currentDataTag()), press.control));
        }
        ++m_screens;
        m_targets += targets.size();
        qInfo("%s: %lld controls that answer a tap, %lld stops", QTest::currentDataTag(), qlonglong(targets.size()),
              qlonglong(walk.stops.size()));
        // Each on a line of its own: a long list is not cut short.
        for (const QString &failure : std::as_const(failures))
            qWarning().noquote() << "  " << failure;
        QVERIFY2(failures.isEmpty(), qPrintable(QStringLiteral("%1 failures (listed above)").arg(failures.size())));
    }
};

QTEST_MAIN(TestKeyboardReach)
#include "tst_keyboard_reach.moc"
