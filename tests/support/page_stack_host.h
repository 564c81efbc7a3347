#pragma once

#include <QString>
#include <QVariantMap>

#include <memory>

class QObject;
class QQmlEngine;
class QQuickItem;
class QQuickView;

namespace velmora::testing {

// From now on a page that the navigator's stack pops or replaces stays on its way out (its
// exit transition) until the view goes: the moment in which a late answer can still reach a
// page that is no longer shown, held open for a test. The stack must exist.
void holdExitTransitions(QQmlEngine *engine);

// Hosts pages as the application does: a right-to-left window whose root StackView is the
// `Navigator`'s stack (Velmora.Navigation), with a helper object that pushes pages with a
// result callback. Create the view only after the style, fonts and pages are set up.
class PageStackHost {
public:
    // `helperImports` and `helperMembers` extend the QML helper object with a test's own
    // imports and members.
    explicit PageStackHost(QString helperImports = {}, QString helperMembers = {});
    ~PageStackHost();

    void createView();
    void destroyView();

    // Navigator.push(typeName, properties) with a result callback; the result lands in
    // helper()'s "lastResult" ("undefined" for none) and "results" counts them.
    QQuickItem *push(const QString &typeName, const QVariantMap &properties = {});
    QObject *helper();

    QQuickItem *currentPage() const;
    int depth() const;

    std::unique_ptr<QQuickView> view;
    QQuickItem *root = nullptr;
    QQuickItem *stack = nullptr;

private:
    QString m_helperImports;
    QString m_helperMembers;
    QObject *m_helper = nullptr;
};

}  // namespace velmora::testing
