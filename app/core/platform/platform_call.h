#pragma once

// Shared by the platform clients: one call on a channel, its answer turned into a typed
// PlatformResult. Not for use outside core/platform.

#include <QCborArray>
#include <QCborValue>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include "core/platform/platform_result.h"
#include "engine/method_channel.h"

namespace velmora::platform::detail {

// Reads an answer value into `out`; false when it has the wrong shape.
template <typename T>
using Decoder = bool (*)(const QCborValue &value, T *out);

inline bool anyValue(const QCborValue &, std::monostate *)
{
    return true;
}

inline bool optionalText(const QCborValue &value, std::optional<QString> *out)
{
    if (value.isNull() || value.isUndefined()) {
        out->reset();
        return true;
    }
    if (!value.isString())
        return false;
    *out = value.toString();
    return true;
}

inline bool boolean(const QCborValue &value, bool *out)
{
    if (!value.isBool())
        return false;
    *out = value.toBool();
    return true;
}

// Some plug-ins answer 1 / 0 for yes / no.
inline bool flag(const QCborValue &value, bool *out)
{
    if (value.isInteger()) {
        *out = value.toInteger() != 0;
        return true;
    }
    return boolean(value, out);
}

inline bool textList(const QCborValue &value, QStringList *out)
{
    if (!value.isArray())
        return false;
    QStringList list;
    for (const QCborValue &item : value.toArray()) {
        if (!item.isString())
            return false;
        list.append(item.toString());
    }
    *out = list;
    return true;
}

template <typename T>
PlatformResult<T> toResult(const engine::MethodResult &answer, const QString &channel,
                           const QString &method, Decoder<T> decode)
{
    switch (answer.kind) {
    case engine::MethodResult::Kind::Success: {
        T value{};
        if (!decode(answer.value, &value))
            return PlatformResult<T>::failure(QStringLiteral("bad_reply"),
                                              QStringLiteral("unexpected answer to %1 on %2").arg(method, channel));
        return PlatformResult<T>::success(std::move(value));
    }
    case engine::MethodResult::Kind::Error:
        return PlatformResult<T>::failure(answer.errorCode, answer.errorMessage);
    case engine::MethodResult::Kind::NotImplemented:
        break;
    }
    return PlatformResult<T>::failure(QStringLiteral("not_implemented"),
                                      QStringLiteral("%1 is not available on %2").arg(method, channel));
}

// Calls `method` on `channel`; `done` (may be empty) gets the typed answer on a later turn,
// only while `context` lives.
template <typename T>
void call(engine::BinaryMessenger *messenger, const QString &channel, const QString &method,
          const QCborValue &arguments, QObject *context,
          std::function<void(const PlatformResult<T> &)> done, Decoder<T> decode)
{
    engine::MethodChannel::ResultCallback callback;
    if (done)
        callback = [done = std::move(done), decode, channel, method](const engine::MethodResult &answer) {
            done(toResult<T>(answer, channel, method, decode));
        };
    engine::MethodChannel(messenger, channel).invokeMethod(method, arguments, context, std::move(callback));
}

}  // namespace velmora::platform::detail
