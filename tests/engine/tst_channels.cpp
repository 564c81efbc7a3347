// The named channels between the application and the plug-ins: what a call carries there and
// back, when answers arrive, and how one event stream serves several listeners.

#include <QCborArray>
#include <QCborMap>
#include <QPointer>
#include <QtTest>

#include <optional>

#include "engine/binary_messenger.h"
#include "engine/event_channel.h"
#include "engine/method_channel.h"
#include "support/channel_test_helpers.h"

using velmora::engine::BinaryMessenger;
using velmora::engine::EventChannel;
using velmora::engine::EventSink;
using velmora::engine::MethodCall;
using velmora::engine::MethodChannel;
using velmora::engine::MethodResponder;
using velmora::engine::MethodResult;
using velmora::testing::callAndWait;
using velmora::testing::waitUntil;

// Puts both ends of a channel in one process: a test makes its own BinaryMessenger, installs a
// platform-side handler under a name, then calls or listens from the other side under the same
// name. Nothing crosses until the event loop turns, so the tests check state right after a call,
// wait with waitUntil or callAndWait, and check again. To show that something did not arrive, they
// first push a later call through with flush. Handlers capture the test's local variables, so
// those must live as long as deliveries can happen.
Q_DECLARE_METATYPE(velmora::engine::MethodResult)

namespace {

// Shared by answerWith and the tests, so that handler and caller meet on the same name.
const QString kChannel = QStringLiteral("test/echo");

// Installs a platform handler of kChannel that answers every call with `result`.
void answerWith(BinaryMessenger *messenger, const MethodResult &result, std::optional<MethodCall> *seen = nullptr)
{
    // The channel object is a temporary and is gone after this statement, yet later calls still
    // reach the handler: the registration stays with the messenger. `result` is captured by value
    // because callers pass temporaries; `seen` is a bare pointer, so its target must outlive the
    // calls.
    MethodChannel(messenger, kChannel, BinaryMessenger::Side::Platform)
        .setMethodCallHandler([result, seen](const MethodCall &call, const MethodResponder &responder) {
            // Null when the test does not care what was asked. A second call overwrites what the
            // first one left.
            if (seen)
                *seen = call;
            responder.respond(result);
        });
}

// Delivery is first in, first out: once a later call is answered, every earlier answer has
// been delivered (or dropped).
void flush(BinaryMessenger *messenger)
{
    // A channel of its own, so the handler under test on another name is not replaced. Calling
    // flush again merely installs the same handler anew.
    MethodChannel(messenger, QStringLiteral("test/flush"), BinaryMessenger::Side::Platform)
        .setMethodCallHandler([](const MethodCall &, const MethodResponder &r) { r.success(); });
    // QVERIFY returns from this helper alone: a failed flush marks the test as failed, but the
    // caller's next lines still run.
    QVERIFY(callAndWait(messenger, QStringLiteral("test/flush"), QStringLiteral("flush")).isSuccess());
}

}  // namespace

class TestChannels : public QObject {
    Q_OBJECT

private slots:
    void answerSurvivesTheRoundTrip_data();
    void answerSurvivesTheRoundTrip();
    void unknownChannelAnswersNotImplemented();
    void responderAnswersOnlyOnce();
    void nothingIsDeliveredSynchronously();
    void deadContextIsNeverCalledBack();
    void eventStreamIsSharedByListeners();
};

void TestChannels::answerSurvivesTheRoundTrip_data()
{
    QTest::addColumn<QCborValue>("arguments");
    // The Q_DECLARE_METATYPE above is what lets a MethodResult be a column of the data table.
    QTest::addColumn<MethodResult>("answer");

    // Non-Latin text, an array and a fraction inside one map, so that a loss at depth shows as
    // well as one at the top level.
    const QCborMap nested{{QStringLiteral("عنوان"), QStringLiteral("آگهی‌ها")},
                          {QStringLiteral("ids"), QCborArray{1, 2, 3}},
                          {QStringLiteral("price"), 14.5}};
    // A default QCborValue is undefined, not null; the comparison of the arguments requires it to
    // arrive as undefined.
    QTest::newRow("success without value") << QCborValue() << MethodResult::success();
    QTest::newRow("success with Persian text")
        << QCborValue(QStringLiteral("سلام")) << MethodResult::success(QStringLiteral("می‌توانید"));
    QTest::newRow("success with nested map") << QCborValue(nested) << MethodResult::success(nested);
    // Whole numbers and fractions stay apart: 14 is not 14.0.
    QTest::newRow("integer stays integer") << QCborValue(14) << MethodResult::success(14);
    QTest::newRow("double stays double") << QCborValue(14.0) << MethodResult::success(14.0);
    // 2^53 + 1 is 9007199254740993, the first whole number a double cannot hold. A detour through
    // double would bring back 9007199254740992 and fail the row.
    QTest::newRow("large integer") << QCborValue(qint64(1) << 53) << MethodResult::success((qint64(1) << 53) + 1);
    QTest::newRow("error with details")
        << QCborValue(QCborMap{{QStringLiteral("key"), QStringLiteral("k")}})
        << MethodResult::error(QStringLiteral("keychain"), QStringLiteral("access denied"),
                               QCborMap{{QStringLiteral("kind"), 3}});
    QTest::newRow("error without details")
        << QCborValue() << MethodResult::error(QStringLiteral("refused"), QStringLiteral("not allowed"));
    QTest::newRow("not implemented") << QCborValue(QCborArray{true, false}) << MethodResult::notImplemented();
}

