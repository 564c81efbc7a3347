// Pictures the QML engine loads are kept on disk: a later session shows them without asking
// the service again while its cache headers allow; answers that are not pictures are never
// stored.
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

    // The engine's clients store pictures only: an API answer fetched through them is not
    // kept, a picture is.
    void onlyPicturesAreStored()
    {
        fake::FakeService service;
        QVERIFY(service.listen());
        QTemporaryDir dir;
        PictureCacheFactory factory(dir.path());
        std::unique_ptr<QNetworkAccessManager> client(factory.create(nullptr));

        const QUrl answer(service.apiBase() + QStringLiteral("frontend/ping"));
        const QUrl picture(service.pictureUrl(QStringLiteral("stored"), 40, 30));
        for (const QUrl &url : {answer, picture}) {
            QNetworkReply *reply = client->get(QNetworkRequest(url));
            QVERIFY(waitUntil([&] { return reply->isFinished(); }));
            QCOMPARE(reply->error(), QNetworkReply::NoError);
            reply->readAll();
            reply->deleteLater();
        }
        QVERIFY(!client->cache()->metaData(answer).isValid());
        QVERIFY(client->cache()->metaData(picture).isValid());
    }
};

QTEST_MAIN(TestPictureCache)
#include "tst_picture_cache.moc"
