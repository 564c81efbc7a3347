// Push messaging is not available on the desktop: every set-up call says so. The delivery
// report message still encodes to bytes the push service's decoder reads back.

#include <QCborMap>
#include <QtTest>

#include <pb_decode.h>

#include "engine/binary_messenger.h"
#include "plugins/push_core/push_core_plugin.h"
#include "plugins/push_messaging/push_event_upload.h"
#include "plugins/push_messaging/push_messaging_plugin.h"
#include "push_event_upload.pb.h"
#include "support/channel_test_helpers.h"

using velmora::engine::BinaryMessenger;
using velmora::engine::MethodResult;
using velmora::testing::TestRegistrar;
using velmora::testing::callAndWait;

// Drives the push plug-ins two ways. Set-up calls travel through a messenger to the registered
// plug-ins and must come back as errors, while the report encoder is called directly and its bytes
// go to the nanopb decoder. Qt Test runs each test slot once per row of the slot with the same
// name plus `_data`. Rows share nothing, since each one builds its own messenger or message.
class TestPushPlugins : public QObject {
    Q_OBJECT

private slots:
    void setUpCallsAreUnsupported_data();
    void setUpCallsAreUnsupported();
    void eventUploadDecodesBack_data();
    void eventUploadDecodesBack();
    void overlongTextsAreRefused_data();
    void overlongTextsAreRefused();
};

void TestPushPlugins::setUpCallsAreUnsupported_data()
{
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QCborValue>("args");
    const QString core = QStringLiteral("velmora/push_core");
    const QString messaging = QStringLiteral("velmora/push_messaging");
    QTest::newRow("initializeApp") << core << "initializeApp"
                                   << QCborValue(QCborMap{{QStringLiteral("appId"), QStringLiteral("x")}});
    // A made-up method name must get the same error as a real one, not a "not implemented" answer.
    QTest::newRow("core, any method") << core << "whatever" << QCborValue();
    QTest::newRow("getToken") << messaging << "getToken" << QCborValue();
    QTest::newRow("requestPermission") << messaging << "requestPermission" << QCborValue();
    QTest::newRow("subscribeToTopic") << messaging << "subscribeToTopic"
                                      << QCborValue(QCborMap{{QStringLiteral("topic"), QStringLiteral("ads")}});
    QTest::newRow("deleteToken") << messaging << "deleteToken" << QCborValue();
}

void TestPushPlugins::setUpCallsAreUnsupported()
{
    QFETCH(QString, channel);
    QFETCH(QString, method);
    QFETCH(QCborValue, args);

    // Declared before the registrar that points to it, so it is destroyed after it. Both plug-ins
    // are registered for every row, though a row calls just one channel.
    BinaryMessenger messenger;
    TestRegistrar registrar(&messenger);
    PushCorePlugin::registerWithRegistrar(&registrar);
    PushMessagingPlugin::registerWithRegistrar(&registrar);

    const MethodResult r = callAndWait(&messenger, channel, method, args);
    QVERIFY(r.isError());
    QCOMPARE(r.errorCode, QStringLiteral("unsupported"));
    // The exact text is compared on both channels, so rewording it in one plug-in alone fails that
    // plug-in's rows.
    QCOMPARE(r.errorMessage, QStringLiteral("push messaging is not configured for this platform"));
}

void TestPushPlugins::eventUploadDecodesBack_data()
{
    QTest::addColumn<QString>("eventName");
    QTest::addColumn<qint64>("timestampMs");
    QTest::addColumn<QString>("messageId");
    // This time needs more than 32 bits (the unsigned maximum is 4294967295), so a narrowed field
    // would not compare equal.
    QTest::newRow("delivered") << "delivered" << qint64(1700000000123) << "0:1700000000123%abc";
    QTest::newRow("Persian event, empty id") << "باز‌شده" << qint64(1) << "";
    QTest::newRow("zero time") << "opened" << qint64(0) << "m";
    // These letters take one UTF-8 byte each, so the character count is the byte count and both
    // texts sit exactly at their limits.
    QTest::newRow("longest texts") << QString(kPushEventNameMaxBytes, QLatin1Char('e')) << qint64(2)
                                   << QString(kPushMessageIdMaxBytes, QLatin1Char('i'));
}

void TestPushPlugins::eventUploadDecodesBack()
{
    QFETCH(QString, eventName);
    QFETCH(qint64, timestampMs);
    QFETCH(QString, messageId);

    const QByteArray bytes = encodePushEventUpload(eventName, timestampMs, messageId);
    // An empty result is how the encoder refuses its input, so it must be ruled out before
    // decoding.
    QVERIFY(!bytes.isEmpty());

    // Starts zeroed, so a field absent from the bytes reads as 0 or empty text, as the zero-time
    // and empty-id rows expect.
    velmora_push_PushEventUpload decoded = velmora_push_PushEventUpload_init_zero;
    // The stream reads straight from the array's memory without copying, so `bytes` must outlive
    // the decoding.
    pb_istream_t stream =
        pb_istream_from_buffer(reinterpret_cast<const pb_byte_t *>(bytes.constData()), size_t(bytes.size()));
    QVERIFY2(pb_decode(&stream, velmora_push_PushEventUpload_fields, &decoded), PB_GET_ERROR(&stream));
    QCOMPARE(QString::fromUtf8(decoded.event_name), eventName);
    QCOMPARE(qint64(decoded.timestamp_ms), timestampMs);
    QCOMPARE(QString::fromUtf8(decoded.message_id), messageId);
}

void TestPushPlugins::overlongTextsAreRefused_data()
{
    QTest::addColumn<QString>("eventName");
    QTest::addColumn<QString>("messageId");
    // Each row breaks one limit and keeps the other text short, so a missing check on either field
    // shows up.
    QTest::newRow("event name one byte too long") << QString(kPushEventNameMaxBytes + 1, QLatin1Char('e')) << "m";
    QTest::newRow("message id one byte too long") << "opened" << QString(kPushMessageIdMaxBytes + 1, QLatin1Char('i'));
    // 32 Persian letters are 64 UTF-8 bytes: the limit is in bytes, not characters.
    QTest::newRow("Persian name over the byte limit") << QString(32, QChar(0x0627)) << "m";
}

void TestPushPlugins::overlongTextsAreRefused()
{
    QFETCH(QString, eventName);
    QFETCH(QString, messageId);
    // An overlong text must yield no bytes at all; a shortened text would still encode and fail
    // here.
    QVERIFY(encodePushEventUpload(eventName, 5, messageId).isEmpty());
}

// Runs on a QCoreApplication, which gives the calls an event loop without needing a display.
QTEST_GUILESS_MAIN(TestPushPlugins)
#include "tst_push_plugins.moc"
