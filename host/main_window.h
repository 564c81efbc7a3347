#pragma once

#include <QMainWindow>

namespace Ui {
class MainWindow;
}

namespace velmora::engine {
class EngineViewController;
}

// The main window, loaded from its interface file. Once loaded it installs the engine's
// view controller as its content and registers the plug-ins with it.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    velmora::engine::EngineViewController *viewController() const { return m_controller; }

protected:
    // Runs once the interface file has built the window.
    void awakeFromNib();

private:
    Ui::MainWindow *m_ui;
    velmora::engine::EngineViewController *m_controller = nullptr;
};
