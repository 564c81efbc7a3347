#include "support/tap.h"

#include "support/item_lookup.h"
#include "support/view_waits.h"

#include <QDeadlineTimer>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <cmath>

namespace velmora::testing {

namespace {

// A dialog in the window that takes no press yet: it has only just opened.
QString dialogSettling(QQuickWindow *window)
{
    QString found;
    visitTree(window->contentItem(), [&found](QObject *object) {
        if (!object->inherits("velmora::widgets::DialogPressGuard") || !object->property("settling").toBool())
            return true;
        found = QStringLiteral("a dialog has only just opened");
        return false;
    });
    return found;
}

// What in the window could still take a tap away: a stack in a transition (it refuses input
// until the transition ends), a popup on its way in or out (it moves under the finger), or a
// dialog in its first moments (it takes no press yet, as a user's hand is not that quick).
QString somethingMoving(QQuickWindow *window)
{
    QString found;
    visitTree(window->contentItem(), [&found](QObject *object) {
        if (object->inherits("QQuickStackView") && object->property("busy").toBool())
            found = QStringLiteral("a page stack runs a transition");
        else if (object->inherits("QQuickPopup") && object->property("visible").toBool()
                 && !object->property("opened").toBool())
            found = QStringLiteral("a popup is opening or closing");
        else
            return true;
        if (!object->objectName().isEmpty())
            found += QStringLiteral(" ('%1')").arg(object->objectName());
        return false;
    });
    return found.isEmpty() ? dialogSettling(window) : found;
}

int remaining(const QDeadlineTimer &deadline)
{
    return int(std::max<qint64>(1, deadline.remainingTime()));
}

QPointF middleOf(QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
}

// Why the item cannot be tapped yet, or an empty text.
QString notTappable(QQuickItem *item)
{
    if (!item->window())
        return QStringLiteral("it is in no window");
    if (!item->isVisible())
        return QStringLiteral("it is hidden");
    if (item->width() <= 0 || item->height() <= 0)
        return QStringLiteral("it has no size");
    const QPointF middle = middleOf(item);
    if (middle.x() < 0 || middle.y() < 0 || middle.x() >= item->window()->width()
        || middle.y() >= item->window()->height())
        return QStringLiteral("its middle lies outside the window");
    // A clipping box around it (a strip that unfolds, a list) must show its middle too.
    for (QQuickItem *up = item->parentItem(); up; up = up->parentItem()) {
        if (up->clip() && !up->mapRectToScene(QRectF(0, 0, up->width(), up->height())).contains(middle))
            return QStringLiteral("its middle is clipped away by '%1'").arg(up->objectName());
    }
    return {};
}

}  // namespace

bool waitUntilSteady(QQuickWindow *window, int timeoutMs, QString *why)
{
    const QDeadlineTimer deadline(timeoutMs);
    QString moving;
    // A frame may start a transition (a push handled on the next frame): check again after it.
    for (;;) {
        if (!waitUntil([&] { return (moving = somethingMoving(window)).isEmpty(); }, remaining(deadline))) {
            if (why)
                *why = moving;
            return false;
        }
        if (!waitForPolish(window, remaining(deadline))) {
            if (why)
                *why = QStringLiteral("the window is never laid out");
            return false;
        }
        if (!waitForFrame(window, remaining(deadline))) {
            if (why)
                *why = QStringLiteral("the window draws no frame");
            return false;
        }
        if ((moving = somethingMoving(window)).isEmpty())
            return true;
        if (deadline.hasExpired()) {
            if (why)
                *why = moving;
            return false;
        }
    }
}

bool waitForDialogsToSettle(QQuickWindow *window, int timeoutMs)
{
    return waitUntil([window] { return dialogSettling(window).isEmpty(); }, timeoutMs);
}

bool tap(QQuickItem *item, int timeoutMs)
{
    if (!item) {
        qWarning("tap: nothing to tap");
        return false;
    }
    const QPointer<QQuickItem> target = item;
    const QDeadlineTimer deadline(timeoutMs);
    QString why;
    for (;;) {
        if (!target) {
            qWarning("tap: the item went before it could be tapped");
            return false;
        }
        QQuickWindow *window = target->window();
        if (window && waitUntilSteady(window, remaining(deadline), &why)) {
            why = notTappable(target);
            if (why.isEmpty()) {
                // Standing still: where it was one frame ago (a list or a tab may still slide).
                const QPointF before = middleOf(target);
                if (!waitForFrame(window, remaining(deadline))) {
                    why = QStringLiteral("the window draws no frame");
                } else if (target && notTappable(target).isEmpty()) {
                    const QPointF after = middleOf(target);
                    if (std::abs(after.x() - before.x()) < 0.5 && std::abs(after.y() - before.y()) < 0.5
                        && somethingMoving(window).isEmpty()) {
                        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, after.toPoint());
                        return true;
                    }
                    why = QStringLiteral("it is still moving");
                }
            }
        } else if (!window) {
            why = QStringLiteral("it is in no window");
            waitUntil([&] { return !target || target->window(); }, remaining(deadline));
        }
        if (deadline.hasExpired()) {
            qWarning().noquote() << "tap: could not tap" << target << "-" << why;
            return false;
        }
    }
}

bool tapAt(QQuickWindow *window, QPointF point, int timeoutMs)
{
    QString why;
    if (!waitUntilSteady(window, timeoutMs, &why)) {
        qWarning().noquote() << "tap: could not tap the window at" << point << "-" << why;
        return false;
    }
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, point.toPoint());
    return true;
}

}  // namespace velmora::testing
