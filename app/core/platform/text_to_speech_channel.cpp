/*
 * Drives the platform's speech engine through one method channel and turns its event stream into
 * typed SpeechEvent values. Calls go out with their own argument map and report through `done`;
 * progress of the speech itself arrives separately, through listen. Language, rate, volume, pitch
 * and the await mode are not remembered here, so nothing in this object can tell what was last
 * set.
 */
#include "core/platform/text_to_speech_channel.h"

#include "core/platform/platform_call.h"

#include <QCborMap>

#include <optional>

namespace velmora::platform {

namespace {

const QString kChannel = QStringLiteral("velmora/text_to_speech");

// Gives nullopt for an event it does not know, which listen then drops. Names match exactly, so
// "Start" is not recognised.
std::optional<SpeechEvent> speechEvent(const QCborValue &value)
{
    static const QHash<QString, SpeechEvent::Kind> kinds = {
        {QStringLiteral("start"), SpeechEvent::Kind::Start},
        {QStringLiteral("completion"), SpeechEvent::Kind::Completion},
        {QStringLiteral("cancel"), SpeechEvent::Kind::Cancel},
        {QStringLiteral("error"), SpeechEvent::Kind::Error},
    };
    // A value that is no map becomes an empty one; its event name then reads as an empty string,
    // finds no kind and ends in nullopt.
    const QCborMap map = value.toMap();
    const auto kind = kinds.constFind(map.value(QStringLiteral("event")).toString());
    if (kind == kinds.constEnd())
        return std::nullopt;
    // The message is copied whatever the kind, and is empty when the event has none.
    return SpeechEvent{kind.value(), map.value(QStringLiteral("message")).toString()};
}

}  // namespace

TextToSpeechChannel::TextToSpeechChannel(engine::BinaryMessenger *messenger) : m_messenger(messenger) {}

void TextToSpeechChannel::setLanguage(const QString &language, QObject *context,
                                      std::function<void(const PlatformResult<bool> &)> done) const
{
    detail::call<bool>(m_messenger, kChannel, QStringLiteral("setLanguage"),
                       QCborMap{{QStringLiteral("language"), language}}, context, std::move(done), detail::flag);
}

void TextToSpeechChannel::isLanguageAvailable(const QString &language, QObject *context,
                                              std::function<void(const PlatformResult<bool> &)> done) const
{
    detail::call<bool>(m_messenger, kChannel, QStringLiteral("isLanguageAvailable"),
                       QCborMap{{QStringLiteral("language"), language}}, context, std::move(done), detail::flag);
}

void TextToSpeechChannel::setSpeechRate(double rate, QObject *context,
                                        std::function<void(const PlatformStatus &)> done) const
{
    // The rate goes out unclamped, so keeping it within the channel's range is up to the caller.
    // The same holds for volume and pitch.
    detail::call<std::monostate>(m_messenger, kChannel, QStringLiteral("setSpeechRate"),
                                 QCborMap{{QStringLiteral("rate"), rate}}, context, std::move(done),
                                 detail::anyValue);
}

void TextToSpeechChannel::setVolume(double volume, QObject *context,
                                    std::function<void(const PlatformStatus &)> done) const
{
    detail::call<std::monostate>(m_messenger, kChannel, QStringLiteral("setVolume"),
                                 QCborMap{{QStringLiteral("volume"), volume}}, context, std::move(done),
                                 detail::anyValue);
}

void TextToSpeechChannel::setPitch(double pitch, QObject *context,
                                   std::function<void(const PlatformStatus &)> done) const
{
    // Pitch and rate use different scales: 1.0 is the normal pitch, whereas 0.5 is the normal rate
    // and here the lowest pitch of the range.
    detail::call<std::monostate>(m_messenger, kChannel, QStringLiteral("setPitch"),
                                 QCborMap{{QStringLiteral("pitch"), pitch}}, context, std::move(done),
                                 detail::anyValue);
}

void TextToSpeechChannel::awaitSpeakCompletion(bool await, QObject *context,
                                               std::function<void(const PlatformStatus &)> done) const
{
    // This changes when a speak is answered, not whether its events are sent.
    detail::call<std::monostate>(m_messenger, kChannel, QStringLiteral("awaitSpeakCompletion"),
                                 QCborMap{{QStringLiteral("await"), await}}, context, std::move(done),
                                 detail::anyValue);
}

void TextToSpeechChannel::speak(const QString &text, QObject *context,
                                std::function<void(const PlatformResult<bool> &)> done) const
{
    // Without await on, the answer does not mark the end of the speech; a caller who needs that
    // follows the events from listen.
    detail::call<bool>(m_messenger, kChannel, QStringLiteral("speak"), QCborMap{{QStringLiteral("text"), text}},
                       context, std::move(done), detail::flag);
}

void TextToSpeechChannel::stop(QObject *context, std::function<void(const PlatformStatus &)> done) const
{
    // A speak cut short by this still reports true to its own callback, since stopping on request
    // is no engine failure.
    detail::call<std::monostate>(m_messenger, kChannel, QStringLiteral("stop"), {}, context, std::move(done),
                                 detail::anyValue);
}

std::unique_ptr<engine::EventSubscription>
TextToSpeechChannel::listen(QObject *context, std::function<void(const SpeechEvent &)> onEvent) const
{
    return engine::EventChannel(m_messenger, kChannel + QStringLiteral("/events"))
        .listen(context, [onEvent = std::move(onEvent)](const QCborValue &value) {
            // Unknown events are skipped without an error, and an empty `onEvent` is tolerated.
            if (const auto event = speechEvent(value); event && onEvent)
                onEvent(*event);
        });
}

}  // namespace velmora::platform
