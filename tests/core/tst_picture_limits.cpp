// Pictures from the service's addresses are bounded before they cost memory: a download past
// the byte bound is stopped, a picture whose header names too many pixels is refused before
// decoding, and an ordinary picture still shows.
#include "core/services/picture_limits.h"

#include "fake_service.h"

#include <QBuffer>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>

#include <memory>

namespace {

// A real picture of `side` x `side` transparent pixels: small as a file, 4 bytes a pixel decoded.
QByteArray transparentPicture(int side)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

// Image.status values.
constexpr int kReady = 1;
constexpr int kError = 3;

}  // namespace

class TestPictureLimits : public QObject
{
    Q_OBJECT

private slots:
    void pictures_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::newRow("ordinary picture") << QStringLiteral("/img/seed.png?w=480&h=360") << kReady;
        QTest::newRow("larger than the byte bound") << QStringLiteral("/img/huge.png") << kError;
        QTest::newRow("4500 x 4500 pixels") << QStringLiteral("/img/large.png") << kError;
    }

    void pictures()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        fake::FakeService service;
        QVERIFY(service.listen());
        // A real picture, then bytes a reader skips after its end.
        QImage small(100, 100, QImage::Format_RGB32);
        small.fill(Qt::darkCyan);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(small.save(&buffer, "PNG"));
        const QByteArray huge = buffer.data() + QByteArray(velmora::PictureLimits::maxBytes, '\0');
        service.script(QStringLiteral("GET"), QStringLiteral("/img/huge.png"), {200, huge, "image/png"});
        // 81 MB decoded: more than the bound, less than the decoder's own default.
        static const QByteArray large = transparentPicture(4500);
        service.script(QStringLiteral("GET"), QStringLiteral("/img/large.png"), {200, large, "image/png"});

        QQmlEngine engine;
        velmora::installPictureLimits(&engine);
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nImage { asynchronous: true; cache: false }", QUrl());
        std::unique_ptr<QObject> image(component.create());
        QVERIFY2(image, qPrintable(component.errorString()));
        image->setProperty("source", QUrl(service.origin() + path));
        QTRY_VERIFY_WITH_TIMEOUT(image->property("status").toInt() == kReady
                                     || image->property("status").toInt() == kError,
                                 30000);
        QCOMPARE(image->property("status").toInt(), status);
    }
};

QTEST_MAIN(TestPictureLimits)
#include "tst_picture_limits.moc"
