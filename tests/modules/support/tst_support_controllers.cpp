// The support controllers against the fake service: list paging and segments, the thread's
// load, poll and send, and the new-ticket form.
#include "modules/support/controllers/create_ticket_controller.h"
#include "modules/support/controllers/support_list_controller.h"
#include "modules/support/controllers/support_thread_controller.h"
#include "support_test_env.h"

#include <QSignalSpy>
#include <QTest>

using namespace velmora;
using namespace velmora::support;
using supporttest::answer;
using velmora::testing::waitUntil;

namespace {

// Checks the list, thread and new-ticket controllers through real requests to a fake service. A
// test usually scripts the answers in the order they will be asked for, starts an action, waits on
// the controller's state, then compares that state with what the service recorded. Answers
// scripted with a final 1 serve one request each and are used in turn; one without it keeps
// answering. Every test has its own Env, created in init and dropped in cleanup. Poll intervals
// are cut to 40 to 100 ms where polling matters, so several polls fit in a short wait.
const QString kIndex = QStringLiteral("frontend/supports/index");
const QString kLogin = QStringLiteral("لطفاً ابتدا وارد حساب کاربری شوید.");

// Builds a list answer by joining text. The comma is added only before the second and later items,
// so {1, 2} gives {"id":1},{"id":2} and an empty list gives a valid empty array.
QByteArray page(int current, int last, const QList<int> &ids)
{
    QByteArray items;
    for (int id : ids)
        items += (items.isEmpty() ? "" : ",") + QByteArray(R"({"id":)") + QByteArray::number(id) + "}";
    return R"({"succeed":true,"data":{"items":[)" + items + R"(],"pagination":{"current_page":)"
           + QByteArray::number(current) + R"(,"last_page":)" + QByteArray::number(last) + "}}}";
}

// Builds an answer for thread 77 in which each message text follows from its id, so id 10 reads
// m10. name goes in unescaped and must not contain quotes or backslashes.
QByteArray threadAnswer(const QList<int> &ids, const QByteArray &name = "گفتگو")
{
    QByteArray chats;
    for (int id : ids)
        chats += (chats.isEmpty() ? "" : ",") + QByteArray(R"({"id":)") + QByteArray::number(id)
                 + R"(,"message":"m)" + QByteArray::number(id) + R"("})";
    return R"({"succeed":true,"data":{"support":{"id":77,"name":")" + name + R"(","format":"ticket"},"chats":[)"
           + chats + "]}}";
}

// Reads the ids in the model's own order without sorting, so comparing the result checks the order
// of the messages as well as which ones are there.
QList<qint64> ids(const SupportThreadController &c)
{
    QList<qint64> out;
    for (const auto &m : const_cast<SupportThreadController &>(c).messages()->messages())
        out.append(m.id);
    return out;
}

}  // namespace

class TestSupportControllers : public QObject
{
    Q_OBJECT

    std::unique_ptr<supporttest::Env> env;

    // Makes a new repository on each call, tied to the current Env's service and messenger, so it
    // can be used only between init and cleanup.
    SupportRepository *repository() { return new SupportRepository(env->api(), env->messenger.get()); }
    // i counts from zero over the list requests alone: pageAsked(1) is the page parameter of the
    // second one.
    QString pageAsked(int i) const
    {
        return env->service->requestsTo(kIndex).at(i).query().queryItemValue(QStringLiteral("page"));
    }

private Q_SLOTS:
    void init() { env = std::make_unique<supporttest::Env>(); }
    void cleanup() { env.reset(); }

    void listPaging()
    {
        SupportListController list(repository());
        QVERIFY(!list.hasMore());
        env->service->script(QStringLiteral("GET"), kIndex, answer(200, page(1, 3, {1, 2})), 1);
        // The service answers page 2 for page 2, but says it is on page 3.
        env->service->script(QStringLiteral("GET"), kIndex, answer(200, page(3, 3, {3})), 1);
        list.fetch(true);
        QVERIFY(waitUntil([&] { return !list.isLoading(); }));
        QCOMPARE(list.count(), 2);
        QVERIFY(list.hasMore());
        // page() is the page to ask for next, not the one last shown: an answer for page 1 moves
        // it to 2.
        QCOMPARE(list.page(), 2);
        list.fetch();
        QVERIFY(waitUntil([&] { return !list.isLoading(); }));
        QCOMPARE(pageAsked(1), QStringLiteral("2"));
        QCOMPARE(list.count(), 3);
        QCOMPARE(list.page(), 4);  // follows the answer's current page
        // The answer said page 3 of 3, so the next page would be 4 and nothing is left to fetch.
        QVERIFY(!list.hasMore());
    }

