// Choosing pictures: scaling down and re-encoding, the camera, and the channel answers for
// chosen, cancelled and unreadable files (the chooser itself is scripted); many pictures
// chosen for few places, prepared off the window's thread and never left behind.

#include <QCborArray>
#include <QCborMap>
#include <QDirIterator>
#include <QImageReader>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/binary_messenger.h"
#include "plugins/file_chooser/file_chooser_plugin.h"
#include "support/channel_test_helpers.h"

using velmora::engine::BinaryMessenger;
using velmora::engine::MethodResult;
using velmora::testing::callAndWait;

namespace {

const QString kChannel = QStringLiteral("velmora/file_chooser");

QString writePicture(const QTemporaryDir &dir, const QString &name, const QSize &size,
                     const QColor &color = QColor(30, 120, 200))
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    const QString path = dir.filePath(name);
    return image.save(path, "PNG") ? path : QString();
}

// A camera-sized photo (3000 x 2000), which takes a while to prepare; its path, or empty.
QString writeLargePhoto(const QTemporaryDir &dir, const QString &name)
{
    QImage large(3000, 2000, QImage::Format_RGB32);
    large.fill(QColor(30, 120, 200));
    const QString path = dir.filePath(name);
    return large.save(path, "JPG", 90) ? path : QString();
}

// A file at `path` that no picture reader can decode; whether it was written.
bool writeNonPicture(const QString &path)
{
    QFile file(path);
    const QByteArray text("not a picture");
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// Every picture the plug-in may have written under `folder`, in any folder below it.
QStringList preparedUnder(const QString &folder)
{
    QStringList found;
    QDirIterator it(folder, {QStringLiteral("velmora-image-*.jpg")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        found.append(it.next());
    return found;
}

}  // namespace

class TestFileChooserPlugin : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void preparedPicture_data();
    void preparedPicture();
    void transparentPictureLandsOnWhite();
    void withoutOptionsTheOriginalIsAnswered();
    void cameraIsUnavailable();
    void chooserAnswers_data();
    void chooserAnswers();
    void secondChooserWhileOneIsOpenIsRefused();
    void manyChosenForFewPlaces();
    void preparingLeavesTheChooserFree();
    void releaseDeletesOnlyWhatWasPrepared();
    void picturesGoToAPrivateFolderMadeOnTheFirstPick();
    void badOptionsAreRejected_data();
    void badOptionsAreRejected();

private:
    MethodResult call(const QString &method, const QCborMap &args)
    {
        return callAndWait(&m_messenger, kChannel, method, args);
    }

    // A plug-in on the window whose chooser hands back `m_chosen` at once.
    void makePlugin()
    {
        m_plugin = new FileChooserPlugin(&m_messenger, &m_view, &m_messenger);
        m_plugin->setChooserHook([this](QWidget *parent, bool, std::function<void(const QStringList &)> done) {
            m_parentSeen = parent;
            done(m_chosen);
        });
    }

    // A plug-in whose prepared pictures go under `folder`, as its user's runtime folder (the
    // suite's is shared with every other test running); the setting is restored afterwards.
    auto withTemporaryFolder(const QString &folder)
    {
        const QByteArray previous = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", folder.toUtf8());
        delete m_plugin;
        makePlugin();
        return qScopeGuard([previous] { qputenv("XDG_RUNTIME_DIR", previous); });
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    BinaryMessenger m_messenger;
    QWidget m_view;
    FileChooserPlugin *m_plugin = nullptr;
    QStringList m_chosen;      // what the scripted chooser hands back
    QWidget *m_parentSeen = nullptr;
    QStringList m_created;     // files the plug-in wrote, removed after each test
};

void TestFileChooserPlugin::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    makePlugin();
    m_chosen.clear();
    m_parentSeen = nullptr;
}

void TestFileChooserPlugin::cleanup()
{
    delete m_plugin;
    for (const QString &file : std::as_const(m_created))
        QFile::remove(file);
    m_created.clear();
}

void TestFileChooserPlugin::preparedPicture_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<int>("maxWidth");  // 0: not given
    QTest::addColumn<int>("quality");   // -1: not given
    QTest::addColumn<QSize>("expected");

    QTest::newRow("wide picture scaled down") << QSize(2000, 1000) << 800 << 70 << QSize(800, 400);
    QTest::newRow("tall picture scaled down") << QSize(900, 2700) << 300 << 85 << QSize(300, 900);
    QTest::newRow("small picture not enlarged") << QSize(320, 200) << 800 << 70 << QSize(320, 200);
    QTest::newRow("exactly the width") << QSize(800, 600) << 800 << 70 << QSize(800, 600);
    QTest::newRow("quality only keeps the size") << QSize(640, 480) << 0 << 50 << QSize(640, 480);
    QTest::newRow("width only") << QSize(1600, 1200) << 400 << -1 << QSize(400, 300);
}

