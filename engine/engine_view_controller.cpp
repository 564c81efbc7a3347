/*
 * Hosts a Qt Quick view inside a widget and starts the application library in it. The constructor
 * builds the messenger and the view, loads the library, and then queues either the entry point or
 * an exit of the program. Until that later turn of the event loop the host can ask for registrars,
 * so channel handlers can be in place when the entry point runs. The controller passes itself to
 * the entry point as the engine handle, through which the library reaches the QML engine, the view
 * and the messenger.
 */
#include "engine_view_controller.h"

#include "binary_messenger.h"
#include "library_loader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QQmlEngine>
#include <QQuickView>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

namespace velmora::engine {

namespace {

class Registrar : public PluginRegistrar {
public:
    Registrar(BinaryMessenger *messenger, QWidget *view, QString className)
        : m_messenger(messenger), m_view(view), m_className(std::move(className))
    {
    }
    BinaryMessenger *messenger() const override { return m_messenger; }
    QWidget *view() const override { return m_view; }
    QString pluginClassName() const override { return m_className; }

private:
    BinaryMessenger *m_messenger;
    QWidget *m_view;
    QString m_className;
};

// Exit codes of a failed start, distinct so scripts can tell them apart.
constexpr int kExitLibraryMissing = 3;
constexpr int kExitSymbolMissing = 4;

}  // namespace

EngineViewController::EngineViewController(QWidget *parent) : QWidget(parent)
{
    m_messenger = new BinaryMessenger(this);
    m_view = new QQuickView();
    m_view->setResizeMode(QQuickView::SizeRootObjectToView);
    m_view->setColor(QColor(QStringLiteral("#FFFFFF")));
    // The container takes ownership of the view's window, so the view needs no parent and no
    // delete of its own.
    m_container = QWidget::createWindowContainer(m_view, this);
    m_container->setFocusPolicy(Qt::StrongFocus);
    m_container->setMinimumSize(1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_container);
    setMinimumSize(1, 1);

    m_loader = std::make_unique<LibraryLoader>(applicationLibraryPath());
    const LibraryLoader::Status status = m_loader->load();
    if (status != LibraryLoader::Status::Ok) {
        std::fprintf(stderr, "velmora: %s\n", qPrintable(m_loader->failureText()));
        std::fflush(stderr);
        const int code = status == LibraryLoader::Status::LibraryMissing ? kExitLibraryMissing
                                                                          : kExitSymbolMissing;
        // exit() has no effect before the event loop runs, and the constructor may run before
        // exec(), so the exit waits for a turn of the loop.
        QTimer::singleShot(0, this, [code]() { QCoreApplication::exit(code); });
        return;
    }
    // The entry point runs on a later turn, after the host has registered its plug-ins.
    QTimer::singleShot(0, this, &EngineViewController::startApplication);
}

EngineViewController::~EngineViewController()
{
    // The view's scene belongs to the application library: tear it down while that
    // library is still loaded.
    delete m_container;
}

void EngineViewController::startApplication()
{
    const int result = m_loader->entryPoint()(this);
    Q_EMIT applicationStarted(result);
}

QString EngineViewController::applicationLibraryPath()
{
    // The override is returned unchecked, so a wrong path shows up as a failed load and not as a
    // silent fall back to another library.
    const QByteArray overridden = qgetenv("VELMORA_APP_LIBRARY");
    if (!overridden.isEmpty())
        return QString::fromLocal8Bit(overridden);
    const QDir programDir(QCoreApplication::applicationDirPath());
    const QString beside = programDir.filePath(QStringLiteral("libApp.so"));
    if (QFileInfo::exists(beside))
        return beside;
    // An installed tree has the private library folder: a failure then names the place there.
    const QString installedDir = programDir.filePath(QStringLiteral(VELMORA_APP_LIBRARY_DIR_FROM_PROGRAM));
    if (QFileInfo::exists(installedDir))
        return QDir::cleanPath(installedDir + QStringLiteral("/libApp.so"));
    return beside;
}

PluginRegistrar *EngineViewController::registrarForPlugin(const QString &pluginClassName)
{
    // One registrar per class name: a second request with the same name gets the same object, yet
    // is listed again in the registration order.
    auto it = m_registrars.find(pluginClassName);
    if (it == m_registrars.end())
        it = m_registrars.insert(pluginClassName,
                                 std::make_shared<Registrar>(m_messenger, this, pluginClassName));
    m_registrationOrder.append(pluginClassName);
    // A widget without a parent is its own window(), so this means the controller has not been put
    // into a window yet. One such request turns the flag off for good.
    if (!window() || window() == this)
        m_allAfterInstall = false;
    return it.value().get();
}

QQmlEngine *EngineViewController::qmlEngine() const
{
    return m_view->engine();
}

QQuickView *EngineViewController::quickView() const
{
    return m_view;
}

BinaryMessenger *EngineViewController::messenger() const
{
    return m_messenger;
}

}  // namespace velmora::engine
