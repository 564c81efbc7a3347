// The support pages in a QML engine on the root stack, against the fake service.
#include "support_view_env.h"
#include "support/pointer_input.h"
#include "support/session_steps.h"
#include "support/view_waits.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using namespace supporttest;
using velmora::testing::waitUntil;

namespace {
const QString kShow501 = QStringLiteral("frontend/supports/show/501");
const QString kIndex = QStringLiteral("frontend/supports/index");
}

class TestSupportViews : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Closing the thread gives true to its opener and ends the poll.
    void threadPollsUntilClosed()
    {
        ViewEnv env;
        QQuickItem *page = env.push(QStringLiteral("SupportThreadPage"),
                                    {{"supportId", 501}, {"pollInterval", 60}});
        QVERIFY(page);
        QVERIFY(waitUntil([&] { return env.service->requestsTo(kShow501).size() >= 3; }));
        QQuickItem *list = findItem(page, QStringLiteral("supportMessageList"));
        QCOMPARE(list->property("count").toInt(), 5);
        QCOMPARE(findItem(page, QStringLiteral("appBarTitle"))->property("text").toString(),
                 QStringLiteral("پشتیبانی"));

        QQuickItem *back = findItem(page, QStringLiteral("appBarBackButton"));
        QVERIFY(back);
        QMetaObject::invokeMethod(back, "clicked");
        QVERIFY(waitUntil([&] { return env.helper()->property("results").toInt() == 1; }));
        QCOMPARE(env.helper()->property("lastResult"), QVariant(true));
        QVERIFY(waitUntil([&] { return env.depth() == 1; }));
        // The thread stops asking once gone; one request already on its way may still land.
        const auto count = env.service->requestsTo(kShow501).size();
        velmora::testing::allowStrayEffects(400);
        QVERIFY(env.service->requestsTo(kShow501).size() <= count + 1);
    }

    // The service's ids run past 32 bits: the thread asks for the conversation it was opened
    // for, not a number cut to fit.
    void aConversationIdPastThirtyTwoBits()
    {
        ViewEnv env;
        const qint64 id = 5000000001LL;
        const QString show = QStringLiteral("frontend/supports/show/%1").arg(id);
        env.service->script(QStringLiteral("GET"), show,
                            answer(200, QStringLiteral(R"({"data":{"support":{"id":%1,"format":"message"},"chats":[]}})")
                                            .arg(id).toUtf8()));
        QQuickItem *page = env.push(QStringLiteral("SupportThreadPage"), {{"supportId", id}});
        QVERIFY(page);
        QVERIFY(waitUntil([&] { return env.service->requestsTo(show).size() == 1; }));
        QCOMPARE(page->property("supportId").toLongLong(), id);
    }

    void staffMessageSitsAtTheStartSide()
    {
        ViewEnv env;
        env.service->script(QStringLiteral("GET"), kShow501, answer(200, R"({"data":{"support":{"id":501,"format":"message"},"chats":[
            {"id":1,"type":"admin","is_me":true,"message":"<p>سلام&nbsp;دنیا</p>"},
            {"id":2,"type":"user","is_me":true,"message":"من"}]}})"));
        QQuickItem *page = env.push(QStringLiteral("SupportThreadPage"), {{"supportId", 501}});
        QVERIFY(waitUntil([&] { return findAll(page, QStringLiteral("chatBubble")).size() == 2; }));
        const auto bubbles = findAll(page, QStringLiteral("chatBubble"));
        auto *staff = qobject_cast<QQuickItem *>(bubbles.at(0)->property("messageId").toInt() == 1 ? bubbles.at(0) : bubbles.at(1));
        auto *own = qobject_cast<QQuickItem *>(staff == bubbles.at(0) ? bubbles.at(1) : bubbles.at(0));
        QCOMPARE(staff->property("isOwn").toBool(), false);
        QVERIFY(findItem(staff, QStringLiteral("chatStaffPill"))->isVisible());
        QCOMPARE(findItem(staff, QStringLiteral("chatBubbleText"))->property("text").toString(), QStringLiteral("سلام دنیا"));
        // Right to left: others on the right, own messages on the left.
        const QQuickItem *staffBox = findItem(staff, QStringLiteral("chatBubbleBox"));
        const QQuickItem *ownBox = findItem(own, QStringLiteral("chatBubbleBox"));
        QVERIFY(staffBox->mapToItem(staff, QPointF(staffBox->width(), 0)).x() > staff->width() - 40);
        QVERIFY(ownBox->mapToItem(own, QPointF(0, 0)).x() < 40);
        QVERIFY(ownBox->width() < own->width() / 2);
    }

    // A failed send offers the text again in an empty composer.
    void failedSendRestoresComposer()
    {
        ViewEnv env;
        env.service->script(QStringLiteral("POST"), QStringLiteral("frontend/chats/store"),
                            answer(500, R"({"message":"ارسال نشد"})", 150));
        QQuickItem *page = env.push(QStringLiteral("SupportThreadPage"), {{"supportId", 501}});
        QVERIFY(waitUntil([&] { return env.service->requestsTo(kShow501).size() == 1; }));
        QQuickItem *bar = findItem(page, QStringLiteral("chatInputBar"));
        QQuickItem *field = findItem(page, QStringLiteral("chatInputField"));
        field->setProperty("text", QStringLiteral("   "));
        QMetaObject::invokeMethod(bar, "submit");
        QCOMPARE(field->property("text").toString(), QStringLiteral("   "));  // blank: kept, not sent
        field->setProperty("text", QStringLiteral("  سلام  "));
        QMetaObject::invokeMethod(bar, "submit");
        QCOMPARE(field->property("text").toString(), QString());
        QVERIFY(waitUntil([&] {
            return findItem(page, QStringLiteral("supportThreadError"))->property("text").toString()
                   == QStringLiteral("ارسال نشد");
        }));
        QCOMPARE(field->property("text").toString(), QStringLiteral("سلام"));
        QCOMPARE(QString::fromStdString(env.service->lastRequest().jsonBody()["message"].get<std::string>()), QStringLiteral("سلام"));
    }

    void listLoadsAndRefreshes()
    {
        ViewEnv env;
        QQuickItem *page = env.push(QStringLiteral("SupportListPage"));
        QVERIFY(waitUntil([&] { return findAll(page, QStringLiteral("supportListItem")).size() > 0; }));
        QObject *controller = qvariant_cast<QObject *>(page->property("controller"));
        QCOMPARE(controller->property("count").toInt(), 20);
        QVERIFY(controller->property("hasMore").toBool());
        QVERIFY(findItem(page, QStringLiteral("supportLoadMoreButton"))->isVisible());
        QCOMPARE(env.service->requestsTo(kIndex).size(), 1);

        // With rows, the hook shows the pull indicator and reloads the first page.
        QMetaObject::invokeMethod(page, "refreshList");
        QVERIFY(page->property("refreshing").toBool());
        QVERIFY(waitUntil([&] { return !page->property("refreshing").toBool(); }));
        QCOMPARE(env.service->requestsTo(kIndex).size(), 2);
        QCOMPARE(env.service->requestsTo(kIndex).last().query().queryItemValue(QStringLiteral("page")),
                 QStringLiteral("1"));

        // The chats segment.
        QQuickItem *segment = findItem(page, QStringLiteral("segment_message"));
        QVERIFY(segment);
        QMetaObject::invokeMethod(segment, "tapped");
        QCOMPARE(controller->property("format").toString(), QStringLiteral("message"));
        QVERIFY(waitUntil([&] { return !controller->property("isLoading").toBool(); }));
        QCOMPARE(env.service->requestsTo(kIndex).last().query().queryItemValue(QStringLiteral("format")),
                 QStringLiteral("message"));
        QCOMPARE(controller->property("count").toInt(), 19);
        QVERIFY(!findItem(page, QStringLiteral("supportLoadMoreButton"))->isVisible());
    }

    // A refresh leaves the list where the user scrolled it: the tab's hook (shown or tapped
    // again) and the refresh button show the indicator over the rows and reload the first
    // page, whose rows take the places of the old ones.
    void refreshKeepsTheListWhereItIs_data()
    {
        QTest::addColumn<bool>("button");
        QTest::newRow("tab shown or tapped again") << false;
        QTest::newRow("refresh button") << true;
    }

    void refreshKeepsTheListWhereItIs()
    {
        QFETCH(bool, button);
        ViewEnv env;
        QQuickItem *page = env.push(QStringLiteral("SupportListPage"));
        QObject *controller = qvariant_cast<QObject *>(page->property("controller"));
        QVERIFY(waitUntil([&] { return controller->property("count").toInt() == 20
                                       && !controller->property("isLoading").toBool()
                                       && !env.stack->property("busy").toBool(); }));
        QQuickItem *list = findItem(page, QStringLiteral("supportList"));
        const qreal scrolled = list->property("originY").toReal() + 500;
        list->setProperty("contentY", scrolled);
        QVERIFY(velmora::testing::waitForPolish(env.view.get()));
        QCOMPARE(list->property("contentY").toReal(), scrolled);
        const qsizetype before = env.service->requestsTo(kIndex).size();

        if (button)
            QMetaObject::invokeMethod(findItem(page, QStringLiteral("supportRefreshButton")), "clicked");
        else
            QMetaObject::invokeMethod(page, "refreshList");
        QVERIFY(page->property("refreshing").toBool());
        QVERIFY(velmora::testing::waitForPolish(env.view.get()));
        QCOMPARE(list->property("contentY").toReal(), scrolled);
        QVERIFY(waitUntil([&] { return !page->property("refreshing").toBool()
                                       && !controller->property("isLoading").toBool(); }));
        QCOMPARE(env.service->requestsTo(kIndex).size(), before + 1);
        QCOMPARE(env.service->requestsTo(kIndex).last().query().queryItemValue(QStringLiteral("page")),
                 QStringLiteral("1"));
        QVERIFY(velmora::testing::waitForPolish(env.view.get()));
        QCOMPARE(list->property("contentY").toReal(), scrolled);
        QCOMPARE(controller->property("count").toInt(), 20);
    }

    // The service stops answering: a reload keeps the rows and says so in Persian; once the
    // service is back, pulling the list down or the tab's hook (shown or tapped again) loads
    // the first page again.
    void serviceDownThenUp_data()
    {
        QTest::addColumn<bool>("pull");
        QTest::newRow("pull to refresh") << true;
        QTest::newRow("tab tapped again") << false;
    }

    void serviceDownThenUp()
    {
        QFETCH(bool, pull);
        ViewEnv env;
        QQuickItem *page = env.push(QStringLiteral("SupportListPage"));
        QObject *controller = qvariant_cast<QObject *>(page->property("controller"));
        QVERIFY(waitUntil([&] { return controller->property("count").toInt() == 20
                                       && !controller->property("isLoading").toBool(); }));
        QVERIFY(waitUntil([&] { return !env.stack->property("busy").toBool(); }));

        // Scrolled down the rows, the list loses its service.
        QQuickItem *rows = findItem(page, QStringLiteral("supportList"));
        rows->setProperty("contentY", rows->property("originY").toReal() + 500);
        const quint16 port = env.service->port();
        env.service.reset();
        QMetaObject::invokeMethod(controller, "fetch", Q_ARG(bool, true));
        QVERIFY(waitUntil([&] { return !controller->property("isLoading").toBool()
                                       && !controller->property("error").toString().isEmpty(); }));
        QCOMPARE(controller->property("count").toInt(), 20);
        QVERIFY(!findAll(page, QStringLiteral("supportListItem")).isEmpty());
        QQuickItem *error = findItem(page, QStringLiteral("supportListError"));
        QVERIFY(error->isVisible());
        // In view, however far the rows were scrolled.
        const QRectF shown = error->mapRectToScene(QRectF(0, 0, error->width(), error->height()));
        QVERIFY2(QRectF(QPointF(0, 0), env.view->size()).contains(shown), "the message is in view");
        QCOMPARE(controller->property("error").toString(),
                 QStringLiteral("اتصال به سرور برقرار نشد. اینترنت را بررسی کنید."));

        env.service = std::make_unique<fake::FakeService>();
        QVERIFY(env.service->listen(port));
        if (pull) {
            // Back at the top, a finger drawn down until the pull is past its mark.
            QQuickItem *list = findItem(page, QStringLiteral("supportList"));
            list->setProperty("contentY", list->property("originY"));
            velmora::testing::pullPastMark(env.view.get(), list, 150);
        } else {
            QMetaObject::invokeMethod(page, "refreshList");
        }
        QVERIFY(waitUntil([&] { return !controller->property("isLoading").toBool()
                                       && controller->property("error").toString().isEmpty()
                                       && !env.service->requestsTo(kIndex).isEmpty(); }, 30000));
        QCOMPARE(controller->property("count").toInt(), 20);
        QVERIFY(!error->isVisible());
    }

    void signedOutShowsTheGate()
    {
        ViewEnv env(false);
        QQuickItem *page = env.push(QStringLiteral("SupportListPage"));
        QVERIFY(findItem(page, QStringLiteral("supportSignInGate"))->isVisible());
        QVERIFY(!findItem(page, QStringLiteral("supportListContent"))->isVisible());
        QMetaObject::invokeMethod(page, "refreshList");
        velmora::testing::allowStrayEffects();
        QVERIFY(env.service->requests().isEmpty());
    }

    // A blank title is reported under the title field, not at the foot of the form, and the
    // report goes once a title is typed; other errors stay at the foot.
    void blankTitleErrorStandsUnderTheField()
    {
        ViewEnv env;
        QQuickItem *form = env.push(QStringLiteral("CreateTicketPage"));
        QVERIFY(form);
        QQuickItem *title = findItem(form, QStringLiteral("ticketTitleField"));
        QQuickItem *titleError = findItem(form, QStringLiteral("ticketTitleError"));
        QQuickItem *footError = findItem(form, QStringLiteral("ticketError"));
        QQuickItem *message = findItem(form, QStringLiteral("ticketMessageField"));
        QVERIFY(title && titleError && footError && message);
        QMetaObject::invokeMethod(form, "submit");
        QVERIFY(waitUntil([&] { return titleError->isVisible(); }));
        QVERIFY(!footError->isVisible());
        // Between the title field and the message box, once the form is laid out again.
        QVERIFY(waitUntil([&] {
            const qreal errorY = titleError->mapToScene(QPointF(0, 0)).y();
            return errorY >= title->mapToScene(QPointF(0, title->height())).y()
                   && errorY + titleError->height() <= message->mapToScene(QPointF(0, 0)).y();
        }));

        title->setProperty("text", QStringLiteral("مشکل ورود"));
        QVERIFY(waitUntil([&] { return !titleError->isVisible(); }));
        QMetaObject::invokeMethod(form, "submit");  // the message is still blank
        QVERIFY(waitUntil([&] { return footError->isVisible(); }));
        QVERIFY(!titleError->isVisible());
    }

    // A sent ticket replaces the form with its thread, and the opener gets no result.
    void createdTicketReplacesTheForm()
    {
        ViewEnv env;
        QQuickItem *form = env.push(QStringLiteral("CreateTicketPage"));
        QVERIFY(form);
        findItem(form, QStringLiteral("ticketTitleField"))->setProperty("text", QStringLiteral(" مشکل ورود "));
        findItem(form, QStringLiteral("ticketMessageField"))->setProperty("text", QStringLiteral("کد نمی‌آید"));
        QMetaObject::invokeMethod(form, "submit");
        QVERIFY(waitUntil([&] { return env.helper()->property("results").toInt() == 1; }));
        QCOMPARE(env.helper()->property("lastResult").toString(), QStringLiteral("undefined"));
        QVERIFY(waitUntil([&] {
            return env.currentPage() && env.currentPage()->objectName() == QLatin1String("supportThreadPage");
        }));
        QCOMPARE(env.depth(), 2);
        QVERIFY(env.currentPage()->property("supportId").toInt() >= 900);
    }

    // The ticket's answer lands while the form is on its way out: it opens nothing, and the
    // page beneath stays (replacing "the current page" then would replace that one).
    void aTicketAnsweredDuringThePopOpensNothing()
    {
        ViewEnv env;
        fake::ScriptedAnswer created = answer(200, R"({"succeed":true,"data":{"support":{"id":950,"format":"ticket"}}})");
        created.held = true;
        env.service->script(QStringLiteral("POST"), QStringLiteral("frontend/supports/store"), created, 1);
        QQuickItem *form = env.push(QStringLiteral("CreateTicketPage"));
        QVERIFY(waitUntil([&] { return !env.stack->property("busy").toBool(); }));
        velmora::testing::holdExitTransitions(env.view->engine());
        findItem(form, QStringLiteral("ticketTitleField"))->setProperty("text", QStringLiteral("مشکل ورود"));
        findItem(form, QStringLiteral("ticketMessageField"))->setProperty("text", QStringLiteral("کد نمی‌آید"));
        QMetaObject::invokeMethod(form, "submit");
        QVERIFY(waitUntil([&] { return env.service->heldCount() == 1; }));

        QMetaObject::invokeMethod(env.helper(), "pop", Q_ARG(QVariant, QVariant()));
        QPointer<QQuickItem> leaving(form);
        QVERIFY(leaving);  // still on its way out
        QObject *controller = qvariant_cast<QObject *>(form->property("controller"));
        QSignalSpy answered(controller, SIGNAL(ticketCreated(qint64)));
        env.service->releaseHeld();
        QVERIFY(waitUntil([&] { return answered.count() == 1; }));
        QVERIFY(leaving);
        QCOMPARE(env.depth(), 1);
        QCOMPARE(env.currentPage()->objectName(), QStringLiteral("bottomPage"));
    }

    // The list lives across a change of account: the previous account's conversations go at
    // once, and none shows (or opens) while the next account's list fails to load.
    void nothingOfThePreviousAccountStays_data()
    {
        QTest::addColumn<bool>("signOutFirst");
        QTest::newRow("signed out, then another signs in") << true;
        QTest::newRow("another signs in directly") << false;
    }

    void nothingOfThePreviousAccountStays()
    {
        QFETCH(bool, signOutFirst);
        ViewEnv env;
        QQuickItem *page = env.push(QStringLiteral("SupportListPage"));
        QObject *controller = qvariant_cast<QObject *>(page->property("controller"));
        QVERIFY(waitUntil([&] { return controller->property("count").toInt() == 20; }));
        env.service->script(QStringLiteral("GET"), kIndex, answer(500, R"({"message":"خرابی"})"));
        if (signOutFirst) {
            env.auth->clearSession();
            QCOMPARE(controller->property("count").toInt(), 0);
            QVERIFY(!controller->property("hasMore").toBool());
        }
        const int before = env.service->requestsTo(kIndex).size();
        QVERIFY(velmora::testing::signInThrough(*env.auth, QStringLiteral("9351112233")));
        QCOMPARE(controller->property("count").toInt(), 0);
        QVERIFY(waitUntil([&] {
            return env.service->requestsTo(kIndex).size() > before && !controller->property("isLoading").toBool();
        }));
        QCOMPARE(controller->property("count").toInt(), 0);
        QVERIFY(!controller->property("error").toString().isEmpty());
        QVERIFY(findAll(page, QStringLiteral("supportListItem")).isEmpty());
    }
};

QTEST_MAIN(TestSupportViews)
#include "tst_support_views.moc"
