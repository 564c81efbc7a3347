/*
 * Answers whether somebody is signed in, and when nobody is, pushes a sign-in page through QML and
 * carries its result back. With a signed-in user the answer is queued on a zero timer. Otherwise
 * the context's parent chain gives the QML engine, the engine gives a cached opener object, and
 * the opener pushes the page with a one-shot waiter as its result receiver. Whichever way the
 * answer comes, it is dropped if the caller's context has been destroyed by then.
 */
#include "auth_guard.h"

#include "auth_controller.h"
#include "auth_logging.h"
#include "core/navigation/app_session.h"

#include <QHash>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTimer>

namespace velmora {

namespace {

// Receives the flow page's result from the navigator and hands it on once.
class FlowWaiter : public QObject
{
    Q_OBJECT

public:
    FlowWaiter(AuthGuard::Done done, QObject *parent) : QObject(parent), m_done(std::move(done)) {}

    Q_INVOKABLE void deliver(const QVariant &result)
    {
        // Both the navigator's callback and the failed-open path in ensureLoggedIn can end up
        // here; the first call wins.
        if (!m_done)
            return;
        // Emptied before the call, so a callback that leads back here finds nothing to run.
        // Deletion is deferred because QML may still be inside this very call.
        auto done = std::move(m_done);
        m_done = nullptr;
        deleteLater();
        // Only a close with exactly true counts; none, false or anything else is false.
        done(result.typeId() == QMetaType::Bool && result.toBool());
    }

private:
    AuthGuard::Done m_done;
};

// Reaches the engine's own `Navigator` singleton, so the flow lands on the same root stack
// and its result comes back through the navigator's result callbacks.
const char *kOpener = R"(
import QtQml
import Velmora.Navigation

QtObject {
    function open(typeName, reason, waiter) {
        const page = Navigator.push(typeName, { reason: reason }, function (result) { waiter.deliver(result) })
        return page !== null && page !== undefined
    }
}
)";

QQmlEngine *engineOf(QObject *context)
{
    // A controller may have no engine of its own, so its parents are tried in turn. A null context
    // skips the loop and gives null.
    for (QObject *object = context; object; object = object->parent()) {
        if (QQmlEngine *engine = qmlEngine(object))
            return engine;
    }
    return nullptr;
}

QObject *openerFor(QQmlEngine *engine)
{
    static QHash<QQmlEngine *, QPointer<QObject>> openers;
    // Holds null both for an engine seen for the first time and for an address reused after the
    // old engine, and its child opener, were destroyed; either way a new opener is made.
    QPointer<QObject> &opener = openers[engine];
    if (!opener) {
        QQmlComponent component(engine);
        component.setData(kOpener, QUrl(QStringLiteral("qrc:/velmora/auth_guard_opener.qml")));
        opener = component.create();
        if (!opener) {
            qCWarning(lcAuth).noquote() << "[AuthGuard] cannot reach the navigator:" << component.errorString();
            return nullptr;
        }
        opener->setParent(engine);
    }
    return opener;
}

void answerLater(QObject *context, AuthGuard::Done done, bool ok)
{
    // The timer hangs on the guard instance, not on the context, because the context may be null.
    QTimer::singleShot(0, AuthGuard::instance(),
                       [guard = QPointer<QObject>(context), hasContext = context != nullptr,
                        done = std::move(done), ok] {
                           // A context that was null from the start still gets its answer;
                           // hasContext tells it apart from one destroyed since.
                           if ((hasContext && !guard) || !done)
                               return;
                           done(ok);
                       });
}

}  // namespace

AuthGuard::AuthGuard(QObject *parent) : QObject(parent) {}

AuthGuard *AuthGuard::instance()
{
    // Never destroyed: QML engines hold it as a singleton until the process ends.
    static AuthGuard *guard = new AuthGuard;
    return guard;
}

QString AuthGuard::flowPageType()
{
    return QStringLiteral("AuthFlowPage");
}

void AuthGuard::ensureLoggedIn(QObject *context, const QString &reason, Done done)
{
    AuthController *auth = navigation::AppSession::instance()->authController();
    if (auth && auth->isLoggedIn())
        return answerLater(context, std::move(done), true);

    QQmlEngine *engine = engineOf(context);
    QObject *opener = engine ? openerFor(engine) : nullptr;
    if (!opener) {
        qCWarning(lcAuth) << "[AuthGuard] no view to show the sign-in flow on";
        return answerLater(context, std::move(done), false);
    }

    auto *waiter = new FlowWaiter(
        [guard = QPointer<QObject>(context), hasContext = context != nullptr,
         done = std::move(done)](bool ok) {
            if ((hasContext && !guard) || !done)
                return;
            done(ok);
        },
        instance());
    // Keeps the JS garbage collector from deleting the waiter while the page is open; deliver
    // frees it.
    QJSEngine::setObjectOwnership(waiter, QJSEngine::CppOwnership);
    QVariant opened;
    QMetaObject::invokeMethod(opener, "open", Q_RETURN_ARG(QVariant, opened),
                              Q_ARG(QVariant, flowPageType()), Q_ARG(QVariant, reason),
                              Q_ARG(QVariant, QVariant::fromValue<QObject *>(waiter)));
    // A failed invokeMethod leaves the variant invalid, which also reads as false. Delivering here
    // answers the caller and releases the waiter.
    if (!opened.toBool())
        waiter->deliver(false);
}

void AuthGuard::ensureLoggedIn(QObject *context, const QString &reason, const QJSValue &callback)
{
    ensureLoggedIn(context, reason, [callback](bool ok) mutable {
        if (callback.isCallable())
            callback.call({QJSValue(ok)});
    });
}

}  // namespace velmora

#include "auth_guard.moc"
