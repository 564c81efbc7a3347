// The installed application: `cmake --install` into a temporary prefix puts the program, its
// private libraries and its desktop entries in the GNU layout; the desktop's own validators
// accept the desktop entry and the metadata; one application id names them all; and the
// program, started from the installed tree after the tree was moved elsewhere, finds its
// libraries and shows its first page against the fake service with a throwaway keyring.
#include "desktop_identity.h"

#include "fake_service.h"
#include "support/channel_test_helpers.h"
#include "support/scratch_home.h"
#include "support/traces_on.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QXmlStreamReader>
#include <QtTest>

#include <csignal>

namespace {

struct Run {
    int exitCode = -1;
    QString output;
};

Run run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Run result;
    if (!process.waitForFinished(velmora::testing::kWaitTimeoutMs * 4)) {
        process.kill();
        process.waitForFinished();
        result.output = QStringLiteral("%1 did not finish").arg(program);
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = QString::fromUtf8(process.readAll());
    return result;
}

// The keys of a desktop entry's main group.
QHash<QString, QString> readDesktopEntry(const QString &path)
{
    QHash<QString, QString> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    bool inMainGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('[')))
            inMainGroup = line == QStringLiteral("[Desktop Entry]");
        else if (inMainGroup && line.contains(QLatin1Char('=')))
            keys.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
    }
    return keys;
}

struct Metadata {
    QString id;
    QString launchable;
    QString icon;
    QString screenshot;
    QSize screenshotSize;
};

Metadata readMetadata(const QString &path)
{
    Metadata metadata;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return metadata;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto name = xml.name();
        if (name == QLatin1String("id")) {
            metadata.id = xml.readElementText();
        } else if (name == QLatin1String("launchable")) {
            metadata.launchable = xml.readElementText();
        } else if (name == QLatin1String("icon")) {
            metadata.icon = xml.readElementText();
        } else if (name == QLatin1String("image")) {
            metadata.screenshotSize = QSize(xml.attributes().value(QLatin1String("width")).toInt(),
                                            xml.attributes().value(QLatin1String("height")).toInt());
            metadata.screenshot = xml.readElementText();
        }
    }
    return metadata;
}

}  // namespace

