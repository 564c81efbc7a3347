// Connectivity: what each backend state is reported as, and the stream a listener gets.

#include <QCborArray>
#include <QtTest>

#include "engine/binary_messenger.h"
#include "plugins/connectivity/connectivity_plugin.h"
#include "support/channel_test_helpers.h"

using velmora::engine::BinaryMessenger;
using velmora::engine::MethodResult;
using velmora::testing::EventRecorder;
using velmora::testing::callAndWait;
using Reachability = QNetworkInformation::Reachability;
using Medium = QNetworkInformation::TransportMedium;

// Checks the mapping from a network state to the reported connection kinds as a table, then runs
// the plug-in on a messenger to check that its getter, its check call and its event stream give
// the same list. The table half passes made-up states to a static function, so it does not depend
// on the machine's network. The other half takes whatever the machine reports and only compares
// the answers with each other.
class TestConnectivityPlugin : public QObject {
    Q_OBJECT

private slots:
    void connectionKinds_data();
    void connectionKinds();
    void checkAndStreamAgree();
};

void TestConnectivityPlugin::connectionKinds_data()
{
    QTest::addColumn<bool>("backend");
    QTest::addColumn<Reachability>("reachability");
    QTest::addColumn<Medium>("medium");
    QTest::addColumn<QStringList>("expected");

    // Without a backend the answer is wifi, not none, so a missing backend does not read as being
    // offline.
    QTest::newRow("no backend") << false << Reachability::Unknown << Medium::Unknown << QStringList{"wifi"};
    QTest::newRow("backend knows nothing") << true << Reachability::Unknown << Medium::Unknown << QStringList{"wifi"};
    // Reachability wins over the medium: WiFi is given here, yet the result is none.
    QTest::newRow("disconnected") << true << Reachability::Disconnected << Medium::WiFi << QStringList{"none"};
    QTest::newRow("online over ethernet") << true << Reachability::Online << Medium::Ethernet << QStringList{"ethernet"};
    QTest::newRow("online over wifi") << true << Reachability::Online << Medium::WiFi << QStringList{"wifi"};
    QTest::newRow("site over cellular") << true << Reachability::Site << Medium::Cellular << QStringList{"mobile"};
    QTest::newRow("bluetooth") << true << Reachability::Online << Medium::Bluetooth << QStringList{"other"};
    // An unknown medium gives other once the reachability is known; wifi is the fallback only when
    // both are unknown.
    QTest::newRow("online, medium unknown") << true << Reachability::Online << Medium::Unknown << QStringList{"other"};
    QTest::newRow("local only, medium unknown") << true << Reachability::Local << Medium::Unknown << QStringList{"other"};
}

void TestConnectivityPlugin::connectionKinds()
{
    QFETCH(bool, backend);
    QFETCH(Reachability, reachability);
    QFETCH(Medium, medium);
    QFETCH(QStringList, expected);
    QCOMPARE(ConnectivityPlugin::connectionKinds(backend, reachability, medium), expected);
}

void TestConnectivityPlugin::checkAndStreamAgree()
{
    BinaryMessenger messenger;
    ConnectivityPlugin plugin(&messenger);
    const QCborValue current = QCborArray::fromStringList(plugin.currentKinds());
    // An empty list would match itself in the comparisons below; being offline is the entry none,
    // not an empty list.
    QVERIFY(!plugin.currentKinds().isEmpty());

    const MethodResult checked = callAndWait(&messenger, QStringLiteral("velmora/connectivity"), QStringLiteral("check"));
    QVERIFY(checked.isSuccess());
    QCOMPARE(checked.value, current);

    // Listening brings the current list at once, to the first listener and a later one alike.
    EventRecorder first(&messenger, QStringLiteral("velmora/connectivity/events"));
    QVERIFY(first.waitForEvents(1));
    QCOMPARE(first.events.first(), current);
    // The first listener is gone before the second starts, so the second list answers a new
    // listen.
    first.cancel();
    EventRecorder second(&messenger, QStringLiteral("velmora/connectivity/events"));
    QVERIFY(second.waitForEvents(1));
    QCOMPARE(second.events.first(), current);
}

QTEST_GUILESS_MAIN(TestConnectivityPlugin)
#include "tst_connectivity_plugin.moc"
