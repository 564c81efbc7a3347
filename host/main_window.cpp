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
    const QRect frame = geometry();
    setCentralWidget(m_controller);  // replaces (and deletes) the interface file's placeholder
    setGeometry(frame);
    update();
    RegisterGeneratedPlugins(m_controller);
}
