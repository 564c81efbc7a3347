#include "shader_cache.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QGuiApplication>
#include <QQuickWindow>

#include <cerrno>
#include <cstring>
#include <memory>
#include <fcntl.h>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <utility>
#include <vector>

Q_LOGGING_CATEGORY(lcShaderCache, "velmora.host", QtWarningMsg)

namespace {

// The driver's index: a count of the cache's size, then room for 65,536 keys of 20 bytes.
constexpr off_t kIndexBytes = 8 + 65536 * 20;

// File systems that write a changed page to a new place (copy-on-write, log-structured): a
// write through a mapping may need a new block however the file was allocated.
constexpr unsigned long kRelocatingFileSystems[] = {
    0x9123683EUL,  // btrfs
    0x2FC12FC1UL,  // zfs
    0xCA451A4EUL,  // bcachefs
    0xF2F52010UL,  // f2fs
    0x3434UL,      // nilfs2
};

// The variables this program set for the driver, each with the user's value (none: unset).
std::vector<std::pair<QByteArray, std::optional<QByteArray>>> &setForDriver()
{
    static std::vector<std::pair<QByteArray, std::optional<QByteArray>>> names;
    return names;
}

void setForDriverOnly(const char *name, const QByteArray &value)
{
    std::optional<QByteArray> user;
    if (qEnvironmentVariableIsSet(name))
        user = qgetenv(name);
    setForDriver().emplace_back(name, user);
    qputenv(name, value);
}

bool isTrue(const char *name)
{
    const QByteArray value = qgetenv(name).trimmed().toLower();
    return value == "1" || value == "true" || value == "yes" || value == "y";
}

// The folder the driver keeps its cache in, as it finds it itself.
QString driverCacheFolder()
{
    QString base = qEnvironmentVariable("MESA_SHADER_CACHE_DIR");
    if (base.isEmpty())
        base = qEnvironmentVariable("MESA_GLSL_CACHE_DIR");
    if (base.isEmpty())
        base = qEnvironmentVariable("XDG_CACHE_HOME");
    if (base.isEmpty()) {
        // The driver takes the home folder from the user database, not from HOME.
        if (const passwd *user = ::getpwuid(::getuid()); user && user->pw_dir)
            base = QFile::decodeName(user->pw_dir) + QStringLiteral("/.cache");
    }
    if (base.isEmpty())
        return {};
    return base + QStringLiteral("/mesa_shader_cache");
}

// Gives the index its whole room on the disk; false when it cannot have it here.
bool allocateIndex(const QString &folder)
{
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        qCInfo(lcShaderCache) << "shader cache: no folder for the driver's cache";
        return false;
    }
    const QByteArray path = QFile::encodeName(folder + QStringLiteral("/index"));
    struct statfs fileSystem {};
    if (::statfs(QFile::encodeName(folder).constData(), &fileSystem) != 0)
        return false;
    for (unsigned long relocating : kRelocatingFileSystems) {
        if ((unsigned long)fileSystem.f_type == relocating) {
            qCInfo(lcShaderCache) << "shader cache: off on a copy-on-write file system";
            return false;
        }
    }
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool allocated = false;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && (info.st_size == kIndexBytes || ::ftruncate(fd, kIndexBytes) == 0)) {
        int error;
        do {
            error = ::posix_fallocate(fd, 0, kIndexBytes);
        } while (error == EINTR);
        allocated = error == 0;
        if (!allocated)
            qCInfo(lcShaderCache) << "shader cache: no room for the driver's index:" << strerror(error);
    }
    ::close(fd);
    return allocated;
}

}  // namespace

void prepareDriverShaderCache()
{
    if (qEnvironmentVariableIsSet("MESA_SHADER_CACHE_DISABLE") || qEnvironmentVariableIsSet("MESA_GLSL_CACHE_DISABLE"))
        return;
    const bool otherFormat = isTrue("MESA_DISK_CACHE_SINGLE_FILE") || isTrue("MESA_DISK_CACHE_DATABASE");
    if (otherFormat || !allocateIndex(driverCacheFolder()))
        setForDriverOnly("MESA_SHADER_CACHE_DISABLE", QByteArrayLiteral("true"));
}

void restoreUserEnvironmentOnFirstFrame()
{
    static auto restore = [] {
        for (const auto &[name, user] : std::exchange(setForDriver(), {})) {
            if (user)
                qputenv(name.constData(), *user);
            else
                qunsetenv(name.constData());
        }
    };
    if (setForDriver().empty())
        return;
    bool waiting = false;
    for (QWindow *window : QGuiApplication::allWindows()) {
        auto *quickWindow = qobject_cast<QQuickWindow *>(window);
        if (!quickWindow)
            continue;
        // Reported from the render thread; put back on the window's own thread, once.
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(quickWindow, &QQuickWindow::frameSwapped, quickWindow, [connection] {
            QObject::disconnect(*connection);
            restore();
        }, Qt::QueuedConnection);
        waiting = true;
    }
    if (!waiting)
        restore();
}
