/*
 * Drives the platform's speech engine through a chain of asynchronous calls, each started from the
 * reply to the one before. Speaking first makes sure the set-up has run, stops an utterance known
 * to be under way, and then sends the text. The speaking flag follows the engine's events, with
 * failed or stopped calls clearing it as well. Callbacks passed in are carried along the chain by
 * copy and run at its end, whether or not the engine succeeded.
 */
#include "core/tts/tts_service.h"

#include "core/platform/platform_messenger.h"

#include <QLoggingCategory>

// Debug and info lines are off unless QT_LOGGING_RULES turns them on; warnings are shown.
namespace {
Q_LOGGING_CATEGORY(lcTts, "velmora.tts", QtWarningMsg)
}  // namespace

namespace velmora::tts {

namespace {

const QString kLanguage = QStringLiteral("fa-IR");
constexpr double kSpeechRate = 0.45;
constexpr double kPitch = 1.0;
constexpr double kVolume = 1.0;

template <typename Result>
QString errorText(const Result &result)
{
    // Falls back to the code so that a failure without a message still leaves something in the
    // log.
    return result.errorMessage.isEmpty() ? result.errorCode : result.errorMessage;
}

}  // namespace

TtsService &TtsService::instance()
{
    // Created on first use, after the entry point has set the application's messenger, and
    // kept until the process ends.
    static auto *service = new TtsService();
    return *service;
}

TtsService::TtsService(engine::BinaryMessenger *messenger, QObject *parent)
    : QObject(parent), m_messenger(messenger), m_ownMessenger(messenger != nullptr)
{
}

platform::TextToSpeechChannel TtsService::channel() const
{
    // Built anew for each call, so a later change of the application's messenger is picked up. The
    // flag, not the pointer, decides: a messenger passed in and since destroyed gives null here
    // rather than a switch to the application's one.
    return platform::TextToSpeechChannel(m_ownMessenger ? m_messenger.data() : platform::messenger());
}

void TtsService::resetForTesting()
{
    m_events.reset();
    m_initialized = false;
    m_isSpeaking = false;
}

TtsService::~TtsService() = default;

void TtsService::init(Done done)
{
    if (m_initialized) {
        if (done)
            done();
        return;
    }
    runSetUpStep(0, std::move(done));
}

// The set-up calls run one after another; a failing one is logged and the next runs anyway.
void TtsService::runSetUpStep(int step, Done done)
{
    // Holds its own copy of `done`, as it outlives this call inside the reply handler. Step 4
    // leads to step 5, which has no case and so falls through to the finishing code.
    auto next = [this, step, done](const QString &failureText, bool ok, const QString &error) {
        if (!ok)
            qCDebug(lcTts).noquote() << failureText + error;
        runSetUpStep(step + 1, done);
    };
    switch (step) {
    case 0:
        channel().setLanguage(kLanguage, this, [next](const platform::PlatformResult<bool> &r) {
            next(QStringLiteral("[TTS] setLanguage failed: "), r.ok, errorText(r));
        });
        return;
    case 1:
        channel().setSpeechRate(kSpeechRate, this, [next](const platform::PlatformStatus &r) {
            next(QStringLiteral("[TTS] setSpeechRate failed: "), r.ok, errorText(r));
        });
        return;
    case 2:
        channel().setPitch(kPitch, this, [next](const platform::PlatformStatus &r) {
            next(QStringLiteral("[TTS] setPitch failed: "), r.ok, errorText(r));
        });
        return;
    case 3:
        channel().setVolume(kVolume, this, [next](const platform::PlatformStatus &r) {
            next(QStringLiteral("[TTS] setVolume failed: "), r.ok, errorText(r));
        });
        return;
    case 4:
        // With waiting on, the reply to a speak call comes at the end of the utterance, which is
        // what lets speak() report its finish from that reply.
        channel().awaitSpeakCompletion(true, this, [next](const platform::PlatformStatus &r) {
            next(QStringLiteral("[TTS] awaitSpeakCompletion not supported: "), r.ok, errorText(r));
        });
        return;
    default:
        break;
    }
    // Listening starts before `done` runs, because `done` may speak at once and the Start event of
    // that speech must be heard.
    installEventHandlers();
    // Calls to init() that overlap each run the whole chain; this test lets only the first to
    // arrive announce the change.
    if (!m_initialized) {
        m_initialized = true;
        Q_EMIT initializedChanged();
    }
    qCDebug(lcTts).noquote() << "[TTS] initialized | web=false ios=false android=false lang=fa-IR";
    if (done)
        done();
}

void TtsService::installEventHandlers()
{
    // The subscription is held in the member; a repeated set-up replaces the earlier one.
    m_events = channel().listen(this, [this](const platform::SpeechEvent &event) {
        switch (event.kind) {
        case platform::SpeechEvent::Kind::Start:
            setSpeaking(true);
            break;
        case platform::SpeechEvent::Kind::Completion:
        case platform::SpeechEvent::Kind::Cancel:
            setSpeaking(false);
            break;
        case platform::SpeechEvent::Kind::Error:
            setSpeaking(false);
            qCDebug(lcTts).noquote() << QStringLiteral("[TTS] error: ") + event.message;
            break;
        }
    });
}

void TtsService::setSpeaking(bool speaking)
{
    // A stop can clear the flag twice, by its reply and by the Cancel event; views are told once.
    if (m_isSpeaking == speaking)
        return;
    m_isSpeaking = speaking;
    Q_EMIT isSpeakingChanged();
}

void TtsService::speak(const QString &text, Done done)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        if (done)
            done();
        return;
    }
    if (!m_initialized) {
        // The set-up goes on past failed steps, so the text is still sent to the engine
        // afterwards.
        init([this, trimmed, done] { speakNow(trimmed, done); });
        return;
    }
    speakNow(trimmed, std::move(done));
}

void TtsService::speakNow(const QString &text, Done done)
{
    auto say = [this, text, done] {
        channel().speak(text, this, [this, done](const platform::PlatformResult<bool> &result) {
            if (!result.ok) {
                setSpeaking(false);
                qCDebug(lcTts).noquote() << QStringLiteral("[TTS] speak failed: ") + errorText(result);
            }
            if (done)
                done();
        });
    };
    // The flag turns true only with the engine's Start event, so a text sent before that event
    // goes out without a stop.
    if (!m_isSpeaking) {
        say();
        return;
    }
    // A new text replaces the one being read.
    channel().stop(this, [this, say](const platform::PlatformStatus &result) {
        if (!result.ok)
            qCDebug(lcTts).noquote() << QStringLiteral("[TTS] stop before speak failed: ") + errorText(result);
        // Cleared even when the stop failed, so the Start of the new text counts as a change and
        // is signalled.
        setSpeaking(false);
        say();
    });
}

void TtsService::stop(Done done)
{
    channel().stop(this, [this, done](const platform::PlatformStatus &result) {
        if (!result.ok)
            qCDebug(lcTts).noquote() << QStringLiteral("[TTS] stop failed: ") + errorText(result);
        setSpeaking(false);
        if (done)
            done();
    });
}

void TtsService::speakFor(QObject *requester, const QString &text)
{
    // The guard turns null if the requester is destroyed meanwhile: the signal is then dropped,
    // but the speech itself is not stopped.
    QPointer<QObject> guard(requester);
    speak(text, [this, guard] {
        if (guard)
            Q_EMIT speakFinished(guard);
    });
}

void TtsService::stopFor(QObject *requester)
{
    QPointer<QObject> guard(requester);
    stop([this, guard] {
        if (guard)
            Q_EMIT stopFinished(guard);
    });
}

}  // namespace velmora::tts
