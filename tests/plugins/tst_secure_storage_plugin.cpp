// The secure store against the real keychain (Secret Service). Run under a session bus with an
// unlocked throwaway keyring; every key carries a prefix unique to this run and is deleted.

#include <QCborMap>
#include <QUuid>
#include <QtTest>

#include "core/platform/secure_store.h"
#include "engine/binary_messenger.h"
#include "plugins/secure_storage/secure_storage_plugin.h"
#include "support/channel_test_helpers.h"

using velmora::engine::BinaryMessenger;
using velmora::engine::MethodResult;
using velmora::testing::callAndWait;
using velmora::testing::waitUntil;

namespace {
const QString kChannel = QStringLiteral("velmora/secure_storage");
}

// The plug-in and its callers share one m_messenger: initTestCase puts the plug-in on it, then the
// tests reach it through call(), through a MethodChannel of their own or through SecureStore. A
// test that stores something takes its key from key(), because cleanupTestCase deletes only what
// key() has recorded. The malformed calls use a bare "k" or no key and are expected to be refused,
// so they record nothing.
class TestSecureStoragePlugin : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void writeReadDelete_data();
    void writeReadDelete();
    void laterWriteWinsAndKeysStayApart();
    void clientReadsWhatItWrote();
    void malformedCallsAreRejected_data();
    void malformedCallsAreRejected();

private:
    MethodResult call(const QString &method, const QCborMap &args)
    {
        return callAndWait(&m_messenger, kChannel, method, args);
    }
    // Records the key when it is named, before anything is written under it. A failing QVERIFY
    // leaves the test function at once, and the entry is still deleted at the end. With the name
    // "first" the result is "tst-<uuid>/first".
    QString key(const QString &name)
    {
        const QString k = m_prefix + name;
        m_used.insert(k);
        return k;
    }

    BinaryMessenger m_messenger;
    SecureStoragePlugin *m_plugin = nullptr;
    QString m_prefix;
    QSet<QString> m_used;
};

void TestSecureStoragePlugin::initTestCase()
{
    // Skipping here skips the test functions too. m_used is then still empty, so cleanupTestCase
    // has no call to send.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        QSKIP("needs a session bus with an unlocked keyring (run under dbus-run-session)");
    m_prefix = QStringLiteral("tst-%1/").arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
    m_plugin = new SecureStoragePlugin(&m_messenger, &m_messenger);
}

void TestSecureStoragePlugin::cleanupTestCase()
{
    // The results are ignored on purpose: writeReadDelete and the client test have normally
    // deleted their keys already, and deleting a missing key counts as success.
    for (const QString &k : std::as_const(m_used))
        call(QStringLiteral("delete"), {{QStringLiteral("key"), k}});
}

void TestSecureStoragePlugin::writeReadDelete_data()
{
    // Each value would expose a different kind of damage on the way to the keychain and back: lost
    // non-ASCII characters, a cut at the line break, "%20" decoded to a space, or a shortened long
    // text.
    QTest::addColumn<QString>("value");
    QTest::newRow("token") << QStringLiteral("a1b2c3d4e5f6");
    QTest::newRow("Persian") << QStringLiteral("توکن نامعتبر");
    QTest::newRow("multi-line with symbols") << QStringLiteral("line1\nline2 = \"x\"; %20 & é");
    QTest::newRow("long") << QString(4096, QLatin1Char('z'));
}

void TestSecureStoragePlugin::writeReadDelete()
{
    QFETCH(QString, value);
    // The row's tag becomes the key name, so tags must stay unique: every row starts on a key
    // nobody has written, which the first read relies on.
    const QString k = key(QString::fromLatin1(QTest::currentDataTag()));
    const QCborMap keyArgs{{QStringLiteral("key"), k}};

    // A missing key is a successful answer with a null value, not an error. Callers tell "nothing
    // stored" from "keychain failed" by this difference.
    const MethodResult absent = call(QStringLiteral("read"), keyArgs);
    QVERIFY2(absent.isSuccess(), qPrintable(absent.errorCode + u' ' + absent.errorMessage));
    QVERIFY(absent.value.isNull());

    QVERIFY(call(QStringLiteral("write"), {{QStringLiteral("key"), k}, {QStringLiteral("value"), value}}).isSuccess());
    const MethodResult read = call(QStringLiteral("read"), keyArgs);
    QVERIFY(read.isSuccess());
    QCOMPARE(read.value.toString(), value);

    QVERIFY(call(QStringLiteral("delete"), keyArgs).isSuccess());
    const MethodResult afterDelete = call(QStringLiteral("read"), keyArgs);
    QVERIFY(afterDelete.isSuccess());
    QVERIFY(afterDelete.value.isNull());
    // Deleting what is not there is not an error.
    QVERIFY(call(QStringLiteral("delete"), keyArgs).isSuccess());
}

