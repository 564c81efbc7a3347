/*
 * Checks that a guest id kept in the preferences is reused, and that otherwise a new one in
 * version 4 UUID form is handed out and written back. Each row puts a fake preferences and the
 * real store on one messenger, so the test can seed values, make reads or writes fail and see
 * which methods were called. The id arrives through a callback, which idFrom() turns into a return
 * value.
 */
#include "core/utils/guest_user_manager.h"

#include "engine/binary_messenger.h"
#include "support/channel_test_helpers.h"
#include "support/fake_channels.h"

#include <QRegularExpression>
#include <QTest>

using namespace velmora;

class TestGuestUserManager : public QObject
{
    Q_OBJECT

private:
    static QString idFrom(const platform::PreferencesStore &store, QObject *context)
    {
        // Optional, so that an empty id still counts as an answer while waiting.
        std::optional<QString> id;
        GuestUserManager::getOrCreateUserId(context, [&id](const QString &value) { id = value; }, store);
        if (!velmora::testing::waitUntil([&] { return id.has_value(); }))
            qFatal("no guest id");
        return *id;
    }

private slots:
    void getOrCreate_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("storedId");
        QTest::addColumn<bool>("failWrites");
        QTest::addColumn<bool>("failReads");
        QTest::newRow("stored id reused") << true << QStringLiteral("guest-42") << false << false;
        // Presence decides, not length: the empty text comes back as it is and no new id is
        // written.
        QTest::newRow("stored empty text counts as stored") << true << QString("") << false << false;
        QTest::newRow("nothing stored: a new id, kept") << false << QString() << false << false;
        QTest::newRow("write fails: a new id all the same") << false << QString() << true << false;
        QTest::newRow("read fails: a new id, the stored one kept")
            << true << QStringLiteral("guest-42") << false << true;
    }
    void getOrCreate()
    {
        QFETCH(bool, stored);
        QFETCH(QString, storedId);
        QFETCH(bool, failWrites);
        QFETCH(bool, failReads);
        engine::BinaryMessenger messenger;
        velmora::testing::FakePreferences prefs(&messenger);
        prefs.failWrites = failWrites;
        prefs.failReads = failReads;
        if (stored)
            prefs.values.insert(QStringLiteral("guest_user_id"), storedId);
        const platform::PreferencesStore store(&messenger);

        const QString id = idFrom(store, this);
        // A failed read does not prove that nothing is stored, so writing the new id could replace
        // guest-42. The second call uses the same store, so the failure must not stick either.
        if (failReads) {
            QVERIFY(!id.isEmpty());
            QVERIFY(!prefs.methodsCalled().contains(QStringLiteral("setString")));
            QCOMPARE(prefs.values.value(QStringLiteral("guest_user_id")).toString(), storedId);
            prefs.failReads = false;
            QCOMPARE(idFrom(store, this), storedId);  // the next start
            return;
        }
        if (stored) {
            QCOMPARE(id, storedId);
            QVERIFY(!prefs.methodsCalled().contains(QStringLiteral("setString")));
            return;
        }
        // The third group starts with the version, 4, and the fourth with the variant, 8, 9, a or
        // b. The anchors also refuse braces around the id.
        static const QRegularExpression uuidV4(
            QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
        QVERIFY2(uuidV4.match(id).hasMatch(), qPrintable(id));
        if (failWrites)
            return;
        QCOMPARE(prefs.values.value(QStringLiteral("guest_user_id")).toString(), id);
        QCOMPARE(idFrom(store, this), id);  // the next start
    }
};

QTEST_MAIN(TestGuestUserManager)
#include "tst_guest_user_manager.moc"
