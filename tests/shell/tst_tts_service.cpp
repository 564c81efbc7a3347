// The reader-aloud: its one-time set-up, speaking one text at a time, stopping, and how
// every engine failure is logged and absorbed.
#include "core/tts/tts_service.h"

#include "engine/binary_messenger.h"
#include "engine/event_channel.h"
#include "engine/method_channel.h"
#include "support/channel_test_helpers.h"
#include "support/traces_on.h"

#include <QCborMap>
#include <QTest>

#include <optional>

using velmora::engine::BinaryMessenger;
using velmora::engine::MethodCall;
using velmora::engine::MethodResponder;
using velmora::tts::TtsService;

namespace {

// Global because a Qt message handler is a plain function and cannot carry a pointer to the test
// object.
QStringList g_lines;
// Takes messages of every type, so the tests that compare the whole list also fail on an
// unexpected extra line.
void collect(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_lines.append(message);
}

// The platform end of the text-to-speech channel, scripted per test.
class ScriptedEngine {
public:
    // Both handlers capture this, so the object must outlive the calls sent to it; cleanup()
    // destroys the service first for that reason.
    explicit ScriptedEngine(BinaryMessenger *messenger) : m_messenger(messenger)
    {
        velmora::engine::MethodChannel(messenger, QStringLiteral("velmora/text_to_speech"),
                                       BinaryMessenger::Side::Platform)
            .setMethodCallHandler([this](const MethodCall &call, const MethodResponder &responder) {
                handle(call, responder);
            });
        // Listening stores the sink and cancelling drops it, so an empty m_sink means that nobody
        // is listening.
        velmora::engine::EventChannel(messenger, QStringLiteral("velmora/text_to_speech/events"))
            .setStreamHandler([this](const QCborValue &, const velmora::engine::EventSink &sink) { m_sink = sink; },
                              [this](const QCborValue &) { m_sink.reset(); });
    }

    // Applies to every method except speak and stop, which have their own switches.
    bool failSetUp = false;
    bool failSpeak = false;
    bool failStop = false;
    bool holdSpeak = false;  // a speak plays until stopped or finished
    // Filled together with the arguments, one entry per call, so the same index in both lists
    // describes the same call.
    QStringList methods;
    QList<QCborValue> arguments;

    // Picks the texts out of the recorded calls, in call order. A refused speak counts too, since
    // calls are recorded before they are answered.
    QStringList spoken() const
    {
        QStringList texts;
        for (int i = 0; i < methods.size(); ++i) {
            if (methods.at(i) == QLatin1String("speak"))
                texts << arguments.at(i).toMap().value(QStringLiteral("text")).toString();
        }
        return texts;
    }

    // Sends an event to the listener, or drops it when there is none. The message key is left out
    // when empty.
    void event(const QString &kind, const QString &message = {})
    {
        QCborMap map{{QStringLiteral("event"), kind}};
        if (!message.isEmpty())
            map.insert(QStringLiteral("message"), message);
        if (m_sink)
            m_sink->success(map);
    }

    // Ends the held utterance normally.
    void finish()
    {
        // Nothing is held if speaking was not on hold or a stop has already released it; then this
        // does nothing.
        if (!m_held)
            return;
        // The event goes out before the reply, the same order an utterance that is not held
        // follows in handle().
        event(QStringLiteral("completion"));
        m_held->success(1);
        // Dropping the responder after the reply keeps a later stop or finish from answering the
        // same call twice.
        m_held.reset();
    }

private:
    // Records the call, then answers according to the switches. Each call gets one reply, at once
    // or, for a held speak, when stop or finish() releases it.
    void handle(const MethodCall &call, const MethodResponder &responder)
    {
        methods << call.method;
        arguments << call.arguments;
        const QString &method = call.method;
        if (method == QLatin1String("speak")) {
            if (failSpeak) {
                responder.error(QStringLiteral("tts"), QStringLiteral("engine refused the text"));
                return;
            }
            event(QStringLiteral("start"));
            if (holdSpeak) {
                // The reply is kept back, so the service sees an utterance that has started and
                // not ended. There is room for one: a held speak must be released before the next
                // is held.
                m_held = responder;
                return;
            }
            event(QStringLiteral("completion"));
            responder.success(1);
        } else if (method == QLatin1String("stop")) {
            // Returns before the held speak is touched, so after a failed stop the earlier
            // utterance is still unanswered.
            if (failStop) {
                responder.error(QStringLiteral("tts"), QStringLiteral("engine did not stop"));
                return;
            }
            // The held speak is cancelled and answered before stop itself is, so the caller of the
            // first text hears of its end before the stop completes.
            if (m_held) {
                event(QStringLiteral("cancel"));
                m_held->success(1);
                m_held.reset();
            }
            // Also reached with nothing held: stopping an idle engine succeeds.
            responder.success(1);
        } else if (failSetUp) {
            responder.error(QStringLiteral("tts"), QStringLiteral("no engine"));
        } else {
            responder.success(1);
        }
    }

