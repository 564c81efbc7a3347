// velmora-fake-service: the fake marketplace service as a program, for the demo and the
// end-to-end tests. Scripts read the first line of stdout to learn the address.
#include "fake_service.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    // Placeholder pictures are drawn with fonts, which need a QGuiApplication; no display
    // is needed for that.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmora-fake-service"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Local stand-in for the marketplace REST service (127.0.0.1 only)."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port to listen on; 0 picks a free one."),
                                        QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption dataOption(QStringLiteral("data"),
                                        QStringLiteral("Fixtures folder."),
                                        QStringLiteral("DIR"), fake::defaultFixturesDir());
    parser.addOption(portOption);
    parser.addOption(dataOption);
    parser.process(app);

    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        std::fprintf(stderr, "invalid --port: %s\n", qPrintable(parser.value(portOption)));
        return 2;
    }
    const QString dataDir = parser.value(dataOption);
    if (!QDir(dataDir).exists()) {
        std::fprintf(stderr, "fixtures folder not found: %s\n", qPrintable(dataDir));
        return 2;
    }

    fake::FakeService service(dataDir);
    if (!service.listen(quint16(port))) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }
    // Only method, path and the connection's number: the query may hold the session token.
    QObject::connect(&service, &fake::FakeService::requestReceived, &service, [&service](int i) {
        const fake::RecordedRequest rec = service.requests().at(i);
        std::fprintf(stderr, "%s %s #%d\n", qPrintable(rec.method), qPrintable(rec.rawPath),
                     rec.connection);
    });

    std::printf("listening on %s\n", qPrintable(service.origin()));
    std::fflush(stdout);
    return app.exec();
}
