/*
 * Turns the payload text of a tapped notification into one pending message and hands it to the
 * screens. Text goes through parseArbitraryPayload, whose result is always a JSON object, then
 * setPending stamps the time, fills the single slot and queues a signal carrying a ready-made view
 * map. A receiver may use the map from the signal or empty the slot with one of the take methods;
 * the signal itself leaves the slot filled. A newer hand-over replaces a message nobody has taken
 * yet.
 */
#include "core/services/push_navigation_service.h"

#include "core/services/api_service.h"

#include <QStringDecoder>
#include <QVariantList>

namespace velmora::services {

using nlohmann::ordered_json;

namespace {

// A non-empty text, else none; a text of blanks still counts as a text.
std::optional<QString> stringOrNull(const ordered_json &map, const char *key)
{
    const auto it = map.find(key);
    if (it == map.end() || !it->is_string())
        return std::nullopt;
    const QString text = QString::fromStdString(it->get<std::string>());
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

int hexValue(QChar c)
{
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return c.unicode() - '0';
    if (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        return c.unicode() - 'a' + 10;
    if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
        return c.unicode() - 'A' + 10;
    return -1;
}

// Percent-decodes a query value as UTF-8 ("+" stays "+"); none when an escape is malformed
// or the bytes are not UTF-8.
std::optional<QString> decodeComponent(const QString &text)
{
    if (!text.contains(QLatin1Char('%')))
        return text;
    QByteArray bytes;
    // Plain characters and escapes are gathered as raw bytes first, because one character may span
    // several escapes: "%C3%A9" gives the bytes C3 and A9, which only together decode to "é".
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('%')) {
            // Keep surrogate pairs together.
            if (c.isHighSurrogate() && i + 1 < text.size()) {
                // Half a surrogate pair has no UTF-8 form, so converting the halves one by one
                // would lose the character. The extra step of i skips the half already used.
                bytes += QString(text.mid(i, 2)).toUtf8();
                ++i;
            } else {
                bytes += QString(c).toUtf8();
            }
            continue;
        }
        // Both digits must exist: in "a%4" the sign is at 1 and the size is 3, so 3 >= 3 rejects
        // it.
        if (i + 2 >= text.size())
            return std::nullopt;
        const int high = hexValue(text.at(i + 1));
        const int low = hexValue(text.at(i + 2));
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes += char(high * 16 + low);
        i += 2;
    }
    // Stateless makes a sequence cut off at the end count as an error instead of being held for a
    // next call. The decoder's call operator is lazy, so the result must be stored as a QString
    // before hasError() is asked.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return decoded;
}

QString optionalTextForm(const std::optional<QString> &text)
{
    return text ? *text : QStringLiteral("null");
}

}  // namespace

QString pushSourceName(PushSource source)
{
    switch (source) {
    case PushSource::LocalTap:
        return QStringLiteral("localTap");
    }
    return {};
}

QString pushSourceTextForm(PushSource source)
{
    return QStringLiteral("PushSource.") + pushSourceName(source);
}

std::optional<QString> PushMessage::id() const
{
    return stringOrNull(data, "id");
}

QString PushMessage::toString() const
{
    return QStringLiteral("PushMessage(title=") + optionalTextForm(title) + QStringLiteral(", body=")
           + optionalTextForm(body) + QStringLiteral(", data=") + velmora::jsonTextForm(data)
           + QStringLiteral(", source=") + pushSourceTextForm(source) + QLatin1Char(')');
}

QString PushMessage::dialogTitle() const
{
    if (title && !title->trimmed().isEmpty())
        return title->trimmed();
    return QStringLiteral("Notification");
}

QString PushMessage::dialogBody() const
{
    if (body && !body->trimmed().isEmpty())
        return body->trimmed();
    // Reached when the body is absent or blank. A payload such as {"body": 42} has no body text,
    // since only strings are lifted out of it, yet its value is still shown here.
    const auto it = data.find("body");
    if (it != data.end())
        return velmora::jsonTextForm(*it).trimmed();
    return {};
}

QString PushMessage::composeSpeechText(const QString &title, const QString &body)
{
    if (!title.isEmpty() && !body.isEmpty())
        return title + QStringLiteral(". ") + body;
    if (!title.isEmpty())
        return title;
    return body;
}

QVariantMap PushMessage::toViewMap() const
{
    QVariantList entries;
    // it.key() is valid only for an object, which setPending ensures; the rows keep the payload's
    // own order.
    for (auto it = data.begin(); it != data.end(); ++it) {
        entries.append(QVariantMap{
            {QStringLiteral("key"), QString::fromStdString(it.key())},
            {QStringLiteral("value"), stringifyPayloadValue(it.value())},
        });
    }
    const QString shownTitle = dialogTitle();
    const QString shownBody = dialogBody();
    const std::optional<QString> messageId = id();
    return {
        {QStringLiteral("title"), title ? QVariant(*title) : QVariant()},
        {QStringLiteral("body"), body ? QVariant(*body) : QVariant()},
        {QStringLiteral("id"), messageId ? QVariant(*messageId) : QVariant()},
        {QStringLiteral("dialogTitle"), shownTitle},
        {QStringLiteral("dialogBody"), shownBody},
        {QStringLiteral("speechText"), composeSpeechText(shownTitle, shownBody).trimmed()},
        {QStringLiteral("entries"), entries},
        {QStringLiteral("receivedAtText"), receivedAtText(receivedAt)},
        {QStringLiteral("sourceName"), pushSourceName(source)},
    };
}

QString stringifyPayloadValue(const ordered_json &value)
{
    if (value.is_null())
        return {};
    return velmora::jsonTextForm(value);
}

QString receivedAtText(const QDateTime &time)
{
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

PushNavigationService::PushNavigationService(QObject *parent) : QObject(parent) {}

// The first caller's thread becomes the service's thread, and queued announcements are delivered
// there, so that thread needs a running event loop.
PushNavigationService &PushNavigationService::I()
{
    // Lives until the process ends, like the screens that listen to it.
    static auto *service = new PushNavigationService;
    return *service;
}

ordered_json PushNavigationService::parseArbitraryPayload(const std::optional<QString> &payload)
{
    if (!payload || payload->trimmed().isEmpty())
        return ordered_json::object();
    const QString text = payload->trimmed();

    ordered_json decoded = parseJsonText(text.toStdString());
    if (decoded.is_object())
        return decoded;

    // Both signs are required: "id=7&title=Hi%21" becomes id "7" and title "Hi!", while "id=7"
    // alone falls through and is kept as body text.
    if (text.contains(QLatin1Char('=')) && text.contains(QLatin1Char('&'))) {
        ordered_json map = ordered_json::object();
        for (const QString &part : text.split(QLatin1Char('&'))) {
            const qsizetype equals = part.indexOf(QLatin1Char('='));
            // Skips parts without "=" and parts with an empty key.
            if (equals <= 0)
                continue;
            const QString raw = part.mid(equals + 1);
            // A malformed escape keeps the value's raw text rather than losing the message.
            const QString value = decodeComponent(raw).value_or(raw);
            // Only values are decoded, keys stay as written. A repeated key keeps its first place
            // but takes the last value.
            map[part.left(equals).toStdString()] = value.toStdString();
        }
        return map;
    }
    // Also takes valid JSON that is no object, so "[1,2]" becomes the body text "[1,2]".
    return ordered_json{{"body", text.toStdString()}};
}

void PushNavigationService::setFromLocalTapPayload(const std::optional<QString> &payload)
{
    const ordered_json map = parseArbitraryPayload(payload);
    setPending(stringOrNull(map, "title"), stringOrNull(map, "body"), map, PushSource::LocalTap);
}

void PushNavigationService::setPending(const std::optional<QString> &title,
                                       const std::optional<QString> &body, const ordered_json &data,
                                       PushSource source)
{
    PushMessage message;
    message.title = title;
    message.body = body;
    message.data = data.is_object() ? data : ordered_json::object();
    message.receivedAt = QDateTime::currentDateTime();
    message.source = source;
    m_pending = message;
    // Built now and captured by value, so each signal describes its own message even if the slot
    // is emptied or refilled before delivery.
    const QVariantMap view = message.toViewMap();
    QMetaObject::invokeMethod(
        this, [this, view] { Q_EMIT messageHandedOver(view); }, Qt::QueuedConnection);
}

std::optional<PushMessage> PushNavigationService::takePending()
{
    std::optional<PushMessage> message = std::move(m_pending);
    // Moving from an optional leaves it engaged, so without the reset hasPending() would stay
    // true.
    m_pending.reset();
    return message;
}

QVariant PushNavigationService::takePendingMessage()
{
    const std::optional<PushMessage> message = takePending();
    return message ? QVariant(message->toViewMap()) : QVariant();
}

void PushNavigationService::handOverLocalTap(const QVariant &payload)
{
    // A null payload still hands over a message: its data is empty and its dialog title is
    // "Notification".
    if (payload.isNull() || !payload.isValid())
        setFromLocalTapPayload(std::nullopt);
    else
        setFromLocalTapPayload(payload.toString());
}

void notificationTapBackground(const std::optional<QString> &payload)
{
    PushNavigationService::I().setFromLocalTapPayload(payload);
}

}  // namespace velmora::services
