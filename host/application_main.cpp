#include "application_main.h"

#include "app_delegate.h"
#include "command_line.h"
#include "desktop_identity.h"
#include "main_window.h"
#include "single_instance.h"
#include "shader_cache.h"

#include <QApplication>

int ApplicationMain(int argc, char **argv)
{
    // --help and --version answer before any window or display connection exists.
    if (const std::optional<int> exitCode = handleCommandLine(argc, argv))
        return *exitCode;

    turnOffShaderDiskCachesUnlessWritable();
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Velmora"));
    QApplication::setApplicationName(QStringLiteral("velmora"));
    QApplication::setApplicationDisplayName(QStringLiteral("Velmora"));
    QApplication::setApplicationVersion(QStringLiteral(VELMORA_APP_VERSION));
    applyDesktopIdentity();
    QApplication::setLayoutDirection(Qt::RightToLeft);

    // A second start in the same session only brings the running window forward.
    SingleInstance instance;
    if (!instance.claim())
        return 0;

    AppDelegate delegate;
    delegate.install();

    MainWindow window;
    instance.setRaiseHandler([&window] {
        window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        window.show();
        window.raise();
        window.activateWindow();
    });
    window.show();
    return application.exec();
}
