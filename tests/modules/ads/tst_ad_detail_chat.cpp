// The chat start and the report of the ad detail page against the fake service: the search
// through the user's message threads (at most five pages of 50), the new chat with its first
// message, the sign-in message, and the report ticket with its name and reason.
#include "ads_test_env.h"
#include "core/platform/platform_messenger.h"
#include "modules/ads/controllers/ad_detail_actions.h"

#include <QSignalSpy>

using namespace adstest;
using velmora::ads::AdChatStarter;
using velmora::ads::AdReportController;
using velmora::testing::waitUntil;
using nlohmann::ordered_json;

namespace {

// The search reads threads from the first path; a new chat and a report both post to the second,
// which is why the tests count requests there to tell whether anything was created.
const QString kSupports = QStringLiteral("frontend/supports/index");
const QString kStore = QStringLiteral("frontend/supports/store");
// The text expected from both the chat and the report when a session is missing, compared word for
// word.
const QString kLoginRequired = QStringLiteral("لطفاً ابتدا وارد حساب کاربری شوید.");

// The support requests reach the service through the application's messenger and API host.
struct ChatEnv : Env
{
    // The fake preferences use the base class's messenger. As a member of the derived struct they
    // are destroyed before the base, so the messenger outlives them.
    ChatEnv() : prefs(std::make_unique<velmora::testing::FakePreferences>(messenger.get()))
    {
        qputenv("VELMORA_API_HOST", service->origin().toUtf8());
        velmora::platform::setMessenger(messenger.get());
    }
    // The messenger pointer is process-wide, so it is cleared before the base class destroys the
    // object behind it.
    ~ChatEnv() { velmora::platform::setMessenger(nullptr); }

    std::unique_ptr<velmora::testing::FakePreferences> prefs;
};

// One page of message threads, each about the ad of the listed id.
QByteArray threadsPage(int page, int lastPage, const QList<qint64> &adIds, qint64 firstId)
{
    ordered_json items = ordered_json::array();
    // Thread ids count up from firstId in list order: with firstId 300 and ads 9001, 9002 and
    // 1005, the thread about ad 1005 gets id 302. The tests use this to tell which thread was
    // opened.
    for (qsizetype i = 0; i < adIds.size(); ++i)
        items.push_back({{"id", firstId + i},
                         {"format", "message"},
                         {"supportable", {{"type", "ad"}, {"id", adIds.at(i)}, {"name", "x"}}}});
    const ordered_json body = {{"succeed", true},
                               {"data", {{"items", items},
                                         {"pagination", {{"current_page", page}, {"last_page", lastPage}}}}}};
    return QByteArray::fromStdString(body.dump());
}

// Records the three ways a start can end: an existing thread opened, a first message asked for, or
// a failure. It must be built before start() is called, since a spy sees only signals emitted
// after it was connected.
struct Outcome
{
    explicit Outcome(AdChatStarter &starter)
        : opened(&starter, &AdChatStarter::openThread),
          asked(&starter, &AdChatStarter::firstMessageWanted),
          failed(&starter, &AdChatStarter::failed)
    {
    }
    // Waiting for any of the three lets a wrong ending stop the wait at once, and the checks that
    // follow then name it instead of a timeout.
    bool ended() const { return opened.size() + asked.size() + failed.size() > 0; }
    QSignalSpy opened;
    QSignalSpy asked;
    QSignalSpy failed;
};

}  // namespace

class TestAdDetailChat : public QObject
{
    Q_OBJECT

private slots:
    // The sample data's own threads: ad 1005 has a chat; ad 1065 has none.
    void findsTheSampleChat()
    {
        // Nothing is scripted here, so the answer comes from the fake service's own data. The
        // thread's id is not fixed by this test and only has to be positive.
        ChatEnv env;
        AdChatStarter starter;
        Outcome outcome(starter);
        starter.start(1005);
        QVERIFY(waitUntil([&] { return outcome.ended(); }));
        QCOMPARE(outcome.opened.size(), 1);
        QVERIFY(outcome.opened.first().first().toLongLong() > 0);
    }

