// The support module's display rules: relative times of the list (Persian digits) and of the
// chat bubbles (Latin digits) in the fixed zone UTC+03:30, markup stripping, the shown
// failure texts, row labels and the thread title.
#include "modules/support/controllers/support_list_model.h"
#include "modules/support/utils/support_text.h"
#include "modules/support/utils/support_time.h"

#include <QTest>
#include <QTimeZone>

using namespace velmora::support;

namespace {

// 2024-03-20 12:00:00 UTC is 15:30:00 on the service's clock.
const QDateTime kNow(QDate(2024, 3, 20), QTime(12, 0, 0), QTimeZone::utc());

// The service's wall-clock text for `seconds` before kNow.
QString ago(qint64 seconds)
{
    // The offset of 12600 seconds is 3 h 30 min, and the text carries no zone, so the reader has
    // to assume the same offset. ago(44) gives "2024-03-20 15:29:16"; a negative argument gives a
    // time in the future.
    return kNow.addSecs(-seconds).toTimeZone(QTimeZone(12600)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Plain 24-hour days are enough because the zone never shifts its clock.
constexpr qint64 kDay = 86400;

}  // namespace

// The rules under test are plain functions from a value to a text. The time functions take the
// present moment as an argument, so a row can sit exactly on a limit without depending on when the
// test runs. The two time tables share kNow and ago(), and mostly differ where the list and the
// chat bubbles follow different rules.
class TestSupportText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Rows stand on both sides of the limits between units. Counts are whole units rounded down,
    // so 59 min 59 s is still 59 minutes.
    void listTimes_data()
    {
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("shown");
        QTest::newRow("44 s") << ago(44) << "لحظاتی قبل";
        // From 45 seconds on, minutes are counted, and 45 / 60 gives 0 whole minutes. The zero is
        // expected.
        QTest::newRow("45 s") << ago(45) << "۰ دقیقه قبل";
        QTest::newRow("59 min") << ago(59 * 60 + 59) << "۵۹ دقیقه قبل";
        QTest::newRow("23 h") << ago(23 * 3600 + 3599) << "۲۳ ساعت قبل";
        QTest::newRow("1 day") << ago(kDay) << "دیروز";
        QTest::newRow("6 days") << ago(6 * kDay + 10) << "۶ روز قبل";
        QTest::newRow("7 days") << ago(7 * kDay) << "۱ هفته قبل";
        // Weeks run up to day 34, as 34 / 7 = 4. Day 35 is the first to count in months of 30
        // days, giving 1.
        QTest::newRow("34 days") << ago(34 * kDay) << "۴ هفته قبل";
        QTest::newRow("35 days") << ago(35 * kDay) << "۱ ماه قبل";
        // A month counts as 30 days, so 364 / 30 = 12 months; one day later the year takes over.
        QTest::newRow("364 days") << ago(364 * kDay) << "۱۲ ماه قبل";
        QTest::newRow("365 days") << ago(365 * kDay) << "۱ سال قبل";
        // A time in the future, as from a clock that runs behind the service, reads as just now
        // and never as a negative count.
        QTest::newRow("ahead of the clock") << ago(-3 * kDay) << "لحظاتی قبل";
        QTest::newRow("without seconds") << QStringLiteral("2024-03-20 15:25") << "۵ دقیقه قبل";
        // A date alone counts from its midnight: 15:30 hours later.
        QTest::newRow("date only") << QStringLiteral(" 2024-03-20 ") << "۱۵ ساعت قبل";
        // The list shows nothing for a text it cannot read, whereas the bubbles show that text
        // unchanged.
        QTest::newRow("T form") << QStringLiteral("2024-03-20T15:25:00") << "";
        QTest::newRow("text") << QStringLiteral("دیروز") << "";
        QTest::newRow("empty") << QString() << "";
    }
    void listTimes()
    {
        QFETCH(QString, time);
        QFETCH(QString, shown);
        QCOMPARE(humanTimeAgo(time, kNow), shown);
    }

    // The limits differ from the list: 59 seconds is still "a few seconds", one day is counted
    // instead of named, and months begin at day 30. So 29 / 7 gives 4 weeks and 30 / 30 gives 1
    // month.
    void bubbleTimes_data()
    {
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("shown");
        QTest::newRow("59 s") << ago(59) << "چند ثانیه قبل";
        QTest::newRow("5 min") << QStringLiteral("2024-03-20 15:25") << "5 دقیقه قبل";
        QTest::newRow("23 h") << ago(23 * 3600 + 60) << "23 ساعت قبل";
        QTest::newRow("1 day") << ago(kDay) << "1 روز قبل";
        QTest::newRow("29 days") << ago(29 * kDay) << "4 هفته قبل";
        QTest::newRow("30 days") << ago(30 * kDay) << "1 ماه قبل";
        QTest::newRow("364 days") << ago(364 * kDay) << "12 ماه قبل";
        QTest::newRow("365 days") << ago(365 * kDay) << "1 سال قبل";
        QTest::newRow("ahead of the clock") << ago(-2 * kDay) << "چند ثانیه قبل";
        QTest::newRow("T form unchanged") << QStringLiteral("2024-03-20T15:25:00") << "2024-03-20T15:25:00";
        // The list accepts a date alone; a bubble needs a time as well and otherwise returns the
        // text as it came.
        QTest::newRow("date only unchanged") << QStringLiteral("2024-03-20") << "2024-03-20";
        QTest::newRow("not a number unchanged") << QStringLiteral("2024-xx-20 10:00") << "2024-xx-20 10:00";
    }
    void bubbleTimes()
    {
        QFETCH(QString, time);
        QFETCH(QString, shown);
        QCOMPARE(toHumanTime(time, kNow), shown);
    }

    // The zone is a fixed offset: a summer date is read with the same 03:30.
    void noDaylightSaving()
    {
        // Noon UTC is 15:30 at the fixed offset, 10 minutes after 15:20. A zone with summer time
        // would make it 16:30 and the answer one hour.
        const QDateTime summerNow(QDate(2021, 7, 1), QTime(12, 0), QTimeZone::utc());
        QCOMPARE(humanTimeAgo(QStringLiteral("2021-07-01 15:20:00"), summerNow), QStringLiteral("۱۰ دقیقه قبل"));
        QCOMPARE(toHumanTime(QStringLiteral("2021-07-01 15:20:00"), summerNow), QStringLiteral("10 دقیقه قبل"));
    }

    void stripHtmlText()
    {
        QCOMPARE(stripHtml(QStringLiteral("<p>سلام&nbsp;دنیا</p>")), QStringLiteral("سلام دنیا"));
        // A "<" that no ">" closes is text, not a tag, and stays. Blanks at both ends are removed
        // after the tags are gone.
        QCOMPARE(stripHtml(QStringLiteral("  <b>a</b> < b  ")), QStringLiteral("a < b"));
    }

    // The prefix is removed first and the rest decides: a 401 becomes the sign-in text, nothing or
    // the word "null" becomes the general connection text, and other failures are shown as they
    // are.
    void sanitize_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("shown");
        const QString login = QStringLiteral("لطفاً ابتدا وارد حساب کاربری شوید.");
        QTest::newRow("prefix") << "Exception: خطا در ارسال پیام" << "خطا در ارسال پیام";
        QTest::newRow("login") << "Exception: " + login << login;
        QTest::newRow("status 401") << "Exception: API Error: 401 - {Status: 401}" << login;
        QTest::newRow("401 unauthorized") << "HTTP 401 Unauthorized" << login;
        QTest::newRow("empty") << "Exception:  " << "خطا در ارتباط با سرور";
        QTest::newRow("null") << "null" << "خطا در ارتباط با سرور";
        QTest::newRow("no prefix") << "connection refused" << "connection refused";
    }
    void sanitize()
    {
        QFETCH(QString, failure);
        QFETCH(QString, shown);
        QCOMPARE(sanitizeException(failure), shown);
    }

