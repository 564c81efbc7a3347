#include "support/view_waits.h"

#include <QQuickWindow>
#include <QSignalSpy>
#include <QtQuickTest/quicktest.h>

namespace velmora::testing {

bool waitForPolish(QQuickWindow *window, int timeoutMs)
{
    return QQuickTest::qWaitForPolish(window, timeoutMs);
}

bool waitForFrame(QQuickWindow *window, int timeoutMs)
{
    QSignalSpy frame(window, &QQuickWindow::frameSwapped);
    window->update();
    return frame.wait(timeoutMs);
}

}  // namespace velmora::testing
