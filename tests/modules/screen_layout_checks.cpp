#include "screen_layout_checks.h"

#include <QQmlProperty>
#include <QSet>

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

QRectF sceneRect(const QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// The part of the item left after its ancestors' clipping, in scene coordinates.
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

}  // namespace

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

    for (QQuickItem *item : items) {
        // Arrows and chevrons: drawn by the direction-aware glyph only, forward to the left.
        if (typeStartsWith(item, "DirectionGlyph")) {
            const bool forward = item->property("direction").toString() == QLatin1String("forward");
            const QString glyph = item->property("name").toString();
            if (!kArrowGlyphs.contains(glyph))
                continue;
            const bool drawnLeft = glyph.endsWith(QLatin1String("_left")) || glyph == QLatin1String("arrow_back");
            if (drawnLeft != forward)
                failures << QStringLiteral("%1 (%2) points %3").arg(describe(item), forward ? "forward" : "back",
                                                                     drawnLeft ? "left" : "right");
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
