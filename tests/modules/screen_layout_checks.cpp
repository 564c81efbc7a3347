#include "screen_layout_checks.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QQmlProperty>
#include <QSet>
#include <QtMath>

#include <optional>

namespace layouttest {

namespace {

// Qt's horizontal alignment values as the text items report them.
constexpr int kAlignLeft = 1;

const QSet<QString> kArrowGlyphs = {
    QStringLiteral("chevron_left"), QStringLiteral("chevron_right"),
    QStringLiteral("arrow_back"), QStringLiteral("arrow_forward"),
    QStringLiteral("arrow_back_ios"), QStringLiteral("arrow_forward_ios"),
    QStringLiteral("navigate_next"), QStringLiteral("navigate_before"),
    QStringLiteral("keyboard_arrow_left"), QStringLiteral("keyboard_arrow_right"),
};
const QSet<QString> kArrowTexts = {QStringLiteral("<"), QStringLiteral(">"), QStringLiteral("‹"),
                                   QStringLiteral("›"), QStringLiteral("«"), QStringLiteral("»")};

bool typeStartsWith(const QObject *object, const char *prefix)
{
    for (const QMetaObject *m = object->metaObject(); m; m = m->superClass()) {
        if (QByteArray(m->className()).startsWith(prefix))
            return true;
    }
    return false;
}

void collect(QQuickItem *item, QList<QQuickItem *> &out)
{
    if (!item->isVisible() || item->opacity() < 0.01)
        return;
    if (item->width() > 0 && item->height() > 0 && !visibleRect(item).isEmpty())
        out.append(item);
    for (QQuickItem *child : item->childItems())
        collect(child, out);
}

bool insideLeftToRight(const QQuickItem *item, const QStringList &names)
{
    for (const QQuickItem *a = item; a; a = a->parentItem()) {
        if (!a->objectName().isEmpty() && names.contains(a->objectName()))
            return true;
    }
    return false;
}

QString describe(const QQuickItem *item)
{
    const QString name = item->objectName().isEmpty() ? QString() : QStringLiteral(" [%1]").arg(item->objectName());
    QString text = textOf(item);
    if (text.size() > 30)
        text = text.left(30) + QStringLiteral("…");
    return QStringLiteral("%1%2 \"%3\"").arg(QString::fromLatin1(item->metaObject()->className()), name, text);
}

bool isIconText(const QQuickItem *item)
{
    const QString family = item->property("font").value<QFont>().family();
    return family.startsWith(QLatin1String("Material")) || family == QLatin1String("icong")
           || family == QLatin1String("iconix");
}


// The ink of a picture as a grid of kCells x kCells, stretched over the ink's bounding box;
// empty when there is no ink.
constexpr int kCells = 12;
QList<bool> inkGrid(const QImage &image, const std::function<bool(QRgb)> &isInk)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (isInk(image.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
        }
    }
    if (box.width() < 3 || box.height() < 3)
        return {};
    // A pixel marks every cell it covers, so that a glyph smaller than the grid leaves no gaps.
    QList<bool> grid(kCells * kCells, false);
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            if (!isInk(image.pixel(x, y)))
                continue;
            const int dy = y - box.top(), dx = x - box.left();
            for (int row = dy * kCells / box.height(); row <= ((dy + 1) * kCells - 1) / box.height(); ++row) {
                for (int column = dx * kCells / box.width(); column <= ((dx + 1) * kCells - 1) / box.width(); ++column)
                    grid[row * kCells + column] = true;
            }
        }
    }
    return grid;
}

int mismatches(const QList<bool> &a, const QList<bool> &b)
{
    int n = 0;
    for (int i = 0; i < a.size(); ++i)
        n += a.at(i) != b.at(i);
    return n;
}

int colourDistance(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
}

