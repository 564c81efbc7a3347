#pragma once

// Moving a pointer over a window as a finger or mouse does, for tests that link Qt Test.

#include <QPointF>
#include <QQuickItem>
#include <QTest>
#include <QWindow>

namespace velmora::testing {

// Draws a finger down a list from `fromY` (in the list's own coordinates) in small steps until
// the list's pull-to-refresh distance passes its mark, then lifts it.
inline void pullPastMark(QWindow *window, QQuickItem *list, qreal fromY)
{
    const QPointF from = list->mapToScene(QPointF(list->width() / 2, fromY));
    QTest::mousePress(window, Qt::LeftButton, {}, from.toPoint());
    QPointF at = from;
    for (int i = 0; i < 80 && list->property("pullDistance").toReal() < 100; ++i) {
        at += QPointF(0, 8);
        QTest::mouseMove(window, at.toPoint(), 16);
    }
    QTest::mouseRelease(window, Qt::LeftButton, {}, at.toPoint(), 16);
}

}  // namespace velmora::testing
