// Speech: every speak is answered and ends with "completion" or "cancel", also when the
// engine cannot speak at all (here: the flite engine without a Persian voice or an audio
// device); the channel's rate and pitch scales map onto Qt's.

#include <QCborMap>
#include <QTextToSpeech>
#include <QtTest>

#include "engine/binary_messenger.h"
#include "plugins/text_to_speech/text_to_speech_plugin.h"
#include "support/channel_test_helpers.h"

using velmora::engine::BinaryMessenger;
using velmora::engine::MethodResult;
using velmora::testing::EventRecorder;
using velmora::testing::callAndWait;
using velmora::testing::waitUntil;

namespace {

// Calls go out on the first channel and speech events come back on the second. An answer and its
// events are therefore checked separately.
const QString kChannel = QStringLiteral("velmora/text_to_speech");
const QString kEvents = QStringLiteral("velmora/text_to_speech/events");
// Longer than the plug-in's own bound for an engine that does not react.
constexpr int kSpeakTimeoutMs = 15000;

// Reduces recorded events to their names, in order of arrival. An event without an "event" entry
// gives an empty string instead of being skipped, so the exact list comparisons below still notice
// it.
QStringList eventNames(const QList<QCborValue> &events)
{
    QStringList names;
    for (const QCborValue &event : events)
        names.append(event.toMap().value(QStringLiteral("event")).toString());
    return names;
}

}  // namespace

// The mapping and matching tests call static functions with tables of values and need no engine.
// The others each build a fresh messenger and plug-in, so no setting or engine state passes from
// one test to the next. They accept a machine with or without a working voice: what is fixed is
// the form of the answers and the order of the events, not that sound is heard.
class TestTextToSpeechPlugin : public QObject {
    Q_OBJECT

private slots:
    void rateMapping_data();
    void rateMapping();
    void pitchMapping_data();
    void pitchMapping();
    void localeMatching_data();
    void localeMatching();
    void speakIsAnsweredAndCompletes_data();
    void speakIsAnsweredAndCompletes();
    void repeatedSpeaksKeepCompleting();
    void emptyTextCompletesAtOnce();
    void settingsAnswerOne();
    void languageAnswersAgree();
    void setUpLeavesTheEngineForTheFirstSpeak();
    void malformedCallsAreRejected();
};

// The channel's 0 to 1 is stretched linearly over Qt's -1 to 1, that is 2 * rate - 1. A rate of
// 0.25 gives -0.5, and 1.5 would give 2.0 but is held at 1.0.
void TestTextToSpeechPlugin::rateMapping_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("qt");
    QTest::newRow("slowest") << 0.0 << -1.0;
    QTest::newRow("slower") << 0.25 << -0.5;
    QTest::newRow("normal") << 0.5 << 0.0;
    QTest::newRow("faster") << 0.75 << 0.5;
    QTest::newRow("fastest") << 1.0 << 1.0;
    QTest::newRow("above range clamps") << 1.5 << 1.0;
    QTest::newRow("below range clamps") << -0.3 << -1.0;
}

void TestTextToSpeechPlugin::rateMapping()
{
    QFETCH(double, rate);
    QFETCH(double, qt);
    // QCOMPARE allows doubles a small relative difference, which is no allowance at all around
    // zero. The "normal" row must therefore give exactly 0.0.
    QCOMPARE(TextToSpeechPlugin::toQtRate(rate), qt);
}

void TestTextToSpeechPlugin::pitchMapping_data()
{
    QTest::addColumn<double>("pitch");
    QTest::addColumn<double>("qt");
    QTest::newRow("lowest") << 0.5 << -0.5;
    QTest::newRow("normal") << 1.0 << 0.0;
    QTest::newRow("higher") << 1.5 << 0.5;
    QTest::newRow("highest") << 2.0 << 1.0;
    QTest::newRow("above range clamps") << 3.0 << 1.0;
    QTest::newRow("below range clamps") << -1.0 << -1.0;
}

void TestTextToSpeechPlugin::pitchMapping()
{
    QFETCH(double, pitch);
    QFETCH(double, qt);
    QCOMPARE(TextToSpeechPlugin::toQtPitch(pitch), qt);
}