    void refreshKeepsRowsUntilAnswer()
    {
        SupportListController list(repository());
        env->service->script(QStringLiteral("GET"), kIndex, answer(200, page(1, 1, {1, 2})), 1);
        // The 300 ms delay holds the empty answer back long enough to see the state in between:
        // loading, with both old rows still shown. Only the answer itself then clears them.
        env->service->script(QStringLiteral("GET"), kIndex, answer(200, page(1, 1, {}), 300), 1);
        list.fetch(true);
        QVERIFY(waitUntil([&] { return !list.isLoading(); }));
        list.fetch(true);
        QVERIFY(list.isLoading());
        QCOMPARE(list.count(), 2);
        QVERIFY(waitUntil([&] { return !list.isLoading(); }));
        QCOMPARE(list.count(), 0);
        QCOMPARE(list.error(), QString());
    }

    void failureKeepsRows()
    {
        SupportListController list(repository());
        env->service->script(QStringLiteral("GET"), kIndex, answer(200, page(1, 2, {1})), 1);
        env->service->script(QStringLiteral("GET"), kIndex, answer(500, R"({"message":"خراب"})"), 1);
        list.fetch(true);
        QVERIFY(waitUntil([&] { return !list.isLoading(); }));
        list.fetch();
        QVERIFY(waitUntil([&] { return !list.isLoading(); }));
        QCOMPARE(list.error(), QStringLiteral("خراب"));
        QCOMPARE(list.count(), 1);
        QVERIFY(list.hasMore());
        // The failed fetch leaves the page at 2 and hasMore true, so calling fetch again asks for
        // the same page and no rows are skipped.
        QCOMPARE(list.page(), 2);
    }

    // A segment chosen during a load shows at once; the stale answer is dropped and the new
    // segment loads.
    void segmentSwitchDuringLoad()
    {
        SupportListController list(repository());
        // The first answer comes late and has three rows, the second has one row with id 9. A
        // count of 1 and id 9 at the end therefore prove that the stale rows were neither kept nor
        // mixed in.
        env->service->script(QStringLiteral("GET"), kIndex, answer(200, page(1, 1, {1, 2, 3}), 300), 1);
        env->service->script(QStringLiteral("GET"), kIndex, answer(200, page(1, 1, {9})), 1);
        list.fetch(true);
        QVERIFY(list.isLoading());
        list.setFormat(QStringLiteral("ticket"));
        QCOMPARE(list.format(), QStringLiteral("ticket"));
        // Both parts are needed: the request count shows that the load for the new segment has
        // gone out, and isLoading that it has ended. The second alone could be true between the
        // two loads.
        QVERIFY(waitUntil([&] { return env->service->requestsTo(kIndex).size() == 2 && !list.isLoading(); }));
        QCOMPARE(list.count(), 1);
        QCOMPARE(list.model()->items().first().id, 9);
        QCOMPARE(env->service->requestsTo(kIndex).at(1).query().queryItemValue(QStringLiteral("format")),
                 QStringLiteral("ticket"));
        // The selected segment again: nothing.
        list.setFormat(QStringLiteral("ticket"));
        // Nothing can be waited for when nothing should happen, so this leaves time for an
        // unwanted request to show up before the count is compared.
        velmora::testing::allowStrayEffects();
        QCOMPARE(env->service->requestsTo(kIndex).size(), 2);
    }

    void threadPollAddsUnseenInIdOrder()
    {
        const QString path = QStringLiteral("frontend/supports/show/77");
        SupportThreadController c(repository(), 77);
        c.setPollInterval(50);
        env->service->script(QStringLiteral("GET"), path, answer(200, threadAnswer({10, 20})), 1);
        // The poll finds 15 (stored while 20 was on its way), 20 again and 30, out of order.
        env->service->script(QStringLiteral("GET"), path, answer(200, threadAnswer({30, 20, 15}, "تازه")), 1);
        // Has no use count, so it answers every later poll with the same four messages and title.
        // The check for no notification below depends on that.
        env->service->script(QStringLiteral("GET"), path, answer(200, threadAnswer({10, 15, 20, 30}, "تازه")));
        c.load();
        QVERIFY(waitUntil([&] { return !c.isLoading(); }));
        QCOMPARE(ids(c), (QList<qint64>{10, 20}));
        QVERIFY(c.isPollRunning());
        QVERIFY(waitUntil([&] { return ids(c).size() == 4; }));
        // 15 must land between 10 and 20 although it arrived last in the poll's answer, and 20
        // must not appear twice.
        QCOMPARE(ids(c), (QList<qint64>{10, 15, 20, 30}));
        QCOMPARE(c.headerTitle(), QStringLiteral("تازه"));
        // Nothing new: no notification.
        QSignalSpy changed(&c, &SupportThreadController::changed);
        const auto before = env->service->requestsTo(path).size();
        // Waits for two more requests, not one, so that there is time for the answer to the first
        // to be handled before the signal count is read.
        QVERIFY(waitUntil([&] { return env->service->requestsTo(path).size() >= before + 2; }));
        QCOMPARE(changed.count(), 0);
    }

