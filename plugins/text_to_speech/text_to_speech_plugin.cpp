/*
 * Turns method calls into speech and reports its progress as events. Settings are stored first and
 * pushed into the engine only if one exists, so the engine is not built until a speak or a
 * language query needs it, and a rebuilt one gets the same settings. One utterance at a time lives
 * in m_current; engine signals and the watchdog act on it, and it ends through either finish() or
 * cancelCurrent(). Both clear it before they report, which is what makes late or repeated engine
 * signals harmless.
 */
#include "plugins/text_to_speech/text_to_speech_plugin.h"

#include "engine/plugin_registry.h"

#include <QCborMap>
#include <QTextToSpeech>

#include <algorithm>

using velmora::engine::BinaryMessenger;
using velmora::engine::EventChannel;
using velmora::engine::EventSink;
using velmora::engine::MethodCall;
using velmora::engine::MethodChannel;
using velmora::engine::MethodResponder;

namespace {

// An engine that has not begun speaking this long after being asked never will.
constexpr int kStartTimeoutMs = 5000;
// Speaking may take long; this bound only catches an engine stuck in its speaking state.
int speakingBoundMs(const QString &text)
{
    // 50 characters give 10000 + 200 * 50 = 20000 ms. The length is capped before the cast, so the
    // largest result, 20010000, still fits an int.
    return 10000 + 200 * static_cast<int>(std::min<qsizetype>(text.size(), 100000));
}

// An integer counts as a number too, so a rate sent as 1 works like 1.0; a missing key or another
// type gives nullopt.
std::optional<double> number(const QCborMap &args, const QString &key)
{
    const QCborValue value = args.value(key);
    if (!value.isDouble() && !value.isInteger())
        return std::nullopt;
    return value.toDouble();
}

}  // namespace

void TextToSpeechPlugin::registerWithRegistrar(velmora::engine::PluginRegistrar *registrar)
{
    // The messenger is also the QObject parent and deletes the plug-in, so no pointer is kept
    // here.
    new TextToSpeechPlugin(registrar->messenger(), registrar->messenger());
}

TextToSpeechPlugin::TextToSpeechPlugin(BinaryMessenger *messenger, QObject *parent) : QObject(parent)
{
    m_watchdog.setSingleShot(true);
    // One timer serves two waits: speak() starts it for the engine to begin, and onStateChanged()
    // restarts it with the utterance's own bound once it has.
    connect(&m_watchdog, &QTimer::timeout, this, [this]() {
        if (m_tts)
            m_tts->stop();
        finish(false, QStringLiteral("the speech engine did not respond"));
    });

    // The handlers hold a guarded pointer, which turns null with the plug-in: a call arriving
    // after that does nothing.
    QPointer<TextToSpeechPlugin> self(this);
    MethodChannel(messenger, QStringLiteral("velmora/text_to_speech"), BinaryMessenger::Side::Platform)
        .setMethodCallHandler([self](const MethodCall &call, const MethodResponder &responder) {
            if (self)
                self->handle(call, responder);
        });
    EventChannel(messenger, QStringLiteral("velmora/text_to_speech/events"))
        .setStreamHandler(
            [self](const QCborValue &, const EventSink &sink) {
                if (self)
                    self->m_sink = sink;
            },
            [self](const QCborValue &) {
                if (self)
                    self->m_sink.reset();
            });
}

TextToSpeechPlugin::~TextToSpeechPlugin()
{
    // The engine may signal while it is torn down; nothing of ours should react by then.
    if (m_tts)
        disconnect(m_tts, nullptr, this, nullptr);
}

double TextToSpeechPlugin::toQtRate(double rate)
{
    // The middle 0.5 becomes 0, 0.75 becomes 0.5, and anything outside 0 to 1 ends at -1 or 1.
    return std::clamp((rate - 0.5) * 2.0, -1.0, 1.0);
}

double TextToSpeechPlugin::toQtPitch(double pitch)
{
    // The neutral 1.0 becomes 0 and 0.5 becomes -0.5; 2.0 and above give 1.
    return std::clamp(pitch - 1.0, -1.0, 1.0);
}