void TestTextToSpeechPlugin::localeMatching_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QList<QLocale>>("available");
    QTest::addColumn<QString>("expected");  // empty: no match

    const QList<QLocale> english{QLocale(QLocale::English, QLocale::UnitedStates)};
    // Afghanistan stands before Iran on purpose. A matcher that took the first Persian voice would
    // return fa_AF, and the "exact territory preferred" row would fail.
    const QList<QLocale> mixed{QLocale(QLocale::English, QLocale::UnitedStates),
                               QLocale(QLocale::Persian, QLocale::Afghanistan),
                               QLocale(QLocale::Persian, QLocale::Iran)};
    QTest::newRow("no Persian voice") << "fa-IR" << english << "";
    QTest::newRow("exact territory preferred") << "fa-IR" << mixed << "fa_IR";
    QTest::newRow("underscore form") << "fa_IR" << mixed << "fa_IR";
    QTest::newRow("language only") << "en" << mixed << "en_US";
    // With no British voice the American one is accepted, since a voice of the right language is
    // better than none. The first row shows the limit: an English voice never stands in for
    // Persian.
    QTest::newRow("other territory of the language") << "en-GB" << english << "en_US";
    QTest::newRow("empty") << "" << mixed << "";
    // An unknown code must end without a match, not fall back to some default voice.
    QTest::newRow("unknown language") << "zz-ZZ" << mixed << "";
    QTest::newRow("nothing available") << "fa-IR" << QList<QLocale>{} << "";
}

void TestTextToSpeechPlugin::localeMatching()
{
    QFETCH(QString, language);
    QFETCH(QList<QLocale>, available);
    QFETCH(QString, expected);
    const auto match = TextToSpeechPlugin::matchLocale(language, available);
    // QLocale::name() writes an underscore, so "fa-IR" and "fa_IR" both lead to "fa_IR". No match
    // becomes a null string, which compares equal to the empty one in the table.
    QCOMPARE(match ? match->name() : QString(), expected);
}

void TestTextToSpeechPlugin::speakIsAnsweredAndCompletes_data()
{
    QTest::addColumn<bool>("await");
    QTest::newRow("awaiting completion") << true;
    QTest::newRow("not awaiting") << false;
}

// Runs one speak with and without waiting for its end and accepts two outcomes: the engine speaks,
// or it reports an error. In both, "completion" must come last, so that a caller waiting for it is
// not left hanging.
void TestTextToSpeechPlugin::speakIsAnsweredAndCompletes()
{
    QFETCH(bool, await);
    BinaryMessenger messenger;
    TextToSpeechPlugin plugin(&messenger);
    // The recorder is set up before the first call, so that an early event is not missed.
    EventRecorder recorder(&messenger, kEvents);

    QCOMPARE(callAndWait(&messenger, kChannel, QStringLiteral("awaitSpeakCompletion"),
                         QCborMap{{QStringLiteral("await"), await}})
                 .value,
             QCborValue(1));
    // Success is enough here. The value depends on whether the machine has a Persian voice, and
    // speak must be answered either way.
    QCOMPARE(callAndWait(&messenger, kChannel, QStringLiteral("setLanguage"),
                         QCborMap{{QStringLiteral("language"), QStringLiteral("fa-IR")}})
                 .isSuccess(),
             true);
    // With waiting on, the answer comes after the speech has ended or failed, hence the long
    // timeout.
    const MethodResult spoken = callAndWait(&messenger, kChannel, QStringLiteral("speak"),
                                            QCborMap{{QStringLiteral("text"), QStringLiteral("سلام، خوش آمدید")}},
                                            kSpeakTimeoutMs);
    QVERIFY2(spoken.isSuccess(), qPrintable(spoken.errorCode));
    // Just the range for now. Which of the two is right depends on the events, checked below.
    QVERIFY(spoken.value == QCborValue(0) || spoken.value == QCborValue(1));

    // Without waiting, the answer may arrive before the events, so the end of the speech is waited
    // for separately. It also ensures that the list is not empty when first() is called on it.
    QVERIFY(waitUntil([&] { return eventNames(recorder.events).contains(QStringLiteral("completion")); },
                      kSpeakTimeoutMs));
    const QStringList names = eventNames(recorder.events);
    if (names.first() == QLatin1String("error")) {
        QCOMPARE(names, (QStringList{QStringLiteral("error"), QStringLiteral("completion")}));
        QVERIFY(!recorder.events.first().toMap().value(QStringLiteral("message")).toString().isEmpty());
        // Without waiting, the answer may have been given before the failure was known, so its
        // value is not fixed in that case.
        if (await)
            QCOMPARE(spoken.value, QCborValue(0));  // the awaited answer tells of the failure
    } else {
        // An exact list also rules out a repeated "start" or a stray "cancel". The answer is 1
        // here whether it was awaited or not.
        QCOMPARE(names, (QStringList{QStringLiteral("start"), QStringLiteral("completion")}));
        QCOMPARE(spoken.value, QCborValue(1));
    }
}

