/*
 * Gives the shell tests and the screenshot program a common footing: fake platform channels,
 * one-time application set-up, a ready root window and a record of log messages. A Platform puts
 * its messenger in place for the application code, so it has to exist before a page that uses the
 * channels is loaded. prepareApplication comes before the first view, and showRootView then loads
 * the shell at a given route. The log record is shared by the whole process and guarded by a
 * mutex.
 */
#include "shell_test_support.h"

#include "core/auth/auth_controller.h"
#include "core/navigation/app_session.h"
#include "core/platform/platform_messenger.h"
#include "core/theme/app_fonts.h"
#include "l10n/app_localizations.h"

#include <QLoggingCategory>
#include <QMutex>
#include <QQmlComponent>
#include <QSet>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// The QML modules are linked in statically. Without these imports the linker may drop them and the
// pages' import lines fail. The macro has to stand outside any namespace.
Q_IMPORT_QML_PLUGIN(Velmora_RoutesPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_NavigationPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Velmora_WidgetsPlugin)

namespace shelltest {

namespace {

QStringList g_lines;
QMutex g_mutex;
QtMessageHandler g_previous = nullptr;
// Number of LogCapture objects alive. The handler is installed when it leaves 0 and removed when
// it returns there.
int g_captures = 0;

// Qt may call this from any thread, hence the lock. It is released before the message is passed
// on, so a slow earlier handler does not hold up other threads. Messages are echoed when
// SHELL_TEST_ECHO is set, even to an empty value.
void collect(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    {
        QMutexLocker lock(&g_mutex);
        g_lines.append(message);
    }
    if (g_previous && qEnvironmentVariableIsSet("SHELL_TEST_ECHO"))
        g_previous(type, context, message);
}

}  // namespace

Platform::Platform()
    : messenger(std::make_unique<velmora::engine::BinaryMessenger>())
{
    secure = std::make_unique<velmora::testing::FakeSecureStore>(messenger.get());
    prefs = std::make_unique<velmora::testing::FakePreferences>(messenger.get());
    tts = std::make_unique<velmora::testing::FakeTextToSpeech>(messenger.get());
    connectivity = std::make_unique<velmora::testing::FakeConnectivity>(messenger.get());
    // Done last, so that the application code finds the fakes already in place.
    velmora::platform::setMessenger(messenger.get());
}

// The fakes were given a plain pointer to the messenger, so they go first, in reverse order of
// creation. The messenger member is destroyed after this body.
Platform::~Platform()
{
    connectivity.reset();
    tts.reset();
    prefs.reset();
    secure.reset();
}

void prepareApplication()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // Qt Quick Controls takes its style before the first QML that imports it is loaded. A later
    // call would have no effect.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    velmora::theme::registerAppFonts();
    QLocale::setDefault(velmora::l10n::appLocale());
}

void prepareEngine(QQmlEngine *engine)
{
    engine->addImportPath(QStringLiteral("qrc:/"));
}

void mirrorWindow(QQmlEngine *engine, QQuickWindow *window)
{
    QQmlComponent component(engine);
    component.setData("import Velmora.Widgets\nWindowMirroring {}", QUrl());
    auto *mirroring = qobject_cast<QQuickItem *>(component.create());
    if (!mirroring) {
        qWarning().noquote() << component.errorString();
        return;
    }
    // Two parents are needed: the QObject parent deletes the item along with the window, and the
    // visual parent puts it into the scene.
    mirroring->setParent(window->contentItem());
    mirroring->setParentItem(window->contentItem());
}

// Starting a capture empties the shared list, so a nested one also discards what the outer one had
// gathered.
LogCapture::LogCapture()
{
    QMutexLocker lock(&g_mutex);
    g_lines.clear();
    if (g_captures++ == 0) {
        g_previous = qInstallMessageHandler(collect);
        QLoggingCategory::setFilterRules(QStringLiteral("velmora.*.debug=true\nvelmora.*.info=true"));
    }
}

LogCapture::~LogCapture()
{
    QMutexLocker lock(&g_mutex);
    if (--g_captures == 0) {
        QLoggingCategory::setFilterRules(QString());
        qInstallMessageHandler(g_previous);
    }
}

QStringList LogCapture::lines() const
{
    QMutexLocker lock(&g_mutex);
    return g_lines;
}

// A line that matches several prefixes is picked once, thanks to the break. The lock is taken
// inside lines(); holding it here as well would deadlock, as the mutex is not recursive.
QStringList LogCapture::linesStartingWith(const QStringList &prefixes) const
{
    QStringList picked;
    for (const QString &line : lines()) {
        for (const QString &prefix : prefixes) {
            if (line.startsWith(prefix)) {
                picked.append(line);
                break;
            }
        }
    }
    return picked;
}

// Returns null when the QML has errors or the window does not appear in time, so callers must
// check the result. The route is set before Main.qml is loaded.
std::unique_ptr<QQuickView> showRootView(const QString &route, const QSize &size)
{
    velmora::navigation::AppSession::instance()->setInitialRoute(route);
    auto view = std::make_unique<QQuickView>();
    prepareEngine(view->engine());
    view->resize(size);
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->setSource(QUrl(QStringLiteral("qrc:/Velmora/Routes/Main.qml")));
    if (view->status() != QQuickView::Ready) {
        qWarning() << view->errors();
        return nullptr;
    }
    view->show();
    view->requestActivate();
    if (!QTest::qWaitForWindowExposed(view.get(), velmora::testing::kWaitTimeoutMs))
        return nullptr;
    // Keyboard tests need the focus; a window manager that is slow to give it is waited for.
    // A platform without activation still shows the view; tests that need focus check it.
    (void)QTest::qWaitForWindowActive(view.get(), velmora::testing::kWaitTimeoutMs);
    return view;
}

}  // namespace shelltest