void TestChannels::answerSurvivesTheRoundTrip()
{
    QFETCH(QCborValue, arguments);
    QFETCH(MethodResult, answer);

    BinaryMessenger messenger;
    std::optional<MethodCall> seen;
    // Installed before the call goes out; a channel without a handler would answer "not
    // implemented" instead.
    answerWith(&messenger, answer, &seen);

    const MethodResult got = callAndWait(&messenger, kChannel, QStringLiteral("doIt"), arguments);

    // Guards the dereferences below: QVERIFY leaves the test if the handler was not reached.
    QVERIFY(seen.has_value());
    QCOMPARE(seen->method, QStringLiteral("doIt"));
    QCOMPARE(seen->arguments, arguments);
    // All five fields are compared for every kind of answer, so a success must also come back with
    // the same error fields it started with, and an error with the same value.
    QCOMPARE(got.kind, answer.kind);
    QCOMPARE(got.value, answer.value);
    QCOMPARE(got.errorCode, answer.errorCode);
    QCOMPARE(got.errorMessage, answer.errorMessage);
    QCOMPARE(got.errorDetails, answer.errorDetails);
}

void TestChannels::unknownChannelAnswersNotImplemented()
{
    BinaryMessenger messenger;
    // Another channel does have a handler, so the "not implemented" below comes from the unknown
    // name and not from an empty messenger.
    answerWith(&messenger, MethodResult::success(1));
    QVERIFY(callAndWait(&messenger, QStringLiteral("test/nobody"), QStringLiteral("doIt")).isNotImplemented());

    // A handler removed again leaves the channel unanswered as well.
    MethodChannel(&messenger, kChannel, BinaryMessenger::Side::Platform).setMethodCallHandler({});
    QVERIFY(callAndWait(&messenger, kChannel, QStringLiteral("doIt")).isNotImplemented());
}

void TestChannels::responderAnswersOnlyOnce()
{
    BinaryMessenger messenger;
    MethodChannel(&messenger, kChannel, BinaryMessenger::Side::Platform)
        .setMethodCallHandler([](const MethodCall &call, const MethodResponder &responder) {
            if (call.method == QLatin1String("twice")) {
                // Copies share one right to answer: the answer given through `copy` uses it up for
                // `responder` too, and the two later answers are dropped.
                const MethodResponder copy = responder;
                copy.success(QStringLiteral("first"));
                responder.error(QStringLiteral("late"), QStringLiteral("ignored"));
                responder.success(QStringLiteral("ignored"));
            }
            // "dropped": the responder goes away unanswered.
        });

    int answers = 0;
    QObject context;
    MethodResult first;
    MethodChannel(&messenger, kChannel)
        .invokeMethod(QStringLiteral("twice"), {}, &context, [&](const MethodResult &result) {
            ++answers;
            first = result;
        });
    QVERIFY(waitUntil([&] { return answers > 0; }));
    // The wait above ends at the first answer. A second one could still be queued, so it is pushed
    // through before the count is checked.
    flush(&messenger);
    QCOMPARE(answers, 1);
    QVERIFY(first.isSuccess());
    QCOMPARE(first.value.toString(), QStringLiteral("first"));

    // The handler returns without keeping a responder. Destroying the last one unanswered has to
    // produce an answer, or this caller would wait in vain.
    QVERIFY(callAndWait(&messenger, kChannel, QStringLiteral("dropped")).isNotImplemented());
}

void TestChannels::nothingIsDeliveredSynchronously()
{
    BinaryMessenger messenger;
    bool handled = false;
    bool answered = false;
    bool answeredInsideHandler = false;
    MethodChannel(&messenger, kChannel, BinaryMessenger::Side::Platform)
        .setMethodCallHandler([&](const MethodCall &, const MethodResponder &responder) {
            handled = true;
            responder.success(1);
            // Copies the flag straight after responding: it would be true if success() ran the
            // caller's callback on the spot.
            answeredInsideHandler = answered;
        });

    QObject context;
    MethodChannel(&messenger, kChannel).invokeMethod(QStringLiteral("doIt"), {}, &context, [&](const MethodResult &) {
        answered = true;
    });
    // invokeMethod has returned and no event loop has turned yet, so the handler cannot have run.
    QVERIFY(!handled);
    QVERIFY(waitUntil([&] { return answered; }));
    QVERIFY(handled);
    QVERIFY(!answeredInsideHandler);

    // Events too arrive on a later turn than the one that sent them.
    const QString events = QStringLiteral("test/events");
    std::optional<EventSink> sink;
    EventChannel(&messenger, events).setStreamHandler([&](const QCborValue &, const EventSink &s) { sink = s; });
    QList<QCborValue> received;
    // The subscription is kept in a variable because releasing it ends the listening.
    auto subscription = EventChannel(&messenger, events).listen(&context, [&](const QCborValue &v) {
        received.append(v);
    });
    // Listening is a message too: the stream handler gets its sink on a later turn.
    QVERIFY(!sink.has_value());
    QVERIFY(waitUntil([&] { return sink.has_value(); }));
    sink->success(7);
    QVERIFY(received.isEmpty());
    QVERIFY(waitUntil([&] { return received.size() == 1; }));
    QCOMPARE(received.first(), QCborValue(7));
}

