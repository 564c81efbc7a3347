// Pictures made whole when they are decoded: a picture from the service or of the
// application's own comes cropped to the requested size with its corners transparent and its
// other pixels as they were, a picture that cannot be had fails with a message that names no
// address of the web, a finished picture is shown again without being fetched again, and a
// chip (a badge, a mark, a frame) is drawn at its size with its colours.
#include "core/services/picture_cache.h"
#include "core/services/picture_providers.h"

#include "fake_service.h"
#include "support/channel_test_helpers.h"

#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace velmora::pictures;
using velmora::testing::waitUntil;

namespace {

struct Answer
{
    QImage image;
    QString error;
    bool finished = false;
};

// Asks the rounded pictures' provider of `engine` for `address` at `size`, and waits for it.
Answer ask(QQmlEngine &engine, const QString &address, const QSize &size)
{
    auto *provider = static_cast<QQuickAsyncImageProvider *>(engine.imageProvider(QLatin1String(kRoundedProvider)));
    const QString prefix = QStringLiteral("image://%1/").arg(QLatin1String(kRoundedProvider));
    std::unique_ptr<QQuickImageResponse> response(provider->requestImageResponse(address.mid(prefix.size()), size));
    QSignalSpy finished(response.get(), &QQuickImageResponse::finished);
    Answer answer;
    answer.finished = finished.count() > 0 || finished.wait(20000);
    answer.error = response->errorString();
    if (answer.error.isEmpty()) {
        std::unique_ptr<QQuickTextureFactory> texture(response->textureFactory());
        answer.image = texture ? texture->image() : QImage();
    }
    return answer;
}

QImage download(const QString &url)
{
    QNetworkAccessManager client;
    std::unique_ptr<QNetworkReply> reply(client.get(QNetworkRequest(QUrl(url))));
    waitUntil([&] { return reply->isFinished(); });
    return QImage::fromData(reply->readAll());
}

int requestsTo(const fake::FakeService &service, const QString &path)
{
    int count = 0;
    for (const fake::RecordedRequest &request : service.requests())
        count += request.path == path ? 1 : 0;
    return count;
}

// A picture with a different colour in each quarter, so that a crop from the wrong place or a
// scaled copy shows.
QImage quarters(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const bool right = x >= size.width() / 2;
            const bool lower = y >= size.height() / 2;
            image.setPixel(x, y, right ? (lower ? 0xff2e7d32 : 0xff1565c0) : (lower ? 0xffef6c00 : 0xffd32f2f));
        }
    }
    return image;
}

}  // namespace

