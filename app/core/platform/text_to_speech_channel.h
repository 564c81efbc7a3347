#pragma once

// Client of channel "velmora/text_to_speech":
//   "setLanguage" {language: "fa-IR"} -> 1 | 0 (whether a matching voice exists)
//   "isLanguageAvailable" {language}  -> bool
//   "setSpeechRate" {rate: 0..1, 0.5 normal}  "setVolume" {volume: 0..1}
//   "setPitch" {pitch: 0.5..2.0, 1.0 normal}  "awaitSpeakCompletion" {await: bool}  -> 1
//   "speak" {text} -> 1 | 0 (with await on, answered when speaking has ended)
//   "stop" -> 1
// Events "velmora/text_to_speech/events": {"event": "start"|"completion"|"cancel"|"error",
// "message"?}. Every speak ends with "completion" (after "error" when it failed) or "cancel".

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

#include "core/platform/platform_messenger.h"
#include "core/platform/platform_result.h"
#include "engine/event_channel.h"

namespace velmora::platform {

struct SpeechEvent {
    enum class Kind { Start, Completion, Cancel, Error };
    Kind kind = Kind::Completion;
    QString message;  // Error only
};

class TextToSpeechChannel {
public:
    explicit TextToSpeechChannel(engine::BinaryMessenger *messenger = platform::messenger());

    // Callbacks run on a later turn and never after `context` is destroyed.
    // setLanguage's value: whether the engine has a voice for the language.
    void setLanguage(const QString &language, QObject *context,
                     std::function<void(const PlatformResult<bool> &)> done = {}) const;
    void isLanguageAvailable(const QString &language, QObject *context,
                             std::function<void(const PlatformResult<bool> &)> done) const;
    void setSpeechRate(double rate, QObject *context, std::function<void(const PlatformStatus &)> done = {}) const;
    void setVolume(double volume, QObject *context, std::function<void(const PlatformStatus &)> done = {}) const;
    void setPitch(double pitch, QObject *context, std::function<void(const PlatformStatus &)> done = {}) const;
    void awaitSpeakCompletion(bool await, QObject *context,
                              std::function<void(const PlatformStatus &)> done = {}) const;
    // The value: true when spoken (or stopped on request), false when the engine failed.
    void speak(const QString &text, QObject *context, std::function<void(const PlatformResult<bool> &)> done = {}) const;
    void stop(QObject *context, std::function<void(const PlatformStatus &)> done = {}) const;

    // Calls `onEvent` for each speech event while both the subscription and `context` live.
    std::unique_ptr<engine::EventSubscription> listen(QObject *context,
                                                      std::function<void(const SpeechEvent &)> onEvent) const;

private:
    QPointer<engine::BinaryMessenger> m_messenger;
};

}  // namespace velmora::platform
