#pragma once

#include <QColor>
#include <QImage>
#include <QSizeF>
#include <QString>
#include <QUrl>

class QQmlEngine;
class QQmlNetworkAccessManagerFactory;

namespace velmora {

// Pictures that the views would otherwise draw from several overlapping items, made once as
// one image each when they are decoded. A list
// row's picture, its badges and its marks are then textures of one kind that the scene
// graph draws in one batch for the whole list, where a frame, a translucent chip and a text
// over each picture made each row a few batches of its own.
//
// - "image://rounded/<radius>/<box width>/<address>": the picture at `address` (http, https,
//   qrc or file), cropped to the requested size from its middle as a picture covering its box
//   would be (Image.PreserveAspectCrop), with its corners rounded. `radius` is given in the
//   pixels of a box `box width` wide, and scales with the size the view asks for (the view's
//   sourceSize times the screen's pixel ratio), so the rounding matches the box at any density.
//   Web pictures come through the engine's own network clients (so its picture limits and
//   disk cache hold), and a failure is reported as the engine reports a web picture's. The
//   finished pictures are kept (a few megabytes, shared by all engines), so a view that shows
//   one again, or does not keep it itself (Image.cache false), has it without decoding.
// - "image://chip/<spec>": a label or an icon glyph in one colour on a rounded box of another
//   (transparent for an icon alone), with a border when asked for (a frame alone, without
//   text), drawn at the requested size; see PictureAddresses::chip.
//
// Addresses are built by PictureAddresses (the QML singleton `Pictures`), never by hand.
namespace pictures {

inline constexpr auto kRoundedProvider = "rounded";
inline constexpr auto kChipProvider = "chip";

// What a chip shows. The box is `size` when it is given, else the text's own size plus
// `padding` on each side (the text cut with an ellipsis at `maxWidth`, when given).
struct ChipSpec
{
    QString text;
    QString family;
    int pixelSize = 12;
    int weight = 400;  // QFont::Weight
    QColor color = Qt::white;
    QColor background = Qt::transparent;
    qreal radius = 0;
    // A border inside the box's edge, as a Rectangle draws its border.
    qreal borderWidth = 0;
    QColor borderColor = Qt::transparent;
    QSizeF padding;
    QSizeF size;  // fixed box; empty for one fitted to the text
    qreal maxWidth = 0;
};

// The picture `image` cropped from its middle to the aspect of `box` and scaled to cover it
// (never enlarged: a smaller picture keeps its pixels), as a picture filling the box with
// PreserveAspectCrop shows it.
QImage coverCrop(const QImage &image, const QSize &box);

// `image` with its corners rounded by `radius` pixels, transparent outside them
// (premultiplied ARGB); the pixels inside are left as they were.
QImage roundCorners(const QImage &image, qreal radius);

// The logical size of the chip's box, and the text it shows there (cut to fit).
QSizeF chipSize(const ChipSpec &spec);
QString chipText(const ChipSpec &spec);

// The chip drawn into an image of `pixels` (its logical size times the density).
QImage drawChip(const ChipSpec &spec, const QSize &pixels);

// The addresses of the two providers, and the spec read back from a chip's address.
QString roundedAddress(const QString &source, qreal radius, qreal boxWidth);
QString chipAddress(const ChipSpec &spec);
bool readChipId(const QString &id, ChipSpec *spec);

// Adds both providers to `engine` (once); web pictures then load through `factory`'s clients
// (the engine's own when none is given).
void installPictureProviders(QQmlEngine *engine, QQmlNetworkAccessManagerFactory *factory = nullptr);

}  // namespace pictures

}  // namespace velmora