void TestSecureStoragePlugin::laterWriteWinsAndKeysStayApart()
{
    const QString first = key(QStringLiteral("first"));
    const QString second = key(QStringLiteral("second"));
    // Sent without waiting in between: jobs must keep their order.
    QList<MethodResult> answers;
    QObject context;
    const velmora::engine::MethodChannel channel(&m_messenger, kChannel);
    const auto collect = [&answers](const MethodResult &r) { answers.append(r); };
    // The write of "other" sits between two writes to the first key. If the jobs ran out of order,
    // "old" could land last or a read could overtake its write, and the comparisons below would
    // fail.
    channel.invokeMethod(QStringLiteral("write"), QCborMap{{QStringLiteral("key"), first}, {QStringLiteral("value"), QStringLiteral("old")}}, &context, collect);
    channel.invokeMethod(QStringLiteral("write"), QCborMap{{QStringLiteral("key"), second}, {QStringLiteral("value"), QStringLiteral("other")}}, &context, collect);
    channel.invokeMethod(QStringLiteral("write"), QCborMap{{QStringLiteral("key"), first}, {QStringLiteral("value"), QStringLiteral("new")}}, &context, collect);
    channel.invokeMethod(QStringLiteral("read"), QCborMap{{QStringLiteral("key"), first}}, &context, collect);
    channel.invokeMethod(QStringLiteral("read"), QCborMap{{QStringLiteral("key"), second}}, &context, collect);
    // Five is the number of invokeMethod calls above; change both together, or the wait ends early
    // or runs into its time limit.
    QVERIFY(waitUntil([&] { return answers.size() == 5; }));
    for (const MethodResult &r : std::as_const(answers))
        QVERIFY2(r.isSuccess(), qPrintable(r.errorCode + u' ' + r.errorMessage));
    // Answers are appended as they arrive, so the index equals the call's position only when the
    // order is kept: 0 to 2 are the writes, 3 the read of the first key, 4 the read of the second.
    QCOMPARE(answers.at(3).value.toString(), QStringLiteral("new"));
    QCOMPARE(answers.at(4).value.toString(), QStringLiteral("other"));
}

void TestSecureStoragePlugin::clientReadsWhatItWrote()
{
    // The application's client and the plug-in agree on the protocol.
    const velmora::platform::SecureStore store(&m_messenger);
    const QString k = key(QStringLiteral("client"));
    QObject context;
    std::optional<velmora::platform::PlatformStatus> written;
    // There are three layers to tell apart: the outer optional is empty until the callback has
    // run, ok says whether the call succeeded, and the inner optional is empty when the key holds
    // nothing.
    std::optional<velmora::platform::PlatformResult<std::optional<QString>>> read;
    store.write(k, QStringLiteral("session-token"), &context, [&](const auto &r) { written = r; });
    store.read(k, &context, [&](const auto &r) { read = r; });
    // Only the read is waited for. The write was sent first, so its answer must be there by now;
    // the next line checks that it is set before looking inside.
    QVERIFY(waitUntil([&] { return read.has_value(); }));
    QVERIFY(written && written->ok);
    QVERIFY(read->ok);
    QCOMPARE(read->value, std::optional<QString>(QStringLiteral("session-token")));

    std::optional<velmora::platform::PlatformStatus> removed;
    std::optional<velmora::platform::PlatformResult<std::optional<QString>>> readAgain;
    store.remove(k, &context, [&](const auto &r) { removed = r; });
    store.read(k, &context, [&](const auto &r) { readAgain = r; });
    QVERIFY(waitUntil([&] { return readAgain.has_value(); }));
    QVERIFY(removed && removed->ok);
    QVERIFY(readAgain->ok);
    // The client turns the plug-in's null answer for a missing key into an empty optional while ok
    // stays true.
    QVERIFY(!readAgain->value.has_value());
}

void TestSecureStoragePlugin::malformedCallsAreRejected_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QCborMap>("args");
    // An empty code marks a row that expects "not implemented" instead of an error; the test
    // function branches on it.
    QTest::addColumn<QString>("code");
    QTest::newRow("read without key") << "read" << QCborMap{} << "bad_args";
    QTest::newRow("empty key") << "delete" << QCborMap{{QStringLiteral("key"), QString()}} << "bad_args";
    QTest::newRow("write without value")
        << "write" << QCborMap{{QStringLiteral("key"), QStringLiteral("k")}} << "bad_args";
    // The integer 5 must be refused, not converted to the text "5".
    QTest::newRow("value not text")
        << "write" << QCborMap{{QStringLiteral("key"), QStringLiteral("k")}, {QStringLiteral("value"), 5}} << "bad_args";
    QTest::newRow("unknown method") << "readAll" << QCborMap{} << QString();
}

void TestSecureStoragePlugin::malformedCallsAreRejected()
{
    QFETCH(QString, method);
    QFETCH(QCborMap, args);
    QFETCH(QString, code);
    const MethodResult r = call(method, args);
    if (code.isEmpty()) {
        QVERIFY(r.isNotImplemented());
    } else {
        QVERIFY(r.isError());
        QCOMPARE(r.errorCode, code);
    }
}

QTEST_GUILESS_MAIN(TestSecureStoragePlugin)
#include "tst_secure_storage_plugin.moc"