    // The poll treats failures differently: a 500 is passed over and polling goes on, while a 401
    // ends it and shows the login message. The short interval lets load, 500 and 401 follow each
    // other quickly.
    void pollStopsOnAuthFailure()
    {
        const QString path = QStringLiteral("frontend/supports/show/77");
        SupportThreadController c(repository(), 77);
        c.setPollInterval(40);
        env->service->script(QStringLiteral("GET"), path, answer(200, threadAnswer({1})), 1);
        env->service->script(QStringLiteral("GET"), path, answer(500, R"({"message":"x"})"), 1);
        env->service->script(QStringLiteral("GET"), path, answer(401, R"({"message":"Unauthenticated."})"));
        c.load();
        QVERIFY(waitUntil([&] { return c.error() == kLogin; }));
        QVERIFY(!c.isPollRunning());
        const auto count = env->service->requestsTo(path).size();
        QCOMPARE(count, 3);  // load, the ignored 500, the 401
        velmora::testing::allowStrayEffects();
        QCOMPARE(env->service->requestsTo(path).size(), count);
    }

    // Here the first load itself is refused. The error must be the login text, and polling must
    // not start, since each further request would be refused as well.
    void failedLoadWith401StartsNoPoll()
    {
        env->service->state(QStringLiteral("support_unauthorized")) = true;
        SupportThreadController c(repository(), 501);
        c.setPollInterval(40);
        c.load();
        QVERIFY(waitUntil([&] { return !c.isLoading() && !c.error().isEmpty(); }));
        QCOMPARE(c.error(), kLogin);
        QVERIFY(!c.isPollRunning());
    }

    void pollStopsWithController()
    {
        const QString path = QStringLiteral("frontend/supports/show/501");
        // Held by pointer so that the controller can be destroyed in the middle of the test while
        // the service goes on recording.
        auto c = std::make_unique<SupportThreadController>(repository(), 501);
        c->setPollInterval(40);
        c->load();
        // Three requests are the load and two polls, so the timer is known to be working when the
        // controller is destroyed.
        QVERIFY(waitUntil([&] { return env->service->requestsTo(path).size() >= 3; }));
        const auto count = env->service->requestsTo(path).size();
        c.reset();
        // A request already on its way may still land; a poll still running would add
        // several in ten of its intervals.
        velmora::testing::allowStrayEffects(400);
        QVERIFY(env->service->requestsTo(path).size() <= count + 1);
    }

    void pausedPollAsksNothing()
    {
        const QString path = QStringLiteral("frontend/supports/show/501");
        SupportThreadController c(repository(), 501);
        c.setPollInterval(40);
        c.load();
        // The poll must be running before it is paused; otherwise the quiet period would prove
        // nothing about pausing.
        QVERIFY(waitUntil([&] { return c.isPollRunning(); }));
        const auto count = env->service->requestsTo(path).size();
        c.setPollPaused(true);
        // A request already on its way may still land; a poll still running would add
        // several in ten of its intervals.
        velmora::testing::allowStrayEffects(400);
        QVERIFY(env->service->requestsTo(path).size() <= count + 1);
        c.setPollPaused(false);
        // After the pause ends the count must rise again, which shows that pausing suspends the
        // poll and does not end it for good.
        QVERIFY(waitUntil([&] { return env->service->requestsTo(path).size() > count; }));
    }

    // The service's reply to a sent message arrives through the poll.
    void sendThenReplyArrives()
    {
        SupportThreadController c(repository(), 501);
        c.setPollInterval(100);
        c.load();
        QVERIFY(waitUntil([&] { return !c.isLoading(); }));
        // Row counts are taken relative to this, so the test does not depend on how many messages
        // thread 501 starts with.
        const int before = c.messages()->rowCount();
        c.sendMessage(QStringLiteral("  سلام دوباره  "));
        // isSending is already true when sendMessage returns, before any answer can have been
        // handled.
        QVERIFY(c.isSending());
        QVERIFY(waitUntil([&] { return !c.isSending(); }));
        QCOMPARE(c.messages()->rowCount(), before + 1);
        const ChatMessageModel &sent = c.messages()->messages().last();
        QCOMPARE(sent.message, QStringLiteral("سلام دوباره"));
        QVERIFY(sent.isMe);
        // One row is the sent message and the second is the service's reply, which the 100 ms poll
        // brings in.
        QVERIFY(waitUntil([&] { return c.messages()->rowCount() == before + 2; }));
        QCOMPARE(c.messages()->messages().last().type, QStringLiteral("admin"));
    }

