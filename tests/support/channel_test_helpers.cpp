#include "support/channel_test_helpers.h"

#include "engine/method_channel.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>

#include <optional>

namespace velmora::testing {

namespace {

// What Qt hands to deleteLater() while a test program tears its last view down (textures,
// items on their way out) waits for a turn of the event loop that never comes once the tests
// have run; the sanitizer build's leak check would report it. It is deleted as the
// application goes instead, so that check reports only what nothing ever deletes.
void deleteDeferredObjectsAtExit()
{
    qAddPostRoutine([] { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); });
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(deleteDeferredObjectsAtExit)

bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(1);
    }
    return true;
}

void allowStrayEffects(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(1);
    }
}

engine::MethodResult callAndWait(engine::BinaryMessenger *messenger, const QString &channel,
                                 const QString &method, const QCborValue &arguments, int timeoutMs)
{
    QObject context;
    auto answer = std::make_shared<std::optional<engine::MethodResult>>();
    engine::MethodChannel(messenger, channel)
        .invokeMethod(method, arguments, &context,
                      [answer](const engine::MethodResult &result) { *answer = result; });
    if (!waitUntil([answer]() { return answer->has_value(); }, timeoutMs))
        return engine::MethodResult::error(QStringLiteral("timeout"),
                                           QStringLiteral("no answer to %1 on %2").arg(method, channel));
    return **answer;
}

EventRecorder::EventRecorder(engine::BinaryMessenger *messenger, const QString &channel)
{
    m_subscription = engine::EventChannel(messenger, channel)
                         .listen(
                             this, [this](const QCborValue &event) { events.append(event); },
                             [this](const QString &code, const QString &) { errorCodes.append(code); });
}

bool EventRecorder::waitForEvents(int count, int timeoutMs)
{
    return waitUntil([this, count]() { return events.size() >= count; }, timeoutMs);
}

}  // namespace velmora::testing