// Language decides, territory only prefers: "en-GB" takes en_GB if it is available, otherwise the
// first English locale in the list; plain "en" takes that first one at once.
std::optional<QLocale> TextToSpeechPlugin::matchLocale(const QString &language, const QList<QLocale> &available)
{
    const QString name = language.trimmed();
    if (name.isEmpty())
        return std::nullopt;
    const QLocale wanted(QString(name).replace(QLatin1Char('-'), QLatin1Char('_')));
    // QLocale turns a name it does not know into the C locale, which must not count as a wish.
    if (wanted.language() == QLocale::C || wanted.language() == QLocale::AnyLanguage)
        return std::nullopt;
    // Read from the text, because QLocale fills in a territory of its own for a bare language.
    const bool territoryGiven = name.contains(QLatin1Char('-')) || name.contains(QLatin1Char('_'));
    std::optional<QLocale> sameLanguage;
    for (const QLocale &locale : available) {
        if (locale.language() != wanted.language())
            continue;
        if (!territoryGiven || locale.territory() == wanted.territory())
            return locale;
        if (!sameLanguage)
            sameLanguage = locale;
    }
    return sameLanguage;
}

void TextToSpeechPlugin::createEngine()
{
    // The old engine goes at once: flite keeps process-wide state that two live engines
    // corrupt. Never called from inside one of the engine's own signals.
    if (m_tts) {
        // Disconnected before the delete, so that signals sent during teardown cannot end the
        // utterance the new engine is being made for.
        disconnect(m_tts, nullptr, this, nullptr);
        delete m_tts;
    }
    m_tts = new QTextToSpeech(this);
    m_tts->setRate(m_qtRate);
    m_tts->setPitch(m_qtPitch);
    m_tts->setVolume(m_volume);
    // A language asked for before there was an engine is matched now.
    if (m_wantedLanguage) {
        // Replaces any earlier locale; without a match m_locale is empty and the new engine keeps
        // its default.
        m_locale = matchLocale(*m_wantedLanguage, m_tts->availableLocales());
        m_wantedLanguage.reset();
    }
    if (m_locale)
        m_tts->setLocale(*m_locale);
    // Connected last: a failure while the engine is being built sends nothing here, so speak()
    // checks the state itself.
    connect(m_tts, &QTextToSpeech::stateChanged, this,
            [this](QTextToSpeech::State state) { onStateChanged(state); });
    connect(m_tts, &QTextToSpeech::errorOccurred, this,
            [this](QTextToSpeech::ErrorReason, const QString &text) { finish(false, text); });
}

QTextToSpeech *TextToSpeechPlugin::engine()
{
    // An engine in its error state stays there: start afresh once per call that needs it.
    if (!m_tts || m_tts->state() == QTextToSpeech::Error)
        createEngine();
    return m_tts;
}

void TextToSpeechPlugin::handle(const MethodCall &call, const MethodResponder &responder)
{
    const QCborMap args = call.arguments.toMap();
    const QString &method = call.method;
    const auto badArgs = [&responder](const QString &message) {
        responder.error(QStringLiteral("bad_args"), message);
    };

    if (method == QLatin1String("speak")) {
        const QCborValue text = args.value(QStringLiteral("text"));
        if (!text.isString())
            return badArgs(QStringLiteral("speak needs a text \"text\""));
        speak(text.toString(), responder);
    } else if (method == QLatin1String("stop")) {
        cancelCurrent();
        responder.success(1);
    } else if (method == QLatin1String("awaitSpeakCompletion")) {
        const QCborValue await = args.value(QStringLiteral("await"));
        if (!await.isBool())
            return badArgs(QStringLiteral("awaitSpeakCompletion needs a bool \"await\""));
        // Counts from the next speak on; one already running keeps the way of answering it started
        // with.
        m_awaitCompletion = await.toBool();
        responder.success(1);
    } else if (method == QLatin1String("setSpeechRate")) {
        const auto rate = number(args, QStringLiteral("rate"));
        if (!rate)
            return badArgs(QStringLiteral("setSpeechRate needs a number \"rate\""));
        m_qtRate = toQtRate(*rate);
        if (m_tts)
            m_tts->setRate(m_qtRate);
        responder.success(1);
    } else if (method == QLatin1String("setPitch")) {
        const auto pitch = number(args, QStringLiteral("pitch"));
        if (!pitch)
            return badArgs(QStringLiteral("setPitch needs a number \"pitch\""));
        m_qtPitch = toQtPitch(*pitch);
        if (m_tts)
            m_tts->setPitch(m_qtPitch);
        responder.success(1);
    } else if (method == QLatin1String("setVolume")) {
        const auto volume = number(args, QStringLiteral("volume"));
        if (!volume)
            return badArgs(QStringLiteral("setVolume needs a number \"volume\""));
        m_volume = std::clamp(*volume, 0.0, 1.0);
        if (m_tts)
            m_tts->setVolume(m_volume);
        responder.success(1);
    } else if (method == QLatin1String("setLanguage") || method == QLatin1String("isLanguageAvailable")) {
        const QCborValue language = args.value(QStringLiteral("language"));
        if (!language.isString())
            return badArgs(QStringLiteral("a text \"language\" is required"));
        if (method == QLatin1String("setLanguage") && !m_tts) {
            // Kept until the engine is needed: set-up at start does not load it.
            m_wantedLanguage = language.toString();
            // Answered before any matching; whether a locale fits is found out in createEngine().
            responder.success(1);
            return;
        }
        // Even a mere availability question builds the engine, since only it knows its locales.
        QTextToSpeech *tts = engine();
        const auto match = matchLocale(language.toString(), tts->availableLocales());
        if (method == QLatin1String("isLanguageAvailable")) {
            responder.success(match.has_value());
            return;
        }
        m_wantedLanguage.reset();
        // Without a match the previous locale stays in use and the answer is 0.
        if (match) {
            m_locale = match;
            tts->setLocale(*match);
        }
        responder.success(match ? 1 : 0);
    } else {
        responder.notImplemented();
    }
}

