// The profile editor against the fake service: filling from the session, the user-name states
// (rule texts, the 600 ms rest before one check, free, taken, reserved), the cooldown, the
// public address and its copy, the name rules, and the save with and without an avatar.
#include "auth_timings.h"
#include "auth_view_harness.h"
#include "support/channel_test_helpers.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

using namespace authtest;
using velmora::testing::waitUntil;

namespace {

// These paths serve both to count the requests that arrived and, for the update, to script a
// reply.
const QString kCheck = QStringLiteral("frontend/auth/profile/check-username");
const QString kUpdate = QStringLiteral("frontend/auth/profile/update");
// Shown from the moment a name is changed, so it covers the pause before the request as well as
// the request itself.
const QString kChecking = QStringLiteral("در حال بررسی...");
const QString kRule = QStringLiteral("فقط حروف انگلیسی، اعداد، نقطه و خط فاصله مجاز است.");

}  // namespace

// Each test opens the editor through the opener, so the value the page closes with lands in
// results(). Edits are made by writing to the fields, and the effects are checked on three sides:
// what the screen shows, what the fake service received and what the session holds afterwards.
class TestEditProfileScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<Harness> h;

    // An empty mobile skips the sign-in and opens the editor without a session.
    bool open(const QString &mobile)
    {
        if (!mobile.isEmpty() && !h->signIn(mobile))
            return false;
        QMetaObject::invokeMethod(h->opener(), "open", Q_ARG(QVariant, QStringLiteral("EditProfileScreen")));
        return h->waitForPage(QStringLiteral("editProfileScreen"));
    }
    QString message() const { return h->read("usernameMessage", "text").toString(); }
    // True while there is something to say about the name: checking, a broken rule or the
    // service's answer. It turns false once the name is found to be the stored one, which the
    // tests use as the sign that the opening check has ended.
    bool statusShown() const { return h->read("usernameStatus", "visible").toBool(); }
    bool canSave() const { return h->read("saveButton", "enabled").toBool(); }
    // Replaces the whole text in one change, so each call counts as one edit.
    void setUsername(const QString &name) { h->write(QStringLiteral("usernameField"), "text", name); }