    void searchesUpToFivePages_data()
    {
        // Ad 1005 is placed on matchPage; requests is the number of list calls expected before the
        // search ends.
        QTest::addColumn<int>("matchPage");  // 0: nowhere
        QTest::addColumn<int>("lastPage");
        QTest::addColumn<int>("requests");
        QTest::addColumn<bool>("found");

        QTest::newRow("on the third page of six") << 3 << 6 << 3 << true;
        // The match exists, but the search gives up after page 5, so it ends like a search without
        // a match.
        QTest::newRow("on the sixth page is too far") << 6 << 6 << 5 << false;
        // Here the reported last page ends the search, after two requests and well before the
        // limit of five.
        QTest::newRow("nowhere, two pages") << 0 << 2 << 2 << false;
        QTest::newRow("on the first page") << 1 << 1 << 1 << true;
    }

    void searchesUpToFivePages()
    {
        QFETCH(int, matchPage);
        QFETCH(int, lastPage);
        QFETCH(int, requests);
        QFETCH(bool, found);

        ChatEnv env;
        for (int page = 1; page <= lastPage; ++page) {
            // Ads 9001 and 9002 are fillers that must not match, so the wanted ad, where present,
            // is third on its page.
            QList<qint64> ads = {9001, 9002};
            if (page == matchPage)
                ads.append(1005);
            // Answers are scripted in page order, and firstId is page times 100, so a thread's id
            // tells its page.
            env.service->script(QStringLiteral("GET"), kSupports,
                                answer(200, threadsPage(page, lastPage, ads, page * 100)), 1);
        }
        AdChatStarter starter;
        Outcome outcome(starter);
        starter.start(1005);
        // Checked without waiting: start() has to mark the chat busy before it returns, as this is
        // what keeps a second tap out.
        QVERIFY(starter.isChatBusy());
        QVERIFY(waitUntil([&] { return outcome.ended(); }));
        // Leaves time for a surplus request to show up before the requests are counted.
        velmora::testing::allowStrayEffects();

        const auto sent = env.service->requestsTo(kSupports);
        QCOMPARE(sent.size(), requests);
        for (int i = 0; i < sent.size(); ++i) {
            // Pages are asked for in ascending order from 1, with none skipped or repeated.
            QCOMPARE(sent.at(i).query().queryItemValue(QStringLiteral("page")), QString::number(i + 1));
            QCOMPARE(sent.at(i).query().queryItemValue(QStringLiteral("per_page")), QStringLiteral("50"));
            QCOMPARE(sent.at(i).query().queryItemValue(QStringLiteral("format")), QStringLiteral("message"));
        }
        if (found) {
            QCOMPARE(outcome.opened.size(), 1);
            // For the match on page 3 this is 3 * 100 + 2 = 302, the third thread of that page;
            // for page 1 it is 102.
            QCOMPARE(outcome.opened.first().first().toLongLong(), matchPage * 100 + 2);
            QVERIFY(!starter.isChatBusy());
        } else {
            QCOMPARE(outcome.asked.size(), 1);
            QCOMPARE(outcome.opened.size(), 0);
            QVERIFY(starter.isChatBusy());  // until the message is given or refused
        }
        // Searching creates nothing, whichever way it ends.
        QVERIFY(env.service->requestsTo(kStore).isEmpty());
    }

