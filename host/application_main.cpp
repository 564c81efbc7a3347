#include "application_main.h"

#include "app_delegate.h"
#include "command_line.h"
#include "desktop_identity.h"
#include "launch_activation.h"
#include "main_window.h"
#include "quit_signals.h"
#include "single_instance.h"
#include "shader_cache.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>

std::unique_ptr<QMessageBox> makeRunningInstanceDialog(const QString &process)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Warning, QStringLiteral("ولمورا"),
                                             QStringLiteral("ولمورا هم‌اکنون باز است ولی پاسخ نمی‌دهد."));
    box->setInformativeText(QStringLiteral("پنجرهٔ آن را ببندید یا فرایند %1 را پایان دهید، سپس ولمورا را دوباره باز کنید.")
                                .arg(process));
    // The toolkit's own button would read "OK": the program carries no translation of it.
    box->setDefaultButton(box->addButton(QStringLiteral("باشه"), QMessageBox::AcceptRole));
    return box;
}

namespace {

// A later start cannot hand over to a running instance that does not answer (stopped, or
// hung), and opening a second window would share its session: it says why, on the error
// output and in a dialog (a start from the application menu has no terminal), and ends.
int reportRunningInstanceNotAnswering(qint64 pid)
{
    const QString process = pid > 0 ? QString::number(pid) : QStringLiteral("?");
    std::fprintf(stderr,
                 "velmora: Velmora already runs in this session (process %s) but does not answer; "
                 "close it or end that process, then start Velmora again.\n",
                 qPrintable(process));
    std::fflush(stderr);
    makeRunningInstanceDialog(process)->exec();
    return 1;
}

}  // namespace

int ApplicationMain(int argc, char **argv)
{
    // --help and --version answer before any window or display connection exists; an
    // unknown option ends the program here.
    if (const std::optional<int> exitCode = handleCommandLine(argc, argv))
        return *exitCode;

    // Read before the application object takes the startup id for its own first window.
    const LaunchActivation launch = LaunchActivation::fromEnvironment();

    prepareDriverShaderCache();
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Velmora"));
    QApplication::setApplicationName(QStringLiteral("velmora"));
    QApplication::setApplicationDisplayName(QStringLiteral("Velmora"));
    QApplication::setApplicationVersion(QStringLiteral(VELMORA_APP_VERSION));
    applyDesktopIdentity();
    QApplication::setLayoutDirection(Qt::RightToLeft);

    // A signal to end closes the windows, as the user would, and leaves the event loop (also
    // one a dialog runs); what follows is the usual way out.
    QuitSignals quitSignals([](int) {
        QApplication::closeAllWindows();
        QCoreApplication::quit();
    });

    // A second start in the same session only brings the running window forward.
    SingleInstance instance;
    // The event loop does not run yet: a Ctrl+C while this start waits for a running one is
    // looked for by the waiting itself.
    instance.setInterruption([] { return QuitSignals::received() != 0; });
    switch (instance.claim(launch)) {
    case SingleInstance::Claim::Claimed:
        break;
    case SingleInstance::Claim::RunningInstanceRaised:
        return 0;
    case SingleInstance::Claim::RunningInstanceNotAnswering:
        return reportRunningInstanceNotAnswering(instance.runningPid());
    case SingleInstance::Claim::Interrupted:
        // As a shell reports a program a signal ended.
        return 128 + QuitSignals::received();
    }

    AppDelegate delegate;
    delegate.install();

    MainWindow window;
    instance.setRaiseHandler([&window](const LaunchActivation &later) { bringForwardForLaunch(&window, later); });
    window.show();
    restoreUserEnvironmentOnFirstFrame();
    return application.exec();
}