// Which way a drawing of an arrow or chevron points, read from its ink alone (nothing when it
// cannot tell): the tip is the end whose ink is thinnest and widens most going inwards. A
// chevron's open end narrows going inwards and an arrow's shaft keeps its width, so the rule
// holds for both, whatever the glyph is called and whichever font drew it.
std::optional<bool> tipOnTheLeft(const QImage &image)
{
    const auto ink = [&](int x, int y) { return qAlpha(image.pixel(x, y)) > 127; };
    // The ink's height in each column (0 where there is none).
    QList<int> height(image.width(), 0);
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int x = 0; x < image.width(); ++x) {
        int first = -1, last = -1;
        for (int y = 0; y < image.height(); ++y) {
            if (ink(x, y)) {
                if (first < 0)
                    first = y;
                last = y;
            }
        }
        if (first < 0)
            continue;
        height[x] = last - first + 1;
        left = qMin(left, x);
        right = qMax(right, x);
        top = qMin(top, first);
        bottom = qMax(bottom, last);
    }
    const int width = right - left + 1;
    if (width < 8 || bottom - top < 8)
        return std::nullopt;
    const auto mean = [&](int from, int to) {
        int sum = 0;
        for (int x = from; x <= to; ++x)
            sum += height.at(x);
        return qreal(sum) / (to - from + 1);
    };
    const int edge = qMax(1, width / 10);
    const int inward = width * 35 / 100;
    const qreal leftWidening = mean(left + inward - edge / 2, left + inward + edge / 2) - mean(left, left + edge - 1);
    const qreal rightWidening = mean(right - inward - edge / 2, right - inward + edge / 2) - mean(right - edge + 1, right);
    const qreal margin = (bottom - top + 1) * 0.15;
    if (leftWidening > rightWidening + margin)
        return true;
    if (rightWidening > leftWidening + margin)
        return false;
    return std::nullopt;
}

// Which way the glyph item points as the window draws it, read from its pixels: its picture is
// compared with its character drawn plainly and drawn mirrored, and the way the plain drawing
// points is read from a large drawing of it, not taken from the glyph's name. Whatever turns it
// round on the way shows there: a transform, a run laid out the other way, a font's mirrored
// form, a name table that sends the name to the other glyph. Nothing when the picture matches
// neither clearly (covered, not drawn yet).
std::optional<bool> drawnPointsLeft(const QImage &window, QQuickItem *glyph)
{
    const QRect rect = sceneRect(glyph).toAlignedRect();
    const QString text = glyph->property("text").toString();
    if (rect.width() < 4 || rect.height() < 4 || text.isEmpty() || !window.rect().contains(rect))
        return std::nullopt;
    // The glyph drawn plainly in its box: the reference, and where its ink lies.
    QImage plain(rect.size(), QImage::Format_ARGB32_Premultiplied);
    plain.fill(Qt::transparent);
    {
        QPainter painter(&plain);
        painter.setFont(glyph->property("font").value<QFont>());
        painter.setPen(Qt::black);
        painter.drawText(plain.rect(), Qt::AlignCenter, text);
    }
    // The part of the box a clipping ancestor lets through (a strip lower than the box, a
    // list's edge), in whole pixels of the box. A glyph whose ink is cut is left out; beyond
    // the clip the window shows something else, which is not looked at.
    const QRectF through = visibleRect(glyph).translated(-rect.topLeft());
    const QRect shown = QRect(QPoint(qCeil(through.left()), qCeil(through.top())),
                              QPoint(qFloor(through.right()) - 1, qFloor(through.bottom()) - 1))
                            .intersected(plain.rect());
    if (shown.width() < 4 || shown.height() < 4)
        return std::nullopt;
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            if (!shown.contains(x, y) && qAlpha(plain.pixel(x, y)) > 32)
                return std::nullopt;
        }
    }
    QImage drawn = window.copy(rect).convertToFormat(QImage::Format_RGB32);
    // The colour around the glyph is its backdrop; ink is what stands out from it towards the
    // glyph's own colour.
    QHash<QRgb, int> edge;
    for (int x = shown.left(); x <= shown.right(); ++x) {
        ++edge[drawn.pixel(x, shown.top())];
        ++edge[drawn.pixel(x, shown.bottom())];
    }
    QRgb backdrop = drawn.pixel(shown.topLeft());
    for (auto it = edge.cbegin(); it != edge.cend(); ++it) {
        if (it.value() > edge.value(backdrop))
            backdrop = it.key();
    }
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            if (!shown.contains(x, y))
                drawn.setPixel(x, y, backdrop);
        }
    }
    // The glyph's colour as the window shows it: a translucent colour or item is blended into
    // the backdrop (the light dividers of a crumb row).
    const QColor own = glyph->property("color").value<QColor>();
    const qreal alpha = own.alphaF() * effectiveOpacity(glyph);
    const auto blend = [&](int ink, int back) { return qRound(back + (ink - back) * alpha); };
    const QRgb colour = qRgb(blend(own.red(), qRed(backdrop)), blend(own.green(), qGreen(backdrop)),
                             blend(own.blue(), qBlue(backdrop)));
    const int contrast = colourDistance(colour, backdrop);
    if (contrast < 60)
        return std::nullopt;
    const QList<bool> seen = inkGrid(drawn, [&](QRgb p) { return colourDistance(p, backdrop) * 2 > contrast; });

    const auto opaque = [](QRgb p) { return qAlpha(p) > 127; };
    const QList<bool> asPlain = inkGrid(plain, opaque);
    const QList<bool> mirrored = inkGrid(plain.mirrored(true, false), opaque);
    if (seen.isEmpty() || asPlain.isEmpty())
        return std::nullopt;

    QFont large = glyph->property("font").value<QFont>();
    large.setPixelSize(96);
    QImage drawing(144, 144, QImage::Format_ARGB32_Premultiplied);
    drawing.fill(Qt::transparent);
    {
        QPainter painter(&drawing);
        painter.setFont(large);
        painter.setPen(Qt::black);
        painter.drawText(drawing.rect(), Qt::AlignCenter, text);
    }
    const std::optional<bool> plainLeft = tipOnTheLeft(drawing);
    if (!plainLeft)
        return std::nullopt;
    const bool left = *plainLeft;
    const int plainMiss = mismatches(seen, asPlain);
    const int mirrorMiss = mismatches(seen, mirrored);
    if (plainMiss * 2 < mirrorMiss)
        return left;
    if (mirrorMiss * 2 < plainMiss)
        return !left;
    return std::nullopt;
}
}  // namespace

