#pragma once

#include <QHash>
#include <QStringList>
#include <QWidget>

#include <memory>

#include "engine_handle.h"
#include "plugin_registry.h"

class QQuickView;
class QQmlEngine;

namespace velmora::engine {

class BinaryMessenger;
class LibraryLoader;

// The UI engine's view controller: a widget hosting the Qt Quick view. Creating it starts
// the engine, which loads the application library and runs its entry point on a later turn
// of the event loop. It is also the plug-in registry.
class VELMORA_ENGINE_EXPORT EngineViewController : public QWidget,
                                                   public PluginRegistry,
                                                   public EngineHandle {
    Q_OBJECT
public:
    explicit EngineViewController(QWidget *parent = nullptr);
    ~EngineViewController() override;

    // PluginRegistry
    PluginRegistrar *registrarForPlugin(const QString &pluginClassName) override;

    // EngineHandle
    QQmlEngine *qmlEngine() const override;
    QQuickView *quickView() const override;
    BinaryMessenger *messenger() const override;

    // Class names in the order they asked for a registrar, and whether the controller was
    // already the content of a window at that moment.
    QStringList registeredPlugins() const { return m_registrationOrder; }
    bool allRegisteredAfterInstall() const { return m_allAfterInstall; }

    // Where the application library is looked for: VELMORA_APP_LIBRARY when set, else
    // libApp.so beside the program (the build tree), else in the private library folder
    // relative to the program (an installed tree, wherever it was put).
    static QString applicationLibraryPath();

Q_SIGNALS:
    void applicationStarted(int entryResult);

private:
    void startApplication();

    BinaryMessenger *m_messenger = nullptr;
    QQuickView *m_view = nullptr;
    QWidget *m_container = nullptr;
    std::unique_ptr<LibraryLoader> m_loader;
    QHash<QString, std::shared_ptr<PluginRegistrar>> m_registrars;
    QStringList m_registrationOrder;
    bool m_allAfterInstall = true;
};

}  // namespace velmora::engine
