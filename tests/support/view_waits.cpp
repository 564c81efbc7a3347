/*
 * Each wait holds the test until the window's layout, next frame or pictures are ready, bounded by
 * timeoutMs, and reports the outcome as a bool.
 */
#include "support/view_waits.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtQuickTest/quicktest.h>

#include <algorithm>

namespace velmora::testing {

bool waitForPolish(QQuickWindow *window, int timeoutMs)
{
    return QQuickTest::qWaitForPolish(window, timeoutMs);
}

bool waitForFrame(QQuickWindow *window, int timeoutMs)
{
    // The spy listens before update() asks for the frame, so its swap cannot be missed.
    QSignalSpy frame(window, &QQuickWindow::frameSwapped);
    window->update();
    return frame.wait(timeoutMs);
}

namespace {

bool anyPictureLoading(QQuickItem *item)
{
    // Image and AnimatedImage share QQuickImageBase; its status 2 is Image.Loading.
    if (item->inherits("QQuickImageBase") && item->property("status").toInt() == 2)
        return true;
    const QList<QQuickItem *> children = item->childItems();
    // Recurses depth-first and stops at the first loading picture; a childless item yields false.
    return std::any_of(children.begin(), children.end(), anyPictureLoading);
}

}  // namespace

bool waitForPictures(QQuickWindow *window, int timeoutMs)
{
    return waitUntil([window] { return !anyPictureLoading(window->contentItem()); }, timeoutMs);
}

}  // namespace velmora::testing
