#include "accessible_press.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QQuickItem>

namespace velmora::widgets {

namespace {

// Whether another receiver than ours listens to the signal (the button answers it itself).
int receiversOf(const QObject *object, const char *signal)
{
    // receivers() is protected: a derived type names it, and it is called on the object as it
    // is.
    struct Peek : QObject {
        static auto count() { return &Peek::receivers; }
    };
    return (object->*Peek::count())(signal);
}

// Presses its button when the button's accessible object asks (the bus's Press or Toggle).
class Presser : public QObject {
    Q_OBJECT
public:
    Presser(QQuickItem *button, QObject *accessible)
        : QObject(button), m_button(button), m_accessible(accessible)
    {
        setObjectName(QStringLiteral("accessiblePress"));
    }

public Q_SLOTS:
    void press() { pressFor(SIGNAL(pressAction())); }
    void toggle() { pressFor(SIGNAL(toggleAction())); }

private:
    void pressFor(const char *signal)
    {
        // A button with an answer of its own (Accessible.onPressAction) keeps it alone.
        if (!m_button || !m_accessible || receiversOf(m_accessible, signal) > 1)
            return;
        if (!m_button->isEnabled() || !m_button->isVisible())
            return;
        // Straight to the button, past the window's own key rules: down and let go, as the
        // toolkit's buttons take Space.
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QCoreApplication::sendEvent(m_button, &down);
        if (!m_button)
            return;
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QCoreApplication::sendEvent(m_button, &up);
    }

    QPointer<QQuickItem> m_button;
    QPointer<QObject> m_accessible;
};

// The button's Accessible attached object (a child of the button). The toolkit gives every
// control one once a reader is there, and asks for the button's interface while that object
// is being made (this is then the first ask): it is found among the children already.
QObject *accessibleOf(QObject *button)
{
    for (QObject *child : button->children()) {
        if (child->inherits("QQuickAccessibleAttached"))
            return child;
    }
    return nullptr;
}

void answerPress(QQuickItem *button)
{
    if (button->findChild<Presser *>(QStringLiteral("accessiblePress"), Qt::FindDirectChildrenOnly))
        return;
    QObject *accessible = accessibleOf(button);
    if (!accessible)
        return;
    auto *presser = new Presser(button, accessible);
    QObject::connect(accessible, SIGNAL(pressAction()), presser, SLOT(press()));
    // A check box's Toggle is the same press (the toolkit would flip `checked` behind its
    // handlers' back); a button that is not checkable offers no Toggle.
    if (button->property("checkable").toBool())
        QObject::connect(accessible, SIGNAL(toggleAction()), presser, SLOT(toggle()));
}

// Asked before the toolkit's own factory for every object that comes on the bus, once per
// class of its type from the most derived up; it makes no interface itself (the toolkit's is
// kept) but gives a button its answer to Press the first time the button is asked for.
QAccessibleInterface *pressFactory(const QString &className, QObject *object)
{
    if (object && object->isQuickItemType() && className == QLatin1String(object->metaObject()->className())
        && object->inherits("QQuickAbstractButton"))
        answerPress(static_cast<QQuickItem *>(object));
    return nullptr;
}

}  // namespace

void installAccessiblePress()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(pressFactory);
}

// For every window of the application, from its start.
Q_COREAPP_STARTUP_FUNCTION(installAccessiblePress)

}  // namespace velmora::widgets

#include "accessible_press.moc"
