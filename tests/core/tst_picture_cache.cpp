// Pictures the QML engine loads are kept on disk: a later session shows them without asking
// the service again while its cache headers allow; answers that are not pictures are never
// stored, and a picture past the byte bound of every picture download is stopped unkept.
#include "core/services/picture_cache.h"

#include "fake_service.h"
#include "support/channel_test_helpers.h"

#include <QAbstractNetworkCache>
#include <QNetworkAccessManager>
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
            QQmlEngine engine;
            engine.setNetworkAccessManagerFactory(&factory);
            QQmlComponent component(&engine);
            component.setData(QStringLiteral("import QtQuick\nImage { cache: false; source: \"%1\" }")
                                  .arg(url).toUtf8(), QUrl());
            std::unique_ptr<QObject> image(component.create());
            QVERIFY2(image, qPrintable(component.errorString()));
            // Image.Ready
            QVERIFY(waitUntil([&] { return image->property("status").toInt() == 1; }));
            QCOMPARE(image->property("sourceSize").toSize(), QSize(40, 30));
        }
        QCOMPARE(requestsTo(service, QStringLiteral("/img/kept.png")), 1);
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
};

QTEST_MAIN(TestPictureCache)
#include "tst_picture_cache.moc"
