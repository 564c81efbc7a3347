#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>

#include <nlohmann/json.hpp>

#include <optional>

namespace velmora::services {

// Where a handed-over message came from.
enum class PushSource { LocalTap };

QString pushSourceName(PushSource source);      // "localTap"
QString pushSourceTextForm(PushSource source);  // "PushSource.localTap"

// One notification the user tapped, as handed over to the screens. Immutable once built.
struct PushMessage {
    std::optional<QString> title;
    std::optional<QString> body;
    nlohmann::ordered_json data = nlohmann::ordered_json::object();  // the whole payload, in order
    QDateTime receivedAt;
    PushSource source = PushSource::LocalTap;

    // The payload's "id" when it is a non-empty text.
    std::optional<QString> id() const;
    // "PushMessage(title=…, body=…, data={…}, source=PushSource.localTap)"; absent values as null.
    QString toString() const;

    // What the notification dialog shows and reads aloud, fixed when it opens.
    QString dialogTitle() const;  // the trimmed title, else "Notification"
    QString dialogBody() const;   // the trimmed body, else the payload's "body" as text, else ""
    static QString composeSpeechText(const QString &title, const QString &body);

    // The message as the dialog's QML reads it: title, body (null when none), dialogTitle,
    // dialogBody, speechText, entries ([{key, value}] with values as text), receivedAtText,
    // sourceName, id.
    QVariantMap toViewMap() const;
};

// The payload's value as a row shows it: maps and lists in their text form, null as "".
QString stringifyPayloadValue(const nlohmann::ordered_json &value);
// "2025-01-31 14:05:09.123": local date, time and milliseconds.
QString receivedAtText(const QDateTime &time);

// The process-wide hand-off of tapped notifications to the screens: keeps the newest
// message until the main navigation takes it and announces each hand-over with
// `messageHandedOver`, emitted on a later turn of the event loop so that the pending slot is
// already filled when listeners look.
class PushNavigationService : public QObject {
    Q_OBJECT
public:
    static PushNavigationService &I();

    // Payload text (JSON object, "k=v&k2=v2" pairs, or plain text taken as the body).
    static nlohmann::ordered_json parseArbitraryPayload(const std::optional<QString> &payload);

    void setFromLocalTapPayload(const std::optional<QString> &payload);
    void setPending(const std::optional<QString> &title, const std::optional<QString> &body,
                    const nlohmann::ordered_json &data, PushSource source);
    // The pending message, emptying the slot.
    std::optional<PushMessage> takePending();

    // For QML: the pending message as a view map, or null; empties the slot.
    Q_INVOKABLE QVariant takePendingMessage();
    Q_INVOKABLE bool hasPending() const { return m_pending.has_value(); }
    // For QML and tests: hands over a tap's payload as the notification entry point does.
    Q_INVOKABLE void handOverLocalTap(const QVariant &payload);

Q_SIGNALS:
    // Every hand-over; a listener hears only those after it connected.
    void messageHandedOver(const QVariantMap &message);

private:
    explicit PushNavigationService(QObject *parent = nullptr);
    std::optional<PushMessage> m_pending;
};

// The entry point the local-notification service calls for a tapped notification.
void notificationTapBackground(const std::optional<QString> &payload);

}  // namespace velmora::services