void TestFileChooserPlugin::preparedPicture()
{
    QFETCH(QSize, source);
    QFETCH(int, maxWidth);
    QFETCH(int, quality);
    QFETCH(QSize, expected);

    const QString original = writePicture(*m_dir, QStringLiteral("picture.png"), source);
    QVERIFY(!original.isEmpty());
    FileChooserPlugin::ImageOptions options;
    if (maxWidth > 0)
        options.maxWidth = maxWidth;
    if (quality >= 0)
        options.imageQuality = quality;

    const QString prepared = FileChooserPlugin::prepareImage(original, options, m_dir->path());
    m_created.append(prepared);
    QVERIFY(!prepared.isEmpty());
    QVERIFY(prepared != original);
    QVERIFY(prepared.startsWith(m_dir->path()));
    QVERIFY(prepared.endsWith(QStringLiteral(".jpg")));

    QImageReader reader(prepared);
    QCOMPARE(reader.format(), QByteArray("jpeg"));
    QCOMPARE(reader.size(), expected);
    QVERIFY(QFileInfo::exists(original));  // the user's file is left alone
}

void TestFileChooserPlugin::transparentPictureLandsOnWhite()
{
    const QString original = writePicture(*m_dir, QStringLiteral("clear.png"), QSize(40, 40), Qt::transparent);
    const QString prepared = FileChooserPlugin::prepareImage(original, {100, 90}, m_dir->path());
    m_created.append(prepared);
    const QImage result(prepared);
    QVERIFY(!result.isNull());
    QVERIFY(qGray(result.pixel(20, 20)) > 245);
}

void TestFileChooserPlugin::withoutOptionsTheOriginalIsAnswered()
{
    const QString original = writePicture(*m_dir, QStringLiteral("keep.png"), QSize(3000, 2000));
    QCOMPARE(FileChooserPlugin::prepareImage(original, {}, m_dir->path()), original);
    QCOMPARE(FileChooserPlugin::scaledDownToWidth(QImage(100, 50, QImage::Format_RGB32), 40).size(), QSize(40, 20));
}

void TestFileChooserPlugin::cameraIsUnavailable()
{
    m_chosen = {writePicture(*m_dir, QStringLiteral("never.png"), QSize(10, 10))};
    const MethodResult r = call(QStringLiteral("pickImage"), {{QStringLiteral("source"), QStringLiteral("camera")}});
    QVERIFY(r.isError());
    QCOMPARE(r.errorCode, QStringLiteral("unavailable"));
    QVERIFY(m_parentSeen == nullptr);  // no chooser was shown
}

void TestFileChooserPlugin::chooserAnswers_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QCborMap>("args");
    QTest::addColumn<int>("offered");  // pictures the user picks in the chooser
    QTest::addColumn<QCborValue>("expected");  // null, or the number of paths in the answer
    // pickMultiImage also answers how many were chosen: `offered`.
    QTest::addColumn<bool>("reencoded");

    const QCborMap shrink{{QStringLiteral("maxWidth"), 100}, {QStringLiteral("imageQuality"), 60}};
    QCborMap limited = shrink;
    limited.insert(QStringLiteral("limit"), 2);

    QTest::newRow("one picture as chosen") << "pickImage" << QCborMap{} << 1 << QCborValue(1) << false;
    QTest::newRow("one picture re-encoded") << "pickImage" << shrink << 1 << QCborValue(1) << true;
    QTest::newRow("cancelled single") << "pickImage" << QCborMap{} << 0 << QCborValue(nullptr) << false;
    QTest::newRow("several pictures") << "pickMultiImage" << QCborMap{} << 3 << QCborValue(3) << false;
    // The chooser cannot hold the user to the limit: the first ones the caller can take come
    // back, with the number chosen, so that it can say how many it kept.
    QTest::newRow("several past the limit, re-encoded") << "pickMultiImage" << limited << 3 << QCborValue(2) << true;
    QTest::newRow("cancelled several") << "pickMultiImage" << QCborMap{} << 0 << QCborValue(0) << false;
}

