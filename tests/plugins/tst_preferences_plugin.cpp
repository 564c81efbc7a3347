// Preferences: kept with their type, on disk before the answer, across plug-in instances.

#include <QCborMap>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <sys/stat.h>

#include "engine/binary_messenger.h"
#include "plugins/preferences/preferences_plugin.h"
#include "support/channel_test_helpers.h"

using velmora::engine::BinaryMessenger;
using velmora::engine::MethodResult;

namespace {

const QString kChannel = QStringLiteral("velmora/preferences");

// One plug-in instance on its own messenger, as in one run of the client.
struct Session {
    explicit Session(const QString &file) : plugin(&messenger, file) {}

    MethodResult call(const QString &method, const QString &key, const QCborValue &value = QCborValue())
    {
        QCborMap args{{QStringLiteral("key"), key}};
        if (!value.isUndefined())
            args.insert(QStringLiteral("value"), value);
        return velmora::testing::callAndWait(&messenger, kChannel, method, args);
    }

    BinaryMessenger messenger;
    PreferencesPlugin plugin;
};

}  // namespace

class TestPreferencesPlugin : public QObject {
    Q_OBJECT

private slots:
    void init();
    void valuePersistsWithItsType_data();
    void valuePersistsWithItsType();
    void keyChangesType();
    void removeForgetsBothTypes();
    void answeredChangeIsAlreadyOnDisk();
    void unwritableFileIsAnError();
    void fileIsReadableByItsUserAlone_data();
    void fileIsReadableByItsUserAlone();
    void oversizedFileStartsWithDefaults_data();
    void oversizedFileStartsWithDefaults();
    void malformedCallsAreRejected_data();
    void malformedCallsAreRejected();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_file;
};

void TestPreferencesPlugin::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_file = m_dir->filePath(QStringLiteral("config/preferences.ini"));
}

void TestPreferencesPlugin::valuePersistsWithItsType_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QCborValue>("value");

    QTest::newRow("text") << "locale" << QCborValue(QStringLiteral("fa"));
    QTest::newRow("Persian text and key") << "نام" << QCborValue(QStringLiteral("آگهی‌های من"));
    QTest::newRow("empty text") << "empty" << QCborValue(QString());
    QTest::newRow("text that looks like a bool") << "looks_bool" << QCborValue(QStringLiteral("true"));
    QTest::newRow("text with INI syntax") << "ini" << QCborValue(QStringLiteral("a, b; c = d [x]"));
    QTest::newRow("text with padding and lines") << "lines" << QCborValue(QStringLiteral("  one\ntwo  "));
    QTest::newRow("text like a variant") << "variant" << QCborValue(QStringLiteral("@Variant(\\0\\0)"));
    QTest::newRow("key with slash") << "group/name" << QCborValue(QStringLiteral("x"));
    QTest::newRow("bool true") << "onboarding_done" << QCborValue(true);
    QTest::newRow("bool false") << "notifications" << QCborValue(false);
}

void TestPreferencesPlugin::valuePersistsWithItsType()
{
    QFETCH(QString, key);
    QFETCH(QCborValue, value);
    const bool isBool = value.isBool();
    const QString setter = isBool ? QStringLiteral("setBool") : QStringLiteral("setString");
    const QString getter = isBool ? QStringLiteral("getBool") : QStringLiteral("getString");
    const QString otherGetter = isBool ? QStringLiteral("getString") : QStringLiteral("getBool");

    {
        Session first(m_file);
        QVERIFY(!first.call(QStringLiteral("containsKey"), key).value.toBool());
        QVERIFY(first.call(setter, key, value).isSuccess());
    }
    Session second(m_file);
    const MethodResult read = second.call(getter, key);
    QVERIFY(read.isSuccess());
    QCOMPARE(read.value, value);  // same CBOR type: a bool is still a bool, a text still a text
    QVERIFY(second.call(otherGetter, key).value.isNull());
    QCOMPARE(second.call(QStringLiteral("containsKey"), key).value, QCborValue(true));
}

