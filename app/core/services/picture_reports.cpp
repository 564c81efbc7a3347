#include "picture_reports.h"

#include <QMessageLogger>
#include <QObject>
#include <QQmlEngine>
#include <QQmlError>
#include <QRegularExpression>

namespace velmora {

namespace {

// As the engine writes a report of its own.
void write(const QQmlError &error)
{
    const QByteArray file = error.url().toString().toUtf8();
    const QMessageLogger logger(file.constData(), error.line(), nullptr);
    switch (error.messageType()) {
    case QtDebugMsg:
        logger.debug().noquote().nospace() << error.toString();
        break;
    case QtInfoMsg:
        logger.info().noquote().nospace() << error.toString();
        break;
    case QtCriticalMsg:
    case QtFatalMsg:
        logger.critical().noquote().nospace() << error.toString();
        break;
    case QtWarningMsg:
        logger.warning().noquote().nospace() << error.toString();
        break;
    }
}

}  // namespace

bool isRemotePictureFailure(const QQmlError &error)
{
    // "QML Image: Connection refused", "QML QQuickImage: Error transferring http://... -
    // server replied: Not Found", "QML Image: Error decoding: https://...: ..."; a picture of
    // the application's own names its file or resource ("Cannot open: qrc:/...").
    static const QRegularExpression picture(
        QStringLiteral("^QML (?:QQuick)?(?:Image|AnimatedImage|BorderImage): "));
    static const QRegularExpression ownAddress(QStringLiteral("\\b(?:file|qrc|image):"),
                                               QRegularExpression::CaseInsensitiveOption);
    const QString text = error.description();
    return picture.match(text).hasMatch() && !ownAddress.match(text).hasMatch()
           && !text.contains(QLatin1String("Cannot open: "));
}

void quietRemotePictureFailures(QQmlEngine *engine)
{
    engine->setOutputWarningsToStandardError(false);
    QObject::connect(engine, &QQmlEngine::warnings, engine, [](const QList<QQmlError> &errors) {
        for (const QQmlError &error : errors) {
            if (!isRemotePictureFailure(error))
                write(error);
        }
    });
}

}  // namespace velmora
