// The plug-ins with fixed answers: application information, standard folders, and those the
// desktop does not offer.

#include <QCborMap>
#include <QStandardPaths>
#include <QtTest>

#include "engine/binary_messenger.h"
#include "plugins/app_info/app_info_plugin.h"
#include "plugins/local_notifications/local_notifications_plugin.h"
#include "plugins/path_provider/path_provider_plugin.h"
#include "plugins/photo_library/photo_library_plugin.h"
#include "plugins/video_player/video_player_plugin.h"
#include "support/channel_test_helpers.h"

using velmora::engine::BinaryMessenger;
using velmora::engine::MethodResult;
using velmora::testing::TestRegistrar;
using velmora::testing::callAndWait;

// The five plug-ins are registered once, in initTestCase, on a messenger that belongs to the test
// object. The later tests send their calls through that same messenger with callAndWait, so a
// channel missing from initTestCase makes the tests that use it fail. The tests after it change
// nothing they share and can run singly or in another order.
class TestSimplePlugins : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void appInfoComesFromTheBuild();
    void folders_data();
    void folders();
    void unofferedPluginsAnswerNotImplemented_data();
    void unofferedPluginsAnswerNotImplemented();

private:
    BinaryMessenger m_messenger;
};

void TestSimplePlugins::initTestCase()
{
    // The names come first because Qt builds the application data and cache paths from them. Test
    // mode then moves those paths away from the user's real folders, so a run leaves the installed
    // application's data alone.
    QCoreApplication::setOrganizationName(QStringLiteral("Velmora"));
    QCoreApplication::setApplicationName(QStringLiteral("velmora"));
    QStandardPaths::setTestModeEnabled(true);
    // The registrar ends with this function while the messenger lives on. The handlers must
    // therefore work without it once registration is over.
    TestRegistrar registrar(&m_messenger);
    AppInfoPlugin::registerWithRegistrar(&registrar);
    PathProviderPlugin::registerWithRegistrar(&registrar);
    LocalNotificationsPlugin::registerWithRegistrar(&registrar);
    PhotoLibraryPlugin::registerWithRegistrar(&registrar);
    VideoPlayerPlugin::registerWithRegistrar(&registrar);
}

void TestSimplePlugins::appInfoComesFromTheBuild()
{
    const MethodResult r = callAndWait(&m_messenger, QStringLiteral("velmora/app_info"), QStringLiteral("getInfo"));
    QVERIFY(r.isSuccess());
    const QCborMap info = r.value.toMap();
    // The expected values are macros and must expand to string literals, because QStringLiteral
    // takes nothing else. Comparing QCborValues checks the type as well: a build number sent as
    // the integer 12 would not equal the string "12".
    QCOMPARE(info.value(QStringLiteral("version")), QCborValue(QStringLiteral(EXPECTED_VERSION)));
    QCOMPARE(info.value(QStringLiteral("buildNumber")), QCborValue(QStringLiteral(EXPECTED_BUILD_NUMBER)));
    QCOMPARE(info.value(QStringLiteral("packageName")), QCborValue(QStringLiteral("ir.velmora.app")));
    QVERIFY(!info.value(QStringLiteral("appName")).toString().isEmpty());
}

void TestSimplePlugins::folders_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QStandardPaths::StandardLocation>("location");
    // Where this is false, just the path is compared. The documents folder may be absent on a
    // machine, and the test does not ask the plug-in to create it.
    QTest::addColumn<bool>("mustExist");
    QTest::newRow("temporary") << "getTemporaryDirectory" << QStandardPaths::TempLocation << true;
    QTest::newRow("support") << "getApplicationSupportDirectory" << QStandardPaths::AppDataLocation << true;
    QTest::newRow("documents") << "getApplicationDocumentsDirectory" << QStandardPaths::DocumentsLocation << false;
    QTest::newRow("cache") << "getApplicationCacheDirectory" << QStandardPaths::CacheLocation << true;
}

void TestSimplePlugins::folders()
{
    QFETCH(QString, method);
    QFETCH(QStandardPaths::StandardLocation, location);
    QFETCH(bool, mustExist);
    const MethodResult r = callAndWait(&m_messenger, QStringLiteral("velmora/path_provider"), method);
    QVERIFY(r.isSuccess());
    QCOMPARE(r.value.toString(), QStandardPaths::writableLocation(location));
    if (mustExist)
        QVERIFY(QFileInfo(r.value.toString()).isDir());
}

// The first two rows use channels that do answer other methods, so they check the fallback for an
// unknown method. The last three stand for plug-ins that offer nothing on the desktop.
void TestSimplePlugins::unofferedPluginsAnswerNotImplemented_data()
{
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("method");
    QTest::newRow("path provider, downloads") << "velmora/path_provider" << "getDownloadsDirectory";
    QTest::newRow("app info, other") << "velmora/app_info" << "getInstallerStore";
    QTest::newRow("local notifications") << "velmora/local_notifications" << "show";
    QTest::newRow("photo library") << "velmora/photo_library" << "saveImage";
    QTest::newRow("video player") << "velmora/video_player" << "create";
}

void TestSimplePlugins::unofferedPluginsAnswerNotImplemented()
{
    QFETCH(QString, channel);
    QFETCH(QString, method);
    QVERIFY(m_messenger.hasHandler(BinaryMessenger::Side::Platform, channel));  // registered, yet silent
    QVERIFY(callAndWait(&m_messenger, channel, method, QCborMap{{QStringLiteral("id"), 1}}).isNotImplemented());
}

// No widget or window is needed here, so the tests run on a core application, without a display.
QTEST_GUILESS_MAIN(TestSimplePlugins)
#include "tst_simple_plugins.moc"
