#pragma once

// Channel "velmora/preferences": small non-secret settings, kept with their type.
//   "getString"   {key}              -> text, or null when absent or not a text
//   "setString"   {key, value: text} -> null
//   "getBool"     {key}              -> bool, or null when absent or not a bool
//   "setBool"     {key, value: bool} -> null
//   "remove"      {key}              -> null
//   "containsKey" {key}              -> bool
// A key holds one value of one type: setting it as a bool replaces an earlier text and the
// other way round. Every change is written to disk before it is answered, so a crash loses
// nothing that was acknowledged.
// Errors: "bad_args"; "preferences" when the file cannot be written.
//
// Storage: an INI file, preferences.ini under QStandardPaths::AppConfigLocation by default
// (so Qt's test mode moves it too). INI keeps only text, so each type has its own section,
// which is how a bool comes back as a bool and the text "true" stays a text. A file past
// kMaxFileBytes is not read: it is moved aside ("preferences.ini.too-large") and the session
// starts with the defaults, which a warning says. The file is readable by its user alone
// (it holds the user's name, mobile number and e-mail).

#include <QObject>
#include <QSettings>

#include "engine/method_channel.h"

namespace velmora::engine {
class BinaryMessenger;
class PluginRegistrar;
}

class PreferencesPlugin : public QObject {
    Q_OBJECT
public:
    static void registerWithRegistrar(velmora::engine::PluginRegistrar *registrar);

    PreferencesPlugin(velmora::engine::BinaryMessenger *messenger, const QString &filePath,
                      QObject *parent = nullptr);

    static QString defaultFilePath();

    // What the preferences file may weigh. It holds a few short texts; a larger one is not
    // read (reading it would hold it all in memory): the plug-in starts with the defaults.
    static constexpr qint64 kMaxFileBytes = 1024 * 1024;

private:
    void handle(const velmora::engine::MethodCall &call,
                const velmora::engine::MethodResponder &responder);
    void answerWritten(const velmora::engine::MethodResponder &responder);

    QSettings m_settings;
};