void TextToSpeechPlugin::speak(const QString &text, const MethodResponder &responder)
{
    // A newer speak replaces the one still running, as the engine itself would.
    cancelCurrent();

    // Set before anything can fail, because finish() ignores a call when there is no utterance.
    m_current = Utterance{};
    if (m_awaitCompletion)
        m_current->awaiting = responder;

    if (text.trimmed().isEmpty()) {
        finish(true);  // nothing to say: done at once
        // For a speak that is not awaited; an awaited one already had its 1 from finish().
        responder.success(1);
        return;
    }

    QTextToSpeech *tts = engine();
    if (tts->state() == QTextToSpeech::Error) {
        const QString reason = tts->errorString();
        finish(false, reason.isEmpty() ? QStringLiteral("the speech engine is not available") : reason);
        responder.success(0);  // no-op when the failure already answered an awaited speak
        return;
    }
    if (!m_awaitCompletion)
        responder.success(1);
    // Bound and watchdog are set before say(), which may already signal: a start then finds its
    // bound, and a failure stops the timer through finish().
    m_current->speakingTimeoutMs = speakingBoundMs(text);
    m_watchdog.start(kStartTimeoutMs);
    // The engine may report a failure from inside say(): m_current is settled before it.
    tts->say(text);
}

void TextToSpeechPlugin::onStateChanged(int state)
{
    if (!m_current)
        return;
    switch (state) {
    case QTextToSpeech::Speaking:
        // Only the first Speaking counts, so a return to it neither sends a second "start" nor
        // extends the bound.
        if (!m_current->started) {
            m_current->started = true;
            m_watchdog.start(m_current->speakingTimeoutMs);
            sendEvent(QStringLiteral("start"));
        }
        break;
    case QTextToSpeech::Ready:
        // Ready before the start is not the end of this utterance; it may still belong to the one
        // just stopped.
        if (m_current->started)
            finish(true);
        break;
    case QTextToSpeech::Error:
        finish(false, m_tts ? m_tts->errorString() : QString());
        break;
    default:
        break;
    }
}

void TextToSpeechPlugin::finish(bool spoken, const QString &failure)
{
    if (!m_current)
        return;  // engines may report one failure more than once
    // Taken out before anything is sent, so whatever the event or answer sets off finds no
    // utterance to end twice.
    const Utterance done = std::move(*m_current);
    m_current.reset();
    m_watchdog.stop();
    if (!spoken)
        sendEvent(QStringLiteral("error"),
                  failure.isEmpty() ? QStringLiteral("the speech engine failed") : failure);
    // Sent after a failure too: listeners then get "error" followed by "completion", and an
    // awaited speak gets 0.
    sendEvent(QStringLiteral("completion"));
    if (done.awaiting)
        done.awaiting->success(spoken ? 1 : 0);
}

void TextToSpeechPlugin::cancelCurrent()
{
    if (!m_current)
        return;
    const Utterance cancelled = std::move(*m_current);
    // Cleared before stop(), so the Ready that stopping brings is ignored and no "completion"
    // joins the "cancel".
    m_current.reset();
    m_watchdog.stop();
    if (m_tts)
        m_tts->stop();
    sendEvent(QStringLiteral("cancel"));
    // A cancelled speak is answered 1, as a finished one is; 0 is kept for failures.
    if (cancelled.awaiting)
        cancelled.awaiting->success(1);
}

void TextToSpeechPlugin::sendEvent(const QString &event, const QString &message)
{
    // Events without a listener are dropped, not kept for a later one.
    if (!m_sink)
        return;
    QCborMap map;
    map.insert(QStringLiteral("event"), event);
    if (!message.isEmpty())
        map.insert(QStringLiteral("message"), message);
    m_sink->success(map);
}
