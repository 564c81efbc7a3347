/*
 * Draws a gradient, one translucent shape and, where fonts are available, a caption, then encodes
 * the result as PNG in memory. The first four bytes of the seed's digest choose the colours and
 * the shape, and the measures follow from the picture's shorter side, so equal seeds and sizes
 * lead to the same choices.
 */
#include "picture.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace fake::detail {

QByteArray drawPlaceholderPng(const QString &seed, QSize size)
{
    // A digest rather than qHash: qHash may differ between machines, and screenshots of the
    // demo should not.
    const QByteArray digest = QCryptographicHash::hash(seed.toUtf8(), QCryptographicHash::Md5);
    // The cast through uchar matters where char is signed: 0x90 would otherwise read as -112 and
    // could make the hue negative.
    const auto byte = [&digest](int i) { return int(static_cast<uchar>(digest.at(i))); };

    // Bytes 0x01 and 0x90 make 400, so the hue is 40. With 70 as the third byte, the second hue is
    // 40 + 35 + 10 = 85.
    const int hue = ((byte(0) << 8) | byte(1)) % 360;
    const QColor from = QColor::fromHsl(hue, 150, 205);
    const QColor to = QColor::fromHsl((hue + 35 + byte(2) % 60) % 360, 120, 150);

    // A new QImage has uninitialised pixels; the gradient fill below covers the whole area.
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    painter.fillRect(image.rect(), gradient);

    // At 480x360 the side is 162, and the box starts at 159, 79.56: raised a little above the
    // centre to leave room for the caption.
    const qreal side = qMin(size.width(), size.height()) * 0.45;
    const QRectF box(QPointF((size.width() - side) / 2, (size.height() - side) / 2 - side * 0.12),
                     QSizeF(side, side));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 90));
    switch (byte(3) % 3) {
    case 0:
        painter.drawEllipse(box);
        break;
    case 1:
        painter.drawRoundedRect(box, side * 0.18, side * 0.18);
        break;
    default: {
        QPainterPath triangle;
        triangle.moveTo(box.center().x(), box.top());
        triangle.lineTo(box.bottomRight());
        triangle.lineTo(box.bottomLeft());
        triangle.closeSubpath();
        painter.drawPath(triangle);
        break;
    }
    }

    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        QFont font = painter.font();
        font.setPixelSize(qMax(8, qMin(size.width(), size.height()) / 10));
        painter.setFont(font);
        painter.setPen(QColor(255, 255, 255, 230));
        const QRect textBox(0, int(box.bottom() + side * 0.08), size.width(),
                            size.height() - int(box.bottom() + side * 0.08));
        const QString text = QFontMetrics(font).elidedText(seed, Qt::ElideMiddle,
                                                           size.width() * 9 / 10);
        painter.drawText(textBox, Qt::AlignHCenter | Qt::AlignTop, text);
    }
    painter.end();

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace fake::detail