    void sendBlankOrFailing()
    {
        SupportThreadController c(repository(), 77);
        QSignalSpy failed(&c, &SupportThreadController::sendFailed);
        c.sendMessage(QStringLiteral("   "));
        QVERIFY(!c.isSending());
        // Blank text stops before the network: no request at all is recorded, so the one scripted
        // below is the first.
        QVERIFY(env->service->requests().isEmpty());

        // The status is 200, yet succeed is false, and that alone must count as a failed send with
        // the service's message as the error.
        env->service->script(QStringLiteral("POST"), QStringLiteral("frontend/chats/store"),
                             answer(200, R"({"succeed":false,"message":"این گفتگو بسته شده است."})"));
        c.sendMessage(QStringLiteral(" متن "));
        QVERIFY(waitUntil([&] { return failed.count() == 1; }));
        // The signal gives back the trimmed text, so the message is not lost when the send fails.
        QCOMPARE(failed.first().first().toString(), QStringLiteral("متن"));
        QCOMPARE(c.error(), QStringLiteral("این گفتگو بسته شده است."));
        QVERIFY(!c.isSending());
    }

    // The store answer names id 20, which the load has already shown. Messages are matched by id,
    // so the row is not added again; the same can happen when a poll brings in a message before
    // its own send is answered.
    void sendAnsweredWithKnownIdAddsNothing()
    {
        const QString path = QStringLiteral("frontend/supports/show/77");
        SupportThreadController c(repository(), 77);
        env->service->script(QStringLiteral("GET"), path, answer(200, threadAnswer({10, 20})));
        env->service->script(QStringLiteral("POST"), QStringLiteral("frontend/chats/store"),
                             answer(200, R"({"data":{"chat":{"id":20,"message":"m20"}}})"));
        c.load();
        QVERIFY(waitUntil([&] { return !c.isLoading(); }));
        c.sendMessage(QStringLiteral("m20"));
        QVERIFY(waitUntil([&] { return !c.isSending(); }));
        QCOMPARE(ids(c), (QList<qint64>{10, 20}));
    }

    // The title is checked before the message: with both empty only the title's error appears.
    // Spaces and line breaks alone count as empty.
    void createTicketValidation_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("error");
        QTest::newRow("both empty") << "" << "" << "عنوان نمی‌تواند خالی باشد.";
        QTest::newRow("blank title") << "   " << "متن" << "عنوان نمی‌تواند خالی باشد.";
        QTest::newRow("blank message") << "عنوان" << " \n " << "چت نمی‌تواند خالی باشد.";
    }
    void createTicketValidation()
    {
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(QString, error);
        CreateTicketController c(repository());
        QSignalSpy changed(&c, &CreateTicketController::changed);
        // The message comes first and the title second, the other way round from the columns
        // above. Both are strings, so the compiler would not notice a swap.
        c.createTicket(message, title);
        QCOMPARE(c.error(), error);
        // A refused form notifies once, for the error; turning isSubmitting on and off on the way
        // would add notifications.
        QCOMPARE(changed.count(), 1);
        QVERIFY(!c.isSubmitting());
        velmora::testing::allowStrayEffects();
        QVERIFY(env->service->requests().isEmpty());
    }

    void createTicketSendsTrimmedAndRetries()
    {
        CreateTicketController c(repository());
        QSignalSpy created(&c, &CreateTicketController::ticketCreated);
        // Only the first POST is refused. The second gets the service's own answer, so the same
        // controller must be able to send again after a failure.
        env->service->script(QStringLiteral("POST"), QStringLiteral("frontend/supports/store"),
                             answer(401, R"({"message":"Unauthenticated."})"), 1);
        c.createTicket(QStringLiteral("  متن پیام "), QStringLiteral(" عنوان  "));
        QVERIFY(c.isSubmitting());
        QVERIFY(waitUntil([&] { return !c.isSubmitting(); }));
        // The login text replaces the service's own "Unauthenticated." message.
        QCOMPARE(c.error(), kLogin);
        c.createTicket(QStringLiteral("  متن پیام "), QStringLiteral(" عنوان  "));
        QCOMPARE(c.error(), QString());  // cleared as soon as the send starts
        QVERIFY(waitUntil([&] { return created.count() == 1; }));
        QVERIFY(created.first().first().toLongLong() > 0);
        // The body is compared byte for byte: the title travels as name, both texts are trimmed,
        // and the format is ticket without the caller naming it.
        QCOMPARE(env->service->lastRequest().body,
                 QByteArray(R"({"format":"ticket","message":"متن پیام","name":"عنوان"})"));
    }
};

// The controllers are tested without their pages, so a QCoreApplication is enough to run the
// timers and requests.
QTEST_GUILESS_MAIN(TestSupportControllers)
#include "tst_support_controllers.moc"