void TestFileChooserPlugin::chooserAnswers()
{
    QFETCH(QString, method);
    QFETCH(QCborMap, args);
    QFETCH(int, offered);
    QFETCH(QCborValue, expected);
    QFETCH(bool, reencoded);

    for (int i = 0; i < offered; ++i)
        m_chosen.append(writePicture(*m_dir, QStringLiteral("p%1.png").arg(i), QSize(400, 200)));

    const MethodResult r = call(method, args);
    QVERIFY2(r.isSuccess(), qPrintable(r.errorCode));
    QCOMPARE(m_parentSeen, &m_view);
    if (expected.isNull()) {
        QVERIFY(r.value.isNull());
        return;
    }
    QStringList paths;
    if (method == QLatin1String("pickImage")) {
        paths.append(r.value.toString());
    } else {
        QVERIFY(r.value.isMap());
        QCOMPARE(r.value.toMap().value(QStringLiteral("chosen")).toInteger(), offered);
        for (const QCborValue &path : r.value.toMap().value(QStringLiteral("paths")).toArray())
            paths.append(path.toString());
    }
    QCOMPARE(paths.size(), expected.toInteger());
    for (int i = 0; i < paths.size(); ++i) {
        if (reencoded) {
            m_created.append(paths.at(i));
            QCOMPARE(QImageReader(paths.at(i)).size(), QSize(100, 50));
        } else {
            QCOMPARE(paths.at(i), m_chosen.at(i));
        }
    }
}

void TestFileChooserPlugin::secondChooserWhileOneIsOpenIsRefused()
{
    std::function<void(const QStringList &)> pending;
    m_plugin->setChooserHook([&pending](QWidget *, bool, std::function<void(const QStringList &)> done) {
        pending = std::move(done);
    });
    std::optional<MethodResult> first;
    QObject context;
    velmora::engine::MethodChannel(&m_messenger, kChannel)
        .invokeMethod(QStringLiteral("pickImage"), QCborMap{}, &context, [&first](const MethodResult &r) { first = r; });
    QVERIFY(velmora::testing::waitUntil([&] { return bool(pending); }));

    const MethodResult second = call(QStringLiteral("pickMultiImage"), {});
    QCOMPARE(second.errorCode, QStringLiteral("already_active"));

    const QString unreadable = m_dir->filePath(QStringLiteral("notes.txt"));
    QVERIFY(writeNonPicture(unreadable));
    // Unreadable files only matter when the picture has to be re-encoded; closing the chooser
    // frees it for the next call either way.
    pending({unreadable});
    QVERIFY(velmora::testing::waitUntil([&] { return first.has_value(); }));
    QCOMPARE(first->value.toString(), unreadable);

    m_plugin->setChooserHook([unreadable](QWidget *, bool, std::function<void(const QStringList &)> done) {
        done({unreadable});
    });
    const MethodResult third = call(QStringLiteral("pickImage"), {{QStringLiteral("maxWidth"), 50}});
    QCOMPARE(third.errorCode, QStringLiteral("invalid_image"));
}

