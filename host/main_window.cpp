#include "main_window.h"

#include "generated_plugin_registrant.h"
#include "ui_main_window.h"

#include "engine/engine_view_controller.h"

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent), m_ui(new Ui::MainWindow)
{
    m_ui->setupUi(this);
    awakeFromNib();
}

MainWindow::~MainWindow()
{
    delete m_ui;
}

void MainWindow::awakeFromNib()
{
    m_controller = new velmora::engine::EngineViewController();
    // The window keeps the frame it had before the controller was installed. A window not
    // shown yet has a size from the interface file but no place: setting its geometry back
    // would pin it at (0, 0), so only a window that was placed keeps its position and the
    // window manager places the others.
    const QRect frame = geometry();
    const bool placed = testAttribute(Qt::WA_Moved);
    setCentralWidget(m_controller);  // replaces (and deletes) the interface file's placeholder
    if (placed)
        setGeometry(frame);
    else
        resize(frame.size());
    update();
    RegisterGeneratedPlugins(m_controller);
}
