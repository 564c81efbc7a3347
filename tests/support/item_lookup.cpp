#include "item_lookup.h"

#include <QQuickItem>
#include <QSet>

namespace velmora::testing {

namespace {

void collectNamed(QObject *object, const QString &name, QList<QObject *> *found, bool firstOnly,
                  QSet<QObject *> *seen)
{
    if (!object || (firstOnly && !found->isEmpty()) || seen->contains(object))
        return;
    seen->insert(object);
    if (object->objectName() == name)
        found->append(object);
    QList<QObject *> children = object->children();
    if (auto *item = qobject_cast<QQuickItem *>(object)) {
        for (QQuickItem *child : item->childItems()) {
            if (!children.contains(child))
                children.append(child);
        }
    }
    for (QObject *child : children)
        collectNamed(child, name, found, firstOnly, seen);
}

}  // namespace

QObject *findNamed(QObject *root, const QString &name)
{
    QList<QObject *> found;
    QSet<QObject *> seen;
    collectNamed(root, name, &found, true, &seen);
    return found.isEmpty() ? nullptr : found.first();
}

QQuickItem *findItem(QObject *root, const QString &name)
{
    return qobject_cast<QQuickItem *>(findNamed(root, name));
}

QList<QObject *> findAllNamed(QObject *root, const QString &name)
{
    QList<QObject *> found;
    QSet<QObject *> seen;
    collectNamed(root, name, &found, false, &seen);
    return found;
}

}  // namespace velmora::testing
