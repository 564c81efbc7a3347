// Pictures the QML engine loads are kept on disk: a later session shows them without asking
// the service again while its cache headers allow; answers that are not pictures are never
// stored, a picture past the byte bound of every picture download is stopped unkept, and a
// kept picture that no longer decodes is dropped and downloaded again.
#include "core/services/picture_cache.h"

#include "fake_service.h"
#include "support/channel_test_helpers.h"

#include <QAbstractNetworkCache>
#include <QDirIterator>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using velmora::PictureCacheFactory;
using velmora::testing::waitUntil;

namespace {

int requestsTo(const fake::FakeService &service, const QString &path)
{
    int count = 0;
    for (const fake::RecordedRequest &request : service.requests())
        count += request.path == path ? 1 : 0;
    return count;
}

struct Shown
{
    int status = -1;  // the Image's status at the end: 1 ready, 3 error; -1 not created
    QSize sourceSize;
};

// Shows `url` in an engine of its own (so with an empty memory cache) and waits until the
// picture is ready or failed.
Shown showInNewSession(PictureCacheFactory &factory, const QString &url)
{
    QQmlEngine engine;
    engine.setNetworkAccessManagerFactory(&factory);
    QQmlComponent component(&engine);
    component.setData(QStringLiteral("import QtQuick\nImage { cache: false; source: \"%1\" }")
                          .arg(url).toUtf8(), QUrl());
    std::unique_ptr<QObject> image(component.create());
    if (!image) {
        qWarning() << component.errorString();
        return {};
    }
    waitUntil([&] {
        const int status = image->property("status").toInt();
        return status == 1 || status == 3;
    });
    return {image->property("status").toInt(), image->property("sourceSize").toSize()};
}

// Damages the picture data of every file kept under `directory`, leaving the cache's own
// header and the picture's header as they are (a disk that lost a few blocks).
int damageKeptPictures(const QString &directory)
{
    static const QByteArray kPngSignature("\x89PNG\r\n\x1a\n", 8);
    int damaged = 0;
    QDirIterator it(directory, {QStringLiteral("*.d")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadWrite))
            continue;
        QByteArray bytes = file.readAll();
        const qsizetype start = bytes.indexOf(kPngSignature);
        // Signature (8) and the header chunk (25) stay; the picture data after them does not.
        const qsizetype from = start + 8 + 25;
        if (start < 0 || from >= bytes.size())
            continue;
        for (qsizetype i = from; i < bytes.size(); ++i)
            bytes[i] = char(0x5A);
        file.seek(0);
        file.write(bytes);
        ++damaged;
    }
    return damaged;
}

}  // namespace

class TestPictureCache : public QObject
{
    Q_OBJECT

private slots:
    // Two sessions in turn, each with its own engine (and so an empty memory cache), show the
    // same picture: only the first downloads it.
    void laterSessionsShowPicturesFromDisk()
    {
        fake::FakeService service;
        QVERIFY(service.listen());
        QTemporaryDir dir;
        PictureCacheFactory factory(dir.path());
        const QString url = service.pictureUrl(QStringLiteral("kept"), 40, 30);

        for (int session = 0; session < 2; ++session) {
            const Shown shown = showInNewSession(factory, url);
            QCOMPARE(shown.status, 1);  // Image.Ready
            QCOMPARE(shown.sourceSize, QSize(40, 30));
        }
        QCOMPARE(requestsTo(service, QStringLiteral("/img/kept.png")), 1);
    }

    // A kept picture whose data was damaged on disk fails to decode: it is dropped from the
    // cache and downloaded once more, so the picture shows, and the next session shows the
    // fresh copy from disk again.
    void undecodableKeptPictureIsFetchedAgain()
    {
        fake::FakeService service;
        QVERIFY(service.listen());
        QTemporaryDir dir;
        PictureCacheFactory factory(dir.path());
        const QString url = service.pictureUrl(QStringLiteral("damaged"), 40, 30);
        const QString path = QStringLiteral("/img/damaged.png");

        QCOMPARE(showInNewSession(factory, url).status, 1);
        QCOMPARE(requestsTo(service, path), 1);
        QCOMPARE(damageKeptPictures(dir.path()), 1);

        QCOMPARE(showInNewSession(factory, url).status, 1);
        QCOMPARE(requestsTo(service, path), 2);
        QCOMPARE(showInNewSession(factory, url).status, 1);
        QCOMPARE(requestsTo(service, path), 2);
    }

