#include "core/services/idle_heap_trim.h"

#include <QQuickWindow>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace velmora {

namespace {

qint64 steadyNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

IdleHeapTrim::IdleHeapTrim(QObject *parent, std::chrono::milliseconds quiet, Trim trim)
    : QObject(parent), m_trim(trim ? std::move(trim) : Trim(&IdleHeapTrim::trimHeap)), m_quiet(quiet)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &IdleHeapTrim::quietCheck);
}

void IdleHeapTrim::watch(QQuickWindow *window)
{
    // Emitted on the render thread: only a clock reading and, after a quiet spell, one
    // queued call to this thread.
    connect(window, &QQuickWindow::frameSwapped, this, &IdleHeapTrim::noteFrame, Qt::DirectConnection);
}

void IdleHeapTrim::noteFrame()
{
    m_lastFrameNs.store(steadyNowNs());
    if (!m_armed.exchange(true))
        QMetaObject::invokeMethod(this, &IdleHeapTrim::quietCheck, Qt::QueuedConnection);
}

void IdleHeapTrim::quietCheck()
{
    const auto sinceLastFrame = std::chrono::nanoseconds(steadyNowNs() - m_lastFrameNs.load());
    if (sinceLastFrame < m_quiet) {
        // Frames still come: look again when the last one will be `quiet` old.
        m_timer.start(std::chrono::duration_cast<std::chrono::milliseconds>(m_quiet - sinceLastFrame)
                      + std::chrono::milliseconds(1));
        return;
    }
    // A frame drawn from here on starts the next wait.
    m_armed.store(false);
    // One drawn just before that may have found the wait still armed: wait for quiet again.
    if (std::chrono::nanoseconds(steadyNowNs() - m_lastFrameNs.load()) < m_quiet) {
        if (!m_armed.exchange(true))
            quietCheck();
        return;
    }
    m_trim();
    ++m_trims;
}

void IdleHeapTrim::trimHeap()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace velmora