void TestTextToSpeechPlugin::repeatedSpeaksKeepCompleting()
{
    // An engine left in its error state by one speak must not swallow the next.
    BinaryMessenger messenger;
    TextToSpeechPlugin plugin(&messenger);
    EventRecorder recorder(&messenger, kEvents);
    // Waiting makes each speak finish before the next begins. The loop then tests recovery from an
    // earlier speak, not the interruption of a running one.
    callAndWait(&messenger, kChannel, QStringLiteral("awaitSpeakCompletion"), QCborMap{{QStringLiteral("await"), true}});
    for (int i = 0; i < 3; ++i) {
        const MethodResult r = callAndWait(&messenger, kChannel, QStringLiteral("speak"),
                                           QCborMap{{QStringLiteral("text"), QStringLiteral("hello %1").arg(i)}},
                                           kSpeakTimeoutMs);
        QVERIFY2(r.isSuccess(), qPrintable(QStringLiteral("speak %1: %2").arg(i).arg(r.errorCode)));
    }
    // One completion for each speak. A missing one, or a surplus already there at the first look,
    // runs into the timeout.
    QVERIFY(waitUntil([&] { return eventNames(recorder.events).count(QStringLiteral("completion")) == 3; },
                      kSpeakTimeoutMs));
}

// Text made of spaces counts as empty. It must be answered with 1 within 2 seconds and bring a
// single "completion" without a "start", as nothing is spoken.
void TestTextToSpeechPlugin::emptyTextCompletesAtOnce()
{
    BinaryMessenger messenger;
    TextToSpeechPlugin plugin(&messenger);
    EventRecorder recorder(&messenger, kEvents);
    callAndWait(&messenger, kChannel, QStringLiteral("awaitSpeakCompletion"), QCborMap{{QStringLiteral("await"), true}});
    const MethodResult r = callAndWait(&messenger, kChannel, QStringLiteral("speak"),
                                       QCborMap{{QStringLiteral("text"), QStringLiteral("  ")}}, 2000);
    QCOMPARE(r.value, QCborValue(1));
    QVERIFY(recorder.waitForEvents(1));
    QCOMPARE(eventNames(recorder.events), QStringList{QStringLiteral("completion")});
}

void TestTextToSpeechPlugin::settingsAnswerOne()
{
    BinaryMessenger messenger;
    TextToSpeechPlugin plugin(&messenger);
    // The rate is sent once as 0.5 and once as 1 because CBOR keeps integers and doubles apart,
    // and a whole number from the caller must be accepted too. The stop at the end comes while
    // nothing is being spoken and still answers 1.
    const QList<std::pair<QString, QCborMap>> calls = {
        {QStringLiteral("setSpeechRate"), {{QStringLiteral("rate"), 0.5}}},
        {QStringLiteral("setSpeechRate"), {{QStringLiteral("rate"), 1}}},
        {QStringLiteral("setPitch"), {{QStringLiteral("pitch"), 1.2}}},
        {QStringLiteral("setVolume"), {{QStringLiteral("volume"), 0.8}}},
        {QStringLiteral("awaitSpeakCompletion"), {{QStringLiteral("await"), false}}},
        {QStringLiteral("stop"), {}},
    };
    for (const auto &[method, args] : calls) {
        const MethodResult r = callAndWait(&messenger, kChannel, method, args);
        QVERIFY2(r.value == QCborValue(1), qPrintable(method));
    }
}

