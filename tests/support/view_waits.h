#pragma once

#include "support/channel_test_helpers.h"

class QQuickWindow;

namespace velmora::testing {

// Waits until no item of the window waits to be laid out (polished): what a test reads or taps
// then sits where the window shows it.
bool waitForPolish(QQuickWindow *window, int timeoutMs = kWaitTimeoutMs);

// Asks the window for a frame and waits until it is drawn.
bool waitForFrame(QQuickWindow *window, int timeoutMs = kWaitTimeoutMs);

}  // namespace velmora::testing
