#pragma once

// The sign-in views as the application shows them: the root view (route stack, snack bar)
// over an in-process fake service, in-memory platform channels and the one session holder.

#include "core/auth/auth_controller.h"
#include "fake_service.h"
#include "shell_test_support.h"

#include <QQuickView>

#include <memory>

namespace authtest {

class Harness
{
public:
    // Starts the fake service, the channels and the session holder; no view yet.
    Harness();
    ~Harness();

    // Shows the root view starting at `route` ("/login", "/main").
    bool show(const QString &route);

    fake::FakeService &service() { return *m_service; }
    velmora::AuthController &auth() { return *m_auth; }
    shelltest::Platform &platform() { return *m_platform; }
    velmora::testing::FakeImagePicker &picker() { return *m_picker; }
    QQuickView &view() { return *m_view; }

    // Signs in through the session holder itself (no views).
    bool signIn(const QString &mobile);

    QQuickItem *stack() const;
    QQuickItem *current() const;
    int depth() const;
    QString currentName() const;
    // Waits until the stack has settled on a page with this objectName.
    bool waitForPage(const QString &objectName, int timeoutMs = velmora::testing::kWaitTimeoutMs);

    // A named item: the current page's first, else anywhere in the window.
    QQuickItem *item(const QString &name) const;
    QVariant read(const QString &name, const char *property) const;
    void write(const QString &name, const char *property, const QVariant &value);
    bool click(const QString &name);
    // Types with the keyboard into the named item.
    void type(const QString &name, const QString &text);
    void pressEnter(const QString &name);

    QString snackText() const;
    bool snackShowing() const;
    bool waitForSnack(const QString &text, int timeoutMs = velmora::testing::kWaitTimeoutMs);

    // A helper object in the view's engine: open(type) pushes a page with a result callback,
    // guard(context, reason) calls AuthGuard.ensureLoggedIn; both append String(result) to
    // `results`.
    QObject *opener();
    QStringList results();

    int requestCount(const QString &path) const { return m_service->requestsTo(path).size(); }

private:
    std::unique_ptr<shelltest::Platform> m_platform;
    std::unique_ptr<velmora::testing::FakeImagePicker> m_picker;
    std::unique_ptr<fake::FakeService> m_service;
    std::unique_ptr<velmora::AuthController> m_auth;
    std::unique_ptr<QQuickView> m_view;
    QObject *m_opener = nullptr;
};

// Once per process: fonts, style, locale, short timers and the pages.
void prepare();

}  // namespace authtest