    BinaryMessenger *m_messenger;
    std::optional<velmora::engine::EventSink> m_sink;
    std::optional<MethodResponder> m_held;
};

// The order is part of the expectation. Its size, five, also serves to skip the set-up calls when
// a test looks only at what came after.
const QStringList kSetUp = {"setLanguage", "setSpeechRate", "setPitch", "setVolume", "awaitSpeakCompletion"};
const QString kInitialized = QStringLiteral("[TTS] initialized | web=false ios=false android=false lang=fa-IR");

}  // namespace

// Each test drives a TtsService of its own, not the shared instance, against a ScriptedEngine on a
// private messenger. Commands go out over the method channel and are recorded there, while start,
// completion, cancel and error come back as events. Tests set the engine's switches before the
// call they should affect, then compare its record, isSpeaking() and the collected log lines.
class TestTtsService : public QObject {
    Q_OBJECT

    std::unique_ptr<BinaryMessenger> m_messenger;
    std::unique_ptr<ScriptedEngine> m_engine;
    std::unique_ptr<TtsService> m_tts;
    std::optional<velmora::testing::TracesOn> m_traces;

    // Runs an operation and waits until its `done` ran.
    template <typename Start>
    bool run(Start start)
    {
        // The callback writes to this local while the wait runs the event loop. A false result
        // means that `done` did not come in time, so a held speak cannot be started through run().
        bool finished = false;
        start([&finished] { finished = true; });
        return QTest::qWaitFor([&] { return finished; }, velmora::testing::kWaitTimeoutMs);
    }

private Q_SLOTS:
    void init()
    {
        // The messenger comes first because both ends use it, and the engine's handlers are in
        // place before the service exists.
        m_messenger = std::make_unique<BinaryMessenger>();
        m_engine = std::make_unique<ScriptedEngine>(m_messenger.get());
        m_tts = std::make_unique<TtsService>(m_messenger.get());
        g_lines.clear();
        qInstallMessageHandler(collect);
        m_traces.emplace();
    }

    void cleanup()
    {
        m_traces.reset();
        // Passing null restores Qt's default handler, so messages from the teardown below are not
        // collected.
        qInstallMessageHandler(nullptr);
        // The reverse of init(): the service goes before the engine that answers it, and the
        // messenger goes last.
        m_tts.reset();
        m_engine.reset();
        m_messenger.reset();
    }

    void setsUpForPersianSpeechOnce()
    {
        QVERIFY(run([&](auto done) { m_tts->init(done); }));
        QCOMPARE(m_engine->methods, kSetUp);
        // The indexes follow kSetUp, so at(1) belongs to setSpeechRate.
        const QList<QCborValue> &args = m_engine->arguments;
        QCOMPARE(args.at(0).toMap().value(QStringLiteral("language")).toString(), QStringLiteral("fa-IR"));
        QCOMPARE(args.at(1).toMap().value(QStringLiteral("rate")).toDouble(), 0.45);
        QCOMPARE(args.at(2).toMap().value(QStringLiteral("pitch")).toDouble(), 1.0);
        QCOMPARE(args.at(3).toMap().value(QStringLiteral("volume")).toDouble(), 1.0);
        QCOMPARE(args.at(4).toMap().value(QStringLiteral("await")).toBool(), true);
        QVERIFY(m_tts->initialized());
        QCOMPARE(g_lines, QStringList{kInitialized});

        // A second init touches nothing and says nothing.
        g_lines.clear();
        // The callback still has to run the second time, or callers waiting for it would hang.
        QVERIFY(run([&](auto done) { m_tts->init(done); }));
        QCOMPARE(m_engine->methods, kSetUp);
        QVERIFY(g_lines.isEmpty());
    }

