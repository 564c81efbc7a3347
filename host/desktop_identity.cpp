#include "desktop_identity.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

QIcon applicationIcon()
{
    QIcon icon;
    // The pictures are named by their size ("48.png"): none is read before a window needs it.
    const QDir folder(QStringLiteral(":/velmora/icon"));
    for (const QString &name : folder.entryList({QStringLiteral("*.png")}, QDir::Files)) {
        const int side = QFileInfo(name).completeBaseName().toInt();
        if (side > 0)
            icon.addFile(folder.filePath(name), QSize(side, side));
    }
    return icon;
}

void applyDesktopIdentity()
{
    QGuiApplication::setDesktopFileName(QStringLiteral(VELMORA_APP_ID));
    QGuiApplication::setWindowIcon(applicationIcon());
}
