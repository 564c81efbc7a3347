/*
 * Searches a live QML scene by walking the QObject tree and the visual tree as one. Each public
 * search starts from an empty set of seen objects and hands walk() a visitor, which ends the walk
 * by returning false. Name searches go through collectNamed(), while the check for running
 * animations visits the whole tree. The objects found are plain pointers into the scene and hold
 * only as long as the scene keeps them.
 */
#include "item_lookup.h"

#include <QQuickItem>
#include <QSet>

#include <cmath>
#include <functional>

namespace velmora::testing {

namespace {

// Calls `visit` on `object` and every descendant, each once; stops when it returns false.
bool walk(QObject *object, const std::function<bool(QObject *)> &visit, QSet<QObject *> *seen)
{
    // Null and already seen objects answer true, because false is kept for a visitor that wants to
    // stop.
    if (!object || seen->contains(object))
        return true;
    seen->insert(object);
    if (!visit(object))
        return false;
    // Taken after the visit as plain pointers, so a visitor must not delete objects. An item with
    // children A and B and child items B and C goes on to A, B and C, in that order.
    QList<QObject *> children = object->children();
    if (auto *item = qobject_cast<QQuickItem *>(object)) {
        for (QQuickItem *child : item->childItems()) {
            if (!children.contains(child))
                children.append(child);
        }
    }
    for (QObject *child : children) {
        if (!walk(child, visit, seen))
            return false;
    }
    return true;
}

void collectNamed(QObject *root, const QString &name, QList<QObject *> *found, bool firstOnly)
{
    QSet<QObject *> seen;
    walk(root, [&](QObject *object) {
        // The root itself can match, and an empty name matches every object without one.
        if (object->objectName() == name)
            found->append(object);
        return !(firstOnly && !found->isEmpty());
    }, &seen);
}

bool inherits(const QObject *object, const char *className)
{
    // Compares names up the class chain because the Qt Quick types asked for are private to Qt; a
    // type derived in QML still matches through its C++ base.
    for (const QMetaObject *meta = object->metaObject(); meta; meta = meta->superClass()) {
        if (qstrcmp(meta->className(), className) == 0)
            return true;
    }
    return false;
}

// "Type 'name' in 'nearest named ancestor'", enough to find it in the QML.
QString describe(QObject *object)
{
    QString text = QString::fromLatin1(object->metaObject()->className());
    if (!object->objectName().isEmpty())
        text += QStringLiteral(" '%1'").arg(object->objectName());
    for (QObject *up = object->parent(); up; up = up->parent()) {
        if (!up->objectName().isEmpty()) {
            text += QStringLiteral(" in '%1'").arg(up->objectName());
            break;
        }
    }
    return text;
}

}  // namespace

bool visitTree(QObject *root, const std::function<bool(QObject *)> &visit)
{
    QSet<QObject *> seen;
    return walk(root, visit, &seen);
}

QObject *findNamed(QObject *root, const QString &name)
{
    QList<QObject *> found;
    collectNamed(root, name, &found, true);
    return found.isEmpty() ? nullptr : found.first();
}

QQuickItem *findItem(QObject *root, const QString &name)
{
    // Only the first match is tried: if it is no item the answer is null, even when an item of
    // that name comes later.
    return qobject_cast<QQuickItem *>(findNamed(root, name));
}

QList<QObject *> findAllNamed(QObject *root, const QString &name)
{
    QList<QObject *> found;
    collectNamed(root, name, &found, false);
    return found;
}

QStringList runningAnimations(QObject *root)
{
    QStringList running;
    QSet<QObject *> seen;
    walk(root, [&](QObject *object) {
        const bool animation = inherits(object, "QQuickAbstractAnimation")
                               || inherits(object, "QQmlTimer")
                               || inherits(object, "QQuickBusyIndicator")
                               || inherits(object, "QQuickAnimatedImage")
                               || inherits(object, "QQuickAnimatedSprite");
        if (animation && object->property("running").toBool())
            running.append(describe(object));
        // An indeterminate bar animates for as long as it is shown.
        auto *item = qobject_cast<QQuickItem *>(object);
        if (item && item->isVisible() && inherits(object, "QQuickProgressBar")
            && object->property("indeterminate").toBool())
            running.append(describe(object));
        // A list view's own highlight grows or shrinks to its current item's size at its own
        // pace, and the window draws for as long as it does.
        if (item && item->isVisible() && inherits(object, "QQuickListView")) {
            // Both must exist. Up to half a pixel of difference counts as rest: a highlight 40
            // high for an item of 40.4 is done, for one of 41 it is still resizing.
            const auto *highlight = object->property("highlightItem").value<QQuickItem *>();
            const auto *current = object->property("currentItem").value<QQuickItem *>();
            if (highlight && current
                && (std::abs(highlight->width() - current->width()) > 0.5
                    || std::abs(highlight->height() - current->height()) > 0.5))
                running.append(describe(object) + QStringLiteral(" (its highlight is resizing)"));
        }
        return true;
    }, &seen);
    return running;
}

}  // namespace velmora::testing
