#pragma once

#include "support/item_lookup.h"

// What the shell's tests share: in-memory platform channels on one messenger that the
// application's clients use, the application's fonts, style and locale, and helpers to load
// and inspect views.

#include "engine/binary_messenger.h"
#include "support/channel_test_helpers.h"
#include "support/fake_channels.h"
#include "support/tap.h"

#include <QObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QStringList>

#include <memory>

namespace shelltest {

struct Platform {
    Platform();
    ~Platform();
    std::unique_ptr<velmora::engine::BinaryMessenger> messenger;
    std::unique_ptr<velmora::testing::FakeSecureStore> secure;
    std::unique_ptr<velmora::testing::FakePreferences> prefs;
    std::unique_ptr<velmora::testing::FakeTextToSpeech> tts;
    std::unique_ptr<velmora::testing::FakeConnectivity> connectivity;
};

// Fonts, Material style and the Persian locale, as start-up sets them; once per process.
void prepareApplication();

// Lets an engine find the application's QML modules in the resources.
void prepareEngine(QQmlEngine *engine);

// Lays the window out right to left as the application's root view does (WindowMirroring).
void mirrorWindow(QQmlEngine *engine, QQuickWindow *window);

// Collects every line logged while alive, the application's debug and info lines switched on.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    QStringList lines() const;
    // Lines that start with one of `prefixes`, in order.
    QStringList linesStartingWith(const QStringList &prefixes) const;
};

using velmora::testing::findAllNamed;
using velmora::testing::findItem;
using velmora::testing::findNamed;

// Shows the application's root view on `route` at `size` and waits until the window is
// exposed; null (with the view's errors logged) when the view cannot be made.
std::unique_ptr<QQuickView> showRootView(const QString &route, const QSize &size);

using velmora::testing::tap;

}  // namespace shelltest
