#include "shader_cache.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QDir>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryFile>

// Debug and info lines are off unless QT_LOGGING_RULES turns them on; warnings are shown.
namespace {
Q_LOGGING_CATEGORY(lcHost, "velmora.host", QtWarningMsg)
}  // namespace

qint64 diskFreeBytes(const QString &folder)
{
    const QStorageInfo storage(folder);
    return storage.isValid() ? storage.bytesAvailable() : -1;
}

QString cacheFolderProblem(const QString &folder, qint64 minimumFreeBytes, FreeSpaceReading freeSpace)
{
    if (!QDir().mkpath(folder))
        return QStringLiteral("the folder cannot be created");
    {
        QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".write-probe-XXXXXX")));
        if (!probe.open())
            return QStringLiteral("no file can be created in it");
        // A block's worth, so a disk without a free block refuses it.
        const QByteArray block(4096, '\0');
        if (probe.write(block) != block.size() || !probe.flush())
            return QStringLiteral("a file in it cannot be written");
    }
    const qint64 free = freeSpace ? freeSpace(folder) : -1;
    if (free >= 0 && free < minimumFreeBytes) {
        return QStringLiteral("its disk has %1 bytes free, below %2")
            .arg(free)
            .arg(minimumFreeBytes);
    }
    return {};
}

void turnOffShaderDiskCachesUnlessWritable()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    const QString problem = folder.isEmpty() ? QStringLiteral("there is none")
                                             : cacheFolderProblem(folder);
    if (problem.isEmpty())
        return;
    // The graphics driver's cache (Mesa, the driver of this platform), and the toolkit's own
    // cache of program binaries, which lives in the application's folder beneath it.
    qputenv("MESA_SHADER_CACHE_DISABLE", "true");
    QCoreApplication::setAttribute(Qt::AA_DisableShaderDiskCache);
    qCWarning(lcHost).noquote() << QStringLiteral("[Host] the cache folder cannot be written (%1): "
                                           "shader caches on disk are off for this run")
                                .arg(problem);
}
