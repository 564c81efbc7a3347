#pragma once

#include <QByteArray>
#include <QString>

// Longest texts (UTF-8 bytes) an event upload can carry.
inline constexpr int kPushEventNameMaxBytes = 63;
inline constexpr int kPushMessageIdMaxBytes = 127;

// Encodes one push event report (the PushEventUpload message of push_event_upload.proto).
// Answers an empty array when a text is longer than its field allows, so a report is never
// sent with a silently cut message id.
QByteArray encodePushEventUpload(const QString &eventName, qint64 timestampMs,
                                 const QString &messageId);