    void createsTheChatWithTheFirstMessage()
    {
        ChatEnv env;
        AdChatStarter starter;
        Outcome outcome(starter);
        starter.start(1065);
        // The message may be sent only once it has been asked for, which happens after the search
        // has found no thread for ad 1065.
        QVERIFY(waitUntil([&] { return outcome.asked.size() > 0; }));
        // The surrounding spaces and the line break must be gone from the stored message, while
        // the text inside stays as typed.
        starter.sendFirstMessage(QStringLiteral("  سلام، هنوز موجوده؟ \n"));
        // Waiting for a failure as well keeps a refused store from running into the timeout; the
        // next check then reports it.
        QVERIFY(waitUntil([&] { return outcome.opened.size() > 0 || outcome.failed.size() > 0; }));
        QCOMPARE(outcome.failed.size(), 0);
        QVERIFY(outcome.opened.first().first().toLongLong() > 0);
        QVERIFY(!starter.isChatBusy());

        const auto stored = env.service->requestsTo(kStore);
        QCOMPARE(stored.size(), 1);
        // The bodies are compared as text, so the order of the keys counts as well as their
        // values. The ad's id travels as a string, \"1065\", not as a number.
        const ordered_json expected = {{"format", "message"},
                                       {"message", "سلام، هنوز موجوده؟"},
                                       {"supportable_type", "ad"},
                                       {"supportable_id", "1065"}};
        QCOMPARE(QString::fromStdString(stored.first().jsonBody().dump()), QString::fromStdString(expected.dump()));
    }

    void aBlankOrCancelledMessageCreatesNothing_data()
    {
        // Both rows must end the same way: a message of spaces counts as a cancelled one, not as
        // an error.
        QTest::addColumn<bool>("cancel");
        QTest::newRow("blank") << false;
        QTest::newRow("cancelled") << true;
    }

    void aBlankOrCancelledMessageCreatesNothing()
    {
        QFETCH(bool, cancel);
        ChatEnv env;
        AdChatStarter starter;
        Outcome outcome(starter);
        starter.start(1065);
        QVERIFY(waitUntil([&] { return outcome.asked.size() > 0; }));
        if (cancel)
            starter.cancelFirstMessage();
        else
            starter.sendFirstMessage(QStringLiteral("   "));
        // Busy must be cleared before the call returns, since there is no request whose answer
        // could clear it later.
        QVERIFY(!starter.isChatBusy());
        velmora::testing::allowStrayEffects();
        QVERIFY(env.service->requestsTo(kStore).isEmpty());
        QCOMPARE(outcome.failed.size(), 0);
        // The chat button works again.
        starter.start(1065);
        // A second firstMessageWanted shows that the new start ran the whole search again and was
        // not swallowed by leftover state.
        QVERIFY(waitUntil([&] { return outcome.asked.size() > 1; }));
    }

    void aSecondStartWhileOneRunsIsIgnored()
    {
        ChatEnv env;
        // The answer is held back for 200 ms, so the first search is certain to be still running
        // when the second start() arrives.
        env.service->script(QStringLiteral("GET"), kSupports, answer(200, threadsPage(1, 1, {1005}, 7), 200), 1);
        AdChatStarter starter;
        Outcome outcome(starter);
        starter.start(1005);
        starter.start(1005);
        QVERIFY(waitUntil([&] { return outcome.ended(); }));
        velmora::testing::allowStrayEffects(300);  // past the answer's delay
        // One request and one opened thread: the second call is dropped, not queued for later.
        QCOMPARE(env.service->requestsTo(kSupports).size(), 1);
        QCOMPARE(outcome.opened.size(), 1);
    }

    void signInIsAskedFor_data()
    {
        // Two roads to the same message: the stored session is missing, or it is present and the
        // service rejects it.
        QTest::addColumn<bool>("noToken");
        QTest::newRow("no stored session") << true;
        QTest::newRow("service answers unauthorised") << false;
    }

    void signInIsAskedFor()
    {
        QFETCH(bool, noToken);
        ChatEnv env;
        // Emptying the fake secure store removes the session before the starter is created.
        if (noToken)
            env.secure->values.clear();
        else
            env.service->state(QStringLiteral("support_unauthorized")) = true;
        AdChatStarter starter;
        Outcome outcome(starter);
        starter.start(1005);
        QVERIFY(waitUntil([&] { return outcome.ended(); }));
        QCOMPARE(outcome.failed.size(), 1);
        QCOMPARE(outcome.failed.first().at(0).toString(), kLoginRequired);
        // The second argument tells the page that the failure calls for signing in, apart from the
        // text in the first.
        QVERIFY(outcome.failed.first().at(1).toBool());
        QVERIFY(!starter.isChatBusy());
    }

