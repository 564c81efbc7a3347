#pragma once

// Tapping a view as a finger or a mouse does, for tests that link Qt Test. A tap sent while a
// page slides in, a sheet rises or the window has not laid itself out lands nowhere (a stack
// takes no input during a transition) or beside its target, so these first wait until nothing
// can swallow it; no test has to remember that wait itself.

#include "support/channel_test_helpers.h"

#include <QPointF>
#include <QString>

class QQuickItem;
class QQuickWindow;

namespace velmora::testing {

// Waits until the window is still: no page stack in it (the navigator's or another) runs a
// transition, no popup is on its way in or out, no dialog is in its first moments (when it
// takes no press), every item is laid out, and a frame has been drawn since. Answers whether that came before the time-out; `why` then says what still ran.
bool waitUntilSteady(QQuickWindow *window, int timeoutMs = kWaitTimeoutMs, QString *why = nullptr);

// Waits until no dialog in the window is in its first moments (when it takes no press), and
// nothing else: for a key that presses, sent at once when no dialog has just opened.
bool waitForDialogsToSettle(QQuickWindow *window, int timeoutMs = kWaitTimeoutMs);

// Taps the middle of `item` once the window is steady (above) and the item is shown, with its
// middle inside the window, standing where it stood one frame earlier (not sliding). Answers
// false, with a warning that says why, when that does not come before the time-out; nothing is
// tapped then. A disabled item is tapped all the same: a test may check that it does nothing.
[[nodiscard]] bool tap(QQuickItem *item, int timeoutMs = kWaitTimeoutMs);

// Taps the window at `point` (in window coordinates) once it is steady: a press outside a
// dialog, on its dimmed background.
[[nodiscard]] bool tapAt(QQuickWindow *window, QPointF point, int timeoutMs = kWaitTimeoutMs);

}  // namespace velmora::testing
