/*
 * Turns method calls, their results and stream events into CBOR bytes and back. A call is a map
 * with the keys "method" and "args"; results and events are arrays whose first element is an
 * integer tag that settles how the rest is read. Tags and positions are literals in both
 * directions, so an encoder and its decoder have to change together. The decoders accept longer
 * arrays and ignore the extra elements.
 */
#include "codec.h"

#include <QCborArray>
#include <QCborMap>

namespace velmora::engine {

MethodResult MethodResult::success(const QCborValue &value)
{
    MethodResult r;
    r.kind = Kind::Success;
    r.value = value;
    return r;
}

MethodResult MethodResult::error(const QString &code, const QString &message, const QCborValue &details)
{
    MethodResult r;
    r.kind = Kind::Error;
    r.errorCode = code;
    r.errorMessage = message;
    r.errorDetails = details;
    return r;
}

MethodResult MethodResult::notImplemented()
{
    // Relies on the kind a default-constructed MethodResult starts with.
    return MethodResult{};
}

QByteArray StandardCodec::encodeMethodCall(const MethodCall &call)
{
    QCborMap map;
    map.insert(QStringLiteral("method"), call.method);
    map.insert(QStringLiteral("args"), call.arguments);
    return QCborValue(map).toCbor();
}

bool StandardCodec::decodeMethodCall(const QByteArray &bytes, MethodCall *call)
{
    QCborParserError error;
    const QCborValue value = QCborValue::fromCbor(bytes, &error);
    if (error.error != QCborError::NoError || !value.isMap())
        return false;
    const QCborMap map = value.toMap();
    const QCborValue method = map.value(QStringLiteral("method"));
    if (!method.isString())
        return false;
    // The output is written only after the checks, so a failed decode leaves the caller's object
    // as it was. A missing "args" is no failure: the arguments then become an undefined value.
    call->method = method.toString();
    call->arguments = map.value(QStringLiteral("args"));
    return true;
}

QByteArray StandardCodec::encodeResult(const MethodResult &result)
{
    switch (result.kind) {
    case MethodResult::Kind::Success:
        return QCborValue(QCborArray{0, result.value}).toCbor();
    case MethodResult::Kind::Error:
        return QCborValue(QCborArray{1, result.errorCode, result.errorMessage, result.errorDetails})
            .toCbor();
    // This kind has no tag: it travels as empty bytes, the same answer BinaryMessenger gives for a
    // channel without a handler, so the sender sees both cases alike.
    case MethodResult::Kind::NotImplemented:
        break;
    }
    return {};
}

MethodResult StandardCodec::decodeResult(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return MethodResult::notImplemented();
    QCborParserError error;
    const QCborValue value = QCborValue::fromCbor(bytes, &error);
    if (error.error != QCborError::NoError || !value.isArray())
        return MethodResult::error(QStringLiteral("codec"), QStringLiteral("malformed reply"));
    const QCborArray array = value.toArray();
    // An empty array or a non-numeric first element yields -1, which matches no tag. The size
    // counts too: [0, 5] succeeds with 5, while [0] alone ends as malformed.
    const qint64 tag = array.at(0).toInteger(-1);
    if (tag == 0 && array.size() >= 2)
        return MethodResult::success(array.at(1));
    if (tag == 1 && array.size() >= 3)
        return MethodResult::error(array.at(1).toString(), array.at(2).toString(), array.at(3));
    return MethodResult::error(QStringLiteral("codec"), QStringLiteral("malformed reply"));
}

QByteArray StandardCodec::encodeEvent(const StreamEvent &event)
{
    switch (event.kind) {
    case StreamEvent::Kind::Event:
        return QCborValue(QCborArray{0, event.value}).toCbor();
    case StreamEvent::Kind::Error:
        return QCborValue(QCborArray{1, event.errorCode, event.errorMessage, event.errorDetails})
            .toCbor();
    case StreamEvent::Kind::End:
        // The tag is the whole content, two bytes in all: 0x81 for an array of one, then 0x02.
        return QCborValue(QCborArray{2}).toCbor();
    }
    return {};
}

bool StandardCodec::decodeEvent(const QByteArray &bytes, StreamEvent *event)
{
    QCborParserError error;
    const QCborValue value = QCborValue::fromCbor(bytes, &error);
    if (error.error != QCborError::NoError || !value.isArray())
        return false;
    const QCborArray array = value.toArray();
    // Only the fields of the decoded kind are written, so a reused event keeps its earlier values
    // in the others; look at the kind before reading them.
    switch (array.at(0).toInteger(-1)) {
    case 0:
        if (array.size() < 2)
            return false;
        event->kind = StreamEvent::Kind::Event;
        event->value = array.at(1);
        return true;
    case 1:
        if (array.size() < 3)
            return false;
        event->kind = StreamEvent::Kind::Error;
        event->errorCode = array.at(1).toString();
        event->errorMessage = array.at(2).toString();
        event->errorDetails = array.at(3);
        return true;
    case 2:
        event->kind = StreamEvent::Kind::End;
        return true;
    default:
        return false;
    }
}

}  // namespace velmora::engine
