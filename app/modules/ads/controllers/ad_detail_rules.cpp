/*
 * Turns ad data into the texts, links and geometry of the detail page through stateless functions,
 * where an empty result mostly stands for something not to show. attributeRows picks the groups
 * worth a row and hands their values to attributeValueLines, which marks links with looksLikeUrl;
 * attributeLinkAddress then applies the stricter test for an address that may be opened. For
 * zooming, zoomedOffset works out a new offset and passes it to offsetKeptInside, which limits it
 * by panBounds. The AdDetailRules methods at the end only forward to the free functions, so QML
 * and C++ callers share one set of rules.
 */
#include "ad_detail_rules.h"

#include "core/services/api_service.h"
#include "core/utils/digit_helpers.h"

#include <QUrl>

#include <algorithm>

namespace velmora::ads {

using nlohmann::ordered_json;

namespace {

// An optional holding an empty text counts as absent, so the price rules move on to their next
// source in both cases.
bool present(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

// A value's text form; a missing key and a null value count as "" (never the word "null").
QString keyText(const ordered_json &object, const char *key)
{
    const auto found = object.find(key);
    return found == object.end() || found->is_null() ? QString() : jsonTextForm(*found);
}

}  // namespace

PriceBlock buildPriceSection(const AdPrice &price)
{
    PriceBlock block;
    block.negotiated = price.negotiated;
    // A negotiated price ends here: currency, discount and deposit stay out even when the data
    // carries them.
    if (price.negotiated) {
        block.mainLine = toPersianDigits(present(price.text) ? *price.text : QStringLiteral("قیمت توافقی"));
        return block;
    }
    const QString amount = present(price.sale) ? *price.sale : price.real.value_or(QString());
    if (amount.isEmpty())
        return block;
    block.mainLine = toPersianDigits(amount + u' ' + price.currency);
    // With sale 80, real 100 and 20 percent, the main line is 80 with the currency, the struck
    // price is 100 and the chip says 20%, all in Persian digits.
    if (price.discountPercent > 0 && price.real) {
        block.struckReal = toPersianDigits(*price.real);
        block.discountChip = toPersianDigits(QString::number(price.discountPercent) + QStringLiteral("% تخفیف"));
    }
    if (price.isMortage && price.mortageAmount)
        block.depositLine = toPersianDigits(QStringLiteral("ودیعه: ") + *price.mortageAmount + u' ' + price.currency);
    return block;
}

bool hasRenderableValue(const ordered_json &value)
{
    if (value.is_null())
        return false;
    if (value.is_string())
        return !QString::fromStdString(value.get<std::string>()).trimmed().isEmpty();
    // Containers are judged by their element count alone, so a nested list holding just a null
    // still counts as renderable.
    if (value.is_object() || value.is_array())
        return !value.empty();
    return !jsonTextForm(value).trimmed().isEmpty();
}

bool looksLikeUrl(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    return t.startsWith(QLatin1String("http://")) || t.startsWith(QLatin1String("https://"))
           || t.contains(QLatin1String(".com")) || t.contains(QLatin1String(".ir"));
}

QString attributeLinkAddress(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    const QString address = t.startsWith(QLatin1String("http")) ? t : QStringLiteral("https://") + t;
    // StrictMode rejects malformed text, where Qt's default mode would try to repair it.
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || url.host().isEmpty())
        return {};
    return url.toString(QUrl::FullyEncoded);
}

QString normalizeMoneyFa(const QString &text)
{
    const QString digits = toPersianDigits(text.trimmed());
    // The unit is added only to a real amount, so a missing one stays "" and the installment code
    // can leave out its line.
    return digits.isEmpty() ? digits : digits + QStringLiteral(" تومان");
}

QList<AttributeLine> attributeValueLines(const QString &type, const ordered_json &values)
{
    QList<AttributeLine> lines;
    if (!values.is_array())
        return lines;
    // An installment attribute is read as one record: only the first element counts, and its fixed
    // keys give up to three labelled lines. Unless the status has the text "1", there are no lines
    // at all.
    if (type == QLatin1String("installment")) {
        if (values.empty() || !values.at(0).is_object())
            return lines;
        const ordered_json &first = values.at(0);
        if (keyText(first, "installment_status") != QLatin1String("1"))
            return lines;
        const QString initial = normalizeMoneyFa(keyText(first, "initial_installment"));
        const QString count = toPersianDigits(keyText(first, "installment_count").trimmed());
        const QString each = normalizeMoneyFa(keyText(first, "installment_amount"));
        if (!initial.isEmpty())
            lines.append({QStringLiteral("پیش‌پرداخت"), initial, false});
        if (!count.isEmpty())
            lines.append({QStringLiteral("تعداد اقساط"), count, false});
        if (!each.isEmpty())
            lines.append({QStringLiteral("مبلغ هر قسط"), each, false});
        return lines;
    }
    for (const ordered_json &value : values) {
        if (value.is_null())
            continue;
        const QString text = jsonTextForm(value).trimmed();
        if (text.isEmpty())
            continue;
        // The test sees the original letters and the lower-casing follows it, so "Shop.COM" stays
        // plain text with its capitals, while "Shop.com" becomes the link "shop.com".
        if (looksLikeUrl(text))
            lines.append({QString(), text.toLower(), true});
        else
            lines.append({QString(), text, false});
    }
    return lines;
}

QList<AttributeRow> attributeRows(const QList<AdAttributeGroup> &groups)
{
    QList<AttributeRow> rows;
    for (const AdAttributeGroup &group : groups) {
        // A label alone earns a row, so a kept row may have no lines, for instance an installment
        // group whose status is not "1".
        const bool shown = !group.label.trimmed().isEmpty()
                           || std::any_of(group.values.begin(), group.values.end(),
                                          [](const ordered_json &v) { return hasRenderableValue(v); });
        if (shown)
            rows.append({group.label, group.type, attributeValueLines(group.type, group.values)});
    }
    return rows;
}

QString detailDescriptionText(const QString &description)
{
    // Trimming serves only this test; a description with content keeps its outer spaces and line
    // breaks.
    if (description.trimmed().isEmpty())
        return {};
    QString text = description;
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

QString sanitizeException(const QString &errorText, const QString &fallback)
{
    QString text = errorText;
    // 10 is the length of "Exception:". "Exception: Timeout" gives "Timeout", and the bare prefix
    // leaves nothing, so the fallback is used. A text without the prefix comes back untrimmed.
    if (text.startsWith(QLatin1String("Exception:")))
        text = text.mid(10).trimmed();
    return text.isEmpty() ? fallback : text;
}

bool asksForSignIn(const QString &message, bool countLogin)
{
    return message.contains(QStringLiteral("وارد")) || message.contains(QStringLiteral("حساب کاربری"))
           || (countLogin && message.toLower().contains(QLatin1String("login")));
}

QString shareText(const QString &name, const QString &description, const QString &webUrl)
{
    QString text;
    for (const QString &part : {name.trimmed(), description.trimmed(), webUrl.trimmed()}) {
        if (part.isEmpty())
            continue;
        // Each part already ends its own line, so this second break makes the blank line between
        // parts. Name "A" and link "L" without a description give "A\n\nL" once the final trim
        // removes the last break.
        if (!text.isEmpty())
            text += u'\n';
        text += part + u'\n';
    }
    return text.trimmed();
}

QString formatMobileForDisplay(const QString &number)
{
    QString n = number.trimmed();
    // Separators go first so that the prefix tests also match numbers written like "+9-8 900" or
    // "00 98".
    n.remove(u' ');
    n.remove(u'-');
    if (n.startsWith(QLatin1String("+98")))
        return u'0' + n.mid(3);
    if (n.startsWith(QLatin1String("0098")))
        return u'0' + n.mid(4);
    // The length condition keeps a short number that merely begins with 98, such as "98123456",
    // whole. "989000000000" has 12 digits and becomes "09000000000".
    if (n.startsWith(QLatin1String("98")) && n.size() >= 11)
        return u'0' + n.mid(2);
    return n;
}

QString mobileDisplayText(const QString &number)
{
    return toPersianDigits(formatMobileForDisplay(number));
}

namespace {

// The number is only trimmed, not put through formatMobileForDisplay, so the country prefix
// survives. QUrl percent-encodes what a path cannot hold, such as a space or "#".
QString numberUri(const char *scheme, const QString &number)
{
    const QString n = number.trimmed();
    if (n.isEmpty())
        return {};
    QUrl url;
    url.setScheme(QLatin1String(scheme));
    url.setPath(n);
    return url.toString(QUrl::FullyEncoded);
}

}  // namespace

QString telUri(const QString &number)
{
    return numberUri("tel", number);
}

QString smsUri(const QString &number, const QString &body)
{
    QString uri = numberUri("sms", number);
    // The body is encoded on its own so that "&", "#" or a line break in it stays part of the
    // message. A blank body adds no parameter, and a blank number gives "" whatever the body is.
    if (!uri.isEmpty() && !body.trimmed().isEmpty())
        uri += QStringLiteral("?body=") + QString::fromLatin1(QUrl::toPercentEncoding(body));
    return uri;
}

QString smsGreeting(const QString &adName)
{
    return QStringLiteral("سلام. بابت آگهی «") + adName + QStringLiteral("» پیام می\u200cدم.");
}

QList<AdGalleryItem> orderedImages(const QList<AdGalleryItem> &gallery)
{
    QList<AdGalleryItem> ordered = gallery;
    // The stable form keeps the given order within both groups: a, b (main), c, d (main) becomes
    // b, d, a, c. A plain partition would not promise that.
    std::stable_partition(ordered.begin(), ordered.end(), [](const AdGalleryItem &i) { return i.main; });
    return ordered;
}

QString resolveFullImageUrl(const QString &address)
{
    QUrl url(address, QUrl::StrictMode);
    if (!url.isValid())
        return address;
    const QString path = url.path(QUrl::FullyDecoded);
    QStringList segments = path.split(u'/');
    // A leading "/" is no segment of its own.
    const bool absolute = path.startsWith(u'/');
    // Splitting "/img/a.jpg" gives an empty first piece; it is dropped here, and the slash is put
    // back when the path is joined.
    if (absolute)
        segments.removeFirst();
    if (segments.isEmpty() || (segments.size() == 1 && segments.first().isEmpty()))
        return address;
    QString last = segments.last();
    const qsizetype mark = last.indexOf(QLatin1String("512x512-"));
    if (mark < 0)
        return address;
    // 8 is the length of "512x512-". Thus "/img/512x512-cat.jpg" becomes "/img/cat.jpg"; the host
    // and query are untouched because only the path is replaced.
    last.remove(mark, 8);
    segments.last() = last;
    // The path was read fully decoded, so it must be set in DecodedMode; otherwise a literal
    // percent sign in a name could be taken for an escape.
    url.setPath((absolute ? QStringLiteral("/") : QString()) + segments.join(u'/'), QUrl::DecodedMode);
    return url.toString(QUrl::FullyEncoded);
}

int clampIndex(int index, int count)
{
    // The guard is needed because std::clamp requires its lower limit not to exceed the upper one,
    // and a count of 0 would make the upper one -1.
    return count <= 0 ? 0 : std::clamp(index, 0, count - 1);
}

double zoomStep(double scale)
{
    return std::clamp(scale + 0.5, 1.0, 4.0);
}

QRectF panBounds(const QSizeF &view, const QSizeF &painted, double scale)
{
    const double s = std::max(scale, 1.0);
    // Along one axis: the view's extent and the painted extent centred in the item.
    const auto range = [s](double extent, double paintedExtent) -> std::pair<double, double> {
        // Without a painted size the picture is taken to fill the view, and it never counts as
        // larger than the view before scaling.
        const double p = paintedExtent > 0 ? std::min(paintedExtent, extent) : extent;
        const double start = (extent - p) / 2;  // where the picture starts in the item
        // On the view the picture runs from offset + s * start to offset + s * (start + p), and
        // must cover 0 to extent. With extent 400, p 300 and s 2, start is 50 and the offset may
        // go from -300 to -100.
        if (s * p >= extent)
            return {extent - s * (start + p), -s * start};
        // Equal ends pin the axis. With extent 400, p 200 and s 1.5, the offset is 50 - 150 =
        // -100, leaving 50 free on both sides.
        const double centred = (extent - s * p) / 2 - s * start;
        return {centred, centred};
    };
    const auto [left, right] = range(view.width(), painted.width());
    const auto [top, bottom] = range(view.height(), painted.height());
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

QPointF zoomedOffset(const QSizeF &view, const QSizeF &painted, const QPointF &offset,
                     double fromScale, double toScale)
{
    // There is no earlier scale to divide by, so the picture starts from a zero offset brought
    // inside the bounds.
    if (fromScale <= 0)
        return offsetKeptInside(view, painted, {}, toScale);
    // A view point is offset + scale * item point, and the next lines solve that for the item and
    // then for the new offset. In a view 400 wide, going from scale 1 at offset 0 to scale 2 keeps
    // point 200 central and gives 200 - 400 = -200.
    const QPointF centre(view.width() / 2, view.height() / 2);
    // The item's own point under the centre, before and after.
    const QPointF under = (centre - offset) / fromScale;
    return offsetKeptInside(view, painted, centre - under * toScale, toScale);
}

QPointF offsetKeptInside(const QSizeF &view, const QSizeF &painted, const QPointF &offset, double scale)
{
    const QRectF bounds = panBounds(view, painted, scale);
    // On an axis where panBounds gives equal ends, the requested offset has no effect and the
    // picture stays centred.
    return {std::clamp(offset.x(), bounds.left(), bounds.right()),
            std::clamp(offset.y(), bounds.top(), bounds.bottom())};
}

// ---- For the views -------------------------------------------------------------------------

QString AdDetailRules::sanitizeException(const QString &errorText, const QString &fallback) const
{
    // The ads:: qualifier is essential in these forwarders: without it the name would find the
    // member itself, and the call would recurse without end.
    return ads::sanitizeException(errorText, fallback);
}

bool AdDetailRules::asksForSignIn(const QString &message, bool countLogin) const
{
    return ads::asksForSignIn(message, countLogin);
}

QString AdDetailRules::smsGreeting(const QString &adName) const
{
    return ads::smsGreeting(adName);
}

int AdDetailRules::clampIndex(int index, int count) const
{
    return ads::clampIndex(index, count);
}

double AdDetailRules::zoomStep(double scale) const
{
    return ads::zoomStep(scale);
}

QRectF AdDetailRules::panBounds(const QSizeF &view, const QSizeF &painted, double scale) const
{
    return ads::panBounds(view, painted, scale);
}

QPointF AdDetailRules::zoomedOffset(const QSizeF &view, const QSizeF &painted, const QPointF &offset,
                                    double fromScale, double toScale) const
{
    return ads::zoomedOffset(view, painted, offset, fromScale, toScale);
}

QPointF AdDetailRules::offsetKeptInside(const QSizeF &view, const QSizeF &painted,
                                        const QPointF &offset, double scale) const
{
    return ads::offsetKeptInside(view, painted, offset, scale);
}

QString AdDetailRules::toPersianDigits(const QString &text) const
{
    // This helper lives in velmora rather than ads, hence the different qualifier.
    return velmora::toPersianDigits(text);
}

}  // namespace velmora::ads
