/*
 * Turns one push event into protobuf bytes with nanopb. The texts are first copied into the fixed
 * arrays of the generated struct, which is then encoded into a buffer cut to the length used. A
 * text that does not fit or a failed encoding gives an empty array.
 */
#include "plugins/push_messaging/push_event_upload.h"

#include "push_event_upload.pb.h"

#include <pb_encode.h>

#include <cstring>

namespace {

// Copies UTF-8 text into a fixed, zero-terminated field; false when it does not fit.
template <std::size_t N>
bool copyText(char (&field)[N], const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // Counts bytes, not characters, and keeps one for the terminator: with N = 64, 63 bytes fit
    // and 64 are refused.
    if (utf8.size() >= static_cast<qsizetype>(N))
        return false;
    std::memcpy(field, utf8.constData(), static_cast<std::size_t>(utf8.size()));
    field[utf8.size()] = '\0';
    return true;
}

}  // namespace

QByteArray encodePushEventUpload(const QString &eventName, qint64 timestampMs,
                                 const QString &messageId)
{
    // Breaks the build when the generated field sizes and the limits in the header drift apart.
    static_assert(sizeof(velmora_push_PushEventUpload::event_name) == kPushEventNameMaxBytes + 1);
    static_assert(sizeof(velmora_push_PushEventUpload::message_id) == kPushMessageIdMaxBytes + 1);

    velmora_push_PushEventUpload message = velmora_push_PushEventUpload_init_zero;
    if (!copyText(message.event_name, eventName) || !copyText(message.message_id, messageId))
        return {};
    message.timestamp_ms = timestampMs;

    QByteArray bytes(velmora_push_PushEventUpload_size, Qt::Uninitialized);
    pb_ostream_t stream =
        pb_ostream_from_buffer(reinterpret_cast<pb_byte_t *>(bytes.data()), bytes.size());
    if (!pb_encode(&stream, velmora_push_PushEventUpload_fields, &message))
        return {};
    bytes.truncate(static_cast<qsizetype>(stream.bytes_written));
    return bytes;
}
