#include "plugins/preferences/preferences_plugin.h"

#include "engine/plugin_registry.h"

#include <QCborMap>
#include <QLoggingCategory>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

// Debug and info lines are off unless QT_LOGGING_RULES turns them on; warnings are shown.
namespace {
Q_LOGGING_CATEGORY(lcPreferences, "velmora.preferences", QtWarningMsg)
}  // namespace

using velmora::engine::BinaryMessenger;
using velmora::engine::MethodCall;
using velmora::engine::MethodChannel;
using velmora::engine::MethodResponder;

namespace {

QString stringKey(const QString &key)
{
    return QStringLiteral("string/") + key;
}

QString boolKey(const QString &key)
{
    return QStringLiteral("bool/") + key;
}

// The file the settings use: `filePath`, unless it is past the bound. Such a file is never
// opened (the settings would read it whole); it is moved aside, replacing an earlier one, so
// the session starts with the defaults and writes a fresh file. When it cannot be moved, the
// settings get a path that cannot exist beneath it: they read nothing, and every change is
// answered as not written.
QString boundedFilePath(const QString &filePath)
{
    const QFileInfo info(filePath);
    if (!info.isFile() || info.size() <= PreferencesPlugin::kMaxFileBytes)
        return filePath;
    const QString aside = filePath + QStringLiteral(".too-large");
    QFile::remove(aside);
    const bool moved = QFile::rename(filePath, aside);
    qCWarning(lcPreferences).noquote() << QStringLiteral("[Preferences] %1 is %2 bytes, past the bound of %3: %4; "
                                           "starting with the defaults")
                                .arg(info.fileName())
                                .arg(info.size())
                                .arg(PreferencesPlugin::kMaxFileBytes)
                                .arg(moved ? QStringLiteral("kept aside as ") + QFileInfo(aside).fileName()
                                           : QStringLiteral("it could not be moved aside, so nothing is kept"));
    return moved ? filePath : QDir(filePath).filePath(QStringLiteral("unreadable"));
}

// The file the settings use, readable and writable by its user alone: it holds the user's
// name, mobile number and e-mail. The settings write a new file and put it in place of the old
// one with the old one's permissions, so the file is made private before the first write, and
// a file an earlier version left readable to others is made private too.
QString privateFilePath(const QString &filePath)
{
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const QFileInfo info(filePath);
    if (info.isFile()) {
        if ((info.permissions() & ~(ownerOnly | QFileDevice::ReadUser | QFileDevice::WriteUser)) != 0
            && !QFile::setPermissions(filePath, ownerOnly)) {
            qCWarning(lcPreferences).noquote() << "[Preferences] the preferences file could not be made private";
        }
        return filePath;
    }
    if (info.exists() || !QDir().mkpath(info.path()))
        return filePath;  // the settings report what they cannot write
    QFile file(filePath);
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly))
        file.close();
    return filePath;
}

}  // namespace

void PreferencesPlugin::registerWithRegistrar(velmora::engine::PluginRegistrar *registrar)
{
    new PreferencesPlugin(registrar->messenger(), defaultFilePath(), registrar->messenger());
}

QString PreferencesPlugin::defaultFilePath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        .filePath(QStringLiteral("preferences.ini"));
}

PreferencesPlugin::PreferencesPlugin(BinaryMessenger *messenger, const QString &filePath, QObject *parent)
    : QObject(parent), m_settings(privateFilePath(boundedFilePath(filePath)), QSettings::IniFormat)
{
    QPointer<PreferencesPlugin> self(this);
    MethodChannel(messenger, QStringLiteral("velmora/preferences"), BinaryMessenger::Side::Platform)
        .setMethodCallHandler([self](const MethodCall &call, const MethodResponder &responder) {
            if (self)
                self->handle(call, responder);
        });
}

void PreferencesPlugin::answerWritten(const MethodResponder &responder)
{
    m_settings.sync();
    if (m_settings.status() != QSettings::NoError)
        responder.error(QStringLiteral("preferences"), QStringLiteral("the preferences file could not be written"));
    else
        responder.success(QCborValue(nullptr));
}

void PreferencesPlugin::handle(const MethodCall &call, const MethodResponder &responder)
{
    static const QStringList kMethods = {
        QStringLiteral("getString"), QStringLiteral("setString"), QStringLiteral("getBool"),
        QStringLiteral("setBool"),   QStringLiteral("remove"),    QStringLiteral("containsKey"),
    };
    const QString &method = call.method;
    if (!kMethods.contains(method)) {
        responder.notImplemented();
        return;
    }
    const QCborMap args = call.arguments.toMap();
    const QCborValue keyValue = args.value(QStringLiteral("key"));
    if (!keyValue.isString() || keyValue.toString().isEmpty()) {
        responder.error(QStringLiteral("bad_args"), QStringLiteral("a non-empty text \"key\" is required"));
        return;
    }
    const QString key = keyValue.toString();
    const QCborValue value = args.value(QStringLiteral("value"));

    if (method == QLatin1String("getString")) {
        const QVariant stored = m_settings.value(stringKey(key));
        responder.success(stored.isValid() ? QCborValue(stored.toString()) : QCborValue(nullptr));
    } else if (method == QLatin1String("getBool")) {
        const QVariant stored = m_settings.value(boolKey(key));
        responder.success(stored.isValid() ? QCborValue(stored.toBool()) : QCborValue(nullptr));
    } else if (method == QLatin1String("containsKey")) {
        responder.success(m_settings.contains(stringKey(key)) || m_settings.contains(boolKey(key)));
    } else if (method == QLatin1String("setString")) {
        if (!value.isString()) {
            responder.error(QStringLiteral("bad_args"), QStringLiteral("setString needs a text \"value\""));
            return;
        }
        m_settings.remove(boolKey(key));
        m_settings.setValue(stringKey(key), value.toString());
        answerWritten(responder);
    } else if (method == QLatin1String("setBool")) {
        if (!value.isBool()) {
            responder.error(QStringLiteral("bad_args"), QStringLiteral("setBool needs a bool \"value\""));
            return;
        }
        m_settings.remove(stringKey(key));
        m_settings.setValue(boolKey(key), value.toBool());
        answerWritten(responder);
    } else {  // remove
        m_settings.remove(stringKey(key));
        m_settings.remove(boolKey(key));
        answerWritten(responder);
    }
}
