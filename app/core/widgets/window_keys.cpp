#include "core/widgets/window_keys.h"

#include <QKeyEvent>
#include <QQuickWindow>

#include <algorithm>

namespace velmora::widgets {

namespace {

constexpr qreal kRevealMargin = 8;

// A standard control that Space presses: a button, or a closed combo box (Space opens it; with
// its list open, Enter is the combo box's own: it takes the highlighted choice).
bool isButton(const QQuickItem *item)
{
    if (!item || !item->isEnabled() || !item->isVisible())
        return false;
    if (item->inherits("QQuickComboBox")) {
        const QObject *popup = item->property("popup").value<QObject *>();
        return !popup || !popup->property("visible").toBool();
    }
    return item->inherits("QQuickAbstractButton");
}

bool isMultiLineText(const QQuickItem *item)
{
    return item && item->inherits("QQuickTextEdit");
}

bool isEnterKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool within(const QQuickItem *item, const QQuickItem *ancestor)
{
    for (; item; item = item->parentItem()) {
        if (item == ancestor)
            return true;
    }
    return false;
}

// The list or grid that is one Tab stop and holds the item.
QQuickItem *listStopOf(QQuickItem *item)
{
    for (QQuickItem *p = item ? item->parentItem() : nullptr; p; p = p->parentItem()) {
        if (p->inherits("QQuickItemView") && p->activeFocusOnTab())
            return p;
    }
    return nullptr;
}

// The row (delegate) of the view that holds the item; null in its header or footer.
QQuickItem *rowOf(QQuickItem *item, QQuickItem *view)
{
    auto *content = view->property("contentItem").value<QQuickItem *>();
    for (QQuickItem *p = item; p; p = p->parentItem()) {
        if (p->parentItem() == content)
            return view->property("headerItem").value<QQuickItem *>() == p
                           || view->property("footerItem").value<QQuickItem *>() == p
                       ? nullptr
                       : p;
    }
    return nullptr;
}

// The tap target that stands for the row while the view has the keyboard.
QQuickItem *rowTap(QQuickItem *row, QQuickItem *view)
{
    if (QByteArray(row->metaObject()->className()).startsWith("KeyboardTap")
        && row->property("view").value<QQuickItem *>() == view)
        return row;
    for (QQuickItem *child : row->childItems()) {
        if (QQuickItem *found = rowTap(child, view))
            return found;
    }
    return nullptr;
}

// Where a list that is one stop takes the keyboard: its current row (the first when it has
// none yet), or the list itself.
QQuickItem *currentRowTap(QQuickItem *view)
{
    if (view->property("currentIndex").toInt() < 0 && view->property("count").toInt() > 0)
        view->setProperty("currentIndex", 0);
    auto *row = view->property("currentItem").value<QQuickItem *>();
    QQuickItem *tap = row ? rowTap(row, view) : nullptr;
    return tap && tap->isEnabled() ? tap : view;
}

// Moves the flickable's content along one axis so that [low, high] (content coordinates), with
// `margin` either side where it fits, lies within [position, position + extent], without
// leaving the content's bounds. Content that fits its viewport stays where the view put it.
qreal scrolledTo(qreal position, qreal extent, qreal low, qreal high, qreal margin, qreal minimum, qreal maximum)
{
    if (maximum <= minimum)
        return position;
    if (high - low + 2 * margin <= extent) {
        low -= margin;
        high += margin;
    }
    qreal wanted = position;
    if (high - low > extent || low < position)
        wanted = low;
    else if (high > position + extent)
        wanted = high - extent;
    return std::clamp(wanted, minimum, maximum);
}

// The paint order of two siblings: later-painted items lie over earlier ones.
bool paintedOver(const QQuickItem *item, const QQuickItem *under)
{
    if (!qFuzzyCompare(item->z(), under->z()))
        return item->z() > under->z();
    const QList<QQuickItem *> siblings = under->parentItem()->childItems();
    return siblings.indexOf(const_cast<QQuickItem *>(item)) > siblings.indexOf(const_cast<QQuickItem *>(under));
}

// How much of the flickable's top and bottom a bar drawn over it hides (a frosted bar that
// blurs the list beneath it): a sibling painted over it that spans its width at one edge.
QPair<qreal, qreal> coveredEdges(const QQuickItem *flickable)
{
    qreal top = 0;
    qreal bottom = 0;
    const QQuickItem *parent = flickable->parentItem();
    if (!parent)
        return {top, bottom};
    const qreal height = flickable->height();
    for (const QQuickItem *sibling : parent->childItems()) {
        if (sibling == flickable || !sibling->isVisible() || sibling->opacity() <= 0 || !paintedOver(sibling, flickable))
            continue;
        const QRectF bar = sibling->mapRectToItem(flickable, QRectF(0, 0, sibling->width(), sibling->height()));
        if (bar.width() < flickable->width() / 2 || bar.height() >= height / 2)
            continue;
        if (bar.top() <= 1 && bar.bottom() > 0)
            top = std::max(top, bar.bottom());
        else if (bar.bottom() >= height - 1 && bar.top() < height)
            bottom = std::max(bottom, height - bar.top());
    }
    return {top, bottom};
}

}  // namespace

WindowKeys::WindowKeys(QQuickItem *parent)
    : QQuickItem(parent)
{
}

WindowKeys::~WindowKeys()
{
    if (m_window)
        m_window->removeEventFilter(this);
}

void WindowKeys::itemChange(ItemChange change, const ItemChangeData &value)
{
    if (change == ItemSceneChange)
        watch(value.window);
    QQuickItem::itemChange(change, value);
}

void WindowKeys::watch(QQuickWindow *window)
{
    if (m_window == window)
        return;
    if (m_window) {
        m_window->removeEventFilter(this);
        disconnect(m_window, nullptr, this, nullptr);
    }
    m_window = window;
    if (m_window) {
        m_window->installEventFilter(this);
        connect(m_window, &QQuickWindow::activeFocusItemChanged, this, &WindowKeys::enterList);
    }
}

void WindowKeys::enterList()
{
    // A list that is one stop and has no current row yet starts at its first.
    QQuickItem *focus = m_window ? m_window->activeFocusItem() : nullptr;
    if (focus && focus->inherits("QQuickItemView") && focus->activeFocusOnTab()) {
        QQuickItem *tap = currentRowTap(focus);
        if (tap != focus)
            tap->forceActiveFocus(Qt::TabFocusReason);
    }
}

bool WindowKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
        return QQuickItem::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    QQuickItem *focus = m_window->activeFocusItem();

