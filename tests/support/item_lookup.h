#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QObject;
class QQuickItem;

namespace velmora::testing {

// Views are driven through objectNames. These walk both the object tree and the visual tree
// (popups and overlays hang off both), each object once.

// Calls `visit` on `root` and every descendant, each once, until it answers false; answers
// whether the walk went through to the end.
bool visitTree(QObject *root, const std::function<bool(QObject *)> &visit);

// The first descendant with this objectName, or null.
QObject *findNamed(QObject *root, const QString &name);
// The first descendant with this objectName as an item, or null.
QQuickItem *findItem(QObject *root, const QString &name);
// Every descendant with this objectName.
QList<QObject *> findAllNamed(QObject *root, const QString &name);

// Everything under `root` that keeps time running: animations and animators, timers, busy
// indicators, animated images and sprites whose `running` is true, indeterminate progress
// bars that are shown, and shown list views whose highlight is still resizing. One line each ("QQuickNumberAnimation in 'categoryMenu'"); empty
// when the tree is at rest.
QStringList runningAnimations(QObject *root);

}  // namespace velmora::testing
