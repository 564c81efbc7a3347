// The sign-in rules the views rely on: the number field's input rules and validation, the
// countdown's time text, the code-request and code-check failure texts, the code, name and
// user-name rules.
#include "sign_in_rules.h"

#include <QTest>

using namespace velmora::auth;

// addColumn and QFETCH pass table values through QMetaType, so both optional types are declared
// here, at namespace scope and ahead of their first use in the tables below.
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(std::optional<QString>)

class TestSignInRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTest calls a _data slot before the slot of the same name and runs that slot once per row.
    // "previous" is the field's text before the edit, "edited" the whole text after it (not just
    // the typed part), "kept" what the field must then hold.
    void mobileEdits_data()
    {
        QTest::addColumn<QString>("previous");
        QTest::addColumn<QString>("edited");
        QTest::addColumn<QString>("kept");
        QTest::newRow("a leading zero is refused") << "" << "0" << "";
        QTest::newRow("pasted 0912... loses its zero") << "" << "09121234567" << "9121234567";
        QTest::newRow("pasted +98 loses the country code") << "" << "+989121234567" << "9121234567";
        QTest::newRow("pasted 0098 loses the country code") << "" << "0098 912 123 4567" << "9121234567";
        // Without a plus or 00 in front, 98 counts as the first two digits of the number. Cutting
        // them here would leave eight digits of a full ten.
        QTest::newRow("98 without + is a number") << "" << "9891212345" << "9891212345";
        QTest::newRow("separators dropped") << "" << "912-123-4567" << "9121234567";
        QTest::newRow("blanks and +98 text") << "" << " 912 123 45 67 " << "9121234567";
        QTest::newRow("Persian digits read as ASCII") << "912" << "912۴۵۶" << "912456";
        QTest::newRow("Arabic-Indic digits read as ASCII") << "" << "٩١٢" << "912";
        QTest::newRow("Persian zero first refused") << "" << "۰" << "";
        // The first ten of the eleven digits are kept, which here is the text the field already
        // had.
        QTest::newRow("eleventh digit cut") << "9121234567" << "91212345678" << "9121234567";
        QTest::newRow("zero inside is fine") << "91" << "910" << "910";
        QTest::newRow("refused edit keeps the old text") << "912" << "0912" << "912";
        QTest::newRow("letters dropped") << "9" << "9abc1" << "91";
        // An emptied field has to be accepted as an edit. Were it treated like a refused one, 912
        // would come back and the user could not clear the field.
        QTest::newRow("emptied") << "912" << "" << "";
    }

    void mobileEdits()
    {
        QFETCH(QString, previous);
        QFETCH(QString, edited);
        QFETCH(QString, kept);
        QCOMPARE(filterMobileEdit(previous, edited), kept);
    }

    void typedKeyByKey()
    {
        // 0 first is refused, so the number without its zero remains.
        QString field;
        // Each pass hands over the text so far plus one key, so the filter never sees the whole
        // number as it does with a paste. The first 0 gives an empty text, and the ten keys after
        // it build up 9121234567.
        for (const QChar key : QStringLiteral("09121234567"))
            field = filterMobileEdit(field, field + key);
        QCOMPARE(field, QStringLiteral("9121234567"));
        QVERIFY(isCompleteMobile(field));
        // Nine digits are one short, so the number is not yet complete.
        QVERIFY(!isCompleteMobile(field.left(9)));
    }

    // An empty error means the number is valid. An empty field has its own text, apart from the
    // one for a wrong length.
    void mobileValidation_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("empty") << "" << "شماره موبایل را وارد کنید.";
        QTest::newRow("nine digits") << "912123456" << "شماره باید ۱۰ رقم باشد.";
        QTest::newRow("ten digits") << "9121234567" << "";
    }

    void mobileValidation()
    {
        QFETCH(QString, text);
        QFETCH(QString, error);
        QCOMPARE(mobileValidationText(text), error);
    }

    // Minutes and seconds are each padded to two digits: 95 is 1 * 60 + 35, so 01:35.
    void countdown_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("120") << 120 << "02:00";
        QTest::newRow("90") << 90 << "01:30";
        QTest::newRow("95") << 95 << "01:35";
        QTest::newRow("45") << 45 << "00:45";
        // Minutes do not roll over into hours, so 3600 gives 60:00. Two digits are a minimum
        // width, not a limit, as 6000 with its 100:00 shows.
        QTest::newRow("3600") << 3600 << "60:00";
        QTest::newRow("6000") << 6000 << "100:00";
        QTest::newRow("0") << 0 << "00:00";
    }

    void countdown()
    {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        QCOMPARE(formatCountdown(seconds), text);
    }

    // All three inputs are optional because an absent value differs from a zero or empty one. An
    // absent message brings the general failure text, while an empty message stays empty.
    void codeRequestFailure_data()
    {
        QTest::addColumn<std::optional<int>>("code");
        QTest::addColumn<std::optional<QString>>("message");
        QTest::addColumn<std::optional<int>>("wait");
        QTest::addColumn<QString>("text");
        const QString wait = QStringLiteral("لطفاً صبر کنید.");
        const QString sentence = QStringLiteral(" دقیقه دیگه می‌تونی درخواست کد بدی.)");
        // Code 1007 with a wait above zero adds a second line holding the time in the countdown's
        // format, here 95 seconds as 01:35.
        QTest::newRow("1007 with 95")
            << std::optional<int>(1007) << std::optional<QString>(wait) << std::optional<int>(95)
            << wait + "\n(حدود 01:35" + sentence;
        QTest::newRow("1007 with 3600")
            << std::optional<int>(1007) << std::optional<QString>(wait) << std::optional<int>(3600)
            << wait + "\n(حدود 60:00" + sentence;
        QTest::newRow("1007 without wait") << std::optional<int>(1007) << std::optional<QString>(wait)
                                           << std::optional<int>() << wait;
        // A wait of 0 leaves nothing to count down, so the message stands alone, just as when no
        // wait was given.
        QTest::newRow("1007 with 0") << std::optional<int>(1007) << std::optional<QString>(wait)
                                     << std::optional<int>(0) << wait;
        // The code decides, not the presence of a wait: 60 seconds are given here and still left
        // out.
        QTest::newRow("other code keeps the time out")
            << std::optional<int>(1001) << std::optional<QString>(wait) << std::optional<int>(60) << wait;
        QTest::newRow("empty message is shown as it is")
            << std::optional<int>(1001) << std::optional<QString>(QString()) << std::optional<int>() << QString();
        QTest::newRow("no answer") << std::optional<int>() << std::optional<QString>() << std::optional<int>()
                                   << QStringLiteral("ارسال کد ورود با مشکل مواجه شد. بعداً دوباره تلاش کنید.");
    }

    void codeRequestFailure()
    {
        QFETCH(std::optional<int>, code);
        QFETCH(std::optional<QString>, message);
        QFETCH(std::optional<int>, wait);
        QFETCH(QString, text);
        QCOMPARE(codeRequestFailureText(code, message, wait), text);
    }

    // A failed code check calls the code wrong only when the service refused it; a server
    // error, a lost connection or an answer not understood says what went wrong.
    void codeCheckFailure_data()
    {
        using velmora::ApiException;
        QTest::addColumn<std::optional<QString>>("refusal");
        // An int column can also say that there was no exception: -1 stands for none, other values
        // are an ApiException::Kind.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("text");
        const QString invalid = QStringLiteral("کد تایید معتبر نیست. دوباره تلاش کنید.");
        const QString none = QStringLiteral("<none>");
        // Taken from ApiException itself, so these rows check which text is chosen and do not
        // break when its wording changes.
        const QString serverError = ApiException::technicalText(ApiException::Kind::ErrorPage);
        QTest::newRow("service's refusal") << std::optional<QString>(QStringLiteral("کد منقضی شده است"))
            << -1 << 0 << none << QStringLiteral("کد منقضی شده است");
        QTest::newRow("nothing known") << std::optional<QString>() << -1 << 0 << none << invalid;
        // A 422 is the service refusing the code, so the general "not valid" text appears and not
        // the raw API error message.
        QTest::newRow("422") << std::optional<QString>() << int(ApiException::Kind::Http) << 422
            << QStringLiteral("API Error: 422 - {message: کد اشتباه}") << invalid;
        // The kind is Http as in the 422 row, so the status makes the difference: 500 gives the
        // text of an error page.
        QTest::newRow("500 with an object") << std::optional<QString>() << int(ApiException::Kind::Http) << 500
            << QStringLiteral("API Error: 500 - {message: Server Error}") << serverError;
        QTest::newRow("500 web page") << std::optional<QString>() << int(ApiException::Kind::ErrorPage) << 500
            << QString() << serverError;
        QTest::newRow("connection reset") << std::optional<QString>() << int(ApiException::Kind::Transport) << 0
            << QStringLiteral("اتصال قطع شد") << QStringLiteral("اتصال قطع شد");
        QTest::newRow("answer not understood") << std::optional<QString>() << int(ApiException::Kind::Type) << 200
            << QString() << ApiException::technicalText(ApiException::Kind::Type);
    }
    void codeCheckFailure()
    {
        QFETCH(std::optional<QString>, refusal);
        QFETCH(int, kind);
        QFETCH(int, status);
        QFETCH(QString, message);
        std::optional<velmora::ApiException> failure;
        // The optional stays empty for -1. The cast back to Kind reverses the int() in the table,
        // which works as long as no enumerator is negative.
        if (kind >= 0)
            failure.emplace(message, velmora::ApiException::Kind(kind), status);
        // QTEST fetches the expected "text" column by itself, hence no QFETCH for it above.
        QTEST(codeCheckFailureText(refusal, failure, Voice::Formal), "text");
    }

    void code_data()
    {
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<bool>("complete");
        QTest::newRow("four digits") << QStringList{"1", "2", "3", "4"} << true;
        // Blanks are trimmed per box, so " 1" counts as 1, while a box holding just a blank counts
        // as empty and leaves the code incomplete.
        QTest::newRow("blanks around trimmed") << QStringList{" 1", "2 ", "3", "4"} << true;
        QTest::newRow("three boxes") << QStringList{"1", "2", "3", ""} << false;
        QTest::newRow("a blank box") << QStringList{"1", " ", "3", "4"} << false;
        QTest::newRow("a letter") << QStringList{"1", "a", "3", "4"} << false;
        QTest::newRow("Persian digits") << QStringList{"۱", "۲", "۳", "۴"} << true;
        QTest::newRow("Arabic-Indic and ASCII digits") << QStringList{"١", "2", "٣", "۴"} << true;
        QTest::newRow("Persian digits and a letter") << QStringList{"۱", "ب", "۳", "۴"} << false;
    }

    void code()
    {
        QFETCH(QStringList, boxes);
        QFETCH(bool, complete);
        // The complete rows all spell 1234 in one script or another, which lets a single literal
        // serve them below. A complete row with other digits would need an expected column.
        QCOMPARE(isCompleteCode(codeFromBoxes(boxes)), complete);
        // What is sent holds ASCII digits only.
        if (complete)
            QCOMPARE(codeFromBoxes(boxes), QStringLiteral("1234"));
    }

    void names_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("informal");
        QTest::addColumn<QString>("firstError");
        QTest::addColumn<QString>("lastError");
        QTest::newRow("empty") << "" << false << "نام را وارد کنید." << "نام خانوادگی را وارد کنید.";
        QTest::newRow("blank, flow") << "   " << true << "نام را وارد کن." << "نام خانوادگی را وارد کن.";
        // Length is counted after trimming: six characters shrink to two, below the minimum of
        // three.
        QTest::newRow("two letters padded") << "  ab  " << false << "نام باید حداقل ۳ کاراکتر باشد."
                                            << "نام خانوادگی باید حداقل ۳ کاراکتر باشد.";
        QTest::newRow("three") << "علی" << false << "" << "";
        // 191 characters is the longest name accepted and 192 the first refused, so these two rows
        // pin the limit from both sides.
        QTest::newRow("191") << QString(191, u'ن') << false << "" << "";
        QTest::newRow("192") << QString(192, u'ن') << true << "نام خیلی طولانی است."
                             << "نام خانوادگی خیلی طولانی است.";
    }

    void names()
    {
        QFETCH(QString, text);
        QFETCH(bool, informal);
        QFETCH(QString, firstError);
        QFETCH(QString, lastError);
        const Voice voice = informal ? Voice::Informal : Voice::Formal;
        QCOMPARE(firstNameValidationText(text, voice), firstError);
        QCOMPARE(lastNameValidationText(text, voice), lastError);
    }

    // The editor's rules share the trimmed minimum of three but accept 500 characters. An empty
    // name gets the "at least 3" text here, not the "enter the name" text of the sign-in rules.
    void editorNamesHaveNoUpperLimit()
    {
        QCOMPARE(editorFirstNameValidationText(QString(500, u'ن')), QString());
        QCOMPARE(editorFirstNameValidationText(QStringLiteral(" ab ")), QStringLiteral("نام باید حداقل ۳ کاراکتر باشد."));
        QCOMPARE(editorLastNameValidationText(QString()), QStringLiteral("نام خانوادگی باید حداقل ۳ کاراکتر باشد."));
    }

    void username_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("error");
        const QString rule = QStringLiteral("فقط حروف انگلیسی، اعداد، نقطه و خط فاصله مجاز است.");
        QTest::newRow("empty") << "" << "نام کاربری نمی‌تواند خالی باشد.";
        QTest::newRow("letters digits signs") << "Ali_reza-1.x" << "";
        // Unlike the names, a user name has no minimum length beyond not being empty.
        QTest::newRow("one letter") << "a" << "";
        QTest::newRow("blank inside") << "ali reza" << rule;
        QTest::newRow("Persian letters") << "علی" << rule;
        QTest::newRow("at sign") << "ali@x" << rule;
        // In a regular expression, $ also matches before a final newline, so a pattern anchored
        // that way would let this name through.
        QTest::newRow("trailing newline") << "ali\n" << rule;
    }

    void username()
    {
        QFETCH(QString, name);
        QFETCH(QString, error);
        QCOMPARE(usernameRuleText(name), error);
    }

    // The name is trimmed before it joins the address, and a blank one is shown as three dots. The
    // notice takes the days left first, then the length of the whole period.
    void publicAddress()
    {
        QCOMPARE(publicPageAddress(QStringLiteral("https://velmora.ir"), QStringLiteral(" sara ")),
                 QStringLiteral("https://velmora.ir/page/sara"));
        QCOMPARE(publicPageAddress(QStringLiteral("https://velmora.ir"), QStringLiteral("  ")),
                 QStringLiteral("https://velmora.ir/page/..."));
        QCOMPARE(usernameCooldownNotice(9, 14),
                 QStringLiteral("شما تا 9 روز دیگر اجازه تغییر نام کاربری را ندارید. (هر 14 روز یک‌بار)"));
    }
};

// No application object is created, so the rules tested here must work without an event loop or a
// GUI.
QTEST_APPLESS_MAIN(TestSignInRules)
#include "tst_sign_in_rules.moc"