void TestPreferencesPlugin::keyChangesType()
{
    Session session(m_file);
    QVERIFY(session.call(QStringLiteral("setString"), QStringLiteral("k"), QStringLiteral("x")).isSuccess());
    QVERIFY(session.call(QStringLiteral("setBool"), QStringLiteral("k"), true).isSuccess());
    QVERIFY(session.call(QStringLiteral("getString"), QStringLiteral("k")).value.isNull());
    QCOMPARE(session.call(QStringLiteral("getBool"), QStringLiteral("k")).value, QCborValue(true));

    QVERIFY(session.call(QStringLiteral("setString"), QStringLiteral("k"), QStringLiteral("y")).isSuccess());
    QVERIFY(session.call(QStringLiteral("getBool"), QStringLiteral("k")).value.isNull());
    QCOMPARE(session.call(QStringLiteral("getString"), QStringLiteral("k")).value, QCborValue(QStringLiteral("y")));
}

void TestPreferencesPlugin::removeForgetsBothTypes()
{
    {
        Session session(m_file);
        session.call(QStringLiteral("setBool"), QStringLiteral("flag"), true);
        session.call(QStringLiteral("setString"), QStringLiteral("name"), QStringLiteral("x"));
        QVERIFY(session.call(QStringLiteral("remove"), QStringLiteral("flag")).isSuccess());
        // Removing what is absent is fine.
        QVERIFY(session.call(QStringLiteral("remove"), QStringLiteral("never_set")).isSuccess());
    }
    Session after(m_file);
    QCOMPARE(after.call(QStringLiteral("containsKey"), QStringLiteral("flag")).value, QCborValue(false));
    QVERIFY(after.call(QStringLiteral("getBool"), QStringLiteral("flag")).value.isNull());
    QCOMPARE(after.call(QStringLiteral("getString"), QStringLiteral("name")).value, QCborValue(QStringLiteral("x")));
}

void TestPreferencesPlugin::answeredChangeIsAlreadyOnDisk()
{
    Session session(m_file);
    QVERIFY(session.call(QStringLiteral("setString"), QStringLiteral("token_hint"), QStringLiteral("v1")).isSuccess());
    // Read the file with an unrelated reader while the plug-in is still alive: a crash now
    // would lose nothing.
    QVERIFY(QFileInfo::exists(m_file));
    QFile file(m_file);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("token_hint=v1"));
}