private Q_SLOTS:
    void initTestCase() { prepare(); }

    void init()
    {
        // The timings are shared by the whole process and outlive a Harness. Without this, the
        // hour-long pause set by one test below would also hold up the name checks in the tests
        // after it.
        velmora::auth::AuthTimings::current() = {};
        h = std::make_unique<Harness>();
        QVERIFY(h->show(QStringLiteral("/main")));
    }

    void cleanup() { h.reset(); }

    void storedUserNameIsCheckedWithoutTheService()
    {
        // The name rests until the test says so: the "checking" state is seen however slowly
        // the screen opens.
        velmora::auth::AuthTimings::current().usernameDebounceMs = 3600000;
        QVERIFY(open(QStringLiteral("9121234567")));
        QCOMPARE(h->read("editFirstNameField", "text").toString(), QStringLiteral("سارا"));
        QCOMPARE(h->read("editLastNameField", "text").toString(), QStringLiteral("احمدی"));
        QCOMPARE(h->read("usernameField", "text").toString(), QStringLiteral("sara.ahmadi"));
        QCOMPARE(h->read("editDisplayName", "text").toString(), QStringLiteral("سارا احمدی"));
        // The session's 9121234567 is shown with a leading zero and in Persian digits.
        QCOMPARE(h->read("editMobile", "text").toString(), QStringLiteral("۰۹۱۲۱۲۳۴۵۶۷"));
        QCOMPARE(message(), kChecking);
        QVERIFY(statusShown());
        // Ends the pause on the controller of the screen that is already open, so the resting name
        // is now dealt with.
        h->item(QStringLiteral("editProfileScreen"))->property("controller").value<QObject *>()
            ->setProperty("debounceInterval", 0);
        QVERIFY(waitUntil([&] { return !statusShown(); }));
        QCOMPARE(message(), QString());
        // The name equals the one in the session, so it is settled without asking the service.
        QCOMPARE(h->requestCount(kCheck), 0);
        // Only the end is compared, which leaves the host part of the address open.
        QVERIFY(h->read("publicAddress", "text").toString().endsWith(QStringLiteral("/page/sara.ahmadi")));
    }

    void ruleTextsShowAtOnce_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        // A blank between letters breaks the character rule, while a name of blanks only, in the
        // last row, is reported as empty.
        QTest::newRow("blank inside") << "sara ahmadi" << kRule;
        QTest::newRow("Persian letters") << "سارا" << kRule;
        QTest::newRow("cleared") << "" << QStringLiteral("نام کاربری نمی‌تواند خالی باشد.");
        QTest::newRow("only blanks") << "   " << QStringLiteral("نام کاربری نمی‌تواند خالی باشد.");
    }

    void ruleTextsShowAtOnce()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QVERIFY(open(QStringLiteral("9121234567")));
        setUsername(name);
        // Read without waiting: a rule text must be there as soon as the text changes, with no
        // pause before it.
        QCOMPARE(message(), text);
        QVERIFY(statusShown());
        QVERIFY(!canSave());
        velmora::testing::allowStrayEffects(800);  // past the pause after which a name is checked
        // A name that breaks a rule must not reach the service, even once the pause is over.
        QCOMPARE(h->requestCount(kCheck), 0);
    }

    void serviceAnswersAfterTheNameRests_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("available");
        QTest::addColumn<QString>("text");
        QTest::newRow("free") << "sara_new" << true << QStringLiteral("این نام کاربری در دسترس است.");
        // This name belongs to the other user, the one who signs in with 9351112233 in the
        // cooldown test.
        QTest::newRow("taken") << "reza-karimi" << false << QStringLiteral("این نام کاربری قبلاً انتخاب شده است.");
        // A reserved name gets its own text, apart from that of a name someone else has chosen.
        QTest::newRow("reserved") << "Admin" << false << QStringLiteral("این نام کاربری قابل انتخاب نیست.");
    }

    void serviceAnswersAfterTheNameRests()
    {
        QFETCH(QString, name);
        QFETCH(bool, available);
        QFETCH(QString, text);
        QVERIFY(open(QStringLiteral("9121234567")));
        // Lets the check of the stored name finish first, so what follows comes from the typed
        // text alone.
        QVERIFY(waitUntil([&] { return !statusShown(); }));
        // Typed quickly: one check only, for the text that rested.
        for (int length = 1; length <= name.size(); ++length)
            setUsername(name.left(length));
        QCOMPARE(message(), kChecking);
        // Saving stays possible while a check is pending; only the answer decides whether it is
        // blocked.
        QVERIFY(canSave());
        QVERIFY(waitUntil([&] { return message() == text; }));
        // For "sara_new" the loop makes eight edits, from "s" to the full name. Each edit starts
        // the pause again, so a single request goes out.
        QCOMPARE(h->requestCount(kCheck), 1);
        // The one request must carry the full name and not one of the shorter beginnings.
        QCOMPARE(QString::fromStdString(h->service().requestsTo(kCheck).last().jsonBody()["username"].get<std::string>()), name);
        QCOMPARE(canSave(), available);
        // The colour follows the answer: green for a free name, red for a taken or reserved one.
        QCOMPARE(h->item(QStringLiteral("usernameMessage"))->property("color").value<QColor>(),
                 QColor(available ? "#2E7D32" : "#D32F2F"));
    }

    void cooldownKeepsTheStoredName()
    {
        QVERIFY(open(QStringLiteral("9351112233")));
        // This user's name is still under the cooldown, so the field is locked and the notice
        // gives the 9 days left of 14.
        QVERIFY(!h->read("usernameField", "enabled").toBool());
        QVERIFY(h->read("cooldownNotice", "visible").toBool());
        QCOMPARE(h->read("cooldownNotice", "text").toString(),
                 QStringLiteral("شما تا 9 روز دیگر اجازه تغییر نام کاربری را ندارید. (هر 14 روز یک‌بار)"));
        QVERIFY(!statusShown());
        // The lock applies to the user name alone; the rest of the profile can still be saved.
        QVERIFY(canSave());
        QVERIFY(h->click(QStringLiteral("saveButton")));
        QVERIFY(waitUntil([&] { return h->results() == QStringList{"true"}; }));
        const auto body = h->service().requestsTo(kUpdate).last().jsonBody();
        // The locked name is sent along unchanged, not left out of the request.
        QCOMPARE(body["username"].get<std::string>(), std::string("reza-karimi"));
    }

    void shortNamesBlockTheSave_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("firstError");
        QTest::addColumn<QString>("lastError");
        // Two letters fall below the minimum of three, and the valid field must stay without an
        // error.
        QTest::newRow("two letters first") << "سا" << "احمدی" << "نام باید حداقل ۳ کاراکتر باشد." << "";
        // The padded value has six characters but only two after trimming, so the length is taken
        // without the outer blanks.
        QTest::newRow("padded two letters last") << "سارا" << "  اح  " << "" << "نام خانوادگی باید حداقل ۳ کاراکتر باشد.";
    }

    void shortNamesBlockTheSave()
    {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, firstError);
        QFETCH(QString, lastError);
        QVERIFY(open(QStringLiteral("9121234567")));
        h->write(QStringLiteral("editFirstNameField"), "text", first);
        h->write(QStringLiteral("editLastNameField"), "text", last);
        // The button is enabled even with short names. They are judged when it is pressed, unlike
        // a bad user name, which disables it beforehand.
        QVERIFY(h->click(QStringLiteral("saveButton")));
        QCOMPARE(h->read("editFirstNameError", "text").toString(), firstError);
        QCOMPARE(h->read("editLastNameError", "text").toString(), lastError);
        // Leaves time for a request that should not be sent, so the count of zero below means
        // something.
        velmora::testing::allowStrayEffects();
        QCOMPARE(h->requestCount(kUpdate), 0);
    }

    void emptyNameAddressIsCopiedAsShown()
    {
        QVERIFY(open(QString()));  // no session: nothing to fill, the name may change
        QCOMPARE(h->read("usernameField", "text").toString(), QString());
        QVERIFY(h->read("usernameField", "enabled").toBool());
        const QString address = h->read("publicAddress", "text").toString();
        // With no user name, three dots take its place at the end of the address.
        QVERIFY(address.endsWith(QStringLiteral("/page/...")));
        QVERIFY(h->click(QStringLiteral("copyLinkButton")));
        // The copy must match the text on screen exactly, dots included.
        QCOMPARE(QGuiApplication::clipboard()->text(), address);
        QVERIFY(h->waitForSnack(QStringLiteral("لینک پروفایل کپی شد!")));
    }

    void saveWithoutAvatarSendsJsonAndClosesWithTrue()
    {
        QVERIFY(open(QStringLiteral("9121234567")));
        // The blanks around the name must be gone from both the request and the session below.
        h->write(QStringLiteral("editFirstNameField"), "text", QStringLiteral("  سارینا "));
        QVERIFY(waitUntil([&] { return !statusShown(); }));
        QVERIFY(h->click(QStringLiteral("saveButton")));
        QVERIFY(waitUntil([&] { return h->results() == QStringList{"true"}; }));
        QVERIFY(h->waitForSnack(QStringLiteral("پروفایل با موفقیت به‌روزرسانی شد.")));
        const auto request = h->service().requestsTo(kUpdate).last();
        // No multipart parts: without a new picture the profile travels as a plain JSON body.
        QVERIFY(request.parts.isEmpty());
        QCOMPARE(request.jsonBody()["first_name"].get<std::string>(), std::string("سارینا"));
        // The session takes over the new name too, so other pages see it without a new sign-in.
        QCOMPARE(h->auth().userFirstName().value_or(QString()), QStringLiteral("سارینا"));
    }

    void pickedAvatarShowsAndIsSent()
    {
        // The directory is deleted when this object goes out of scope, so it lives until the
        // picture has been sent.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("me.png"));
        QImage image(40, 40, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QVERIFY(image.save(path));
        // The picks are used up in order: the first stands for a cancelled choice, the second
        // returns the file.
        h->picker().nextPicks = {std::nullopt, path};

        QVERIFY(open(QStringLiteral("9121234567")));
        QVERIFY(h->read("avatarCameraIcon", "visible").toBool());
        QVERIFY(h->click(QStringLiteral("avatarArea")));  // cancelled: nothing changes
        // Two picks minus the cancelled one leaves one, which shows that the picker was really
        // asked.
        QVERIFY(waitUntil([&] { return h->picker().nextPicks.size() == 1; }));
        velmora::testing::allowStrayEffects();
        QVERIFY(h->read("avatarCameraIcon", "visible").toBool());
        // The link opens the picker just as the picture area does, and takes the second pick.
        QVERIFY(h->click(QStringLiteral("avatarEditLink")));
        QVERIFY(waitUntil([&] { return h->read("avatarImage", "visible").toBool(); }));
        // Before the save the preview comes straight from the local file.
        QCOMPARE(h->read("avatarImage", "source").toUrl(), QUrl::fromLocalFile(path));

        QVERIFY(h->click(QStringLiteral("saveButton")));
        QVERIFY(waitUntil([&] { return h->results() == QStringList{"true"}; }));
        const auto request = h->service().requestsTo(kUpdate).last();
        QStringList names;
        for (const auto &part : request.parts)
            names << QString::fromUtf8(part.name);
        // A chosen picture turns the request into a multipart one, with the file in a part named
        // "avatar".
        QVERIFY(names.contains(QStringLiteral("avatar")));
        // The service's picture is now the user's avatar, over http.
        QVERIFY(h->auth().userAvatarUrl().value_or(QString()).startsWith(QStringLiteral("http://127.0.0.1")));
    }

    void refusedSaveStaysWithTheServiceMessage()
    {
        QVERIFY(open(QStringLiteral("9121234567")));
        QVERIFY(waitUntil([&] { return !statusShown(); }));
        // The refusal is in the body: the HTTP status is 200 while "succeed" is false, so the
        // status alone must not count as a successful save.
        h->service().script(QStringLiteral("POST"), kUpdate,
                            {200, R"({"succeed":false,"status":422,"code":3001,"message":"نام و نام خانوادگی الزامی است."})"}, 1);
        QVERIFY(h->click(QStringLiteral("saveButton")));
        QVERIFY(h->waitForSnack(QStringLiteral("نام و نام خانوادگی الزامی است.")));
        QCOMPARE(h->currentName(), QStringLiteral("editProfileScreen"));
        // The page is still open, so no result has been handed to its opener.
        QVERIFY(h->results().isEmpty());
        // The button must be enabled again so that the user can retry.
        QVERIFY(canSave());
    }

    void cancelAndBackGiveTheirResults()
    {
        QVERIFY(open(QStringLiteral("9121234567")));
        QVERIFY(h->click(QStringLiteral("cancelButton")));
        QVERIFY(waitUntil([&] { return h->results() == QStringList{"false"}; }));
        QVERIFY(h->waitForPage(QStringLiteral("mainNavigation")));
        // Calls the opener directly because open() with this mobile would sign in a second time.
        QMetaObject::invokeMethod(h->opener(), "open", Q_ARG(QVariant, QStringLiteral("EditProfileScreen")));
        QVERIFY(h->waitForPage(QStringLiteral("editProfileScreen")));
        QVERIFY(h->click(QStringLiteral("appBarBackButton")));
        // Cancel returns an explicit false, while the back button closes the page without a value,
        // recorded as "undefined". Both entries are expected because the list spans the two
        // visits.
        QVERIFY(waitUntil([&] { return h->results() == QStringList{"false", "undefined"}; }));
    }
};

QTEST_MAIN(TestEditProfileScreen)
#include "tst_edit_profile_screen.moc"
