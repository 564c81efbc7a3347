// Pictures from the service's addresses are bounded before they cost memory: a download past
// the byte bound is stopped, a header claiming huge dimensions is refused before decoding,
// and an ordinary picture still shows.
#include "core/services/picture_limits.h"

#include "fake_service.h"

#include <QBuffer>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>

#include <memory>

namespace {

quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray bigEndian(quint32 value)
{
    return QByteArray({char(value >> 24), char(value >> 16), char(value >> 8), char(value)});
}

QByteArray chunk(const QByteArray &type, const QByteArray &data)
{
    return bigEndian(quint32(data.size())) + type + data + bigEndian(crc32(type + data));
}

// A small file whose header claims `side` x `side` pixels of RGBA; its data is empty.
QByteArray claimedPicture(quint32 side)
{
    const QByteArray header = bigEndian(side) + bigEndian(side) + QByteArray("\x08\x06\x00\x00\x00", 5);
    const QByteArray emptyStream("\x78\x01\x01\x00\x00\xff\xff\x00\x00\x00\x01", 11);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", emptyStream)
           + chunk("IEND", QByteArray());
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
        QTest::newRow("6000 x 6000 claimed") << QStringLiteral("/img/claimed.png") << kError;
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
        service.script(QStringLiteral("GET"), QStringLiteral("/img/claimed.png"), {200, claimedPicture(6000), "image/png"});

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