    // Enter on a standard button is Space on it, press and release alike.
    if (isEnterKey(key->key()) && isButton(focus)
        && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        QKeyEvent space(key->type(), Qt::Key_Space, key->modifiers() & ~Qt::KeypadModifier, QStringLiteral(" "),
                        key->isAutoRepeat(), ushort(key->count()));
        QCoreApplication::sendEvent(m_window, &space);
        return true;
    }

    if (event->type() != QEvent::KeyPress)
        return QQuickItem::eventFilter(watched, event);

    // Whatever the key does, a control it moves the focus to is shown once it has been
    // handled.
    m_focusBeforeKey = focus;
    if (!m_revealQueued) {
        m_revealQueued = true;
        QMetaObject::invokeMethod(this, &WindowKeys::revealIfMoved, Qt::QueuedConnection);
    }

    // Tab leaves a multi-line field and keeps a list one stop; Ctrl+Tab and the like are the
    // focused item's.
    if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && focus
        && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        && moveTab(focus, key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier),
                   isMultiLineText(focus)))
        return true;

    return QQuickItem::eventFilter(watched, event);
}

bool WindowKeys::moveTab(QQuickItem *focus, bool forward, bool always)
{
    QQuickItem *view = focus->inherits("QQuickItemView") && focus->activeFocusOnTab() ? focus : listStopOf(focus);
    QQuickItem *row = nullptr;
    if (view)
        row = view == focus ? view->property("currentItem").value<QQuickItem *>() : rowOf(focus, view);
    // Past the view, over its rows (its header and footer keep their stops).
    const auto pastRows = [view](QQuickItem *from) {
        QQuickItem *next = from->nextItemInFocusChain(true);
        for (int guard = 0; next && (next == view || (within(next, view) && rowOf(next, view))) && guard < 10000;
             ++guard)
            next = next->nextItemInFocusChain(true);
        return next;
    };

    QQuickItem *next = nullptr;
    if (row) {
        // The row's stops in order: its tap target, then its own controls.
        QList<QQuickItem *> stops;
        if (QQuickItem *tap = rowTap(row, view))
            stops.append(tap);
        for (QQuickItem *c = row->nextItemInFocusChain(true); c && within(c, row) && !stops.contains(c);
             c = c->nextItemInFocusChain(true))
            stops.append(c);
        const int at = std::max(0, int(stops.indexOf(focus)));
        if (forward && at + 1 < stops.size())
            next = stops.at(at + 1);
        else if (!forward && at > 0)
            next = stops.at(at - 1);
        else
            next = forward ? pastRows(view) : view->nextItemInFocusChain(false);  // the view precedes its rows
    } else if (view && focus != view) {
        // In the view's header or footer: after the rows going forwards, back to them going
        // backwards.
        if (forward) {
            next = focus->nextItemInFocusChain(true);
            for (int guard = 0; next && (next == view || rowOf(next, view)) && within(next, view) && guard < 10000;
                 ++guard)
                next = next->nextItemInFocusChain(true);
        } else {
            next = focus->nextItemInFocusChain(false);
            if (!next || next == view || !within(next, view) || rowOf(next, view))
                next = view;
        }
    } else {
        next = focus->nextItemInFocusChain(forward);
    }
    // A list that is one stop is entered at its current row, from either side.
    QQuickItem *entered = next ? listStopOf(next) : nullptr;
    if (entered && entered != view && rowOf(next, entered)) {
        next = entered;
    } else if (!view && !always && !(entered && rowOf(next, entered))) {
        return false;  // nothing of ours: the focused item and Qt move the focus
    }
    if (next && next->inherits("QQuickItemView") && next->activeFocusOnTab())
        next = currentRowTap(next);
    if (next && next != focus)
        next->forceActiveFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void WindowKeys::revealIfMoved()
{
    m_revealQueued = false;
    QQuickItem *focus = m_window ? m_window->activeFocusItem() : nullptr;
    if (focus && focus != m_focusBeforeKey)
        reveal(focus);
}

void WindowKeys::reveal(QQuickItem *item)
{
    if (!item)
        return;
    for (QQuickItem *holder = item->parentItem(); holder; holder = holder->parentItem()) {
        if (!holder->inherits("QQuickFlickable"))
            continue;
        auto *content = holder->property("contentItem").value<QQuickItem *>();
        if (!content)
            continue;
        const QRectF shown = item->mapRectToItem(content, QRectF(0, 0, item->width(), item->height()));
        // `hiddenBefore` and `hiddenAfter`: what bars drawn over the viewport hide of its two ends.
        const auto axis = [&](const char *position, const char *origin, const char *size, const char *before,
                              const char *after, qreal extent, qreal hiddenBefore, qreal hiddenAfter, qreal low,
                              qreal high) {
            const qreal start = holder->property(origin).toReal() - holder->property(before).toReal();
            const qreal end = holder->property(origin).toReal() + holder->property(size).toReal()
                + holder->property(after).toReal() - extent;
            const qreal now = holder->property(position).toReal();
            const qreal moved = scrolledTo(now + hiddenBefore, extent - hiddenBefore - hiddenAfter, low, high,
                                           kRevealMargin, start + hiddenBefore, end + hiddenBefore)
                - hiddenBefore;
            if (!qFuzzyCompare(moved + 1, now + 1))
                holder->setProperty(position, moved);
        };
        const auto [hiddenTop, hiddenBottom] = coveredEdges(holder);
        axis("contentY", "originY", "contentHeight", "topMargin", "bottomMargin", holder->height(), hiddenTop,
             hiddenBottom, shown.top(), shown.bottom());
        axis("contentX", "originX", "contentWidth", "leftMargin", "rightMargin", holder->width(), 0, 0, shown.left(),
             shown.right());
    }
}

}  // namespace velmora::widgets