class TestPictureProviders : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QVERIFY(m_service.listen());
    }

    // A picture from the service and one of the application's own come back at the requested
    // size: the corners transparent, the middle and the edges' middles as they were.
    void roundedCorners_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("from the service") << QStringLiteral("web");
        QTest::newRow("a file of the application's own") << QStringLiteral("file");
    }

    void roundedCorners()
    {
        QFETCH(QString, kind);
        const QSize size(120, 120);
        QString source;
        QImage original;
        if (kind == QLatin1String("web")) {
            source = m_service.pictureUrl(QStringLiteral("corners"), size.width(), size.height());
            original = download(source);
        } else {
            original = quarters(size);
            source = QUrl::fromLocalFile(m_home.filePath(QStringLiteral("quarters.png"))).toString();
            QVERIFY(original.save(m_home.filePath(QStringLiteral("quarters.png"))));
        }
        QCOMPARE(original.size(), size);
        original = original.convertToFormat(QImage::Format_ARGB32_Premultiplied);

        QQmlEngine engine;
        velmora::PictureCacheFactory factory(m_home.filePath(QStringLiteral("cache-") + kind));
        installPictureProviders(&engine, &factory);
        // A box 60 px wide with corners of 12, drawn at twice its size: corners of 24 pixels.
        const Answer answer = ask(engine, roundedAddress(source, 12, 60), size);
        QVERIFY(answer.finished);
        QVERIFY2(answer.error.isEmpty(), qPrintable(answer.error));
        QCOMPARE(answer.image.size(), size);
        const QImage image = answer.image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (const QPoint corner : {QPoint(0, 0), QPoint(119, 0), QPoint(0, 119), QPoint(119, 119), QPoint(4, 4)})
            QCOMPARE(qAlpha(image.pixel(corner)), 0);
        for (const QPoint inside : {QPoint(60, 60), QPoint(30, 90), QPoint(60, 0), QPoint(0, 60), QPoint(119, 60),
                                    QPoint(60, 119), QPoint(24, 24)})
            QCOMPARE(image.pixel(inside), original.pixel(inside));
    }

    // A larger picture is scaled to cover the box and cut from its middle: a wide one keeps
    // its middle part, at the requested size.
    void coversTheBoxFromTheMiddle()
    {
        const QImage wide = quarters(QSize(400, 100));
        const QImage cut = coverCrop(wide, QSize(50, 50));
        QCOMPARE(cut.size(), QSize(50, 50));
        // The left half red, the right half blue (upper) and green (lower) as in the middle.
        QCOMPARE(cut.pixel(10, 10), 0xffd32f2fu);
        QCOMPARE(cut.pixel(40, 10), 0xff1565c0u);
        QCOMPARE(cut.pixel(40, 40), 0xff2e7d32u);
        // Never enlarged: a small picture keeps its pixels, cut to the box's shape.
        QCOMPARE(coverCrop(quarters(QSize(40, 20)), QSize(100, 100)).size(), QSize(20, 20));
    }

    // A picture that cannot be had fails: the view shows its placeholder. The message of one
    // from the web names the kind of failure only; one of the application's own names its file.
    void failedPicture_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("message");
        QTcpServer gone;
        gone.listen(QHostAddress::LocalHost);
        const QString closed = QStringLiteral("http://127.0.0.1:%1/offline.png").arg(gone.serverPort());
        gone.close();
        QTest::newRow("nothing answers") << closed << QStringLiteral("Picture not loaded: ConnectionRefusedError");
        QTest::newRow("no such picture") << m_service.origin() + QStringLiteral("/img-missing/none.png")
                                         << QStringLiteral("Picture not loaded: ContentNotFoundError");
        QTest::newRow("not a picture")
            << m_service.origin() + QStringLiteral("/api/v1/frontend/ads/index?page=1&api_token=")
            << QStringLiteral("Picture not decoded: ");
        QTest::newRow("own file missing") << QStringLiteral("qrc:/no/such/picture.webp")
                                          << QStringLiteral("Cannot open: qrc:/no/such/picture.webp");
    }

    void failedPicture()
    {
        QFETCH(QString, address);
        QFETCH(QString, message);
        QQmlEngine engine;
        installPictureProviders(&engine);
        const Answer answer = ask(engine, roundedAddress(address, 12, 130), QSize(130, 130));
        QVERIFY(answer.finished);
        QVERIFY2(answer.error.startsWith(message), qPrintable(answer.error));
        if (!address.startsWith(QLatin1String("qrc:")))
            QVERIFY2(!answer.error.contains(QLatin1String("127.0.0.1")), qPrintable(answer.error));
        QVERIFY(answer.image.isNull());
    }

    // A finished picture asked for again (a row made again, another engine) comes without a
    // new download.
    void finishedPictureIsKept()
    {
        const QString source = m_service.pictureUrl(QStringLiteral("kept"), 200, 150);
        const QString path = QUrl(source).path();
        const int before = requestsTo(m_service, path);
        for (int session = 0; session < 2; ++session) {
            QQmlEngine engine;
            installPictureProviders(&engine);
            const Answer answer = ask(engine, roundedAddress(source, 12, 130), QSize(130, 130));
            QVERIFY2(answer.error.isEmpty(), qPrintable(answer.error));
            QCOMPARE(answer.image.size(), QSize(130, 130));
        }
        QCOMPARE(requestsTo(m_service, path), before + 1);
    }

    // Chips: fitted to their text plus padding (cut at their widest), or of a fixed size; the
    // background fills the rounded box, the corners stay clear, a frame alone leaves its
    // middle clear; the address gives back what it was made of.
    void chips()
    {
        ChipSpec badge;
        badge.text = QStringLiteral("فوری");
        badge.family = QStringLiteral("Noto Sans Arabic UI");
        badge.color = Qt::white;
        badge.background = QColor(0xd3, 0x2f, 0x2f);
        badge.radius = 6;
        badge.padding = QSizeF(6, 2);
        const QSizeF size = chipSize(badge);
        QVERIFY(size.width() > 12 && size.height() > 4);
        const QImage drawn = drawChip(badge, QSize(int(size.width()) * 2, int(size.height()) * 2));
        QCOMPARE(qAlpha(drawn.pixel(0, 0)), 0);
        QCOMPARE(drawn.pixel(3, drawn.height() / 2), badge.background.rgba());  // the padding

        ChipSpec longBadge = badge;
        longBadge.text = QStringLiteral("برچسبی بسیار بلند که در جای خود جا نمی‌شود");
        longBadge.maxWidth = 100;
        QCOMPARE(chipSize(longBadge).width(), 100.0);
        QVERIFY(chipText(longBadge).size() < longBadge.text.size());

        ChipSpec frame;
        frame.size = QSizeF(66, 66);
        frame.radius = 10;
        frame.borderWidth = 2;
        frame.borderColor = QColor(0x21, 0x96, 0xf3);
        const QImage ring = drawChip(frame, QSize(66, 66));
        QCOMPARE(ring.pixel(33, 0), frame.borderColor.rgba());
        QCOMPARE(ring.pixel(0, 33), frame.borderColor.rgba());
        QCOMPARE(qAlpha(ring.pixel(33, 33)), 0);
        QCOMPARE(qAlpha(ring.pixel(0, 0)), 0);

        for (const ChipSpec &spec : {badge, longBadge, frame}) {
            const QString address = chipAddress(spec);
            const QString prefix = QStringLiteral("image://%1/").arg(QLatin1String(kChipProvider));
            QVERIFY(address.startsWith(prefix));
            ChipSpec read;
            QVERIFY(readChipId(address.mid(prefix.size()), &read));
            QCOMPARE(chipAddress(read), address);
        }
    }

private:
    QTemporaryDir m_home;
    fake::FakeService m_service;
};

QTEST_MAIN(TestPictureProviders)
#include "tst_picture_providers.moc"
