#include "accessible_bus.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QQuickItem>

#include <algorithm>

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

// The item's Accessible attached object (a child of the item). The toolkit gives every control
// and text one once a reader is there, and asks for the item's interface while that object is
// being made (this is then the first ask): it is found among the children already.
QObject *accessibleOf(QObject *item)
{
    for (QObject *child : item->children()) {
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

bool hasLatinDigit(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QString persianDigits(QString text)
{
    for (QChar &c : text) {
        if (c >= u'0' && c <= u'9')
            c = QChar(0x06F0 + (c.unicode() - u'0'));
    }
    return text;
}

// Names a text (or a button) by its words with Persian digits while the toolkit names it by
// its words: the toolkit's own name, the text itself, is replaced as it comes; a name that
// differs from the text was given in QML and stays.
class DigitNames : public QObject {
    Q_OBJECT
public:
    DigitNames(QQuickItem *item, QObject *accessible)
        : QObject(item), m_item(item), m_accessible(accessible)
    {
        setObjectName(QStringLiteral("accessibleDigits"));
    }

public Q_SLOTS:
    void nameChanged()
    {
        if (!m_item || !m_accessible)
            return;
        const QString name = m_accessible->property("name").toString();
        if (name != m_given && name == m_item->property("text").toString() && hasLatinDigit(name))
            give(name);
    }
    // Once named here the toolkit may no longer follow the text: this does.
    void textChanged()
    {
        if (m_item && m_accessible && !m_given.isEmpty() && m_accessible->property("name").toString() == m_given)
            give(m_item->property("text").toString());
    }

private:
    void give(const QString &text)
    {
        m_given = persianDigits(text);
        m_accessible->setProperty("name", m_given);
    }

    QPointer<QQuickItem> m_item;
    QPointer<QObject> m_accessible;
    QString m_given;
};

void readDigitsInPersian(QQuickItem *item, QObject *accessible)
{
    if (item->findChild<DigitNames *>(QStringLiteral("accessibleDigits"), Qt::FindDirectChildrenOnly))
        return;
    auto *names = new DigitNames(item, accessible);
    QObject::connect(accessible, SIGNAL(nameChanged()), names, SLOT(nameChanged()));
    const QMetaObject *meta = item->metaObject();
    if (meta->indexOfSignal("textChanged(QString)") >= 0)
        QObject::connect(item, SIGNAL(textChanged(QString)), names, SLOT(textChanged()));
    else if (meta->indexOfSignal("textChanged()") >= 0)
        QObject::connect(item, SIGNAL(textChanged()), names, SLOT(textChanged()));
    // A name the toolkit gave already: replaced once this ask is over (a name set while the bus
    // asks for the item would make it ask again).
    QMetaObject::invokeMethod(names, "nameChanged", Qt::QueuedConnection);
}

// Asked before the toolkit's own factory for every object that comes on the bus, once per
// class of its type from the most derived up; it makes no interface itself (the toolkit's is
// kept) but gives a button its answer to Press, and a text or button its Persian digits, the
// first time the item is asked for.
QAccessibleInterface *busFactory(const QString &className, QObject *object)
{
    if (!object || !object->isQuickItemType() || className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    // A drawn control that answers Press and names itself in Persian digits in QML: nothing is
    // added to it (it stands in every row of a long list, where each object counts).
    if (object->metaObject()->indexOfProperty("answersTheBus") >= 0)
        return nullptr;
    auto *item = static_cast<QQuickItem *>(object);
    const bool button = object->inherits("QQuickAbstractButton");
    if (button)
        answerPress(item);
    if (button || object->inherits("QQuickText")) {
        if (QObject *accessible = accessibleOf(item))
            readDigitsInPersian(item, accessible);
    }
    return nullptr;
}

}  // namespace

void installAccessibleBus()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(busFactory);
}

// For every window of the application, from its start.
Q_COREAPP_STARTUP_FUNCTION(installAccessibleBus)

}  // namespace velmora::widgets

#include "accessible_bus.moc"