    // The engine's clients store pictures only, and stop a picture past the byte bound of
    // every picture download, keeping nothing of it.
    void storesOnlyWholePictures_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("completes");
        QTest::addColumn<bool>("stored");
        QTest::newRow("API answer") << QStringLiteral("/api/v1/frontend/ping") << true << false;
        QTest::newRow("picture") << QStringLiteral("/img/stored.png?w=40&h=30") << true << true;
        QTest::newRow("picture past the byte bound") << QStringLiteral("/img/huge.png") << false << false;
    }

    void storesOnlyWholePictures()
    {
        QFETCH(QString, path);
        QFETCH(bool, completes);
        QFETCH(bool, stored);
        fake::FakeService service;
        QVERIFY(service.listen());
        service.script(QStringLiteral("GET"), QStringLiteral("/img/huge.png"),
                       {200, QByteArray(velmora::PictureLimits::maxBytes + 1, 'x'), "image/png"});
        QTemporaryDir dir;
        PictureCacheFactory factory(dir.path());
        std::unique_ptr<QNetworkAccessManager> client(factory.create(nullptr));

        const QUrl url(service.origin() + path);
        QNetworkReply *reply = client->get(QNetworkRequest(url));
        QVERIFY(waitUntil([&] { return reply->isFinished(); }));
        QCOMPARE(reply->error() == QNetworkReply::NoError, completes);
        reply->readAll();
        reply->deleteLater();
        QCOMPARE(client->cache()->metaData(url).isValid(), stored);
    }

    // The cache keeps at most half of what its disk has free, so it never fills the disk that
    // the graphics driver's cache shares; with no room worth keeping, pictures show all the
    // same, downloaded each session.
    void boundedByTheFreeSpaceItFinds_data()
    {
        QTest::addColumn<qint64>("freeBytes");
        QTest::addColumn<qint64>("cacheBytes");
        QTest::addColumn<int>("downloads");
        constexpr qint64 mb = 1024 * 1024;
        QTest::newRow("plenty free") << 10 * 1024 * mb << PictureCacheFactory::kDefaultMaximumBytes << 1;
        QTest::newRow("60 MB free") << 60 * mb << 30 * mb << 1;
        QTest::newRow("a nearly full disk") << mb << qint64(0) << 2;
        QTest::newRow("free space unknown") << qint64(-1) << PictureCacheFactory::kDefaultMaximumBytes << 1;
    }
    void boundedByTheFreeSpaceItFinds()
    {
        QFETCH(qint64, freeBytes);
        QFETCH(qint64, cacheBytes);
        QFETCH(int, downloads);
        static qint64 reading = 0;
        reading = freeBytes;
        fake::FakeService service;
        QVERIFY(service.listen());
        QTemporaryDir dir;
        PictureCacheFactory factory(dir.path(), PictureCacheFactory::kDefaultMaximumBytes,
                                    [](const QString &) { return reading; });
        std::unique_ptr<QNetworkAccessManager> client(factory.create(nullptr));
        auto *cache = qobject_cast<QNetworkDiskCache *>(client->cache());
        QCOMPARE(cache ? cache->maximumCacheSize() : qint64(0), cacheBytes);

        const QString url = service.pictureUrl(QStringLiteral("bounded"), 40, 30);
        for (int session = 0; session < 2; ++session)
            QCOMPARE(showInNewSession(factory, url).status, 1);
        QCOMPARE(requestsTo(service, QStringLiteral("/img/bounded.png")), downloads);
    }
};

QTEST_MAIN(TestPictureCache)
#include "tst_picture_cache.moc"
