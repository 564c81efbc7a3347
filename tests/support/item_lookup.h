#pragma once

#include <QList>
#include <QString>

class QObject;
class QQuickItem;

namespace velmora::testing {

// Views are driven through objectNames. These walk both the object tree and the visual tree
// (popups and overlays hang off both), each object once.

// The first descendant with this objectName, or null.
QObject *findNamed(QObject *root, const QString &name);
// The first descendant with this objectName as an item, or null.
QQuickItem *findItem(QObject *root, const QString &name);
// Every descendant with this objectName.
QList<QObject *> findAllNamed(QObject *root, const QString &name);

}  // namespace velmora::testing