// Which voices exist depends on the machine, so no fixed answer is expected. The two methods must
// agree instead: true goes with 1 and false with 0.
void TestTextToSpeechPlugin::languageAnswersAgree()
{
    BinaryMessenger messenger;
    TextToSpeechPlugin plugin(&messenger);
    for (const QString &language : {QStringLiteral("fa-IR"), QStringLiteral("en-US")}) {
        const QCborMap args{{QStringLiteral("language"), language}};
        const MethodResult available = callAndWait(&messenger, kChannel, QStringLiteral("isLanguageAvailable"), args);
        const MethodResult set = callAndWait(&messenger, kChannel, QStringLiteral("setLanguage"), args);
        QVERIFY(available.value.isBool());
        QCOMPARE(set.value, QCborValue(available.value.toBool() ? 1 : 0));
    }
}

// The set-up at start (language, rate, pitch, volume, waiting) loads no engine and no audio
// back-end; the first speak does, with every setting given before.
void TestTextToSpeechPlugin::setUpLeavesTheEngineForTheFirstSpeak()
{
    BinaryMessenger messenger;
    TextToSpeechPlugin plugin(&messenger);
    const QList<std::pair<QString, QCborMap>> setUp = {
        {QStringLiteral("setLanguage"), {{QStringLiteral("language"), QStringLiteral("en-US")}}},
        {QStringLiteral("setSpeechRate"), {{QStringLiteral("rate"), 0.45}}},
        {QStringLiteral("setPitch"), {{QStringLiteral("pitch"), 1.2}}},
        {QStringLiteral("setVolume"), {{QStringLiteral("volume"), 0.8}}},
        {QStringLiteral("awaitSpeakCompletion"), {{QStringLiteral("await"), true}}},
    };
    // setLanguage, too, must answer 1 at this point, although no engine has been asked for its
    // voices yet.
    for (const auto &[method, args] : setUp)
        QVERIFY2(callAndWait(&messenger, kChannel, method, args).value == QCborValue(1), qPrintable(method));
    // The check works through the object tree: the engine is expected as a child of the plug-in.
    // An engine created without that parent would go unnoticed here and make the second lookup
    // fail.
    QVERIFY(!plugin.findChild<QTextToSpeech *>());

    const MethodResult spoken = callAndWait(&messenger, kChannel, QStringLiteral("speak"),
                                            QCborMap{{QStringLiteral("text"), QStringLiteral("hello")}},
                                            kSpeakTimeoutMs);
    QVERIFY2(spoken.isSuccess(), qPrintable(spoken.errorCode));
    auto *engine = plugin.findChild<QTextToSpeech *>();
    QVERIFY(engine);
    // The settings given before the engine existed must have reached it. The rate 0.45 arrives as
    // -0.1 and the pitch 1.2 as 0.2, while the volume is handed on unchanged.
    QCOMPARE(engine->rate(), TextToSpeechPlugin::toQtRate(0.45));
    QCOMPARE(engine->pitch(), TextToSpeechPlugin::toQtPitch(1.2));
    QCOMPARE(engine->volume(), 0.8);
    // The locale can be checked just where the engine offers an English voice. Without one there
    // is nothing to compare.
    const auto english = TextToSpeechPlugin::matchLocale(QStringLiteral("en-US"), engine->availableLocales());
    if (english)
        QCOMPARE(engine->locale(), *english);
}

// Covers missing arguments and arguments of the wrong type. The integer 1 is refused for "await",
// which must be a real boolean, although the same 1 is a valid speech rate.
void TestTextToSpeechPlugin::malformedCallsAreRejected()
{
    BinaryMessenger messenger;
    TextToSpeechPlugin plugin(&messenger);
    const QList<std::pair<QString, QCborMap>> calls = {
        {QStringLiteral("speak"), {}},
        {QStringLiteral("speak"), {{QStringLiteral("text"), 3}}},
        {QStringLiteral("setSpeechRate"), {{QStringLiteral("rate"), QStringLiteral("fast")}}},
        {QStringLiteral("setLanguage"), {}},
        {QStringLiteral("awaitSpeakCompletion"), {{QStringLiteral("await"), 1}}},
    };
    for (const auto &[method, args] : calls)
        QCOMPARE(callAndWait(&messenger, kChannel, method, args).errorCode, QStringLiteral("bad_args"));
    // An unknown method is told apart from a known one with bad arguments: it gives "not
    // implemented", not "bad_args".
    QVERIFY(callAndWait(&messenger, kChannel, QStringLiteral("synthesizeToFile"), {}).isNotImplemented());
}

QTEST_GUILESS_MAIN(TestTextToSpeechPlugin)
#include "tst_text_to_speech_plugin.moc"