    // One model is filled step by step, so each check depends on the fields set before it. Moving
    // a block changes what the later ones see.
    void rowRules()
    {
        SupportModel s;
        QCOMPARE(SupportListModel::title(s), QStringLiteral("بدون عنوان"));
        // With no name, the initial is taken from the substitute title above.
        QCOMPARE(SupportListModel::avatarInitial(s), QStringLiteral("ب"));
        QCOMPARE(SupportListModel::subtitle(s), QStringLiteral("گفتگو با پشتیبانی"));
        s.format = QStringLiteral("message");
        QCOMPARE(SupportListModel::subtitle(s), QStringLiteral("مکالمه"));
        // The name of the thing talked about takes precedence over the text for the format.
        s.supportable = SupportableModel{QStringLiteral("ad"), 3, QStringLiteral("پراید")};
        QCOMPARE(SupportListModel::subtitle(s), QStringLiteral("پراید"));

        s.user.thumbnail = QStringLiteral(" https://x.test/u.png ");
        QCOMPARE(SupportListModel::avatarUrl(s), QStringLiteral("https://x.test/u.png"));
        // The contact's picture wins over the user's, which is still set.
        s.contact = SimpleUserModel{5, QStringLiteral("رضا"), QStringLiteral("http://x.test/c.png")};
        QCOMPARE(SupportListModel::avatarUrl(s), QStringLiteral("http://x.test/c.png"));
        // An address that is neither http nor https gives no picture at all. The user's valid one
        // is not used in its place.
        s.contact->thumbnail = QStringLiteral("file:///etc/passwd");
        QCOMPARE(SupportListModel::avatarUrl(s), QString());

        QCOMPARE(stateLabel(QStringLiteral("closed")), QStringLiteral("بسته"));
        // A state without a label is shown by its own name. The next check shows that labels are
        // matched by case, so "Ticket" is not taken for "ticket".
        QCOMPARE(stateLabel(QStringLiteral("pending")), QStringLiteral("pending"));
        QCOMPARE(formatLabel(QStringLiteral("Ticket")), QStringLiteral("Ticket"));
    }

    // From the last resort to the first choice: no conversation, the format, the thing talked
    // about, then the contact's name. Unlike formatLabel, the format is matched here without
    // regard to case.
    void threadTitles()
    {
        QCOMPARE(threadTitle(std::nullopt), QStringLiteral("گفتگو"));
        SupportModel s;
        s.format = QStringLiteral("TICKET");
        QCOMPARE(threadTitle(s), QStringLiteral("پشتیبانی"));
        s.format = QStringLiteral("message");
        QCOMPARE(threadTitle(s), QStringLiteral("چت"));
        s.supportable = SupportableModel{QStringLiteral("ad"), 3, QStringLiteral(" پراید ")};
        // A name of blanks counts as missing, so the title falls through to the supportable, whose
        // own name is trimmed.
        s.contact = SimpleUserModel{5, QStringLiteral("  "), std::nullopt};
        QCOMPARE(threadTitle(s), QStringLiteral("گفتگو درباره: پراید"));
        s.contact->name = QStringLiteral("رضا");
        QCOMPARE(threadTitle(s), QStringLiteral("رضا"));
    }
};

QTEST_GUILESS_MAIN(TestSupportText)
#include "tst_support_text.moc"
