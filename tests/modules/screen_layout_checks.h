#pragma once

// Geometric checks of the right-to-left layout of one shown screen (a page, or a sheet or
// dialog over its page), read from item positions in the window: which side texts start on,
// where leading and trailing controls sit, which way arrows point, whether a sheet hides the
// page behind its text, and whether a wide window keeps the content in its bounded band.

#include <QColor>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QStringList>

#include <functional>

namespace layouttest {

enum class Side { Start, End };

struct Expectation {
    // Texts (as shown, trimmed) that start a line: their ink ends near the screen's right edge.
    QStringList startTexts;
    // objectName -> side of the screen the control sits on (Start: the right, End: the left).
    QList<QPair<QString, Side>> sides;
    // objectNames of fields laid out left to right on purpose; their texts are not checked.
    QStringList leftToRight;
    // A dialog that is frosted by design: the page may show through its surface.
    bool frosted = false;
    // At least this many arrows and chevrons are read from the window's pixels (crumb dividers,
    // back rows): a check that saw none of them proves nothing.
    int arrowsRead = 0;
};

struct Screen {
    QQuickItem *scope = nullptr;   // the page, or the sheet's own item
    QObject *popup = nullptr;      // the sheet or dialog, when the screen is one
};

// Every item under `root` that is drawn in the window: visible, not transparent, not empty
// and not clipped away by an ancestor.
QList<QQuickItem *> shownItems(QQuickItem *root);

// The item's rectangle in scene coordinates; the part of it its ancestors' clipping and the
// window leave; its opacity with its ancestors'.
QRectF sceneRect(const QQuickItem *item);
QRectF visibleRect(const QQuickItem *item);
qreal effectiveOpacity(const QQuickItem *item);

// The rectangle of the item's drawn text in scene coordinates (texts, text inputs, edits).
QRectF inkRect(QQuickItem *text);

bool isText(const QQuickItem *item);
bool isEditable(const QQuickItem *item);
QString textOf(const QQuickItem *item);

// The failures of the checks, one line each; empty when the screen is laid out right.
QStringList checkRightToLeft(const Screen &screen, const Expectation &expect);
// At a wide window: every shown text and control lies within the centred band of
// `maxWidth`; a sheet is no wider than it.
QStringList checkBounded(const Screen &screen, qreal maxWidth);

}  // namespace layouttest
