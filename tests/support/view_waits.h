#pragma once

#include "support/channel_test_helpers.h"

class QQuickWindow;

namespace velmora::testing {

// Waits until no item of the window waits to be laid out (polished): what a test reads or taps
// then sits where the window shows it.
bool waitForPolish(QQuickWindow *window, int timeoutMs = kWaitTimeoutMs);

// Asks the window for a frame and waits until it is drawn.
bool waitForFrame(QQuickWindow *window, int timeoutMs = kWaitTimeoutMs);

// Waits until no picture in the window is still loading. A view is torn down only then: in
// Qt 6.4 an engine destroyed while its picture loader works can crash on the way out.
bool waitForPictures(QQuickWindow *window, int timeoutMs = kWaitTimeoutMs);

}  // namespace velmora::testing
