#include "core/widgets/window_keys.h"
#include "core/widgets/accessible_bus.h"

#include <QKeyEvent>
#include <QQuickWindow>

#include <algorithm>

namespace velmora::widgets {

namespace {

constexpr qreal kRevealMargin = 8;
// A key the system repeats while it is held, sending each repeat as a release and a press of
// its own (an X server without detectable auto-repeat), lets go and goes down again at one
// moment, after it has been held a while; a person lets go for longer, or held it briefly.
constexpr quint64 kRepeatGap = 20;
constexpr quint64 kRepeatDelay = 150;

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

bool isPressKey(int key)
{
    return isEnterKey(key) || key == Qt::Key_Space;
}

bool isText(const QQuickItem *item)
{
    return item && (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit"));
}

// One of our drawn controls: a TapArea (or KeyboardTap, the same button for the keyboard
// alone), whatever type a screen derives from it.
bool isTapTarget(const QQuickItem *item)
{
    for (const QMetaObject *type = item ? item->metaObject() : nullptr; type; type = type->superClass()) {
        const QByteArray name(type->className());
        if (name.startsWith("TapArea_") || name.startsWith("KeyboardTap_") || name.startsWith("TabArea_"))
            return true;
    }
    return false;
}

// A control that a press of Enter, Return or Space acts on.
bool isPressable(const QQuickItem *item)
{
    return item && !isText(item)
           && (item->inherits("QQuickAbstractButton") || item->inherits("QQuickComboBox") || isTapTarget(item));
}

// Where the keyboard can rest and be seen: a Tab stop, a text field, a row of a list.
bool isControl(const QQuickItem *item)
{
    if (!item)
        return false;
    if (item->activeFocusOnTab() || isText(item) || isTapTarget(item))
        return true;
    return item->inherits("QQuickControl") && !item->inherits("QQuickPopupItem")
           && (item->property("focusPolicy").toInt() & Qt::TabFocus);
}

// The sheet or dialog (a popup's own item) that holds the item, or null.
QQuickItem *surfaceOf(QQuickItem *item)
{
    for (; item; item = item->parentItem()) {
        if (item->inherits("QQuickPopupItem"))
            return item;
    }
    return nullptr;
}

qreal effectiveOpacity(const QQuickItem *item)
{
    qreal opacity = 1;
    for (; item && opacity > 0; item = item->parentItem())
        opacity *= item->opacity();
    return opacity;
}

// Whether the keyboard can be put on the item and be seen there.
bool canTake(const QQuickItem *item)
{
    return item && item->window() && item->isVisible() && item->isEnabled() && isControl(item)
           && effectiveOpacity(item) > 0.01;
}

// A page of the route stack (or the window) with the item: what a neighbour is looked for in.
bool isPage(const QQuickItem *item)
{
    return !item->parentItem() || item->parentItem()->inherits("QQuickStackView") || item->inherits("QQuickPopupItem");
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
    if (isTapTarget(row) && row->property("view").value<QQuickItem *>() == view)
        return row;
    for (QQuickItem *child : row->childItems()) {
        if (QQuickItem *found = rowTap(child, view))
            return found;
    }
    return nullptr;
}

// Whether the row lies in the list's viewport: more than `share` of it.
bool rowInView(QQuickItem *row, QQuickItem *view, qreal share = 0.5)
{
    if (!row)
        return false;
    const QRectF shown = row->mapRectToItem(view, QRectF(0, 0, row->width(), row->height()));
    const QRectF inside = shown.intersected(QRectF(0, 0, view->width(), view->height()));
    return !inside.isEmpty() && inside.width() * inside.height() > share * shown.width() * shown.height();
}

// The first row the list shows in its viewport, in reading order; -1 when none.
int firstRowInView(QQuickItem *view)
{
    auto *content = view->property("contentItem").value<QQuickItem *>();
    if (!content)
        return -1;
    const bool rightToLeft = view->property("effectiveLayoutDirection").toInt() == Qt::RightToLeft;
    // Line by line, and along each line at a few places in reading order.
    const qreal step = 8;
    for (qreal y = step / 2; y < view->height(); y += step) {
        for (const qreal share : {0.1, 0.3, 0.5, 0.7, 0.9}) {
            const qreal x = view->width() * (rightToLeft ? 1 - share : share);
            const QPointF at = view->mapToItem(content, QPointF(x, y));
            int index = -1;
            QMetaObject::invokeMethod(view, "indexAt", Q_RETURN_ARG(int, index), Q_ARG(qreal, at.x()),
                                      Q_ARG(qreal, at.y()));
            if (index < 0)
                continue;
            QQuickItem *row = nullptr;
            QMetaObject::invokeMethod(view, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, index));
            if (rowInView(row, view))
                return index;
        }
    }
    return -1;
}

// The pointer's gestures (wheel turns, presses) so far: a list that the user scrolled since
// the keyboard last was in it is entered where the user is reading.
quint64 pointerGestures = 0;
const char *const kGesturesSeen = "_velmoraPointerGesturesSeen";

// The row's button of the list's row at `index`, or of the next that has one the way `step`
// goes (a heading among the rows has none), made the list's current row; the list itself
// when there is none.
QQuickItem *rowFrom(QQuickItem *view, int index, int step)
{
    const int count = view->property("count").toInt();
    for (int n = 0; n < 64 && index >= 0 && index < count; ++n, index += step) {
        if (view->property("currentIndex").toInt() != index)
            view->setProperty("currentIndex", index);
        auto *row = view->property("currentItem").value<QQuickItem *>();
        QQuickItem *tap = row ? rowTap(row, view) : nullptr;
        if (tap && tap->isEnabled() && tap->isVisible())
            return tap;
    }
    return view;
}

// Where a list that is one stop takes the keyboard: its current row; but where the user has
// scrolled the list by hand since the keyboard last was in it and that row is out of view,
// or there is no current row yet, the first row in view (the first row when none is); or the
// list itself.
QQuickItem *currentRowTap(QQuickItem *view)
{
    const bool scrolled = view->property(kGesturesSeen).toULongLong() != pointerGestures;
    if (view->property("count").toInt() > 0
        && (view->property("currentIndex").toInt() < 0
            || (scrolled && !rowInView(view->property("currentItem").value<QQuickItem *>(), view, 0)))) {
        const int shown = firstRowInView(view);
        if (shown >= 0 || view->property("currentIndex").toInt() < 0)
            view->setProperty("currentIndex", std::max(0, shown));
    }
    return rowFrom(view, view->property("currentIndex").toInt(), 1);
}

bool isListStop(const QQuickItem *item)
{
    return item && item->inherits("QQuickItemView") && item->activeFocusOnTab();
}

// The list that is one stop and held the place's item in one of its rows (not in its header
// or footer), read from the item's ancestors (the item itself may be gone).
QQuickItem *listOfRow(QQuickItem *item, const QList<QPointer<QQuickItem>> &ancestors)
{
    for (qsizetype i = 0; i < ancestors.size(); ++i) {
        QQuickItem *view = ancestors.at(i);
        if (!isListStop(view))
            continue;
        // Its content item, then the row (or the item itself, a row).
        if (i < 1 || ancestors.at(i - 1) != view->property("contentItem").value<QQuickItem *>())
            return nullptr;
        QQuickItem *row = i >= 2 ? ancestors.at(i - 2).data() : item;
        if (row && (row == view->property("headerItem").value<QQuickItem *>()
                    || row == view->property("footerItem").value<QQuickItem *>()))
            return nullptr;
        return view;
    }
    return nullptr;
}

// The next item of Qt's Tab chain, over the inside of a list that is one stop.
QQuickItem *chainStep(QQuickItem *from, bool forward)
{
    QQuickItem *next = from->nextItemInFocusChain(forward);
    if (forward && isListStop(from)) {
        for (int guard = 0; next && next != from && within(next, from) && guard < 10000; ++guard)
            next = next->nextItemInFocusChain(true);
    }
    return next;
}

// The outermost list that is one stop and holds the item (or is it) but not `from`.
QQuickItem *outermostListStop(QQuickItem *item, QQuickItem *from)
{
    QQuickItem *found = nullptr;
    for (QQuickItem *v = isListStop(item) ? item : listStopOf(item); v; v = listStopOf(v)) {
        if (!within(from, v))
            found = v;
    }
    return found;
}

// The Tab stops of a list's header or footer that are its own (a list inside it is one).
QList<QQuickItem *> partStops(QQuickItem *view, const char *part)
{
    QList<QQuickItem *> stops;
    auto *holder = view->property(part).value<QQuickItem *>();
    if (!holder || !holder->isVisible())
        return stops;
    QQuickItem *c = view->nextItemInFocusChain(true);
    for (int guard = 0; c && c != view && within(c, view) && guard < 10000; ++guard) {
        if (within(c, holder) && listStopOf(c) == view && !stops.contains(c))
            stops.append(c);
        c = c->nextItemInFocusChain(true);
    }
    return stops;
}

// Where the keyboard lands entering a stop: a list that is one stop is entered, going
// forwards, at its header's first stop, else its rows (the current row), else its footer's
// first stop; going backwards the other way round. Null when it has none.
QQuickItem *entryOf(QQuickItem *stop, bool forward)
{
    if (!isListStop(stop))
        return stop;
    QList<QQuickItem *> header = partStops(stop, "headerItem");
    QList<QQuickItem *> footer = partStops(stop, "footerItem");
    if (!forward) {
        std::swap(header, footer);
        std::reverse(header.begin(), header.end());
        std::reverse(footer.begin(), footer.end());
    }
    for (QQuickItem *h : std::as_const(header)) {
        if (QQuickItem *in = entryOf(h, forward))
            return in;
    }
    if (stop->property("count").toInt() > 0)
        return currentRowTap(stop);
    for (QQuickItem *f : std::as_const(footer)) {
        if (QQuickItem *in = entryOf(f, forward))
            return in;
    }
    return nullptr;
}

// The first control of a page or sheet that can take the keyboard (a list: where it is
// entered); null when it has none.
QQuickItem *firstControlIn(QQuickItem *scope)
{
    QQuickItem *c = scope->nextItemInFocusChain(true);
    for (int guard = 0; c && c != scope && within(c, scope) && guard < 10000; ++guard) {
        if (canTake(c)) {
            if (QQuickItem *in = entryOf(c, true))
                return in;
        }
        c = chainStep(c, true);
    }
    return nullptr;
}

// The stop after (or before) `from`, one of the stops of `view` (a list that is one stop;
// `from` may be the list itself, standing for its rows), in the list's order: its header's
// stops, its rows as one stop with each row's own controls after it, its footer's stops;
// then on past the list. Without a view, Qt's chain, entering a list on the way.
QQuickItem *stopAfter(QQuickItem *from, bool forward, QQuickItem *view)
{
    if (!view) {
        QQuickItem *next = chainStep(from, forward);
        QQuickItem *entered = outermostListStop(next, from);
        return entered ? entryOf(entered, forward) : next;
    }
    // The rows: the current row's tap target, then its own controls.
    if (QQuickItem *row = from == view ? nullptr : rowOf(from, view)) {
        QList<QQuickItem *> stops;
        if (QQuickItem *tap = rowTap(row, view))
            stops.append(tap);
        for (QQuickItem *c = row->nextItemInFocusChain(true); c && within(c, row) && !stops.contains(c);
             c = c->nextItemInFocusChain(true))
            stops.append(c);
        const int at = std::max(0, int(stops.indexOf(from)));
        if (forward && at + 1 < stops.size())
            return stops.at(at + 1);
        if (!forward && at > 0)
            return stops.at(at - 1);
    }
    // The list's stops in order, a null standing for its rows.
    const QList<QQuickItem *> header = partStops(view, "headerItem");
    const QList<QQuickItem *> footer = partStops(view, "footerItem");
    QList<QQuickItem *> order = header;
    order.append(nullptr);
    order.append(footer);
    qsizetype at = order.indexOf(from);
    if (at < 0) {
        auto *headerItem = view->property("headerItem").value<QQuickItem *>();
        auto *footerItem = view->property("footerItem").value<QQuickItem *>();
        if (headerItem && within(from, headerItem))
            at = forward ? header.size() - 1 : 0;  // (not a stop: from its part's edge)
        else if (footerItem && within(from, footerItem))
            at = forward ? order.size() - 1 : header.size() + 1;
        else
            at = header.size();  // a row, or the list itself
    }
    for (qsizetype i = at + (forward ? 1 : -1); i >= 0 && i < order.size(); i += forward ? 1 : -1) {
        QQuickItem *place = order.at(i);
        if (!place) {
            if (view->property("count").toInt() > 0)
                return currentRowTap(view);
            continue;
        }
        if (QQuickItem *in = entryOf(place, forward))
            return in;
    }
    // Past the list, as one stop of whatever holds it.
    return stopAfter(view, forward, listStopOf(view));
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
    installAccessibleBus();
}

WindowKeys::~WindowKeys()
{
    if (m_window)
        m_window->removeEventFilter(this);
    if (m_focus.item)
        disconnect(m_focus.item, nullptr, this, nullptr);
    if (m_closing)
        disconnect(m_closing, nullptr, this, nullptr);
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
        connect(m_window, &QQuickWindow::activeFocusItemChanged, this, &WindowKeys::focusChanged);
        m_focus = placeOf(m_window->activeFocusItem());
    }
}

void WindowKeys::setStack(QQuickItem *stack)
{
    if (m_stack == stack)
        return;
    if (m_stack)
        disconnect(m_stack, nullptr, this, nullptr);
    m_stack = stack;
    if (m_stack) {
        connect(m_stack, SIGNAL(currentItemChanged()), this, SLOT(stackMoved()));
        connect(m_stack, SIGNAL(busyChanged()), this, SLOT(stackMoved()));
    }
    Q_EMIT stackChanged();
}

bool WindowKeys::stackBusy() const
{
    return m_stack && m_stack->property("busy").toBool();
}

void WindowKeys::stackMoved()
{
    if (stackBusy())
        return;
    m_pageMoved = true;
    queueSettle();
}

QQuickItem *WindowKeys::popupInFront(QQuickItem *closing) const
{
    QQuickItem *overlay = nullptr;
    for (QQuickItem *child : m_window ? m_window->contentItem()->childItems() : QList<QQuickItem *>()) {
        if (child->inherits("QQuickOverlay"))
            overlay = child;
    }
    QQuickItem *front = nullptr;
    for (QQuickItem *surface : overlay ? overlay->childItems() : QList<QQuickItem *>()) {
        if (surface == closing || !surface->inherits("QQuickPopupItem") || !surface->isVisible())
            continue;
        // (A tool tip or a menu's own list takes no keyboard.)
        QObject *popup = surface->parent();
        if (popup && popup->inherits("QQuickPopup") && !popup->property("focus").toBool())
            continue;
        if (!front || surface->z() >= front->z())
            front = surface;
    }
    return front;
}

QQuickItem *WindowKeys::homeOf(QQuickItem *closing) const
{
    if (QQuickItem *popup = popupInFront(closing))
        return popup;
    return m_stack ? m_stack->property("currentItem").value<QQuickItem *>() : nullptr;
}

void WindowKeys::land(const Place &place, QQuickItem *closing)
{
    QQuickItem *home = homeOf(closing);
    // The home as a focus scope, on the control it last held.
    QQuickItem *scope = nullptr;
    if (home && home->isVisible()) {
        QQuickItem *remembered = home;
        while (remembered->isFocusScope() && remembered->scopedFocusItem())
            remembered = remembered->scopedFocusItem();
        if (remembered != home && canTake(remembered))
            scope = home;
    }
    // Else where the keyboard was (the control that opened the closing sheet), its list or its
    // neighbour; else the home's first control.
    QQuickItem *target = nullptr;
    if (!scope) {
        QQuickItem *near = landingOf(place);
        for (const Place *outer = place.surfaceOpener.get(); !near && outer; outer = outer->surfaceOpener.get())
            near = landingOf(*outer);
        if (near && (!home || within(near, home)))
            target = near;
        else if (home && home->isVisible())
            target = firstControlIn(home);
    }
    if (!scope && !canTake(target))
        return;
    // Given back: the next opening of that sheet starts anew.
    for (qsizetype i = m_openers.size() - 1; closing && i >= 0; --i) {
        if (m_openers.at(i).first == closing)
            m_openers.removeAt(i);
    }
    const Qt::FocusReason reason = m_keyboardInput ? Qt::TabFocusReason : Qt::OtherFocusReason;
    if (scope)
        scope->forceActiveFocus(reason);
    else if (!target->hasActiveFocus())
        target->forceActiveFocus(reason);
    // Given back without its ring (the toolkit restores a scope's focus as it was).
    QQuickItem *now = m_window ? m_window->activeFocusItem() : nullptr;
    if (m_keyboardInput && now && now->inherits("QQuickControl") && !now->property("visualFocus").toBool())
        now->setProperty("focusReason", int(reason));
}

WindowKeys::Place WindowKeys::placeOf(QQuickItem *item)
{
    Place place;
    place.item = item;
    if (!item)
        return place;
    place.surface = surfaceOf(item);
    if (isControl(item)) {
        place.next = item->nextItemInFocusChain(true);
        place.previous = item->nextItemInFocusChain(false);
    }
    for (QQuickItem *a = item->parentItem(); a; a = a->parentItem())
        place.ancestors.append(a);
    return place;
}

QQuickItem *WindowKeys::landingOf(const Place &place)
{
    if (canTake(place.item))
        return place.item;
    // A row gone from its list: the list's current row, before the stops around the list.
    if (QQuickItem *view = listOfRow(place.item, place.ancestors); view && canTake(view)) {
        if (QQuickItem *in = entryOf(view, true))
            return in;
    }
    // The nearest container still shown (a step or a row of chips that was rebuilt stays;
    // what hid with the item, does not), within the page or sheet.
    QQuickItem *container = nullptr;
    for (const QPointer<QQuickItem> &ancestor : place.ancestors) {
        if (!ancestor)
            continue;
        if (!ancestor->window())
            return nullptr;
        if (ancestor->isVisible()) {
            container = ancestor;
            break;
        }
        if (isPage(ancestor))
            return nullptr;
    }
    if (!container)
        return nullptr;
    // A neighbour in that container, else its first stop; else so in the container around it.
    const auto sameSurface = [&place](QQuickItem *item) { return surfaceOf(item) == place.surface.data(); };
    for (QQuickItem *holder = container; holder; holder = holder->parentItem()) {
        if (canTake(holder))
            return holder;
        for (QQuickItem *near : {place.next.data(), place.previous.data()}) {
            if (canTake(near) && sameSurface(near) && near != place.item && within(near, holder))
                return near;
        }
        QQuickItem *first = holder->nextItemInFocusChain(true);
        if (first && first != holder && within(first, holder) && canTake(first))
            return first;
        if (isPage(holder))
            return nullptr;
    }
    return nullptr;
}

void WindowKeys::focusChanged()
{
    QQuickItem *now = m_window ? m_window->activeFocusItem() : nullptr;
    const Place before = m_focus;
    QQuickItem *surface = surfaceOf(now);

    // (A sheet that steps aside while a page covers its own keeps where it was opened from.)
    for (qsizetype i = m_openers.size() - 1; i >= 0; --i) {
        if (!m_openers.at(i).first)
            m_openers.removeAt(i);
    }
    const auto openerOf = [this](QQuickItem *of) -> qsizetype {
        for (qsizetype i = 0; i < m_openers.size(); ++i) {
            if (m_openers.at(i).first == of)
                return i;
        }
        return -1;
    };

    // A sheet or dialog the keyboard enters from outside: where it was is where it goes back
    // (and, should that be gone with its own sheet, where that sheet was opened from).
    if (surface && before.surface != surface && !(before.item && within(before.item, surface))) {
        // (Opened as another closes, from nowhere: where that one goes back to.)
        Place from = !isControl(before.item) && m_returnPending && m_closing ? m_return : before;
        if (const qsizetype outer = openerOf(from.surface); outer >= 0)
            from.surfaceOpener = std::make_shared<const Place>(m_openers.at(outer).second);
        const qsizetype at = openerOf(surface);
        if (at < 0)
            m_openers.append({surface, from});
        else if (canTake(before.item))
            m_openers[at].second = from;
    }

    // The keyboard fell from the item that had it to a container of it (Qt's answer when an
    // item hides, disables itself or goes): it lands again on a control.
    const bool fell = before.item != now && !isControl(now)
                      && (!now || now == m_window->contentItem()
                          || std::any_of(before.ancestors.cbegin(), before.ancestors.cend(),
                                         [now](const QPointer<QQuickItem> &a) { return a == now; }));
    // (With the mouse, only a sheet's opener takes it back: nothing moves or scrolls.)
    if (fell && (m_keyboardInput || (before.surface && !within(now, before.surface)))) {
        m_returnPending = true;
        if (before.surface && before.surface != surface && !within(now, before.surface)) {
            // Its sheet closes: back to where the keyboard was when it opened.
            m_closing = before.surface;
            const qsizetype at = openerOf(before.surface);
            m_return = at >= 0 ? m_openers.at(at).second : Place{};
            connect(m_closing, &QQuickItem::visibleChanged, this, &WindowKeys::queueSettle, Qt::UniqueConnection);
        } else {
            m_closing = nullptr;
            m_return = before;
        }
        queueSettle();
    } else if (m_returnPending && isControl(now) && now != m_return.item
               && !(m_closing && within(now, m_closing))) {
        m_returnPending = false;  // put where it belongs by the screen itself
    }

    // A list that changes its current row by itself (its rows reloaded, a row chosen by its
    // screen) gives Qt's focus to that row, even from a control of its header or footer: the
    // keyboard goes back there, unless a key moved it.
    if (!m_keyInFlight && before.item && now && canTake(before.item)) {
        QQuickItem *view = listStopOf(now);
        if (view && rowOf(now, view) && before.item != view && within(before.item, view) && !rowOf(before.item, view)) {
            m_stolenFrom = before.item;
            QMetaObject::invokeMethod(this, &WindowKeys::giveBack, Qt::QueuedConnection);
        }
    }
    // A row that takes the keyboard as its list's arrows move shows it with its ring.
    if (m_keyboardInput && isTapTarget(now) && now->property("view").value<QQuickItem *>()
        && !now->property("visualFocus").toBool())
        now->setProperty("focusReason", int(Qt::TabFocusReason));

    if (m_focus.item)
        disconnect(m_focus.item, &QQuickItem::visibleChanged, this, &WindowKeys::focusHidden);
    m_focus = placeOf(now);
    if (QQuickItem *list = listStopOf(now))
        list->setProperty(kGesturesSeen, pointerGestures);
    // Qt leaves the keyboard on an item that hides: it would take keys no one sees.
    if (now && now != m_window->contentItem())
        connect(now, &QQuickItem::visibleChanged, this, &WindowKeys::focusHidden, Qt::UniqueConnection);
    // A list whose row with the keyboard went (its rows rebuilt) is entered once they stand:
    // the keyboard moves once, onto a row of the new rows.
    if (isListStop(now) && !canTake(before.item) && listOfRow(before.item, before.ancestors) == now)
        QMetaObject::invokeMethod(this, &WindowKeys::enterList, Qt::QueuedConnection);
    else
        enterList();
}

void WindowKeys::giveBack()
{
    QQuickItem *item = m_stolenFrom;
    m_stolenFrom = nullptr;
    QQuickItem *now = m_window ? m_window->activeFocusItem() : nullptr;
    QQuickItem *view = listStopOf(now);
    if (canTake(item) && view && rowOf(now, view) && within(item, view))
        item->forceActiveFocus(m_keyboardInput ? Qt::TabFocusReason : Qt::OtherFocusReason);
}

void WindowKeys::focusHidden()
{
    if (!m_window || !m_keyboardInput || !m_focus.item || m_focus.item->isVisible() || m_focus.item != m_window->activeFocusItem())
        return;
    m_closing = nullptr;
    m_return = m_focus;
    m_returnPending = true;
    queueSettle();
}

void WindowKeys::queueSettle()
{
    if (!m_settleQueued) {
        m_settleQueued = true;
        QMetaObject::invokeMethod(this, &WindowKeys::settleFocus, Qt::QueuedConnection);
    }
}

void WindowKeys::settleFocus()
{
    m_settleQueued = false;
    if (!m_window || (!m_returnPending && !m_pageMoved))
        return;
    QQuickItem *now = m_window->activeFocusItem();
    if (m_returnPending && m_closing) {
        if (within(now, m_closing)) {
            m_returnPending = false;  // it took the keyboard back
            return;
        }
        // A sheet below takes it back at once; else nothing does until this one has gone.
        if (m_closing->isVisible() && !popupInFront(m_closing))
            return;
        if (!m_closing->isVisible())
            disconnect(m_closing, &QQuickItem::visibleChanged, this, nullptr);
    }
    // A page that opens or closes: once it stands in front.
    if (stackBusy())
        return;
    const Place place = m_returnPending ? m_return : m_focus;
    QQuickItem *closing = m_returnPending ? m_closing.data() : nullptr;
    const bool returnWasPending = m_returnPending;
    m_returnPending = false;
    m_pageMoved = false;
    QQuickItem *home = homeOf(closing);
    // (A page may hold the keyboard in an item of its own that takes its keys.)
    const bool heldByPage = !returnWasPending && home && now && now != home && within(now, home) && now->isVisible();
    if ((canTake(now) && (!home || within(now, home))) || heldByPage) {
        // Where it belongs already (the screen put it there, or the toolkit gave it back).
        if (m_keyboardInput && now->inherits("QQuickControl")
            && !now->property("visualFocus").toBool())
            now->setProperty("focusReason", int(Qt::TabFocusReason));
        return;
    }
    land(place, closing);
}

void WindowKeys::enterList()
{
    // A list that is one stop and has no current row yet starts at its first.
    QQuickItem *focus = m_window ? m_window->activeFocusItem() : nullptr;
    if (isListStop(focus)) {
        QQuickItem *tap = currentRowTap(focus);
        if (tap != focus)
            tap->forceActiveFocus(Qt::TabFocusReason);
        return;
    }
    // The list gives its focus to the row of its current item as its arrows move (or it
    // reloads): that row's button takes the keyboard. (A list taking the keyboard from its
    // header or footer gives it back, focusChanged.)
    QQuickItem *view = focus && !isControl(focus) ? listStopOf(focus) : nullptr;
    auto *row = view ? view->property("currentItem").value<QQuickItem *>() : nullptr;
    QQuickItem *tap = row ? rowTap(row, view) : nullptr;
    if (tap && tap != focus && within(tap, focus) && tap->isEnabled())
        tap->forceActiveFocus(Qt::OtherFocusReason);
}

bool WindowKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window)
        return QQuickItem::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
    case QEvent::Wheel:
        m_keyboardInput = false;
        ++pointerGestures;
        return QQuickItem::eventFilter(watched, event);
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        break;
    default:
        return QQuickItem::eventFilter(watched, event);
    }
    if (m_converting)
        return QQuickItem::eventFilter(watched, event);  // Enter as Space, already looked at
    auto *key = static_cast<QKeyEvent *>(event);
    QQuickItem *focus = m_window->activeFocusItem();
    if (event->type() == QEvent::KeyPress)
        m_keyboardInput = true;
    // What the key does as it is delivered is its own doing, up to the next turn of the loop.
    if (!m_keyInFlight) {
        m_keyInFlight = true;
        QMetaObject::invokeMethod(this, [this] { m_keyInFlight = false; }, Qt::QueuedConnection);
    }

    // One press, one action: a control acts on a key that went down on it, once.
    if (isPressKey(key->key())) {
        if (unmarkedRepeat(key) && isPressable(focus))
            return true;
        const bool press = event->type() == QEvent::KeyPress;
        if (press && !key->isAutoRepeat())
            m_pressOrigin = focus;
        if (isPressable(focus) && (key->isAutoRepeat() || (!press && m_pressOrigin != focus))) {
            if (!press && !key->isAutoRepeat())
                m_pressOrigin = nullptr;
            return true;
        }
        if (!press && !key->isAutoRepeat())
            m_pressOrigin = nullptr;
    }

    // Enter on a standard button is Space on it, press and release alike.
    if (isEnterKey(key->key()) && isButton(focus)
        && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        QKeyEvent space(key->type(), Qt::Key_Space, key->modifiers() & ~Qt::KeypadModifier, QStringLiteral(" "),
                        key->isAutoRepeat(), ushort(key->count()));
        m_converting = true;
        QCoreApplication::sendEvent(m_window, &space);
        m_converting = false;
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

    // A list's arrows move between its rows. In its header or footer they are first the
    // control's there (and its holders' up to the list); left to the list, Down from its
    // header or Up from its footer enters its rows at the current one, as Tab does.
    if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) && focus && !key->modifiers()) {
        QQuickItem *view = listStopOf(focus);
        auto *header = view ? view->property("headerItem").value<QQuickItem *>() : nullptr;
        auto *footer = view ? view->property("footerItem").value<QQuickItem *>() : nullptr;
        const bool inHeader = header && within(focus, header);
        if (view && (inHeader || (footer && within(focus, footer)))
            && view->property("orientation").toInt() != Qt::Horizontal) {
            for (QQuickItem *item = focus; item && item != view; item = item->parentItem()) {
                key->setAccepted(true);
                QCoreApplication::sendEvent(item, key);
                if (key->isAccepted())
                    return true;
            }
            if ((key->key() == Qt::Key_Down) == inHeader && view->property("count").toInt() > 0) {
                QQuickItem *row = currentRowTap(view);
                if (row != view)
                    row->forceActiveFocus(Qt::TabFocusReason);
            }
            return true;
        }
    }

    // Home and End: the first and the last row of a list that is one stop.
    if ((key->key() == Qt::Key_Home || key->key() == Qt::Key_End) && focus && !isText(focus)
        && !(key->modifiers() & ~Qt::KeypadModifier)) {
        QQuickItem *view = isListStop(focus) ? focus : listStopOf(focus);
        const int count = view ? view->property("count").toInt() : 0;
        if (count > 0 && (focus == view || rowOf(focus, view))) {
            const bool home = key->key() == Qt::Key_Home;
            QQuickItem *tap = rowFrom(view, home ? 0 : count - 1, home ? 1 : -1);
            if (tap != view && !tap->hasActiveFocus())
                tap->forceActiveFocus(Qt::TabFocusReason);
            return true;
        }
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

bool WindowKeys::unmarkedRepeat(const QKeyEvent *key)
{
    if (key->isAutoRepeat())
        return false;  // marked as one: the rule of one press sees to it
    const quint64 at = key->timestamp();
    if (key->type() == QEvent::KeyPress) {
        const bool repeat = key->key() == m_heldKey && m_released && at >= m_releasedAt
                            && at - m_releasedAt <= kRepeatGap
                            && (m_repeating || m_releasedAt - m_heldSince >= kRepeatDelay);
        if (repeat)
            return m_repeating = true;
        m_heldKey = key->key();
        m_heldSince = at;
        m_released = false;
        m_repeating = false;
        return false;
    }
    if (key->key() != m_heldKey)
        return false;
    m_released = true;
    m_releasedAt = at;
    // The first release acts (it may be the key let go); those of its repeats do not.
    return m_repeating;
}

bool WindowKeys::moveTab(QQuickItem *focus, bool forward, bool always)
{
    QQuickItem *view = isListStop(focus) ? focus : listStopOf(focus);
    if (!view && !always && !outermostListStop(chainStep(focus, forward), focus))
        return false;  // nothing of ours: the focused item and Qt move the focus
    QQuickItem *next = stopAfter(focus, forward, view);
    const Qt::FocusReason reason = forward ? Qt::TabFocusReason : Qt::BacktabFocusReason;
    if (next && next != focus)
        next->forceActiveFocus(reason);
    // (Where it stays, as on the only stop or a list that already held it, it shows now.)
    QQuickItem *now = focus->window() ? focus->window()->activeFocusItem() : nullptr;
    if (now && now->inherits("QQuickControl") && !now->property("visualFocus").toBool())
        now->setProperty("focusReason", int(reason));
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
        // (One the user cannot scroll is placed by its screen: the category grid, a window
        // onto its tiles that the list around it moves.)
        if (!holder->inherits("QQuickFlickable") || !holder->property("interactive").toBool())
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