    void everyFailingStepIsLoggedAndSetUpEnds()
    {
        // All five steps fail, yet each is still tried and logged, and the service counts as
        // initialized afterwards.
        m_engine->failSetUp = true;
        QVERIFY(run([&](auto done) { m_tts->init(done); }));
        QVERIFY(m_tts->initialized());
        QCOMPARE(g_lines, (QStringList{
                              "[TTS] setLanguage failed: no engine",
                              "[TTS] setSpeechRate failed: no engine",
                              "[TTS] setPitch failed: no engine",
                              "[TTS] setVolume failed: no engine",
                              "[TTS] awaitSpeakCompletion not supported: no engine",
                              kInitialized,
                          }));
        // Still usable.
        QVERIFY(run([&](auto done) { m_tts->speak(QStringLiteral("سلام"), done); }));
        QCOMPARE(m_engine->spoken(), QStringList{"سلام"});
    }

    void blankTextTouchesNothing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks") << QStringLiteral("  \t\n ");
    }

    void blankTextTouchesNothing()
    {
        QFETCH(QString, text);
        // Blank text still completes: `done` runs although nothing is spoken.
        QVERIFY(run([&](auto done) { m_tts->speak(text, done); }));
        // Absence can only be checked after late calls have had a chance to arrive.
        velmora::testing::allowStrayEffects();
        QVERIFY(m_engine->methods.isEmpty());
        // Blank text is turned away before the set-up that a first speak would otherwise trigger.
        QVERIFY(!m_tts->initialized());
    }

    void speakingFirstSetsUpThenSpeaksTheTrimmedText()
    {
        // No init() beforehand: speak runs the set-up itself. Only the outer blanks are trimmed;
        // the one between the two words stays.
        QVERIFY(run([&](auto done) { m_tts->speak(QStringLiteral("  عنوان. متن  "), done); }));
        QCOMPARE(m_engine->methods, kSetUp + QStringList{"speak"});
        QCOMPARE(m_engine->spoken(), QStringList{"عنوان. متن"});
        QVERIFY(!m_tts->isSpeaking());
    }

    void aNewTextStopsTheOneBeingRead()
    {
        QVERIFY(run([&](auto done) { m_tts->init(done); }));
        m_engine->holdSpeak = true;
        bool firstDone = false;
        // Called directly because the held utterance would keep run() waiting until its timeout.
        m_tts->speak(QStringLiteral("اول"), [&] { firstDone = true; });
        QVERIFY(QTest::qWaitFor([&] { return m_tts->isSpeaking(); }, velmora::testing::kWaitTimeoutMs));

        bool secondDone = false;
        m_tts->speak(QStringLiteral("دوم"), [&] { secondDone = true; });
        QVERIFY(QTest::qWaitFor([&] { return m_engine->spoken().size() == 2; }, velmora::testing::kWaitTimeoutMs));
        QVERIFY(firstDone);  // the first ended when it was stopped
        // Past the five set-up calls there is exactly one stop, between the two texts; the first
        // speak needed none because nothing was being read.
        QCOMPARE(m_engine->methods.mid(kSetUp.size()), (QStringList{"speak", "stop", "speak"}));
        QCOMPARE(m_engine->spoken(), (QStringList{"اول", "دوم"}));
        // Holding is still on, so the second text stays in progress until finish() ends it.
        QVERIFY(QTest::qWaitFor([&] { return m_tts->isSpeaking(); }, velmora::testing::kWaitTimeoutMs));

        m_engine->finish();
        QVERIFY(QTest::qWaitFor([&] { return secondDone; }, velmora::testing::kWaitTimeoutMs));
        QVERIFY(!m_tts->isSpeaking());
    }

    void stoppingWhileIdleIsQuiet()
    {
        QVERIFY(run([&](auto done) { m_tts->init(done); }));
        g_lines.clear();
        QVERIFY(run([&](auto done) { m_tts->stop(done); }));
        QVERIFY(!m_tts->isSpeaking());
        QVERIFY(g_lines.isEmpty());
        // The stop is passed on to the engine even when nothing is being read.
        QCOMPARE(m_engine->methods.last(), QStringLiteral("stop"));
    }

    void stoppingEndsTheUtterance()
    {
        QVERIFY(run([&](auto done) { m_tts->init(done); }));
        m_engine->holdSpeak = true;
        bool spoken = false;
        m_tts->speak(QStringLiteral("طولانی"), [&] { spoken = true; });
        QVERIFY(QTest::qWaitFor([&] { return m_tts->isSpeaking(); }, velmora::testing::kWaitTimeoutMs));
        QVERIFY(run([&](auto done) { m_tts->stop(done); }));
        QVERIFY(!m_tts->isSpeaking());
        // The speaker's callback runs for a stopped text too, not only for one read to its end.
        QVERIFY(QTest::qWaitFor([&] { return spoken; }, velmora::testing::kWaitTimeoutMs));
    }

    void engineFailuresAreLoggedAndAbsorbed_data()
    {
        // The first column picks the branch in the test below, the second is the whole log line it
        // must produce.
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("line");
        QTest::newRow("speak") << "speak" << "[TTS] speak failed: engine refused the text";
        QTest::newRow("stop") << "stop" << "[TTS] stop failed: engine did not stop";
        QTest::newRow("stop before speak") << "stopBeforeSpeak" << "[TTS] stop before speak failed: engine did not stop";
        QTest::newRow("error event") << "event" << "[TTS] error: no audio device";
    }

    void engineFailuresAreLoggedAndAbsorbed()
    {
        QFETCH(QString, failure);
        QFETCH(QString, line);
        QVERIFY(run([&](auto done) { m_tts->init(done); }));
        // Drops the set-up line so that only lines from the failure remain.
        g_lines.clear();
        if (failure == "speak") {
            m_engine->failSpeak = true;
            QVERIFY(run([&](auto done) { m_tts->speak(QStringLiteral("متن"), done); }));
        } else if (failure == "stop") {
            m_engine->failStop = true;
            QVERIFY(run([&](auto done) { m_tts->stop(done); }));
        } else if (failure == "stopBeforeSpeak") {
            m_engine->holdSpeak = true;
            m_tts->speak(QStringLiteral("اول"));
            QVERIFY(QTest::qWaitFor([&] { return m_tts->isSpeaking(); }, velmora::testing::kWaitTimeoutMs));
            // Switched on only now that the first text is held, so the stop made for the second
            // text is the one that fails.
            m_engine->failStop = true;
            // The second text must end by itself, because run() waits for its callback.
            m_engine->holdSpeak = false;
            QVERIFY(run([&](auto done) { m_tts->speak(QStringLiteral("دوم"), done); }));
            // A failed stop does not keep the new text from being spoken.
            QCOMPARE(m_engine->spoken().last(), QStringLiteral("دوم"));
        } else {
            m_engine->holdSpeak = true;
            m_tts->speak(QStringLiteral("متن"));
            QVERIFY(QTest::qWaitFor([&] { return m_tts->isSpeaking(); }, velmora::testing::kWaitTimeoutMs));
            // The held speak gets no reply here, so the error event alone has to end the speaking
            // state.
            m_engine->event(QStringLiteral("error"), QStringLiteral("no audio device"));
            QVERIFY(QTest::qWaitFor([&] { return !m_tts->isSpeaking(); }, velmora::testing::kWaitTimeoutMs));
        }
        QVERIFY2(g_lines.contains(line), qPrintable(g_lines.join('\n')));
        QVERIFY(!m_tts->isSpeaking());
        for (const QString &logged : g_lines)
            QVERIFY2(!logged.contains(QStringLiteral("متن")) && !logged.contains(QStringLiteral("دوم")),
                     "spoken text must not be logged");
    }
};

// An application without a GUI is enough: the channels need an event loop but no window.
QTEST_GUILESS_MAIN(TestTtsService)
#include "tst_tts_service.moc"
