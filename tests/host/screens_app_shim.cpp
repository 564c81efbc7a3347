// Stands in for the application library when a test leads velmora through its screens: the
// engine loads this library (VELMORA_APP_LIBRARY), which loads the real one
// (VELMORA_TEST_REAL_APP_LIBRARY) at the same moment and hands it the entry point unchanged.
// Each line on the program's input names what to show: "main" the main shell, "tab N" a tab
// of it, "open <address>" hands a link to the desktop as the link opener does ("[Shim] opened"
// once it is handed over), "quit" ends the program as closing its window does. Once three frames have been
// drawn with it, "[Shim] shown <line>" goes to the output; the first frame of the window gives
// "[Shim] shown first".
#include "engine/engine_handle.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>
#include <QLibrary>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickView>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

namespace {

velmora::engine::AppEntryPoint realEntry = nullptr;

// Loaded while the engine loads this library, so start-up keeps its order.
[[gnu::constructor]] void loadRealApplication()
{
    static QLibrary library;
    library.setFileName(qEnvironmentVariable("VELMORA_TEST_REAL_APP_LIBRARY"));
    if (!library.load()) {
        std::fprintf(stderr, "shim: %s\n", qPrintable(library.errorString()));
        return;
    }
    realEntry = reinterpret_cast<velmora::engine::AppEntryPoint>(library.resolve(velmora::engine::kAppEntrySymbol));
}

void say(const QByteArray &line)
{
    std::printf("[Shim] %s\n", line.constData());
    std::fflush(stdout);
}

QQuickItem *findItem(QQuickItem *item, const QString &objectName)
{
    if (!item)
        return nullptr;
    if (item->objectName() == objectName)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findItem(child, objectName))
            return found;
    }
    return nullptr;
}

class Leader : public QObject
{
public:
    explicit Leader(QQuickView *view) : QObject(view), m_view(view)
    {
        // Frames are counted on the window's thread; the render thread only reports them.
        connect(view, &QQuickWindow::frameSwapped, this, &Leader::frameDrawn, Qt::QueuedConnection);
        m_input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
        connect(m_input, &QSocketNotifier::activated, this, &Leader::readInput);
        m_showing = "first";
    }

private:
    void frameDrawn()
    {
        if (m_showing.isEmpty())
            return;
        // The window's first frames come before the application's first page.
        if (!m_view->rootObject()) {
            m_view->update();
            return;
        }
        if (++m_frames < 3) {
            m_view->update();
            return;
        }
        say("shown " + std::exchange(m_showing, {}));
    }

    void readInput()
    {
        char buffer[256];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            m_input->setEnabled(false);
            return;
        }
        m_pending.append(buffer, got);
        qsizetype end;
        while ((end = m_pending.indexOf('\n')) >= 0) {
            const QByteArray line = m_pending.left(end).trimmed();
            m_pending.remove(0, end + 1);
            run(line);
        }
    }

    void run(const QByteArray &line)
    {
        if (line == "quit") {
            m_view->close();
            QCoreApplication::quit();
            return;
        }
        if (line.startsWith("open ")) {
            say(QDesktopServices::openUrl(QUrl(QString::fromUtf8(line.mid(5)))) ? "opened" : "not opened");
            return;
        }
        if (line == "main") {
            evaluate(QStringLiteral("Navigator.resetToNamed('/main')"));
        } else if (line.startsWith("tab ")) {
            QQuickItem *shell = findItem(m_view->rootObject(), QStringLiteral("mainNavigation"));
            if (!shell) {
                say("no main shell");
                return;
            }
            QMetaObject::invokeMethod(shell, "handleTabTap", Q_ARG(QVariant, line.mid(4).toInt()));
        } else {
            say("unknown " + line);
            return;
        }
        m_showing = line;
        m_frames = 0;
        m_view->update();
    }

    void evaluate(const QString &script)
    {
        QObject *root = m_view->rootObject();
        QQmlExpression expression(qmlContext(root), root, script);
        expression.evaluate();
        if (expression.hasError())
            say("error " + expression.error().toString().toUtf8());
    }

    QQuickView *m_view;
    QSocketNotifier *m_input;
    QByteArray m_pending;
    QByteArray m_showing;
    int m_frames = 0;
};

}  // namespace

extern "C" Q_DECL_EXPORT int VelmoraAppMain(velmora::engine::EngineHandle *engine)
{
    if (!realEntry)
        return 1;
    // Connected before the application runs, so its first frame is counted.
    new Leader(engine->quickView());
    return realEntry(engine);
}
