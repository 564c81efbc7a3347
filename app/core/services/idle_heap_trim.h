#pragma once

#include <QObject>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>

class QQuickWindow;

namespace velmora {

// Gives the heap memory the program has freed back to the system once its window has drawn
// nothing for a moment: after a list has grown, a page has closed or pictures were dropped,
// the allocator keeps the freed pages for later use, and a program at rest would hold them
// for good. A drawn frame only counts (from any thread, the render thread included); the
// first frame after a quiet spell starts a single-shot wait, so a program at rest is never
// woken by it.
class IdleHeapTrim : public QObject
{
public:
    using Trim = std::function<void()>;

    // `trim` gives the memory back (the C library's trim by default); `quiet` is how long no
    // frame must be drawn first.
    explicit IdleHeapTrim(QObject *parent = nullptr,
                          std::chrono::milliseconds quiet = std::chrono::milliseconds(1000),
                          Trim trim = {});

    // Counts every frame `window` draws.
    void watch(QQuickWindow *window);
    // A frame was drawn; safe from any thread.
    void noteFrame();

    // How often the memory was given back, and whether a wait for quiet is under way.
    int trims() const { return m_trims; }
    bool waiting() const { return m_timer.isActive(); }

    // Hands the freed heap pages of every allocator arena back to the system.
    static void trimHeap();

private:
    void quietCheck();

    QTimer m_timer;
    Trim m_trim;
    std::chrono::milliseconds m_quiet;
    std::atomic<bool> m_armed{false};
    // When the last frame was drawn, in nanoseconds of the steady clock.
    std::atomic<qint64> m_lastFrameNs{0};
    int m_trims = 0;
};

}  // namespace velmora