    void aStarterGoneWithItsPageHearsNothing()
    {
        ChatEnv env;
        env.service->script(QStringLiteral("GET"), kSupports, answer(200, threadsPage(1, 1, {1005}, 7), 150), 1);
        auto starter = std::make_unique<AdChatStarter>();
        Outcome outcome(*starter);
        starter->start(1005);
        // Destroys the starter while its request is in flight. The answer comes after 150 ms and
        // the wait lasts 300 ms, so the late answer arrives within the test and must find no one
        // to call.
        starter.reset();
        velmora::testing::allowStrayEffects(300);  // past the answer's delay
        QCOMPARE(outcome.opened.size(), 0);
    }

    // ---- Report ----------------------------------------------------------------------------

    void aReportFilesATicket_data()
    {
        QTest::addColumn<QString>("title");
        // The title becomes part of the ticket's name, so the row without a title checks what
        // remains of that name.
        QTest::newRow("titled") << QStringLiteral("لیفتراک ۳ تن دیزلی");
        QTest::newRow("untitled") << QString();
    }

    void aReportFilesATicket()
    {
        QFETCH(QString, title);
        ChatEnv env;
        AdReportController report;
        // A hint is kept apart from a failure: it asks the user to complete the form, and nothing
        // has been sent.
        QSignalSpy hint(&report, &AdReportController::hint);
        QSignalSpy reported(&report, &AdReportController::reported);
        QSignalSpy failed(&report, &AdReportController::failed);

        report.submitReport(1065, title);  // no reason yet: only the hint
        QCOMPARE(hint.size(), 1);
        QCOMPARE(hint.first().first().toString(), QStringLiteral("لطفاً یک گزینه را برای گزارش انتخاب کنید."));
        QVERIFY(!report.isSubmitting());

        // The fourth reason must be the one expected as the message below, which ties this test to
        // the order of the list.
        report.setSelectedReason(report.reasons().at(3));
        report.submitReport(1065, title);
        // Submitting is marked before the call returns, so the second call on the next line
        // already finds it set.
        QVERIFY(report.isSubmitting());
        report.submitReport(1065, title);  // ignored while in flight
        QVERIFY(waitUntil([&] { return reported.size() + failed.size() > 0; }));
        QCOMPARE(failed.size(), 0);
        QVERIFY(!report.isSubmitting());

        const auto stored = env.service->requestsTo(kStore);
        // One ticket out of three calls: the first lacked a reason and the third came while the
        // second was running.
        QCOMPARE(stored.size(), 1);
        const ordered_json expected = {{"format", "ticket"},
                                       {"message", "قیمت اشتباه"},
                                       {"name", ("گزارش تخلف برای " + title).toStdString()},
                                       {"supportable_type", "ad"},
                                       {"supportable_id", "1065"}};
        QCOMPARE(QString::fromStdString(stored.first().jsonBody().dump()), QString::fromStdString(expected.dump()));
    }

    void aReportWithoutSessionAsksForSignIn()
    {
        ChatEnv env;
        env.secure->values.clear();
        AdReportController report;
        QSignalSpy failed(&report, &AdReportController::failed);
        // A reason is set first, so that the missing session is what stops the report and not the
        // hint.
        report.setSelectedReason(report.reasons().first());
        report.submitReport(1065, QStringLiteral("x"));
        QVERIFY(waitUntil([&] { return failed.size() > 0; }));
        QCOMPARE(failed.first().at(0).toString(), kLoginRequired);
        QVERIFY(failed.first().at(1).toBool());
        QCOMPARE(report.selectedReason(), report.reasons().first());  // kept for the next try
        // No ticket request is made without a session; the refusal comes from the client.
        QVERIFY(env.service->requestsTo(kStore).isEmpty());
    }
};

// No window is needed, but signals and delayed answers still need the event loop of the core
// application this macro creates.
QTEST_GUILESS_MAIN(TestAdDetailChat)
#include "tst_ad_detail_chat.moc"