void TestPreferencesPlugin::unwritableFileIsAnError()
{
    // The parent "directory" is a file, so the preferences cannot be created.
    QFile blocker(m_dir->filePath(QStringLiteral("blocker")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Session session(m_dir->filePath(QStringLiteral("blocker/preferences.ini")));
    const MethodResult r = session.call(QStringLiteral("setBool"), QStringLiteral("k"), true);
    QVERIFY(r.isError());
    QCOMPARE(r.errorCode, QStringLiteral("preferences"));
}

// The file holds the user's name, mobile number and e-mail: whatever the umask, a new file and
// one an earlier version left readable to everyone are readable and writable by the user alone,
// also after every write.
void TestPreferencesPlugin::fileIsReadableByItsUserAlone_data()
{
    QTest::addColumn<int>("before");  // the mode of a file already there, 0 for none
    QTest::newRow("new file") << 0;
    QTest::newRow("left readable to everyone") << 0644;
    QTest::newRow("already private") << 0600;
}

void TestPreferencesPlugin::fileIsReadableByItsUserAlone()
{
    QFETCH(int, before);
    const auto mode = [this] {
        const int bits = int(QFileInfo(m_file).permissions().toInt());
        return ((bits >> 12) & 7) << 6 | ((bits >> 4) & 7) << 3 | (bits & 7);
    };
    const mode_t previousMask = ::umask(022);
    const auto restoreMask = qScopeGuard([previousMask] { ::umask(previousMask); });
    if (before) {
        QVERIFY(QDir().mkpath(QFileInfo(m_file).path()));
        QFile file(m_file);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[string]\nauth_user_mobile=09121234567\n");
        file.close();
        QVERIFY(::chmod(QFile::encodeName(m_file).constData(), mode_t(before)) == 0);
        QCOMPARE(mode(), before);
    }
    Session session(m_file);
    QCOMPARE(mode(), 0600);
    QVERIFY(session.call(QStringLiteral("setString"), QStringLiteral("auth_user_email"), QStringLiteral("a@b.ir")).isSuccess());
    QCOMPARE(mode(), 0600);
    QVERIFY(session.call(QStringLiteral("remove"), QStringLiteral("auth_user_email")).isSuccess());
    QCOMPARE(mode(), 0600);
    if (before)
        QCOMPARE(session.call(QStringLiteral("getString"), QStringLiteral("auth_user_mobile")).value,
                 QCborValue(QStringLiteral("09121234567")));
}

// A preferences file is a few short texts; one past the bound (a runaway writer, a damaged
// disk) is not read at all: the session starts with the defaults, says so, keeps the old file
// aside and writes a fresh one.
void TestPreferencesPlugin::oversizedFileStartsWithDefaults_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("read");
    // A folder where the old file would go keeps it from moving.
    QTest::addColumn<bool>("asideBlocked");
    QTest::newRow("at the bound") << PreferencesPlugin::kMaxFileBytes << true << false;
    QTest::newRow("past the bound") << PreferencesPlugin::kMaxFileBytes + 1 << false << false;
    QTest::newRow("100 MB") << qint64(100) * 1024 * 1024 << false << false;
    QTest::newRow("past the bound, cannot be moved") << PreferencesPlugin::kMaxFileBytes + 1 << false << true;
}

void TestPreferencesPlugin::oversizedFileStartsWithDefaults()
{
    QFETCH(qint64, size);
    QFETCH(bool, read);
    QFETCH(bool, asideBlocked);
    const QString aside = m_file + QStringLiteral(".too-large");
    QVERIFY(QDir().mkpath(asideBlocked ? aside + QStringLiteral("/x") : QFileInfo(m_file).path()));
    {
        QFile file(m_file);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray head = "[string]\nlocale=fa\n;";
        QVERIFY(file.write(head) == head.size());
        // The rest is one long comment line, so the file stays valid INI whatever its size.
        QVERIFY(file.resize(size - 1));
        QVERIFY(file.seek(size - 1));
        file.write("\n");
        file.close();
        // resize() fills with NUL bytes; a comment ends at the line's end anyway.
        QCOMPARE(QFileInfo(m_file).size(), size);
    }
    if (!read) {
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^\\[Preferences\\] .*past the bound.*defaults")));
    }

    Session session(m_file);
    const QCborValue locale = session.call(QStringLiteral("getString"), QStringLiteral("locale")).value;
    QCOMPARE(locale, read ? QCborValue(QStringLiteral("fa")) : QCborValue(nullptr));
    QCOMPARE(QFileInfo(aside).isFile(), !read && !asideBlocked);
    if (read)
        return;
    if (asideBlocked) {
        // Nothing is read, and a change says it was not kept.
        const MethodResult r = session.call(QStringLiteral("setString"), QStringLiteral("k"), QStringLiteral("v"));
        QVERIFY(r.isError());
        QCOMPARE(r.errorCode, QStringLiteral("preferences"));
        QCOMPARE(QFileInfo(m_file).size(), size);
        return;
    }
    // A fresh, small file takes the session's changes.
    QVERIFY(session.call(QStringLiteral("setString"), QStringLiteral("k"), QStringLiteral("v")).isSuccess());
    QVERIFY(QFileInfo(m_file).size() < 1024);
    Session next(m_file);
    QCOMPARE(next.call(QStringLiteral("getString"), QStringLiteral("k")).value, QCborValue(QStringLiteral("v")));
}

void TestPreferencesPlugin::malformedCallsAreRejected_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QCborValue>("value");
    QTest::addColumn<QString>("code");
    QTest::newRow("empty key") << "getString" << "" << QCborValue() << "bad_args";
    QTest::newRow("setBool with text") << "setBool" << "k" << QCborValue(QStringLiteral("true")) << "bad_args";
    QTest::newRow("setString with number") << "setString" << "k" << QCborValue(3) << "bad_args";
    QTest::newRow("setString without value") << "setString" << "k" << QCborValue() << "bad_args";
    QTest::newRow("unknown method") << "getInt" << "k" << QCborValue() << "";
}

void TestPreferencesPlugin::malformedCallsAreRejected()
{
    QFETCH(QString, method);
    QFETCH(QString, key);
    QFETCH(QCborValue, value);
    QFETCH(QString, code);
    Session session(m_file);
    const MethodResult r = session.call(method, key, value);
    if (code.isEmpty()) {
        QVERIFY(r.isNotImplemented());
    } else {
        QVERIFY(r.isError());
        QCOMPARE(r.errorCode, code);
    }
    QCOMPARE(session.call(QStringLiteral("containsKey"), QStringLiteral("k")).value, QCborValue(false));
}

QTEST_GUILESS_MAIN(TestPreferencesPlugin)
#include "tst_preferences_plugin.moc"
