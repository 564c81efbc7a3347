#pragma once

#include "modules/ads/models/ad_details.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <nlohmann/json.hpp>

namespace velmora::ads {

// The display rules of the ad detail page, kept out of the views so that tests reach them.

// The price block of the header card; an empty field is a line that is not shown. Digits
// are Persian; amounts are the service's texts, without added separators.
struct PriceBlock
{
    bool negotiated = false;
    QString mainLine;      // the green first line
    QString struckReal;    // the former price, struck through (no currency)
    QString discountChip;  // "<percent>% تخفیف"
    QString depositLine;   // "ودیعه: <amount> <currency>"
};
PriceBlock buildPriceSection(const AdPrice &price);

// One shown line of an attribute row: `label` only on installment lines.
struct AttributeLine
{
    QString label;
    QString text;
    bool isLink = false;  // shown in lower case; a tap opens it
};

struct AttributeRow
{
    QString label;
    QString type;
    QList<AttributeLine> lines;
};

// The rows worth a place in the table: a non-blank label or a renderable value.
QList<AttributeRow> attributeRows(const QList<AdAttributeGroup> &groups);
QList<AttributeLine> attributeValueLines(const QString &type, const nlohmann::ordered_json &values);
bool hasRenderableValue(const nlohmann::ordered_json &value);
// Case-sensitive: a scheme of http(s), or ".com" / ".ir" anywhere.
bool looksLikeUrl(const QString &text);
// The address an attribute link opens: "https://" put before a text that does not begin with
// "http"; only an http or https address with a host is opened, anything else gives "".
QString attributeLinkAddress(const QString &text);
// Trimmed, Persian digits and " تومان" when not empty.
QString normalizeMoneyFa(const QString &text);

// The description with Windows line breaks made plain ("" keeps the section hidden).
QString detailDescriptionText(const QString &description);

// A failure's text without its leading "Exception:"; `fallback` when nothing is left.
QString sanitizeException(const QString &errorText, const QString &fallback);
// Whether a failure message asks the user to sign in ("login" counts only for the chat).
bool asksForSignIn(const QString &message, bool countLogin);

// Title, description and web link, trimmed, with blank lines between those present.
QString shareText(const QString &name, const QString &description, const QString &webUrl);

// The owner's number as shown: country prefixes turned into a leading 0, spaces and hyphens
// removed (ASCII digits; see mobileDisplayText for the shown form).
QString formatMobileForDisplay(const QString &number);
QString mobileDisplayText(const QString &number);
// "tel:<number>" and "sms:<number>[?body=<encoded body>]"; "" for a blank number.
QString telUri(const QString &number);
QString smsUri(const QString &number, const QString &body);
// "سلام. بابت آگهی «<name>» پیام می‌دم."
QString smsGreeting(const QString &adName);

// Main pictures first; otherwise the order of the answer.
QList<AdGalleryItem> orderedImages(const QList<AdGalleryItem> &gallery);
// The full-size address: the first "512x512-" of the last path segment removed.
QString resolveFullImageUrl(const QString &address);
// A picture index kept within 0 .. count - 1 (0 without pictures).
int clampIndex(int index, int count);
// The zoom-in button's next scale: +0.5 within 1 .. 4.
double zoomStep(double scale);
// A zoomable picture: an item of the view's size, scaled from its top-left corner and moved
// by `offset`, that paints the picture centred in it at `painted` size (fitted).
// The offsets it may take at `scale`: along an axis where the scaled picture is larger than
// the view, none that opens a band beside it; along one where it is smaller, the one that
// centres it. Left/top and right/bottom of the rectangle are the least and greatest.
QRectF panBounds(const QSizeF &view, const QSizeF &painted, double scale);
// The offset at `toScale` when the picture grows around the view's centre from `fromScale`:
// the point at the centre stays there, as far as the bounds above allow.
QPointF zoomedOffset(const QSizeF &view, const QSizeF &painted, const QPointF &offset,
                     double fromScale, double toScale);
// `offset` moved the least into the bounds above.
QPointF offsetKeptInside(const QSizeF &view, const QSizeF &painted, const QPointF &offset, double scale);

// The rules above for the views.
class AdDetailRules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE QString sanitizeException(const QString &errorText, const QString &fallback) const;
    Q_INVOKABLE bool asksForSignIn(const QString &message, bool countLogin) const;
    Q_INVOKABLE QString smsGreeting(const QString &adName) const;
    Q_INVOKABLE int clampIndex(int index, int count) const;
    Q_INVOKABLE double zoomStep(double scale) const;
    Q_INVOKABLE QRectF panBounds(const QSizeF &view, const QSizeF &painted, double scale) const;
    Q_INVOKABLE QPointF zoomedOffset(const QSizeF &view, const QSizeF &painted, const QPointF &offset,
                                     double fromScale, double toScale) const;
    Q_INVOKABLE QPointF offsetKeptInside(const QSizeF &view, const QSizeF &painted,
                                         const QPointF &offset, double scale) const;
    Q_INVOKABLE QString toPersianDigits(const QString &text) const;
};

}  // namespace velmora::ads
