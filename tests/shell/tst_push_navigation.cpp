// The push hand-off: payload parsing, the pending slot and its announcements, and the texts
// the notification dialog is built from.
#include "core/services/push_navigation_service.h"
#include "support/channel_test_helpers.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using velmora::services::PushMessage;
using velmora::services::PushNavigationService;
using nlohmann::ordered_json;

// Feeds payload strings and ready-made messages to the process-wide push service and takes the
// resulting message back out to compare its map, its texts and its view map. The tests share one
// service instance with a single pending slot, so init() empties that slot first. Filling the slot
// takes effect at once, while the announcement signal arrives only when the event loop runs; the
// listener tests are built on that gap. Payload columns hold an optional text so that a missing
// payload and an empty one stay separate cases, which is why the type is declared to the meta-type
// system here.
Q_DECLARE_METATYPE(std::optional<QString>)

class TestPushNavigation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test function, and before each row of the table-driven ones, because the
    // service outlives them all.
    void init()
    {
        // The message itself is thrown away; taking it is what empties the slot.
        PushNavigationService::I().takePending();
        // Delivers announcements an earlier test left queued while nobody is connected. Otherwise
        // a later listener would count them and checks such as events == 2 would be off.
        QCoreApplication::processEvents();
    }

    void parsesPayloads_data()
    {
        QTest::addColumn<std::optional<QString>>("payload");
        QTest::addColumn<QString>("expected");  // the map as JSON, in its order

        QTest::newRow("none") << std::optional<QString>() << "{}";
        // The optional holds a value here, a null QString, unlike the row above, where it holds
        // nothing; both give an empty map.
        QTest::newRow("empty") << std::optional<QString>(QString()) << "{}";
        QTest::newRow("blanks") << std::optional<QString>("  \n ") << "{}";
        QTest::newRow("json object keeps order")
            << std::optional<QString>(R"(  {"title":"T","body":"B","id":"7"} )")
            << R"({"title":"T","body":"B","id":"7"})";
        // Values keep their JSON types: 2.0 is still written as 2.0 rather than 2, and a null
        // entry stays in the map.
        QTest::newRow("json object, non-text values")
            << std::optional<QString>(R"({"z":1,"a":[1,2],"n":null,"f":2.0})")
            << R"({"z":1,"a":[1,2],"n":null,"f":2.0})";
        // Splitting at & gives four pieces: a=1, b=x%20y, =z and c. The third has no key and the
        // fourth no =, so only a and b reach the map.
        QTest::newRow("pairs: empty key and missing = skipped")
            << std::optional<QString>("a=1&b=x%20y&=z&c") << R"({"a":"1","b":"x y"})";
        QTest::newRow("one pair without & is plain text") << std::optional<QString>("a=1") << R"({"body":"a=1"})";
        QTest::newRow("later key wins") << std::optional<QString>("k=1&k=2") << R"({"k":"2"})";
        QTest::newRow("value splits at the first =")
            << std::optional<QString>("a=1&b=2=3") << R"({"a":"1","b":"2=3"})";
        // Only percent escapes are decoded, so + does not turn into a blank. The eight escaped
        // bytes make four Persian letters of two bytes each.
        QTest::newRow("plus stays, UTF-8 decoded")
            << std::optional<QString>("a=x+y&b=%D8%B3%D9%84%D8%A7%D9%85") << R"({"a":"x+y","b":"سلام"})";
        // Neither the blank before y nor its %20 is touched: trimming applies to the payload as a
        // whole and decoding to the values alone.
        QTest::newRow("key kept as written")
            << std::optional<QString>("x=1& y%20=2") << R"({"x":"1"," y%20":"2"})";
        QTest::newRow("malformed escape keeps the raw value")
            << std::optional<QString>("a=%ZZ&b=%4") << R"({"a":"%ZZ","b":"%4"})";
        // E2 82 opens a three-byte UTF-8 sequence whose last byte is absent, so the escapes are
        // well formed but the result is not text.
        QTest::newRow("escape that is not UTF-8 keeps the raw value")
            << std::optional<QString>("a=%E2%82&b=1") << R"({"a":"%E2%82","b":"1"})";
        // Only a JSON object becomes the map. Other valid JSON goes under body as the trimmed
        // source text, its inner blanks kept.
        QTest::newRow("json list is text") << std::optional<QString>(" [1, 2] ") << R"({"body":"[1, 2]"})";
        QTest::newRow("json number is text") << std::optional<QString>("42") << R"({"body":"42"})";
        // The payload is {"a": with nothing after it. It fails to parse and has no &, so it
        // becomes body, and dump() then escapes its quotes.
        QTest::newRow("broken json is text") << std::optional<QString>("{\"a\":") << "{\"body\":\"{\\\"a\\\":\"}";
        QTest::newRow("plain text") << std::optional<QString>("  سلام دنیا ") << R"({"body":"سلام دنیا"})";
    }

    // Compares the dumped text rather than the parsed maps, so a change in key order fails as well
    // as a change in value.
    void parsesPayloads()
    {
        QFETCH(std::optional<QString>, payload);
        QFETCH(QString, expected);
        const ordered_json map = PushNavigationService::parseArbitraryPayload(payload);
        QCOMPARE(QString::fromStdString(map.dump()), expected);
    }

    void buildsWhatTheDialogShows_data()
    {
        QTest::addColumn<std::optional<QString>>("payload");
        QTest::addColumn<QVariant>("title");  // null when none
        QTest::addColumn<QVariant>("body");
        QTest::addColumn<QString>("dialogTitle");
        QTest::addColumn<QString>("dialogBody");
        QTest::addColumn<QString>("speech");
        QTest::addColumn<QStringList>("entries");  // "key=value"

        // The spoken text is the dialog title, followed by a full stop and the body only when
        // there is a body to show.
        QTest::newRow("nothing") << std::optional<QString>() << QVariant() << QVariant() << "Notification" << ""
                                 << "Notification" << QStringList();
        QTest::newRow("title, body and id")
            << std::optional<QString>(R"({"title":"T","body":"B","id":"7"})") << QVariant("T") << QVariant("B")
            << "T" << "B" << "T. B" << QStringList{"title=T", "body=B", "id=7"};
        // An empty title and a number do not count as texts, so both fields stay unset; the dialog
        // still shows the number as 5, read from the data.
        QTest::newRow("empty title, number body")
            << std::optional<QString>(R"({"title":"","body":5})") << QVariant() << QVariant() << "Notification"
            << "5" << "Notification. 5" << QStringList{"title=", "body=5"};
        QTest::newRow("blank title counts as a text but is not shown")
            << std::optional<QString>(R"({"title":"   ","body":"  B  "})") << QVariant("   ") << QVariant("  B  ")
            << "Notification" << "B" << "Notification. B" << QStringList{"title=   ", "body=  B  "};
        QTest::newRow("plain text is the body")
            << std::optional<QString>("Hello") << QVariant() << QVariant("Hello") << "Notification" << "Hello"
            << "Notification. Hello" << QStringList{"body=Hello"};
        // Inside a nested value null is written out, but a top-level null gives an empty entry,
        // hence n= with nothing after it.
        QTest::newRow("nested values in text form")
            << std::optional<QString>(R"({"m":{"a":1,"b":[true,null]},"n":null})") << QVariant() << QVariant()
            << "Notification" << "" << "Notification" << QStringList{"m={a: 1, b: [true, null]}", "n="};
    }

    void buildsWhatTheDialogShows()
    {
        QFETCH(std::optional<QString>, payload);
        QFETCH(QVariant, title);
        QFETCH(QVariant, body);
        QFETCH(QString, dialogTitle);
        QFETCH(QString, dialogBody);
        QFETCH(QString, speech);
        QFETCH(QStringList, entries);

        // No event loop runs between filling and taking, so this also shows that the slot is
        // filled before the call returns.
        PushNavigationService::I().setFromLocalTapPayload(payload);
        const std::optional<PushMessage> message = PushNavigationService::I().takePending();
        QVERIFY(message);
        // An unset optional becomes an invalid QVariant, which is how the table writes "none"; an
        // empty text would compare differently.
        QCOMPARE(message->title ? QVariant(*message->title) : QVariant(), title);
        QCOMPARE(message->body ? QVariant(*message->body) : QVariant(), body);
        QCOMPARE(message->dialogTitle(), dialogTitle);
        QCOMPARE(message->dialogBody(), dialogBody);

        const QVariantMap view = message->toViewMap();
        QCOMPARE(view.value("speechText").toString(), speech);
        QStringList shown;
        for (const QVariant &entry : view.value("entries").toList())
            shown << entry.toMap().value("key").toString() + "=" + entry.toMap().value("value").toString();
        QCOMPARE(shown, entries);
        QCOMPARE(view.value("sourceName").toString(), QStringLiteral("localTap"));
    }

    void idIsANonEmptyText()
    {
        // Sets the data map directly and skips payload parsing, so only the rule for reading id is
        // under test: a number such as 7 is not converted.
        auto idOf = [](const char *json) {
            PushMessage message;
            message.data = ordered_json::parse(json);
            return message.id();
        };
        QCOMPARE(idOf(R"({"id":"7"})"), std::optional<QString>("7"));
        QCOMPARE(idOf(R"({"id":7})"), std::nullopt);
        QCOMPARE(idOf(R"({"id":""})"), std::nullopt);
        QCOMPARE(idOf(R"({})"), std::nullopt);
    }

    void textFormNamesEveryField()
    {
        // Title and body are passed separately from the data, so body prints as null although the
        // map has entries of its own.
        PushNavigationService::I().setPending(QStringLiteral("T"), std::nullopt,
                                              ordered_json{{"title", "T"}, {"n", 1}},
                                              velmora::services::PushSource::LocalTap);
        const auto message = PushNavigationService::I().takePending();
        QCOMPARE(message->toString(),
                 QStringLiteral("PushMessage(title=T, body=null, data={title: T, n: 1}, source=PushSource.localTap)"));
        // The time of receipt differs on each run, so only its shape is checked, down to three
        // digits of milliseconds.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}$"))
                    .match(message->toViewMap().value("receivedAtText").toString())
                    .hasMatch());
    }

    void announcesAfterTheSlotIsFilled()
    {
        auto &service = PushNavigationService::I();
        bool slotFilledWhenHeard = false;
        int heard = 0;
        // The lambda runs during the emission itself, so hasPending() is sampled at the very
        // moment a listener hears of the message.
        QMetaObject::Connection connection =
            connect(&service, &PushNavigationService::messageHandedOver, this, [&](const QVariantMap &) {
                ++heard;
                slotFilledWhenHeard = service.hasPending();
            });
        service.setFromLocalTapPayload(QStringLiteral("first"));
        QCOMPARE(heard, 0);  // never inside the hand-over itself
        QVERIFY(QTest::qWaitFor([&] { return heard == 1; }, velmora::testing::kWaitTimeoutMs));
        QVERIFY(slotFilledWhenHeard);
        // The lambda refers to local variables, so it must not stay connected to the long-lived
        // service after this function returns.
        disconnect(connection);
    }

    // Both hand-overs happen before the loop runs, so the first announcement already finds "two"
    // in the slot. The second still comes, finds the slot empty and gets an invalid QVariant: two
    // events, one message shown.
    void newerMessageReplacesAnUntakenOne()
    {
        auto &service = PushNavigationService::I();
        QStringList shown;
        int events = 0;
        QMetaObject::Connection connection =
            connect(&service, &PushNavigationService::messageHandedOver, this, [&](const QVariantMap &) {
                ++events;
                const QVariant taken = service.takePendingMessage();
                if (taken.isValid())
                    shown << taken.toMap().value("dialogBody").toString();
            });
        service.setFromLocalTapPayload(QStringLiteral("one"));
        service.setFromLocalTapPayload(QStringLiteral("two"));
        QVERIFY(QTest::qWaitFor([&] { return events == 2; }, velmora::testing::kWaitTimeoutMs));
        QCOMPARE(shown, QStringList{"two"});
        QVERIFY(!service.takePending());
        disconnect(connection);
    }

    void listenersHearOnlyLaterHandOvers()
    {
        auto &service = PushNavigationService::I();
        service.setFromLocalTapPayload(QStringLiteral("early"));
        // Lets the announcement go out with nobody connected; the spy below is attached only
        // afterwards, and the second pass shows that nothing is replayed to it.
        QCoreApplication::processEvents();
        QSignalSpy spy(&service, &PushNavigationService::messageHandedOver);
        QCoreApplication::processEvents();
        QCOMPARE(spy.count(), 0);
        QVERIFY(service.hasPending());  // still waiting for the first look
        QCOMPARE(service.takePendingMessage().toMap().value("dialogBody").toString(), QStringLiteral("early"));
        QVERIFY(!service.takePendingMessage().isValid());
    }

    // The free function ends in the same pending slot as the service's own methods, so its title
    // can be taken from there.
    void entryPointHandsOverTheTap()
    {
        velmora::services::notificationTapBackground(QStringLiteral(R"({"title":"از ورودی"})"));
        const auto message = PushNavigationService::I().takePending();
        QVERIFY(message);
        QCOMPARE(message->dialogTitle(), QStringLiteral("از ورودی"));
    }
};

// No window is needed, but the queued announcements need the event loop of a core application.
QTEST_GUILESS_MAIN(TestPushNavigation)
#include "tst_push_navigation.moc"