void TestChannels::deadContextIsNeverCalledBack()
{
    BinaryMessenger messenger;
    std::optional<MethodResponder> held;
    MethodChannel(&messenger, kChannel, BinaryMessenger::Side::Platform)
        .setMethodCallHandler([&](const MethodCall &call, const MethodResponder &responder) {
            // Keeping a copy of the responder holds the call open after the handler returns;
            // otherwise it would be answered as dropped.
            if (call.method == QLatin1String("later"))
                held = responder;
            else
                responder.success(1);
        });

    int calledBack = 0;
    // Gone before the call is even handled.
    auto *early = new QObject;
    MethodChannel(&messenger, kChannel).invokeMethod(QStringLiteral("now"), {}, early, [&](const MethodResult &) {
        ++calledBack;
    });
    delete early;

    // Gone while the platform still works on the answer.
    auto *late = new QObject;
    MethodChannel(&messenger, kChannel).invokeMethod(QStringLiteral("later"), {}, late, [&](const MethodResult &) {
        ++calledBack;
    });
    // Makes sure the handler already has the call, so that the context dies between the handling
    // and the answer.
    QVERIFY(waitUntil([&] { return held.has_value(); }));
    delete late;
    held->success(2);

    // Both answers were queued before this call, so once it returns they have been delivered or
    // dropped and a count of zero is final.
    flush(&messenger);
    QCOMPARE(calledBack, 0);
}

void TestChannels::eventStreamIsSharedByListeners()
{
    BinaryMessenger messenger;
    const QString name = QStringLiteral("test/stream");
    int listens = 0;
    int cancels = 0;
    std::optional<EventSink> sink;
    EventChannel(&messenger, name)
        .setStreamHandler(
            [&](const QCborValue &, const EventSink &s) {
                // Counts how often the platform side is started, whatever the number of listeners.
                ++listens;
                sink = s;
            },
            [&](const QCborValue &) { ++cancels; });

    QObject contextA;
    QObject contextB;
    auto *contextC = new QObject;
    QList<QCborValue> a, b, c;
    QStringList errorsB;
    int doneB = 0;
    const EventChannel channel(&messenger, name);
    auto subA = channel.listen(&contextA, [&](const QCborValue &v) { a.append(v); });
    auto subB = channel.listen(
        &contextB, [&](const QCborValue &v) { b.append(v); },
        [&](const QString &code, const QString &) { errorsB.append(code); }, [&] { ++doneB; });
    auto subC = channel.listen(contextC, [&](const QCborValue &v) { c.append(v); });
    delete contextC;  // its subscription stays, but nothing reaches it any more
    flush(&messenger);
    // Three listeners joined before the first turn, yet the platform handler was started once.
    QCOMPARE(listens, 1);
    QVERIFY(sink.has_value());

    sink->success(1);
    QVERIFY(waitUntil([&] { return a.size() == 1 && b.size() == 1; }));

    // Cancelled before 2 is sent, so `a` has to stay at [1] while B gets [1, 2].
    subA->cancel();
    sink->success(2);
    sink->error(QStringLiteral("broken"), QStringLiteral("stream failed"));
    sink->endOfStream();
    // The end was sent last, so once B has seen it, the value and the error before it have arrived
    // too.
    QVERIFY(waitUntil([&] { return doneB == 1; }));
    QCOMPARE(a, QList<QCborValue>{QCborValue(1)});
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    QCOMPARE(b, (QList<QCborValue>{QCborValue(1), QCborValue(2)}));
    QCOMPARE(errorsB, QStringList{QStringLiteral("broken")});
    QVERIFY(c.isEmpty());
    flush(&messenger);
    QCOMPARE(cancels, 0);  // B and C still listen

    subB.reset();
    subC.reset();
    flush(&messenger);
    // One stop for the whole stream, sent when the last subscription goes, not one per listener.
    QCOMPARE(cancels, 1);
    QCOMPARE(listens, 1);

    // A new listener starts the platform stream again.
    QList<QCborValue> d;
    auto subD = channel.listen(&contextA, [&](const QCborValue &v) { d.append(v); });
    flush(&messenger);
    QCOMPARE(listens, 2);
}

// Needs an event loop for the deliveries but no window system.
QTEST_GUILESS_MAIN(TestChannels)
#include "tst_channels.moc"
