#pragma once

// A home and XDG folders of its own for a program a test starts (a keyring, a session bus,
// the installed application), so that nothing it writes reaches the user's folders or
// another test's; all of it is thrown away with the test.

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

namespace velmora::testing {

class ScratchHome
{
public:
    ScratchHome()
    {
        m_ready = m_dir.isValid();
        for (const char *sub : {"home", "data", "config", "cache", "runtime"})
            m_ready = m_ready && QDir(m_dir.path()).mkpath(QLatin1String(sub));
        // The runtime folder belongs to the user alone, as the programs that keep their
        // sockets there expect.
        m_ready = m_ready
            && QFile::setPermissions(path(QStringLiteral("runtime")),
                                     QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // Whether every folder is there.
    bool isValid() const { return m_ready; }

    // One of "home", "data", "config", "cache", "runtime".
    QString path(const QString &sub) const { return m_dir.filePath(sub); }

    // `env` with HOME and the XDG data, config, cache and runtime folders in here.
    QProcessEnvironment environment(QProcessEnvironment env = QProcessEnvironment::systemEnvironment()) const
    {
        env.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), path(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("runtime")));
        return env;
    }

private:
    QTemporaryDir m_dir;
    bool m_ready = false;
};

}  // namespace velmora::testing
