#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include "engine/binary_messenger.h"

#include <functional>
#include <memory>

#include "core/platform/text_to_speech_channel.h"

namespace velmora::engine {
class BinaryMessenger;
class EventSubscription;
}  // namespace velmora::engine

namespace velmora::tts {

// The process-wide reader-aloud over the platform's text-to-speech engine, set up once for
// Persian speech. Every engine failure is logged and absorbed: no operation reports an error
// to its caller, and every `done` runs once the operation has finished.
class TtsService : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isSpeaking READ isSpeaking NOTIFY isSpeakingChanged)
    Q_PROPERTY(bool initialized READ initialized NOTIFY initializedChanged)
public:
    using Done = std::function<void()>;

    // The one instance, over the application's messenger.
    static TtsService &instance();

    // The application uses instance(), which follows the application's messenger; tests may
    // build their own over a test messenger.
    explicit TtsService(engine::BinaryMessenger *messenger = nullptr, QObject *parent = nullptr);
    ~TtsService() override;

    bool isSpeaking() const { return m_isSpeaking; }
    bool initialized() const { return m_initialized; }

    // Sets the engine up once (language, rate, pitch, volume, waiting for completion);
    // later calls finish at once.
    void init(Done done = {});
    // Speaks the trimmed text; finishes when the utterance ended, was stopped or failed.
    // Blank text does nothing (and does not set the engine up).
    void speak(const QString &text, Done done = {});
    // Stops any speech.
    void stop(Done done = {});

    // For views: the same operations, announcing their end with the signals below for
    // `requester`, and only while `requester` is alive.
    Q_INVOKABLE void speakFor(QObject *requester, const QString &text);
    Q_INVOKABLE void stopFor(QObject *requester);

    // Forgets the set-up and the speaking state (tests only).
    void resetForTesting();

Q_SIGNALS:
    void isSpeakingChanged();
    void initializedChanged();
    void speakFinished(QObject *requester);
    void stopFinished(QObject *requester);

private:
    void runSetUpStep(int step, Done done);
    void installEventHandlers();
    void setSpeaking(bool speaking);
    void speakNow(const QString &text, Done done);

    platform::TextToSpeechChannel channel() const;

    QPointer<engine::BinaryMessenger> m_messenger;
    bool m_ownMessenger = false;
    std::unique_ptr<engine::EventSubscription> m_events;
    bool m_initialized = false;
    bool m_isSpeaking = false;
};

}  // namespace velmora::tts
