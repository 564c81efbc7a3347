#include "application_main.h"

#include "app_delegate.h"
#include "main_window.h"
#include "shader_cache.h"

#include <QApplication>

int ApplicationMain(int argc, char **argv)
{
    turnOffShaderDiskCachesUnlessWritable();
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Velmora"));
    QApplication::setApplicationName(QStringLiteral("velmora"));
    QApplication::setApplicationDisplayName(QStringLiteral("Velmora"));
    QApplication::setLayoutDirection(Qt::RightToLeft);

    AppDelegate delegate;
    delegate.install();

    MainWindow window;
    window.show();
    return application.exec();
}