class TestInstall : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_root;
    QString m_prefix;

    QString installed(const QString &relative) const { return QDir(m_prefix).filePath(relative); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        applyDesktopIdentity();
        const QString staged = m_root.filePath(QStringLiteral("staged"));
        const Run install = run(QStringLiteral(CMAKE_COMMAND),
                                {QStringLiteral("--install"), QStringLiteral(VELMORA_BUILD_DIR),
                                 QStringLiteral("--prefix"), staged});
        QVERIFY2(install.exitCode == 0, qPrintable(install.output));
        // The tree works wherever it is put: it is started from another place than the one
        // it was installed to, so nothing in it may lean on the install prefix.
        m_prefix = m_root.filePath(QStringLiteral("moved/elsewhere"));
        QVERIFY(QDir().mkpath(m_root.filePath(QStringLiteral("moved"))));
        QVERIFY(QDir().rename(staged, m_prefix));
    }

    void layout_data()
    {
        QTest::addColumn<QString>("path");
        for (const char *path : {"bin/velmora", "lib/velmora/libApp.so", "lib/velmora/libvelmora_app.so",
                                 "lib/velmora/libvelmora_engine.so", "share/doc/velmora/copyright",
                                 "share/man/man1/velmora.1.gz"}) {
            QTest::newRow(path) << QString::fromLatin1(path);
        }
    }

    void layout()
    {
        QFETCH(QString, path);
        QVERIFY2(QFileInfo::exists(installed(path)), qPrintable(path));
    }

    // The manual page is the upstream tree's, with the project's version and release date.
    void manualPage()
    {
        const Run page = run(QStringLiteral("gzip"),
                             {QStringLiteral("-dc"), installed(QStringLiteral("share/man/man1/velmora.1.gz"))});
        QVERIFY2(page.exitCode == 0, qPrintable(page.output));
        QCOMPARE(page.output.section(QLatin1Char('\n'), 0, 0),
                 QStringLiteral(".TH VELMORA 1 %1 \"velmora %2\" \"User Commands\"")
                     .arg(QStringLiteral(VELMORA_RELEASE_DATE), QStringLiteral(VELMORA_APP_VERSION)));
        QVERIFY(page.output.contains(QStringLiteral(".SH OPTIONS")));
    }

    // bin/ holds the program only, and the system's library folder nothing: every library is
    // private, under lib/velmora/.
    void nothingOutsideItsPlace()
    {
        QCOMPARE(QDir(installed(QStringLiteral("bin"))).entryList(QDir::Files | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("velmora")});
        QCOMPARE(QDir(installed(QStringLiteral("lib"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("velmora")});
        QCOMPARE(QDir(m_prefix).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 (QStringList{QStringLiteral("bin"), QStringLiteral("lib"), QStringLiteral("share")}));
    }

    // The desktop entry, the metadata and the icon carry the id the running program names as its
    // desktop file, so the desktop matches its windows to them.
    void oneApplicationIdEverywhere()
    {
        const QString id = QGuiApplication::desktopFileName();
        QVERIFY(id.count(QLatin1Char('.')) >= 2);  // reverse-domain form

        const QString entryPath = installed(QStringLiteral("share/applications/%1.desktop").arg(id));
        QVERIFY2(QFileInfo::exists(entryPath), qPrintable(entryPath));
        const QHash<QString, QString> entry = readDesktopEntry(entryPath);
        QCOMPARE(entry.value(QStringLiteral("Icon")), id);
        QCOMPARE(entry.value(QStringLiteral("Exec")), QStringLiteral("velmora"));
        // X11 window managers match a window by its class, which the toolkit takes from the
        // application's name.
        QCOMPARE(entry.value(QStringLiteral("StartupWMClass")), QStringLiteral("velmora"));

        const Metadata metadata = readMetadata(installed(QStringLiteral("share/metainfo/%1.metainfo.xml").arg(id)));
        QCOMPARE(metadata.id, id);
        QCOMPARE(metadata.launchable, id + QStringLiteral(".desktop"));
        QCOMPARE(metadata.icon, id);

        const QString scalable = installed(QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(id));
        QVERIFY2(QFileInfo::exists(scalable), qPrintable(scalable));
        for (int side : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
            const QString png = installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(side).arg(id));
            QImageReader reader(png);
            QCOMPARE(reader.size(), QSize(side, side));
        }

        // The window icon is the same picture, at the sizes a window manager shows.
        const QList<QSize> sizes = QGuiApplication::windowIcon().availableSizes();
        for (int side : {16, 32, 48, 64, 128, 256})
            QVERIFY2(sizes.contains(QSize(side, side)), qPrintable(QString::number(side)));
    }

    // The screenshot the metadata links is the one kept in the repository, at the size it says.
    void screenshotKeptInTheRepository()
    {
        const Metadata metadata = readMetadata(installed(
            QStringLiteral("share/metainfo/%1.metainfo.xml").arg(QGuiApplication::desktopFileName())));
        const QUrl url(metadata.screenshot);
        QCOMPARE(url.scheme(), QStringLiteral("https"));
        const QString kept = QStringLiteral(VELMORA_SOURCE_DIR "/desktop/screenshots/") + url.fileName();
        QImageReader reader(kept);
        QVERIFY2(reader.canRead(), qPrintable(kept));
        QCOMPARE(reader.size(), metadata.screenshotSize);
    }

    void validators()
    {
        const QString id = QGuiApplication::desktopFileName();
        const QString desktopValidator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        const QString appstreamValidator = QStandardPaths::findExecutable(QStringLiteral("appstreamcli"));
        QVERIFY2(!desktopValidator.isEmpty() && !appstreamValidator.isEmpty(),
                 "desktop-file-validate and appstreamcli are missing: run scripts/setup");

        // No error, no warning, no hint.
        const Run entry = run(desktopValidator, {installed(QStringLiteral("share/applications/%1.desktop").arg(id))});
        QVERIFY2(entry.exitCode == 0 && entry.output.trimmed().isEmpty(), qPrintable(entry.output));

        const Run metadata = run(appstreamValidator,
                                 {QStringLiteral("validate"), QStringLiteral("--no-net"),
                                  installed(QStringLiteral("share/metainfo/%1.metainfo.xml").arg(id))});
        QVERIFY2(metadata.exitCode == 0, qPrintable(metadata.output));
        // The metadata read together with the desktop entry beside it, as a software centre does.
        const Run tree = run(appstreamValidator,
                             {QStringLiteral("validate-tree"), QStringLiteral("--no-net"), m_prefix});
        QVERIFY2(tree.exitCode == 0, qPrintable(tree.output));
    }

    void startsFromTheInstalledTree()
    {
        fake::FakeService service;
        QVERIFY(service.listen());

        // A home, a session bus and a keyring of its own, thrown away with the test.
        const velmora::testing::ScratchHome scratch;
        QVERIFY(scratch.isValid());
        QProcessEnvironment env = scratch.environment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
        env.insert(QStringLiteral("VELMORA_API_HOST"), service.origin());
        env.insert(QStringLiteral("QT_LOGGING_RULES"), velmora::testing::tracesOnRules());
        // Nothing points the program at the build tree.
        for (const char *name : {"VELMORA_APP_LIBRARY", "LD_LIBRARY_PATH", "QML_IMPORT_PATH", "QML2_IMPORT_PATH",
                                 "DBUS_SESSION_BUS_ADDRESS", "GNOME_KEYRING_CONTROL"}) {
            env.remove(QString::fromLatin1(name));
        }

        // The program replaces the shell that unlocked the keyring (exec), so the pid it prints
        // is the program's: ending it ends the session bus and the keyring with it.
        const QString script = QStringLiteral(
            "eval \"$(printf throwaway | gnome-keyring-daemon --unlock --components=secrets)\"; "
            "export GNOME_KEYRING_CONTROL; echo \"[test] program pid $$\"; exec \"$0\"");
        QProcess process;
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        QString output;
        connect(&process, &QProcess::readyRead, &process,
                [&] { output += QString::fromUtf8(process.readAll()); });
        process.start(QStringLiteral("dbus-run-session"),
                      {QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"), script,
                       installed(QStringLiteral("bin/velmora"))});
        QVERIFY2(process.waitForStarted(), "dbus-run-session is missing: run scripts/setup");

        const QString shown = QStringLiteral("[Main] first page shown: onBoardingScreen");
        // A safety net only: the condition ends the wait.
        const bool started = velmora::testing::waitUntil(
            [&] { return output.contains(shown) || process.state() == QProcess::NotRunning; },
            velmora::testing::kWaitTimeoutMs * 4);

        static const QRegularExpression pidLine(QStringLiteral("\\[test\\] program pid (\\d+)"));
        const QRegularExpressionMatch pid = pidLine.match(output);
        if (pid.hasMatch())
            ::kill(pid.captured(1).toInt(), SIGTERM);
        if (!process.waitForFinished(velmora::testing::kWaitTimeoutMs)) {
            process.kill();
            process.waitForFinished();
        }
        output += QString::fromUtf8(process.readAll());
        QVERIFY2(started && output.contains(shown), qPrintable(output));
        QVERIFY2(output.contains(QStringLiteral("[Main] initialRoute=/ | isLoggedIn=false")), qPrintable(output));
    }
};

QTEST_MAIN(TestInstall)
#include "tst_install.moc"
