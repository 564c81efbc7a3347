/*
 * Builds a small QML window around a StackView, registers that stack with Navigator and lets C++
 * tests push pages onto it. createView() comes first, since the other calls work on view, root or
 * stack. push() goes through a QML helper object, made on first use, because the result comes back
 * through a JavaScript callback. destroyView() clears the pointers along with the view, after
 * which a new one can be created.
 */
#include "page_stack_host.h"

#include "item_lookup.h"
#include "view_waits.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

namespace velmora::testing {

namespace {

const char *kRootQml = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velmora.Navigation
import Velmora.Widgets
Item {
    width: 480; height: 860
    WindowMirroring {}
    WindowKeys {}
    Material.primary: "#2196F3"
    Material.accent: "#2196F3"
    StackView {
        id: stack
        objectName: "rootStack"
        anchors.fill: parent
        initialItem: Item { objectName: "bottomPage" }
        Component.onCompleted: Navigator.stack = stack
    }
}
)";

// Filled in by helper(): %1 takes imports, %2 members. lastResult starts as "none", and a page
// that returns nothing gives the text "undefined", so a test can tell a missing answer from an
// empty one.
const char *kHelperQml = R"(
import QtQml
import Velmora.Navigation
%1
QtObject {
    property var lastResult: "none"
    property int results: 0
    function pushWaiting(type, props) {
        return Navigator.push(type, props, function (r) {
            lastResult = r === undefined ? "undefined" : r
            results += 1
        })
    }
    function pop(result) { return Navigator.pop(result) }
%2
}
)";

// The fade takes 3600000 ms, an hour, so a leaving page is still in its transition while the test
// goes on.
const char *kSlowExitQml = R"(
import QtQuick
import QtQuick.Controls
import Velmora.Navigation
QtObject {
    property Transition slow: Transition {
        NumberAnimation { property: "opacity"; to: 0; duration: 3600000 }
    }
    Component.onCompleted: {
        Navigator.stack.popExit = slow
        Navigator.stack.replaceExit = slow
    }
}
)";

}  // namespace

void holdExitTransitions(QQmlEngine *engine)
{
    QQmlComponent component(engine);
    component.setData(kSlowExitQml, QUrl());
    QObject *holder = component.create();
    if (!holder) {
        qWarning().noquote() << component.errorString();
        return;
    }
    // Lives with the engine, as long as the transitions it lends.
    holder->setParent(engine);
}

PageStackHost::PageStackHost(QString helperImports, QString helperMembers)
    : m_helperImports(std::move(helperImports)), m_helperMembers(std::move(helperMembers))
{
}

PageStackHost::~PageStackHost()
{
    destroyView();
}

void PageStackHost::createView()
{
    view = std::make_unique<QQuickView>();
    // Set before setData(), which resolves the root's imports.
    view->engine()->addImportPath(QStringLiteral("qrc:/"));
    view->resize(480, 860);
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    QQmlComponent component(view->engine());
    component.setData(kRootQml, QUrl());
    root = qobject_cast<QQuickItem *>(component.create());
    if (!root)
        qWarning().noquote() << component.errorString();
    view->setContent(QUrl(), &component, root);
    view->show();
    // Null when the root failed to build, as findItem() accepts a null root.
    stack = findItem(root, QStringLiteral("rootStack"));
}

void PageStackHost::destroyView()
{
    // Without a view there is nothing to wait for, so the destructor can follow an explicit call.
    if (view && !waitForPictures(view.get()))
        qWarning("a picture was still loading when the view went");
    m_helper = nullptr;  // a child of the root, which the view owns
    stack = nullptr;
    root = nullptr;
    view.reset();
}

QQuickItem *PageStackHost::push(const QString &typeName, const QVariantMap &properties)
{
    QVariant page;
    // A QML function without declared types takes and returns QVariant; if the call fails, page
    // stays empty and the answer is null.
    QMetaObject::invokeMethod(helper(), "pushWaiting", Q_RETURN_ARG(QVariant, page),
                              Q_ARG(QVariant, typeName), Q_ARG(QVariant, properties));
    return qvariant_cast<QQuickItem *>(page);
}

QObject *PageStackHost::helper()
{
    if (!m_helper) {
        QQmlComponent c(view->engine());
        // Both texts go in with one arg() call, so a %1 or %2 inside a test's own QML is left
        // alone.
        c.setData(QString::fromLatin1(kHelperQml).arg(m_helperImports, m_helperMembers).toUtf8(), QUrl());
        m_helper = c.create();
        if (!m_helper)
            qWarning().noquote() << c.errorString();
        else
            m_helper->setParent(root);
    }
    return m_helper;
}

QQuickItem *PageStackHost::currentPage() const
{
    return qvariant_cast<QQuickItem *>(stack->property("currentItem"));
}

int PageStackHost::depth() const
{
    // 1 while only bottomPage is there.
    return stack->property("depth").toInt();
}

}  // namespace velmora::testing