QRectF sceneRect(const QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

QRectF visibleRect(const QQuickItem *item)
{
    QRectF rect = sceneRect(item);
    for (const QQuickItem *a = item->parentItem(); a; a = a->parentItem()) {
        if (a->clip())
            rect = rect.intersected(sceneRect(a));
    }
    if (item->window())
        rect = rect.intersected(QRectF(QPointF(0, 0), item->window()->size()));
    return rect;
}

qreal effectiveOpacity(const QQuickItem *item)
{
    qreal o = 1;
    for (const QQuickItem *a = item; a; a = a->parentItem())
        o *= a->opacity();
    return o;
}


QList<QQuickItem *> shownItems(QQuickItem *root)
{
    QList<QQuickItem *> out;
    if (root)
        collect(root, out);
    return out;
}

bool isText(const QQuickItem *item)
{
    return item->inherits("QQuickText") || item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit");
}

bool isEditable(const QQuickItem *item)
{
    return (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit")) && !item->property("readOnly").toBool();
}

QString textOf(const QQuickItem *item)
{
    return item->property("text").toString().trimmed();
}

QRectF inkRect(QQuickItem *text)
{
    const qreal lp = text->property("leftPadding").toReal();
    const qreal rp = text->property("rightPadding").toReal();
    const qreal cw = text->property("contentWidth").toReal();
    const qreal avail = text->width() - lp - rp;
    const int align = text->property("effectiveHorizontalAlignment").toInt();
    qreal x = lp;
    if (align & Qt::AlignRight)
        x = lp + avail - cw;
    else if (align & Qt::AlignHCenter)
        x = lp + (avail - cw) / 2;
    return text->mapRectToScene(QRectF(x, 0, cw, text->height()));
}

QStringList checkRightToLeft(const Screen &screen, const Expectation &expect)
{
    QStringList failures;
    const QList<QQuickItem *> items = shownItems(screen.scope);
    const QRectF band = sceneRect(screen.scope);
    QImage picture;  // the window as drawn, taken once the first glyph is met
    int arrowsRead = 0;

    for (QQuickItem *item : items) {
        // Arrows and chevrons: drawn by the direction-aware glyph only, forward to the left, as
        // the window shows them (read from the pixels where the window draws them).
        if (typeStartsWith(item, "DirectionGlyph")) {
            const bool forward = item->property("direction").toString() == QLatin1String("forward");
            const QString glyph = item->property("name").toString();
            if (!kArrowGlyphs.contains(glyph))
                continue;
            if (picture.isNull())
                picture = item->window()->grabWindow();
            const std::optional<bool> drawnLeft = drawnPointsLeft(picture, item);
            arrowsRead += drawnLeft.has_value();
            if (drawnLeft && *drawnLeft != forward)
                failures << QStringLiteral("%1 (%2) points %3").arg(describe(item), forward ? "forward" : "back",
                                                                     *drawnLeft ? "left" : "right");
            continue;
        }
        if (kArrowGlyphs.contains(item->property("name").toString()) && isIconText(item)) {
            failures << QStringLiteral("%1 draws arrow %2 outside DirectionGlyph")
                            .arg(describe(item), item->property("name").toString());
            continue;
        }
        if (!isText(item) || isIconText(item))
            continue;
        const QString text = textOf(item);
        if (kArrowTexts.contains(text)) {
            failures << QStringLiteral("%1 is an arrow drawn as text").arg(describe(item));
            continue;
        }
        if (insideLeftToRight(item, expect.leftToRight))
            continue;
        // A text wider than what it shows, a wrapped text and every input start at the right.
        const qreal lp = item->property("leftPadding").toReal();
        const qreal rp = item->property("rightPadding").toReal();
        const qreal slack = item->width() - lp - rp - item->property("contentWidth").toReal();
        const bool wrapped = item->property("lineCount").toInt() > 1;
        const bool editable = isEditable(item);
        if ((text.isEmpty() && !editable) || (slack <= 4 && !wrapped && !editable))
            continue;
        if (item->property("effectiveHorizontalAlignment").toInt() == kAlignLeft)
            failures << QStringLiteral("%1 starts at the left").arg(describe(item));
    }

    if (arrowsRead < expect.arrowsRead)
        failures << QStringLiteral("%1 arrows read from the window, %2 expected").arg(arrowsRead).arg(expect.arrowsRead);

    for (const QString &wanted : expect.startTexts) {
        bool found = false;
        for (QQuickItem *item : items) {
            if (!isText(item) || textOf(item) != wanted)
                continue;
            found = true;
            const QRectF ink = inkRect(item);
            if (ink.right() < band.right() - 72)
                failures << QStringLiteral("\"%1\" ends %2 px from the right edge").arg(wanted).arg(band.right() - ink.right());
        }
        if (!found)
            failures << QStringLiteral("\"%1\" is not shown").arg(wanted);
    }

    for (const auto &[name, side] : expect.sides) {
        bool found = false;
        for (QQuickItem *item : items) {
            if (item->objectName() != name)
                continue;
            found = true;
            const qreal centre = sceneRect(item).center().x();
            const bool onRight = centre > band.left() + band.width() * 0.7;
            const bool onLeft = centre < band.left() + band.width() * 0.3;
            if (side == Side::Start && !onRight)
                failures << QStringLiteral("%1 is not at the right (centre %2 of %3..%4)")
                                .arg(name).arg(centre).arg(band.left()).arg(band.right());
            if (side == Side::End && !onLeft)
                failures << QStringLiteral("%1 is not at the left (centre %2 of %3..%4)")
                                .arg(name).arg(centre).arg(band.left()).arg(band.right());
        }
        if (!found)
            failures << QStringLiteral("%1 is not shown").arg(name);
    }

    // A sheet hides the page behind it: an opaque surface under every text of its own.
    if (screen.popup && !expect.frosted) {
        auto *background = qvariant_cast<QQuickItem *>(screen.popup->property("background"));
        const QColor colour = background ? background->property("color").value<QColor>() : QColor();
        if (!background || !background->isVisible() || !colour.isValid() || colour.alphaF() < 1.0
            || effectiveOpacity(background) < 1.0) {
            failures << QStringLiteral("the sheet's surface is not opaque");
        } else {
            const QRectF surface = sceneRect(background).adjusted(-1, -1, 1, 1);
            const QRectF window(QPointF(0, 0), screen.scope->window()->size());
            for (QQuickItem *item : items) {
                // What the window shows of it: a row cut by the window's bottom edge counts.
                if (isText(item) && !textOf(item).isEmpty() && !surface.contains(inkRect(item).intersected(window)))
                    failures << QStringLiteral("%1 lies outside the sheet's surface").arg(describe(item));
            }
        }
    }
    return failures;
}

QStringList checkBounded(const Screen &screen, qreal maxWidth)
{
    QStringList failures;
    QQuickWindow *window = screen.scope->window();
    const qreal width = window->width();
    const QRectF band((width - maxWidth) / 2 - 1, 0, maxWidth + 2, window->height());
    if (screen.popup) {
        const QRectF sheet = sceneRect(screen.scope);
        if (sheet.width() > maxWidth + 1 || sheet.left() < band.left() || sheet.right() > band.right())
            failures << QStringLiteral("the sheet spans %1..%2, beyond the band %3..%4")
                            .arg(sheet.left()).arg(sheet.right()).arg(band.left()).arg(band.right());
    }
    for (QQuickItem *item : shownItems(screen.scope)) {
        const bool control = item->inherits("QQuickControl") && !item->objectName().isEmpty();
        if (!(isText(item) && !textOf(item).isEmpty()) && !control)
            continue;
        const QRectF rect = isText(item) ? inkRect(item) : sceneRect(item);
        if (rect.left() < band.left() || rect.right() > band.right())
            failures << QStringLiteral("%1 spans %2..%3, beyond the band").arg(describe(item)).arg(rect.left()).arg(rect.right());
    }
    return failures;
}

}  // namespace layouttest