// Thirty large pictures chosen with two places free: the answer counts thirty and brings two,
// prepared on another thread. The chooser is answered before any picture is prepared (the
// first one comes through a pipe the test feeds only then), and both are made while the
// window's thread is held (here inside the chooser, which goes on only once both are on
// disk). A broken file among those left out does not matter, and the temporary folder holds
// the two prepared pictures only, until they are released or the plug-in ends.
void TestFileChooserPlugin::manyChosenForFewPlaces()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const auto restore = withTemporaryFolder(tmp.path());

    const QString first = writeLargePhoto(*m_dir, QStringLiteral("photo00.jpg"));
    QVERIFY(!first.isEmpty());
    const QString piped = m_dir->filePath(QStringLiteral("piped.jpg"));
    QVERIFY(::mkfifo(QFile::encodeName(piped).constData(), 0600) == 0);
    m_chosen.append(piped);
    for (int i = 1; i < 30; ++i) {
        const QString copy = m_dir->filePath(QStringLiteral("photo%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
        if (i == 25)
            QVERIFY(writeNonPicture(copy));
        else
            QVERIFY(QFile::copy(first, copy));
        m_chosen.append(copy);
    }
    QVERIFY(preparedUnder(tmp.path()).isEmpty());

    // Feeds the pipe with the photo once the chooser has been answered (or, should the pick
    // wait for its pictures inside the chooser, when the test gives up waiting for that).
    std::atomic<bool> chooserAnswered = false;
    QFile photo(first);
    QVERIFY(photo.open(QIODevice::ReadOnly));
    const QByteArray bytes = photo.readAll();
    std::thread feeder([&] {
        const QDeadlineTimer deadline(velmora::testing::kWaitTimeoutMs);
        while (!chooserAnswered && !deadline.hasExpired())
            QThread::msleep(2);
        int fd = -1;
        while ((fd = ::open(QFile::encodeName(piped).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0
               && errno == ENXIO && !deadline.hasExpired()) {
            QThread::msleep(2);  // nobody reads it yet
        }
        if (fd < 0)
            return;
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        for (qsizetype done = 0; done < bytes.size();) {
            const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
            if (written <= 0)
                break;
            done += written;
        }
        ::close(fd);
    });
    const auto joinFeeder = qScopeGuard([&] {
        chooserAnswered = true;
        feeder.join();
    });

    std::optional<MethodResult> result;
    qsizetype preparedWhenAnswered = -1;
    QStringList madeWhileHeld;
    m_plugin->setChooserHook([&](QWidget *, bool, std::function<void(const QStringList &)> done) {
        done(m_chosen);
        preparedWhenAnswered = preparedUnder(tmp.path()).size();
        chooserAnswered = true;
        // Without an event loop on the window's thread, only another thread makes them.
        const QDeadlineTimer deadline(velmora::testing::kWaitTimeoutMs);
        while (preparedUnder(tmp.path()).size() < 2 && !deadline.hasExpired())
            QThread::msleep(5);
        madeWhileHeld = preparedUnder(tmp.path());
    });
    QObject context;
    velmora::engine::MethodChannel(&m_messenger, kChannel)
        .invokeMethod(QStringLiteral("pickMultiImage"),
                      QCborMap{{QStringLiteral("limit"), 2}, {QStringLiteral("maxWidth"), 2048},
                               {QStringLiteral("imageQuality"), 85}},
                      &context, [&result](const MethodResult &r) { result = r; });
    QVERIFY(velmora::testing::waitUntil([&] { return result.has_value(); }));
    QCOMPARE(preparedWhenAnswered, 0);
    QCOMPARE(madeWhileHeld.size(), 2);
    const MethodResult r = *result;

    const QCborMap answer = r.value.toMap();
    QStringList paths;
    for (const QCborValue &path : answer.value(QStringLiteral("paths")).toArray())
        paths.append(path.toString());
    QStringList left = preparedUnder(tmp.path());
    left.sort();
    QStringList expected = paths;
    expected.sort();
    QCOMPARE(left, expected);

    QVERIFY2(r.isSuccess(), qPrintable(r.errorCode));
    QCOMPARE(answer.value(QStringLiteral("chosen")).toInteger(), 30);
    QCOMPARE(paths.size(), 2);
    for (const QString &path : paths)
        QCOMPARE(QImageReader(path).size(), QSize(2048, 1365));

    // Released (the page that showed them has gone): nothing is left.
    QCOMPARE(call(QStringLiteral("release"), {{QStringLiteral("paths"), QCborArray::fromStringList(paths.mid(0, 1))}}).isSuccess(), true);
    QCOMPARE(preparedUnder(tmp.path()), paths.mid(1));
    // The plug-in ends: its folder goes with what is still in it.
    delete m_plugin;
    m_plugin = nullptr;
    QVERIFY(preparedUnder(tmp.path()).isEmpty());
    QVERIFY(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

// A picture is prepared on its own call, off the window's thread, while the chooser is free:
// a pick made meanwhile is answered, not refused. The prepared picture lives in the
// plug-in's folder until it is released; an unreadable file answers "invalid_image" and
// leaves nothing behind.
void TestFileChooserPlugin::preparingLeavesTheChooserFree()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const auto restore = withTemporaryFolder(tmp.path());
    const QString photo = writeLargePhoto(*m_dir, QStringLiteral("large.jpg"));
    QVERIFY(!photo.isEmpty());

    std::optional<MethodResult> prepared;
    QObject context;
    velmora::engine::MethodChannel(&m_messenger, kChannel)
        .invokeMethod(QStringLiteral("prepare"),
                      QCborMap{{QStringLiteral("path"), photo}, {QStringLiteral("maxWidth"), 2048},
                               {QStringLiteral("imageQuality"), 85}},
                      &context, [&prepared](const MethodResult &r) { prepared = r; });
    m_chosen = {photo};
    const MethodResult pick = call(QStringLiteral("pickMultiImage"), {{QStringLiteral("limit"), 3}});
    QVERIFY2(pick.isSuccess(), qPrintable(pick.errorCode));
    QCOMPARE(pick.value.toMap().value(QStringLiteral("paths")).toArray(), QCborArray{photo});

    QVERIFY(velmora::testing::waitUntil([&] { return prepared.has_value(); }));
    QVERIFY2(prepared->isSuccess(), qPrintable(prepared->errorCode));
    const QString path = prepared->value.toString();
    QVERIFY(path != photo);
    QCOMPARE(QImageReader(path).size(), QSize(2048, 1365));
    QCOMPARE(preparedUnder(tmp.path()), QStringList{path});

    const QString unreadable = m_dir->filePath(QStringLiteral("notes.jpg"));
    QVERIFY(writeNonPicture(unreadable));
    const MethodResult failed = call(QStringLiteral("prepare"), {{QStringLiteral("path"), unreadable},
                                                                 {QStringLiteral("maxWidth"), 2048}});
    QCOMPARE(failed.errorCode, QStringLiteral("invalid_image"));
    QCOMPARE(preparedUnder(tmp.path()), QStringList{path});

    QVERIFY(call(QStringLiteral("release"), {{QStringLiteral("paths"), QCborArray{path}}}).isSuccess());
    QVERIFY(preparedUnder(tmp.path()).isEmpty());
    QVERIFY(QFileInfo::exists(photo));
}

// "release" deletes what the plug-in prepared and nothing else; a broken picture among those
// answered fails the pick and leaves nothing behind.
void TestFileChooserPlugin::releaseDeletesOnlyWhatWasPrepared()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const auto restore = withTemporaryFolder(tmp.path());
    const QString mine = writePicture(*m_dir, QStringLiteral("mine.png"), QSize(40, 40));
    QCOMPARE(call(QStringLiteral("release"), {{QStringLiteral("paths"), QCborArray{mine}}}).isSuccess(), true);
    QVERIFY(QFileInfo::exists(mine));
    QCOMPARE(call(QStringLiteral("release"), {{QStringLiteral("paths"), 5}}).errorCode, QStringLiteral("bad_args"));

    const QString broken = m_dir->filePath(QStringLiteral("broken.png"));
    QVERIFY(writeNonPicture(broken));
    m_chosen = {writePicture(*m_dir, QStringLiteral("good.png"), QSize(400, 200)), broken};
    const MethodResult r = call(QStringLiteral("pickMultiImage"), {{QStringLiteral("maxWidth"), 100}});
    QCOMPARE(r.errorCode, QStringLiteral("invalid_image"));
    QCOMPARE(preparedUnder(tmp.path()), QStringList());
}

// The prepared pictures go to a folder of the user's own, made on the first pick that prepares
// one (a plug-in that never prepares a picture makes nothing) and readable by the user alone;
// it goes when the plug-in ends. Nothing lands in the shared temporary folder.
void TestFileChooserPlugin::picturesGoToAPrivateFolderMadeOnTheFirstPick()
{
    QTemporaryDir runtime;
    QTemporaryDir shared;
    QVERIFY(runtime.isValid() && shared.isValid());
    const QByteArray previousTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", shared.path().toUtf8());
    const auto restoreTmp = qScopeGuard([previousTmp] { qputenv("TMPDIR", previousTmp); });
    const auto restore = withTemporaryFolder(runtime.path());
    const auto made = [&] { return QDir(runtime.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); };
    QCOMPARE(made(), QStringList());

    // A pick without preparing answers the user's own files: still nothing made.
    m_chosen = {writePicture(*m_dir, QStringLiteral("plain.png"), QSize(40, 40))};
    QVERIFY(call(QStringLiteral("pickImage"), {}).isSuccess());
    QCOMPARE(made(), QStringList());

    m_chosen = {writePicture(*m_dir, QStringLiteral("large.png"), QSize(400, 200))};
    const MethodResult r = call(QStringLiteral("pickImage"), {{QStringLiteral("maxWidth"), 100}});
    QVERIFY2(r.isSuccess(), qPrintable(r.errorCode));
    const QFileInfo prepared(r.value.toString());
    QCOMPARE(made().size(), 1);
    QVERIFY(made().first().startsWith(QStringLiteral("velmora-images-")));
    QCOMPARE(prepared.absolutePath(), QDir(runtime.path()).filePath(made().first()));
    // The mode bits of owner, group and others, as `ls -l` shows them.
    const auto mode = [](QFileDevice::Permissions p) {
        const int bits = int(p.toInt());
        return ((bits >> 12) & 7) << 6 | ((bits >> 4) & 7) << 3 | (bits & 7);
    };
    QCOMPARE(mode(QFileInfo(prepared.absolutePath()).permissions()), 0700);
    QCOMPARE(mode(prepared.permissions()), 0600);
    QCOMPARE(QDir(shared.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());

    // A second pick uses the same folder.
    QVERIFY(call(QStringLiteral("pickImage"), {{QStringLiteral("maxWidth"), 100}}).isSuccess());
    QCOMPARE(made().size(), 1);

    delete m_plugin;
    m_plugin = nullptr;
    QCOMPARE(made(), QStringList());
}

void TestFileChooserPlugin::badOptionsAreRejected_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QCborMap>("args");
    QTest::newRow("zero width") << "pickImage" << QCborMap{{QStringLiteral("maxWidth"), 0}};
    QTest::newRow("fractional width") << "pickImage" << QCborMap{{QStringLiteral("maxWidth"), 10.5}};
    QTest::newRow("quality above 100") << "pickImage" << QCborMap{{QStringLiteral("imageQuality"), 101}};
    QTest::newRow("quality as text") << "pickMultiImage" << QCborMap{{QStringLiteral("imageQuality"), QStringLiteral("80")}};
    QTest::newRow("negative limit") << "pickMultiImage" << QCborMap{{QStringLiteral("limit"), -1}};
    QTest::newRow("unknown source") << "pickImage" << QCborMap{{QStringLiteral("source"), QStringLiteral("scanner")}};
    QTest::newRow("prepare without a path") << "prepare" << QCborMap{{QStringLiteral("maxWidth"), 100}};
    QTest::newRow("prepare with a bad width") << "prepare"
                                              << QCborMap{{QStringLiteral("path"), QStringLiteral("/x.png")},
                                                          {QStringLiteral("maxWidth"), -4}};
}

void TestFileChooserPlugin::badOptionsAreRejected()
{
    QFETCH(QString, method);
    QFETCH(QCborMap, args);
    const MethodResult r = call(method, args);
    QCOMPARE(r.errorCode, QStringLiteral("bad_args"));
    QVERIFY(m_parentSeen == nullptr);
}

QTEST_MAIN(TestFileChooserPlugin)
#include "tst_file_chooser_plugin.moc"
