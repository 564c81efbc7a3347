#pragma once

#include <QByteArray>
#include <QCborValue>
#include <QString>

#include "engine_export.h"

namespace velmora::engine {

// One call on a method channel: a method name and its encoded arguments.
struct VELMORA_ENGINE_EXPORT MethodCall {
    QString method;
    QCborValue arguments;
};

// What a method call answered. `NotImplemented` is what an unknown channel or method gives.
struct VELMORA_ENGINE_EXPORT MethodResult {
    enum class Kind { Success, Error, NotImplemented };
    Kind kind = Kind::NotImplemented;
    QCborValue value;      // Success
    QString errorCode;     // Error
    QString errorMessage;  // Error
    QCborValue errorDetails;

    bool isSuccess() const { return kind == Kind::Success; }
    bool isError() const { return kind == Kind::Error; }
    bool isNotImplemented() const { return kind == Kind::NotImplemented; }

    static MethodResult success(const QCborValue &value = {});
    static MethodResult error(const QString &code, const QString &message,
                              const QCborValue &details = {});
    static MethodResult notImplemented();
};

// One item of an event stream: an event value, an error, or the end of the stream.
struct VELMORA_ENGINE_EXPORT StreamEvent {
    enum class Kind { Event, Error, End };
    Kind kind = Kind::Event;
    QCborValue value;
    QString errorCode;
    QString errorMessage;
    QCborValue errorDetails;
};

// The wire format of the channels. Everything crossing the messenger is CBOR bytes:
//   call     {"method": text, "args": any}
//   success  [0, value]
//   error    [1, code, message, details]
//   not implemented: an empty message
//   event    [0, value] / [1, code, message, details] / [2] (end of stream)
class VELMORA_ENGINE_EXPORT StandardCodec {
public:
    static QByteArray encodeMethodCall(const MethodCall &call);
    static bool decodeMethodCall(const QByteArray &bytes, MethodCall *call);

    static QByteArray encodeResult(const MethodResult &result);
    static MethodResult decodeResult(const QByteArray &bytes);

    static QByteArray encodeEvent(const StreamEvent &event);
    static bool decodeEvent(const QByteArray &bytes, StreamEvent *event);
};

}  // namespace velmora::engine
