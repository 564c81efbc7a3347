#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <utility>

namespace velmora::secure_call {

// The failure code of a secure-store call that ran out of time.
inline const QString kTimeoutCode = QStringLiteral("timeout");

// Runs one secure-store call, `call(answer)`, within `limit`: a keyring waiting on its own
// password prompt holds a call for as long as the prompt stays open. `done` gets the call's
// answer, or a kTimeoutCode failure once the limit has passed; an answer that comes after
// that goes to `late` instead (when given). Nothing runs once `context` is gone.
template <typename R>
void withinLimit(QObject *context, std::chrono::milliseconds limit,
                 std::function<void(std::function<void(const R &)>)> call,
                 std::function<void(const R &)> done, std::function<void(const R &)> late = {})
{
    auto settled = std::make_shared<bool>(false);
    // The limit's timer ends with the answer: every request reads the session token through
    // here, and a call answered in time leaves nothing waiting out the limit behind it. A
    // child of `context`, it goes with it.
    QPointer<QTimer> timer = new QTimer(context);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, timer, [settled, done, timer] {
        timer->deleteLater();
        if (std::exchange(*settled, true))
            return;
        done(R::failure(kTimeoutCode, QStringLiteral("the secure store did not answer in time")));
    });
    timer->start(limit);
    call([settled, done, late, timer](const R &answer) {
        if (timer) {
            timer->stop();
            timer->deleteLater();
        }
        if (std::exchange(*settled, true)) {
            if (late)
                late(answer);
            return;
        }
        done(answer);
    });
}

}  // namespace velmora::secure_call
