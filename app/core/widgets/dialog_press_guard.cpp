#include "dialog_press_guard.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMetaProperty>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTouchEvent>

#include <algorithm>

namespace velmora::widgets {

namespace {

int g_defaultSettleMs = 400;

bool isPressKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
}

// What the user holds down right now, seen from the events every window receives: the keys
// that press a control, and the touch points (the mouse buttons Qt keeps itself). A dialog
// made at the moment it opens still learns of a press that began before it.
class HeldInput : public QObject {
public:
    static HeldInput *instance()
    {
        static QPointer<HeldInput> tracker;
        if (!tracker && QCoreApplication::instance()) {
            tracker = new HeldInput(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(tracker);
        }
        return tracker;
    }

    QSet<int> keys;
    bool touching = false;
    const QPointingDevice *touchDevice = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Each input event reaches its window first; what the window hands on to its items
        // is not counted again, nor what the application sends itself (the window's keyboard
        // rules turn Enter on a button into Space).
        if (!watched->isWindowType() || !event->spontaneous())
            return false;
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (!key->isAutoRepeat() && isPressKey(key->key())) {
                if (event->type() == QEvent::KeyPress)
                    keys.insert(key->key());
                else
                    keys.remove(key->key());
            }
            break;
        }
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate: {
            const auto *touch = static_cast<QTouchEvent *>(event);
            touching = std::any_of(touch->points().cbegin(), touch->points().cend(), [](const QEventPoint &point) {
                return point.state() != QEventPoint::State::Released;
            });
            touchDevice = touch->pointingDevice();
            break;
        }
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
            touching = false;
            break;
        case QEvent::FocusOut:
        case QEvent::WindowDeactivate:
            // The releases go elsewhere now.
            keys.clear();
            break;
        default:
            break;
        }
        return false;
    }

private:
    using QObject::QObject;
};

// Watching from the start, so that the first dialog too knows what was held before it.
void startWatchingHeldInput()
{
    HeldInput::instance();
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(startWatchingHeldInput)

DialogPressGuard::DialogPressGuard(QObject *parent) : QObject(parent), m_settleMs(g_defaultSettleMs)
{
    HeldInput::instance();
    m_settleTimer.setSingleShot(true);
    connect(&m_settleTimer, &QTimer::timeout, this, &DialogPressGuard::settlingChanged);
}

DialogPressGuard::~DialogPressGuard()
{
    if (m_window)
        m_window->removeEventFilter(this);
}

int DialogPressGuard::defaultSettleMs()
{
    return g_defaultSettleMs;
}

void DialogPressGuard::setDefaultSettleMs(int ms)
{
    g_defaultSettleMs = qMax(0, ms);
}

void DialogPressGuard::setPopup(QObject *popup)
{
    if (popup == m_popup)
        return;
    disconnect(m_visibleConnection);
    if (m_visible)
        hidden();
    m_popup = popup;
    if (popup) {
        const QMetaObject *meta = popup->metaObject();
        const QMetaProperty visible = meta->property(meta->indexOfProperty("visible"));
        if (visible.hasNotifySignal()) {
            const int slot = metaObject()->indexOfMethod("onPopupVisibleChanged()");
            m_visibleConnection = QMetaObject::connect(popup, visible.notifySignalIndex(), this, slot);
        }
    }
    Q_EMIT popupChanged();
    onPopupVisibleChanged();
}

void DialogPressGuard::setSettleMs(int ms)
{
    ms = qMax(0, ms);
    if (ms == m_settleMs)
        return;
    m_settleMs = ms;
    Q_EMIT settleMsChanged();
}

void DialogPressGuard::onPopupVisibleChanged()
{
    const bool visible = m_popup && m_popup->property("visible").toBool();
    if (visible == m_visible)
        return;
    m_visible = visible;
    if (visible)
        shown();
    else
        hidden();
}

void DialogPressGuard::shown()
{
    auto *parentItem = m_popup->property("parent").value<QQuickItem *>();
    QQuickWindow *window = parentItem ? parentItem->window() : nullptr;
    if (!window)
        return;
    m_window = window;
    HeldInput *held = HeldInput::instance();

    // A press held since before the dialog: the control beneath that took it lets it go, so
    // it acts nowhere, and the rest of it is dropped.
    m_dropMouse = QGuiApplication::mouseButtons() != Qt::NoButton;
    if (m_dropMouse) {
        if (QQuickItem *grabber = window->mouseGrabberItem())
            grabber->ungrabMouse();
    }
    m_dropTouch = held && held->touching;
    if (m_dropTouch && held->touchDevice) {
        QTouchEvent cancel(QEvent::TouchCancel, held->touchDevice);
        QCoreApplication::sendEvent(window, &cancel);
    }
    m_dropKeys = held ? held->keys : QSet<int>();

    // Last installed, first asked: this guard sees the window's events before the window's
    // own keyboard rules do.
    window->installEventFilter(this);
    m_settleTimer.start(m_settleMs);
    Q_EMIT settlingChanged();
}

void DialogPressGuard::hidden()
{
    if (m_window)
        m_window->removeEventFilter(this);
    m_window.clear();
    const bool wasSettling = m_settleTimer.isActive();
    m_settleTimer.stop();
    m_dropMouse = false;
    m_dropTouch = false;
    m_dropKeys.clear();
    if (wasSettling)
        Q_EMIT settlingChanged();
}

bool DialogPressGuard::eventFilter(QObject *watched, QEvent *event)
{
    // The user's own input only: what the application derives from a press it let through
    // (Enter turned into Space) follows that press.
    if (watched != m_window || !event->spontaneous())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (settling())
            m_dropMouse = true;
        return m_dropMouse;
    case QEvent::MouseMove:
        return m_dropMouse;
    case QEvent::MouseButtonRelease: {
        const bool drop = m_dropMouse;
        if (static_cast<QMouseEvent *>(event)->buttons() == Qt::NoButton)
            m_dropMouse = false;
        return drop;
    }
    case QEvent::TouchBegin:
        // A touch begins only when no finger is down: the one held from before is over,
        // wherever its end went (another window, or none).
        m_dropTouch = settling();
        return m_dropTouch;
    case QEvent::TouchUpdate:
        return m_dropTouch;
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: {
        const bool drop = m_dropTouch;
        m_dropTouch = false;
        return drop;
    }
    case QEvent::KeyPress: {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (!isPressKey(key->key()))
            return false;
        // A key held from before repeats: still dropped.
        if (key->isAutoRepeat())
            return m_dropKeys.contains(key->key());
        // A new press: the one held from before is over, whatever became of its release.
        if (settling())
            m_dropKeys.insert(key->key());
        else
            m_dropKeys.remove(key->key());
        return m_dropKeys.contains(key->key());
    }
    case QEvent::KeyRelease: {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (!isPressKey(key->key()) || !m_dropKeys.contains(key->key()))
            return false;
        if (!key->isAutoRepeat())
            m_dropKeys.remove(key->key());
        return true;
    }
    default:
        return false;
    }
}

}  // namespace velmora::widgets
