#pragma once

// Channel "velmora/text_to_speech"
//   "setLanguage"          {language: "fa-IR"}  -> 1 when the engine has a matching voice
//                                                  locale (and switched to it), else 0; before
//                                                  the engine exists, 1: the language is kept
//                                                  and matched when the engine is created
//   "isLanguageAvailable"  {language}            -> bool
//   "setSpeechRate"        {rate: 0..1}          -> 1
//   "setVolume"            {volume: 0..1}        -> 1
//   "setPitch"             {pitch: 0.5..2.0}     -> 1
//   "awaitSpeakCompletion" {await: bool}         -> 1
//   "speak"                {text}                -> 1 on success, 0 on failure; with await on the
//                                                  answer comes when speaking has ended,
//                                                  otherwise as soon as speaking was started
//   "stop"                                       -> 1
// Events "velmora/text_to_speech/events": maps {"event": "start"|"completion"|"cancel"|"error",
// "message"?: text (errors only)}.
// Every speak ends: with "completion" after speaking, with "cancel" when stopped (or replaced by
// a newer speak; its awaited answer is then 1), or with "error" followed by "completion" when
// the engine fails, is in its error state, has no audio device or does not react in time
// (the awaited answer is then 0).
//
// Scales: the channel's rate is 0..1 with 0.5 the normal speed, its pitch 0.5..2.0 with 1.0
// the normal pitch; Qt takes both as -1..1 with 0 normal:
//   qtRate  = clamp((rate - 0.5) * 2, -1, 1)
//   qtPitch = clamp(pitch - 1.0, -1, 1)
// Volume is 0..1 on both sides.
//
// The speech engine (and with it the audio back-end) is created on the first call that needs
// it (speak, isLanguageAvailable), not by the settings calls of the set-up at start: loading it
// is slow, takes some 10 MB, and failing to set it up (no voice, no audio device) is normal on
// a desktop. The settings are kept and given to the engine when it is created.

#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <optional>

#include "engine/event_channel.h"
#include "engine/method_channel.h"

class QTextToSpeech;

namespace velmora::engine {
class BinaryMessenger;
class PluginRegistrar;
}

class TextToSpeechPlugin : public QObject {
    Q_OBJECT
public:
    static void registerWithRegistrar(velmora::engine::PluginRegistrar *registrar);

    explicit TextToSpeechPlugin(velmora::engine::BinaryMessenger *messenger, QObject *parent = nullptr);
    ~TextToSpeechPlugin() override;

    static double toQtRate(double rate);
    static double toQtPitch(double pitch);

    // The available locale that serves `language` (BCP 47 such as "fa-IR" or "fa"): the same
    // language and territory, else the same language.
    static std::optional<QLocale> matchLocale(const QString &language, const QList<QLocale> &available);

private:
    struct Utterance {
        std::optional<velmora::engine::MethodResponder> awaiting;
        bool started = false;
        int speakingTimeoutMs = 0;
    };

    void handle(const velmora::engine::MethodCall &call,
                const velmora::engine::MethodResponder &responder);
    void speak(const QString &text, const velmora::engine::MethodResponder &responder);
    QTextToSpeech *engine();
    void createEngine();
    void onStateChanged(int state);
    void finish(bool spoken, const QString &failure = {});
    void cancelCurrent();
    void sendEvent(const QString &event, const QString &message = {});

    std::optional<velmora::engine::EventSink> m_sink;
    QTextToSpeech *m_tts = nullptr;
    std::optional<Utterance> m_current;
    QTimer m_watchdog;
    bool m_awaitCompletion = false;
    double m_qtRate = 0.0;
    double m_qtPitch = 0.0;
    double m_volume = 1.0;
    std::optional<QLocale> m_locale;
    std::optional<QString> m_wantedLanguage;
};
