#include "core/services/picture_providers.h"

#include "core/services/picture_limits.h"

#include <QCache>
#include <QCborMap>
#include <QCborValue>
#include <QFile>
#include <QFont>
#include <QImageReader>
#include <QMetaEnum>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QQmlEngine>
#include <QQmlFile>
#include <QQmlNetworkAccessManagerFactory>
#include <QQuickImageProvider>
#include <QTextLayout>
#include <QThreadStorage>

#include <cmath>

namespace velmora::pictures {

namespace {

QString toBase64Url(const QByteArray &bytes)
{
    // The URL alphabet uses "-" and "_" in place of "+" and "/", so the encoded part can stand in
    // an address whose parts are split at slashes.
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QByteArray fromBase64Url(const QString &text)
{
    const auto decoded = QByteArray::fromBase64Encoding(
        text.toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    // Text that is not valid Base64 gives empty bytes rather than a partly decoded value; the
    // callers then see an empty address or a CBOR value that is no map.
    return decoded ? *decoded : QByteArray();
}

// ---- Pictures with rounded corners ------------------------------------------------------

// The picture cropped to the requested size (its own when the view asked for none), with
// corners of `radius` in a box `boxWidth` wide, scaled with it.
QImage finishPicture(const QImage &decoded, const QSize &requested, qreal radius, qreal boxWidth)
{
    // A request with just one side set counts as empty too, so the picture then keeps its own
    // size.
    const QSize box = requested.isValid() && !requested.isEmpty() ? requested : decoded.size();
    const QImage cropped = coverCrop(decoded, box);
    // The radius is given in the view's units, the picture is in pixels. With a box 100 wide and a
    // picture cropped to 200 pixels, a radius of 8 becomes 16; a small picture left at 50 pixels
    // gets 4, which looks the same once the view stretches it.
    const qreal scale = boxWidth > 0 ? cropped.width() / boxWidth : 1.0;
    return roundCorners(cropped, radius * scale);
}

// The finished pictures, shared by every engine's loading thread. A view may leave its
// pictures out of the engine's cache (Image.cache false: the texture then goes with the item,
// so the window's texture atlas keeps room for the pictures on screen); showing one again
// takes it from here instead of fetching and decoding it again.
class FinishedPictures
{
public:
    static FinishedPictures &instance()
    {
        static FinishedPictures pictures;
        return pictures;
    }

    QImage find(const QString &key)
    {
        // Needed for a lookup too: object() moves the entry to the front of the cache's eviction
        // order.
        const QMutexLocker lock(&m_mutex);
        const QImage *found = m_images.object(key);
        // The copy shares the pixels and is made under the lock, so it stays valid when another
        // thread evicts the entry afterwards.
        return found ? *found : QImage();
    }

    void keep(const QString &key, const QImage &image)
    {
        const QMutexLocker lock(&m_mutex);
        // The cache owns the new image and may delete it at once: one costing more than the whole
        // budget is not kept. A 400 x 300 picture of 4 bytes a pixel costs 468, so eight fit into
        // 4096. The minimum of 1 keeps tiny pictures from counting as free.
        m_images.insert(key, new QImage(image), qMax<qsizetype>(1, image.sizeInBytes() / 1024));
    }

private:
    // In kilobytes: some four pages of a list's pictures.
    static constexpr int kKilobytes = 4 * 1024;
    QMutex m_mutex;
    QCache<QString, QImage> m_images{kKilobytes};
};

// Decodes the picture to at least `requested` (covering it), as the engine's own reader would:
// formats that decode straight to a smaller size (JPEG) do so.
QImage decodeCovering(QIODevice *device, const QSize &requested, QString *error)
{
    QImageReader reader(device);
    const QSize size = reader.size();
    if (size.isValid() && requested.isValid() && !requested.isEmpty()) {
        // The smallest size of the same aspect that leaves no part of the request uncovered: 4000
        // x 3000 asked for at 200 x 200 gives 266 x 200. The overhang is left for coverCrop() to
        // cut.
        const QSize covering = size.scaled(requested, Qt::KeepAspectRatioByExpanding);
        if (covering.width() < size.width() && covering.height() < size.height()
            && reader.supportsOption(QImageIOHandler::ScaledSize)) {
            // Must be set before read(). Formats without this option are decoded at full size and
            // scaled down later by coverCrop().
            reader.setScaledSize(covering);
        }
    }
    QImage image = reader.read();
    if (image.isNull())
        *error = QStringLiteral("Picture not decoded: ") + reader.errorString();
    return image;
}

// One network client per loading thread (the engine loads pictures on a thread of its own),
// made by the engine's factory so that downloads are bounded and kept like every picture's.
QNetworkAccessManager *threadClient(QQmlNetworkAccessManagerFactory *factory)
{
    static QThreadStorage<QNetworkAccessManager *> clients;
    // The factory counts just on a thread's first call; later calls on that thread get the same
    // client whatever factory they pass. The client has no parent because the thread storage owns
    // it and deletes it when the thread ends.
    if (!clients.hasLocalData())
        clients.setLocalData(factory ? factory->create(nullptr) : new BoundedDownloadManager);
    return clients.localData();
}

// One request for a rounded picture. The constructor picks the source: a finished picture, a
// download, or a local file or resource. The outcome is left in m_image or m_error before
// finished() is emitted, since the engine reads them after that signal.
class RoundedResponse : public QQuickImageResponse
{
public:
    RoundedResponse(const QUrl &source, qreal radius, qreal boxWidth, const QSize &requested,
                    QQmlNetworkAccessManagerFactory *factory)
        : m_source(source), m_radius(radius), m_boxWidth(boxWidth), m_requested(requested)
        , m_key(QStringLiteral("%1|%2|%3x%4|%5").arg(QString::number(radius), QString::number(boxWidth))
                    .arg(requested.width()).arg(requested.height()).arg(source.toString()))
    {
        const QString scheme = source.scheme().toLower();
        m_image = FinishedPictures::instance().find(m_key);
        if (!m_image.isNull()) {
            // Queued, because the engine can connect to finished() only after the constructor has
            // returned; a direct emit here would be missed.
            QMetaObject::invokeMethod(this, &QQuickImageResponse::finished, Qt::QueuedConnection);
        } else if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
            QNetworkRequest request(source);
            request.setAttribute(QNetworkRequest::HttpPipeliningAllowedAttribute, true);
            m_reply = threadClient(factory)->get(request);
            // Moves the reply from the client to this response, so a response deleted early takes
            // its download with it. Both live on the calling thread, as a parent and its child
            // must.
            m_reply->setParent(this);
            connect(m_reply, &QNetworkReply::finished, this, &RoundedResponse::replyFinished);
        } else {
            // Answered from the event loop, once the engine listens.
            QMetaObject::invokeMethod(this, &RoundedResponse::readLocal, Qt::QueuedConnection);
        }
    }

    QQuickTextureFactory *textureFactory() const override
    {
        return QQuickTextureFactory::textureFactoryForImage(m_image);
    }

    // The engine takes an empty text as success, so a failing path has to set m_error.
    QString errorString() const override { return m_error; }

    void cancel() override
    {
        if (m_reply) {
            m_reply->disconnect(this);
            m_reply->abort();
        }
    }

private:
    // A download stopped for its size arrives here as well: abort() makes the reply finish with
    // OperationCanceledError, which becomes the error text.
    void replyFinished()
    {
        if (m_reply->error() != QNetworkReply::NoError) {
            // Named by the kind of failure, without the address.
            m_error = QStringLiteral("Picture not loaded: ")
                      + QLatin1String(QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(m_reply->error()));
        } else {
            // The reply has finished, so its whole body is buffered and the reader never has to
            // wait for data.
            decode(m_reply);
        }
        // Deferred, because this slot runs inside the reply's own signal.
        m_reply->deleteLater();
        m_reply = nullptr;
        // Comes last: the engine may dispose of the response once it has been told.
        emit finished();
    }

    void readLocal()
    {
        // A picture of the application's own: its failure names it, and stays reported.
        QFile file(QQmlFile::urlToLocalFileOrQrc(m_source));
        // A malformed id ends here too: its empty address has no scheme, so it takes the local
        // route and the open fails.
        if (!file.open(QIODevice::ReadOnly))
            m_error = QStringLiteral("Cannot open: ") + m_source.toString();
        else
            decode(&file);
        emit finished();
    }

    void decode(QIODevice *device)
    {
        // On failure m_error is filled and m_image stays null. Nothing is kept then, so a later
        // request for the same picture tries again.
        const QImage image = decodeCovering(device, m_requested, &m_error);
        if (image.isNull())
            return;
        m_image = finishPicture(image, m_requested, m_radius, m_boxWidth);
        FinishedPictures::instance().keep(m_key, m_image);
    }

    QUrl m_source;
    qreal m_radius;
    qreal m_boxWidth;
    QSize m_requested;
    // Holds everything that shapes the finished pixels, so the same address at another size or
    // radius is a separate entry. The address is filled in last, as percent sequences in it could
    // otherwise be taken for placeholders by a later arg().
    QString m_key;
    // Set only while a download is under way.
    QNetworkReply *m_reply = nullptr;
    QImage m_image;
    QString m_error;
};

class RoundedPictureProvider : public QQuickAsyncImageProvider
{
public:
    explicit RoundedPictureProvider(QQmlNetworkAccessManagerFactory *factory) : m_factory(factory) {}

    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override
    {
        // <radius>/<box width>/<address>
        const QStringList parts = id.split(QLatin1Char('/'));
        // The encoded address contains no slash, so a well-formed id has exactly three parts.
        // Missing or unreadable numbers become 0, meaning square corners for the radius and no
        // scaling for the box width.
        const QUrl source = parts.size() == 3 ? QUrl(QString::fromUtf8(fromBase64Url(parts.at(2)))) : QUrl();
        return new RoundedResponse(source, parts.value(0).toDouble(), parts.value(1).toDouble(), requestedSize,
                                   m_factory);
    }

private:
    // Borrowed, and called later from the loading thread, so it must outlive this provider.
    QQmlNetworkAccessManagerFactory *m_factory;
};

// ---- Chips --------------------------------------------------------------------------------

QFont chipFont(const ChipSpec &spec)
{
    QFont font(spec.family);
    // In the chip's logical units; drawChip() scales the painter for denser screens instead of
    // enlarging the font.
    font.setPixelSize(spec.pixelSize);
    font.setWeight(QFont::Weight(spec.weight));
    return font;
}

// The text laid out on one line, as a Text item lays it out.
struct ChipLine
{
    QString text;
    qreal width = 0;
    qreal height = 0;
};

ChipLine layOutChip(const ChipSpec &spec, const QString &text)
{
    QTextLayout layout(text, chipFont(spec));
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid())
        return {text, 0, 0};
    // Read after endLayout(), which completes a line given no width as one unbroken line. Rounding
    // up, 40.3 to 41 say, keeps the box from being narrower than its text.
    return {text, std::ceil(line.naturalTextWidth()), std::ceil(line.height())};
}

ChipLine fittedLine(const ChipSpec &spec)
{
    ChipLine line = layOutChip(spec, spec.text);
    // A fixed size offers its full width, without padding; otherwise the padding comes off the
    // maximum on both sides. With maxWidth 120 and padding 8 the room is 104. A result of zero or
    // less, as with maxWidth 0, means no limit.
    const qreal room = spec.size.isEmpty() ? spec.maxWidth - 2 * spec.padding.width() : spec.size.width();
    if (room > 0 && line.width > room) {
        const QString cut = QFontMetricsF(chipFont(spec)).elidedText(spec.text, Qt::ElideRight, room);
        // Takes the room as the width, not the shortened text's own, so a cut chip is exactly
        // maxWidth wide: 104 + 16 = 120.
        line = {cut, room, line.height};
    }
    return line;
}

class ChipProvider : public QQuickImageProvider
{
public:
    // Forces requestImage() onto the engine's loading thread even for synchronous images, so the
    // drawing code below must not touch GUI-thread objects.
    ChipProvider() : QQuickImageProvider(QQuickImageProvider::Image, ForceAsynchronousImageLoading) {}

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override
    {
        ChipSpec spec;
        if (!readChipId(id, &spec))
            return {};
        const QSizeF logical = chipSize(spec);
        // The view's size in device pixels wins; without a complete one the logical size is used,
        // rounded up so that no edge is lost.
        const QSize pixels = requestedSize.isValid() && !requestedSize.isEmpty()
                                 ? requestedSize
                                 : QSize(int(std::ceil(logical.width())), int(std::ceil(logical.height())));
        if (size)
            *size = pixels;
        return drawChip(spec, pixels);
    }
};

}  // namespace

QImage coverCrop(const QImage &image, const QSize &box)
{
    if (image.isNull() || box.isEmpty())
        return image;
    QImage scaled = image;
    const QSize covering = image.size().scaled(box, Qt::KeepAspectRatioByExpanding);
    // Never enlarged: a small picture keeps its pixels and is cut to the box's aspect.
    if (covering.width() < image.width() && covering.height() < image.height())
        scaled = image.scaled(covering, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The largest area of the box's aspect inside the picture, cut from its middle. For a 100 x
    // 100 box, 400 x 300 is first scaled to 133 x 100 and cut at x = 16; a 60 x 40 picture is not
    // scaled and gives 40 x 40 from x = 10.
    const QSize cut = box.scaled(scaled.size(), Qt::KeepAspectRatio);
    return scaled.copy(QRect(QPoint((scaled.width() - cut.width()) / 2, (scaled.height() - cut.height()) / 2), cut));
}

QImage roundCorners(const QImage &image, qreal radius)
{
    QImage out(image.size(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return out;
    // Square corners need no painting, but the format is converted so that both paths return the
    // same one.
    if (radius <= 0)
        return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, and those outside the corners are never painted.
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The picture is the fill of the shape, so antialiasing smooths the corners as it does any
    // drawn edge.
    painter.setBrush(QBrush(image));
    painter.drawRoundedRect(QRectF(out.rect()), radius, radius);
    return out;
}

QSizeF chipSize(const ChipSpec &spec)
{
    // A fixed size overrides text, padding and maximum width.
    if (!spec.size.isEmpty())
        return spec.size;
    const ChipLine line = fittedLine(spec);
    return {line.width + 2 * spec.padding.width(), line.height + 2 * spec.padding.height()};
}

QString chipText(const ChipSpec &spec)
{
    // Goes through the same fitting as the drawing, so it returns the text as shown, with the
    // ellipsis if it was cut.
    return fittedLine(spec).text;
}

QImage drawChip(const ChipSpec &spec, const QSize &pixels)
{
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QSizeF logical = chipSize(spec);
    // Also guards the division below, and a painter cannot draw on an image without pixels.
    if (pixels.isEmpty() || logical.isEmpty())
        return image;
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // From here on coordinates are logical: a 60 x 24 chip drawn on 120 x 48 pixels is scaled by
    // 2. The two factors are separate, so another aspect stretches the chip to fill the image.
    painter.scale(pixels.width() / logical.width(), pixels.height() / logical.height());
    if (spec.background.alpha() > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(spec.background);
        painter.drawRoundedRect(QRectF(QPointF(0, 0), logical), spec.radius, spec.radius);
    }
    if (spec.borderWidth > 0 && spec.borderColor.alpha() > 0) {
        // The stroke's middle runs half its width inside the edge, so it ends at the edge.
        const qreal half = spec.borderWidth / 2;
        painter.setPen(QPen(spec.borderColor, spec.borderWidth));
        painter.setBrush(Qt::NoBrush);
        // With a border of 2 and a radius of 8, the path is inset by 1 with radius 7, and the
        // outer side of the stroke follows the background's radius of 8.
        painter.drawRoundedRect(QRectF(QPointF(half, half), logical - QSizeF(spec.borderWidth, spec.borderWidth)),
                                qMax<qreal>(0, spec.radius - half), qMax<qreal>(0, spec.radius - half));
    }
    if (spec.text.isEmpty())
        return image;
    // The same fitted line chipSize() measured, so text and box agree.
    const ChipLine line = fittedLine(spec);
    QTextLayout layout(line.text, chipFont(spec));
    QTextOption option;
    // Taken from the text rather than the application's direction, so punctuation and the ellipsis
    // of a right-to-left label fall at its reading end.
    option.setTextDirection(line.text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine textLine = layout.createLine();
    layout.endLayout();
    if (!textLine.isValid())
        return image;
    textLine.setPosition(QPointF(0, 0));
    painter.setPen(spec.color);
    // Centred in the box both ways, as a Text item centred in it.
    const QPointF origin((logical.width() - textLine.naturalTextWidth()) / 2 - textLine.x(),
                         (logical.height() - textLine.height()) / 2);
    layout.draw(&painter, origin);
    return image;
}

QString roundedAddress(const QString &source, qreal radius, qreal boxWidth)
{
    // No source gives no address, so the view has nothing to request instead of a picture that
    // fails.
    if (source.isEmpty())
        return {};
    return QStringLiteral("image://%1/%2/%3/%4")
        .arg(QLatin1String(kRoundedProvider), QString::number(radius), QString::number(boxWidth),
             toBase64Url(source.toUtf8()));
}

QString chipAddress(const ChipSpec &spec)
{
    // The keys must match those in readChipId(): one missing there is silently ignored, one
    // missing here is read as its default. The fixed insertion order gives equal specs equal
    // addresses, which lets the engine's picture cache reuse a chip.
    QCborMap map;
    map.insert(QStringLiteral("t"), spec.text);
    map.insert(QStringLiteral("f"), spec.family);
    map.insert(QStringLiteral("p"), spec.pixelSize);
    map.insert(QStringLiteral("w"), spec.weight);
    // Widened because an opaque colour, 0xff000000 and up, does not fit a signed 32-bit integer;
    // the reader narrows it back.
    map.insert(QStringLiteral("c"), qint64(spec.color.rgba()));
    map.insert(QStringLiteral("b"), qint64(spec.background.rgba()));
    map.insert(QStringLiteral("r"), spec.radius);
    // Left out for a chip without a border, which keeps the address shorter; the reader then gets
    // a width of 0.
    if (spec.borderWidth > 0) {
        map.insert(QStringLiteral("bw"), spec.borderWidth);
        map.insert(QStringLiteral("bc"), qint64(spec.borderColor.rgba()));
    }
    map.insert(QStringLiteral("px"), spec.padding.width());
    map.insert(QStringLiteral("py"), spec.padding.height());
    map.insert(QStringLiteral("sw"), spec.size.width());
    map.insert(QStringLiteral("sh"), spec.size.height());
    map.insert(QStringLiteral("m"), spec.maxWidth);
    return QStringLiteral("image://%1/%2").arg(QLatin1String(kChipProvider), toBase64Url(map.toCborValue().toCbor()));
}

bool readChipId(const QString &id, ChipSpec *spec)
{
    const QCborValue value = QCborValue::fromCbor(fromBase64Url(id));
    // Undecodable ids stop here with `spec` untouched.
    if (!value.isMap())
        return false;
    const QCborMap map = value.toMap();
    spec->text = map.value(QStringLiteral("t")).toString();
    spec->family = map.value(QStringLiteral("f")).toString();
    // The defaults of 12 and 400 apply when the entry is absent or not a number; the other numbers
    // fall back to 0.
    spec->pixelSize = int(map.value(QStringLiteral("p")).toInteger(12));
    spec->weight = int(map.value(QStringLiteral("w")).toInteger(400));
    spec->color = QColor::fromRgba(QRgb(map.value(QStringLiteral("c")).toInteger()));
    spec->background = QColor::fromRgba(QRgb(map.value(QStringLiteral("b")).toInteger()));
    spec->radius = map.value(QStringLiteral("r")).toDouble();
    spec->borderWidth = map.value(QStringLiteral("bw")).toDouble();
    spec->borderColor = QColor::fromRgba(QRgb(map.value(QStringLiteral("bc")).toInteger()));
    spec->padding = QSizeF(map.value(QStringLiteral("px")).toDouble(), map.value(QStringLiteral("py")).toDouble());
    spec->size = QSizeF(map.value(QStringLiteral("sw")).toDouble(), map.value(QStringLiteral("sh")).toDouble());
    spec->maxWidth = map.value(QStringLiteral("m")).toDouble();
    return true;
}

void installPictureProviders(QQmlEngine *engine, QQmlNetworkAccessManagerFactory *factory)
{
    // A repeated call for the same engine changes nothing, even with another factory.
    if (!engine || engine->imageProvider(QLatin1String(kRoundedProvider)))
        return;
    // The engine takes ownership of both providers. Its own factory is read once, here, so it has
    // to be set before this call; with none at all, threadClient() falls back to a plain bounded
    // client.
    engine->addImageProvider(QLatin1String(kRoundedProvider),
                             new RoundedPictureProvider(factory ? factory : engine->networkAccessManagerFactory()));
    engine->addImageProvider(QLatin1String(kChipProvider), new ChipProvider);
}

}  // namespace velmora::pictures
