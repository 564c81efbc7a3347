#pragma once

#include <QJSValue>
#include <QObject>
#include <QString>

#include <functional>

namespace velmora {

// Lets an action that needs an account ask for one without leaving the page it runs on.
//
// Signed in: the answer is true, on the next turn, and nothing is shown. Signed out: the modal
// sign-in flow (the page type "AuthFlowPage") is pushed over the calling page with `reason`
// shown at its top; the answer is true only when that page closes with true (a code check
// answered 2005, or a new user's profile completed), false for every other way out.
//
// C++:  AuthGuard::ensureLoggedIn(controller, QStringLiteral("ثبت آگهی"), [](bool ok) { ... });
// QML:  import Velmora.Auth
//       AuthGuard.ensureLoggedIn(page, "ثبت آگهی", function (ok) { ... })
//
// `context` is an object of the calling page's QML engine (the page, an item on it, or a
// controller the page created); the answer is dropped when it is destroyed first.
class AuthGuard : public QObject
{
    Q_OBJECT

public:
    using Done = std::function<void(bool ok)>;

    static AuthGuard *instance();

    static void ensureLoggedIn(QObject *context, const QString &reason, Done done);

    // The QML form: `callback` is called with one boolean.
    Q_INVOKABLE void ensureLoggedIn(QObject *context, const QString &reason,
                                    const QJSValue &callback);

    // The page type the flow is pushed as.
    static QString flowPageType();

private:
    explicit AuthGuard(QObject *parent = nullptr);
};

}  // namespace velmora
