// The display rules of the ad detail page: the price block, the attribute rows with their
// link rule, the share text, the owner's number, the SMS link, the gallery order, the
// full-size picture address and the failure texts.
#include "core/utils/digit_helpers.h"
#include "modules/ads/controllers/ad_detail_rules.h"

#include <QTest>

using namespace velmora::ads;
using nlohmann::ordered_json;

namespace {

// The text must be valid JSON, as parse() throws otherwise; fields left out of it test how a
// missing value is treated.
AdPrice price(const char *json)
{
    return AdPrice::fromJson(ordered_json::parse(json));
}

}  // namespace

// These rules are plain functions from input to text, so the tests need no service, messenger or
// event loop. Most slots take their cases from a data slot of the same name with the suffix _data.
class TestAdDetailRules : public QObject
{
    Q_OBJECT

private slots:
    // An empty string in an expected column means that this part of the block is not shown.
    void priceBlock_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("main");
        QTest::addColumn<QString>("struck");
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QString>("deposit");

        // A negotiated price sets the amounts aside: sale, real and the discount are all given
        // here, and still only the fixed label appears.
        QTest::newRow("negotiated, empty text")
            << R"({"negotiated":true,"text":"","sale":"5","discount_percent":10,"real":"9"})"
            << "قیمت توافقی" << "" << "" << "";
        // The text stands in for the label, with Persian digits and no currency. Neither the
        // discount nor the deposit gets through.
        QTest::newRow("negotiated with text, no discount or deposit")
            << R"({"negotiated":true,"text":"1200","real":"9","discount_percent":10,"is_mortage":true,"mortage_amount":"5"})"
            << "۱۲۰۰" << "" << "" << "";
        // The discount is not calculated: with real 900 and 10 percent, the main line still says
        // 900, and the struck line repeats it beside the chip.
        QTest::newRow("real only with discount")
            << R"({"currency":"تومان","sale":"","real":"900","discount_percent":10})"
            << "۹۰۰ تومان" << "۹۰۰" << "۱۰% تخفیف" << "";
        // With a discount of 0 neither the struck price nor the chip appears, even though real is
        // higher than sale.
        QTest::newRow("sale wins over real")
            << R"({"currency":"تومان","sale":"800","real":"900","discount_percent":0})"
            << "۸۰۰ تومان" << "" << "" << "";
        // The chip depends on a real price as well: 12 percent without one shows nothing.
        QTest::newRow("discount without real")
            << R"({"currency":"تومان","sale":"800","discount_percent":12})" << "۸۰۰ تومان" << "" << "" << "";
        // The deposit accompanies an amount, so without sale and real it is left out even when it
        // is given.
        QTest::newRow("no amount hides the deposit")
            << R"({"currency":"تومان","is_mortage":true,"mortage_amount":"50"})" << "" << "" << "" << "";
        QTest::newRow("amount with deposit")
            << R"({"currency":"تومان","sale":"7","is_mortage":true,"mortage_amount":"50"})"
            << "۷ تومان" << "" << "" << "ودیعه: ۵۰ تومان";
    }

    void priceBlock()
    {
        QFETCH(QString, json);
        const PriceBlock block = buildPriceSection(price(json.toUtf8().constData()));
        // QTEST compares with the column named in its second argument, so these names must match
        // those declared in priceBlock_data().
        QTEST(block.mainLine, "main");
        QTEST(block.struckReal, "struck");
        QTEST(block.discountChip, "chip");
        QTEST(block.depositLine, "deposit");
    }

    // The link rule: what looks like a link, how it is shown and what address it opens ("" is
    // the cannot-open message).
    void attributeLinks_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("isLink");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("address");

        QTest::newRow("host ending in .com") << "www.barbari-setareh.com" << true << "www.barbari-setareh.com"
                                             << "https://www.barbari-setareh.com";
        QTest::newRow("path on .com") << "instagram.com/negin.gallery" << true << "instagram.com/negin.gallery"
                                      << "https://instagram.com/negin.gallery";
        // The ending is matched with regard to case, so .IR does not make a link and the text
        // keeps its capitals.
        QTest::newRow("capital .IR is plain") << "SHOP.IR" << false << "SHOP.IR" << "";
        // The leading http makes this a link. The whole text is lower-cased, path included, so /A
        // becomes /a both on screen and in the address.
        QTest::newRow("http with capitals, lower-cased") << "http://Shop.ir/A" << true << "http://shop.ir/a"
                                                         << "http://shop.ir/a";
        QTest::newRow("https") << "https://arash-mobile.ir" << true << "https://arash-mobile.ir"
                               << "https://arash-mobile.ir";
        QTest::newRow("plain text") << "95 متر" << false << "95 متر" << "";
        // Being a link and being able to open are separate questions: the .com in the text is
        // enough for the first, yet no address comes out.
        QTest::newRow("javascript scheme with .com")
            << "javascript:alert(1)//x.com" << true << "javascript:alert(1)//x.com" << "";
        // Put after "https://", the text reads as a user name on the host b.ir.
        QTest::newRow("mailto with .ir") << "mailto:a@b.ir" << true << "mailto:a@b.ir" << "https://mailto:a@b.ir";
        QTest::newRow("ftp with .com") << "ftp.com" << true << "ftp.com" << "https://ftp.com";
        QTest::newRow("file scheme on http-like word") << "http:/x.com" << true << "http:/x.com" << "";
        // Unlike ftp.com above, a host that itself begins with http yields no address, although it
        // still counts as a link.
        QTest::newRow("http-looking word without host") << "httpx.com" << true << "httpx.com" << "";
        QTest::newRow("scheme without host") << "https://" << true << "https://" << "";
    }

    void attributeLinks()
    {
        QFETCH(QString, value);
        QFETCH(bool, isLink);
        QFETCH(QString, shown);
        QFETCH(QString, address);

        // The rule is reached through the function that builds the lines, with the value as the
        // single entry of a text attribute, so one line must come back.
        const auto lines = attributeValueLines(QStringLiteral("text"),
                                               ordered_json::array({value.toStdString()}));
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().isLink, isLink);
        QCOMPARE(lines.first().text, shown);
        // The address is derived from the line as shown, after any lower-casing. For plain text
        // the address column is not checked.
        if (isLink)
            QCOMPARE(attributeLinkAddress(lines.first().text), address);
    }

    void attributeRowsAndInstallments()
    {
        // Ten groups go in and eight rows come out. The first, with no label and just blank or
        // null values, and the ninth, with no label and an empty object, are dropped; a label
        // alone or a non-empty value is enough to keep a row.
        const ordered_json groups = ordered_json::parse(R"([
            {"label":"","values":["  ",null]},
            {"label":"بدون مقدار"},
            {"label":"امکانات","type":"text","values":["آسانسور",null," ",3]},
            {"label":"اقساط","type":"installment","values":[{"installment_status":1,"initial_installment":" 1,200 ","installment_amount":"50"}]},
            {"label":"اقساط متنی","type":"installment","values":[{"installment_status":"1","installment_count":"24"}]},
            {"label":"اقساط بولی","type":"installment","values":[{"installment_status":true,"installment_count":"24"}]},
            {"label":"اقساط ۲","type":"installment","values":[{"installment_status":"2","installment_count":"24"}]},
            {"label":"اقساط تهی","type":"installment","values":[{"installment_status":1,"initial_installment":null,"installment_count":null,"installment_amount":"80"}]},
            {"label":"","values":[{}]},
            {"label":"","values":[{"a":1}]}
        ])");
        QList<AdAttributeGroup> list;
        for (const auto &g : groups)
            list.append(AdAttributeGroup::fromJson(g));
        const auto rows = attributeRows(list);
        QStringList labels;
        for (const auto &row : rows)
            labels.append(row.label);
        QCOMPARE(labels, QStringList({"بدون مقدار", "امکانات", "اقساط", "اقساط متنی", "اقساط بولی", "اقساط ۲",
                                      "اقساط تهی", ""}));
        // A label without values keeps its row, with no lines under it.
        QVERIFY(rows.at(0).lines.isEmpty());
        // Four values give two lines, since null and the blank are skipped. The number 3 turns
        // into text and keeps its Latin digit.
        QCOMPARE(rows.at(1).lines.size(), 2);
        QCOMPARE(rows.at(1).lines.at(1).text, QStringLiteral("3"));
        // Installments: a missing count drops only its line.
        QCOMPARE(rows.at(2).lines.size(), 2);
        QCOMPARE(rows.at(2).lines.at(0).label, QStringLiteral("پیش‌پرداخت"));
        // The spaces around 1,200 are trimmed, the digits become Persian, the comma stays as it is
        // and the currency is added.
        QCOMPARE(rows.at(2).lines.at(0).text, QStringLiteral("۱,۲۰۰ تومان"));
        QCOMPARE(rows.at(2).lines.at(1).label, QStringLiteral("مبلغ هر قسط"));
        QCOMPARE(rows.at(3).lines.size(), 1);
        // The status may be the number 1 or the text \"1\". A count is shown without currency,
        // unlike the two amounts.
        QCOMPARE(rows.at(3).lines.at(0).text, QStringLiteral("۲۴"));
        // A status of true is not taken for 1, and neither is \"2\" in the row after it. Both
        // groups keep their label but show no lines, although a count is given.
        QVERIFY(rows.at(4).lines.isEmpty());
        QVERIFY(rows.at(5).lines.isEmpty());
        // Null values count as missing: no "null" and no "null تومان".
        QCOMPARE(rows.at(6).lines.size(), 1);
        QCOMPARE(rows.at(6).lines.at(0).label, QStringLiteral("مبلغ هر قسط"));
        QCOMPARE(rows.at(6).lines.at(0).text, QStringLiteral("۸۰ تومان"));
    }

    void shareText_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("text");

        // Each part is trimmed and blank ones are left out; the rest are joined by an empty line,
        // so no separator is left at either end.
        QTest::newRow("nothing") << " " << "" << "  " << "";
        QTest::newRow("description only") << "" << " متن " << "" << "متن";
        QTest::newRow("title and link") << "عنوان" << "" << "https://v/1" << "عنوان\n\nhttps://v/1";
        QTest::newRow("all three") << "ع" << "ت" << "l" << "ع\n\nت\n\nl";
    }

    void shareText()
    {
        QFETCH(QString, name);
        QFETCH(QString, description);
        QFETCH(QString, url);
        // The qualified name is required: inside the class, shareText alone means this test slot,
        // which hides the function.
        QTEST(velmora::ads::shareText(name, description, url), "text");
    }

    void mobileDisplay_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("display");

        // Spaces and dashes are removed and the country code becomes a leading 0, the form that
        // the 0098 row must reach too.
        QTest::newRow("+98 with spaces") << " +98 912 123-4567 " << "09121234567";
        QTest::newRow("0098") << "00989121234567" << "09121234567";
        // Without a plus or zeros, 98 counts as the country code only at the full length of 12
        // digits. The five digits of the next row are therefore left alone.
        QTest::newRow("98, 12 long") << "989121234567" << "09121234567";
        QTest::newRow("98, short") << "98912" << "98912";
        QTest::newRow("leading 0") << "0912-123 4567" << "09121234567";
    }

    void mobileDisplay()
    {
        QFETCH(QString, number);
        QFETCH(QString, display);
        QCOMPARE(formatMobileForDisplay(number), display);
        // The text on screen is the same number in Persian digits.
        QCOMPARE(mobileDisplayText(number), velmora::toPersianDigits(display));
    }

    void callAndSmsLinks()
    {
        // The outer spaces are trimmed, the plus survives and the inner space is encoded. A blank
        // number gives an empty link, so there is nothing to dial.
        QCOMPARE(telUri(QStringLiteral(" +98 912 ")), QStringLiteral("tel:+98%20912"));
        QCOMPARE(telUri(QStringLiteral("  ")), QString());
        QCOMPARE(smsUri(QStringLiteral("0912"), QStringLiteral("  ")), QStringLiteral("sms:0912"));
        // The ampersand must be encoded, as a bare one would end the body and begin another
        // parameter. A blank body, in the line above, leaves the query out altogether.
        QCOMPARE(smsUri(QStringLiteral("0912"), QStringLiteral("a b&c")), QStringLiteral("sms:0912?body=a%20b%26c"));
        // An empty title leaves the quotation marks in place with nothing between them. The escape
        // is a zero-width non-joiner, which could not be seen if typed directly.
        QCOMPARE(smsGreeting(QString()), QStringLiteral("سلام. بابت آگهی «» پیام می\u200cدم."));
    }

    void galleryOrderAndIndex()
    {
        QList<AdGalleryItem> gallery(3);
        gallery[0].id = 1;
        gallery[1].id = 2;
        // The main picture is second on purpose: it has to move to the front while 1 and 3 keep
        // their order.
        gallery[1].main = true;
        gallery[2].id = 3;
        QList<qint64> ids;
        for (const auto &item : orderedImages(gallery))
            ids.append(item.id);
        QCOMPARE(ids, QList<qint64>({2, 1, 3}));

        QCOMPARE(clampIndex(5, 3), 2);
        QCOMPARE(clampIndex(-1, 3), 0);
        // An empty gallery gives 0 rather than count - 1, which would be -1.
        QCOMPARE(clampIndex(2, 0), 0);
        QCOMPARE(clampIndex(1, 3), 1);

        QList<double> steps;
        double s = 1.0;
        for (int i = 0; i < 7; ++i)
            steps.append(s = zoomStep(s));
        // Each step adds 0.5 until 4.0, where the seventh step stays. Halves are exact in a
        // double, so comparing for equality works here.
        QCOMPARE(steps, QList<double>({1.5, 2.0, 2.5, 3.0, 3.5, 4.0, 4.0}));
    }

    void fullImageUrl_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("full");

        // The mark 512x512- is cut from the last path segment, while port, query and fragment stay
        // as they were.
        QTest::newRow("last segment marked") << "https://h:8080/files/512x512-abc.jpg?x=1#f"
                                             << "https://h:8080/files/abc.jpg?x=1#f";
        // The mark is looked for in the last segment alone, so one in a folder name is left
        // untouched.
        QTest::newRow("mark only in an earlier segment") << "https://h/512x512-/x.jpg" << "https://h/512x512-/x.jpg";
        // The mark need not open the segment: a512x512-b.jpg becomes ab.jpg.
        QTest::newRow("mark inside the segment") << "https://h/a512x512-b.jpg" << "https://h/ab.jpg";
        QTest::newRow("no path") << "https://h" << "https://h";
        // Text that does not parse as an address is returned unchanged rather than emptied.
        QTest::newRow("not a URI") << "http://[bad" << "http://[bad";
    }

    void fullImageUrl()
    {
        QFETCH(QString, address);
        QTEST(resolveFullImageUrl(address), "full");
    }

    void failureTexts_data()
    {
        QTest::addColumn<QString>("errorText");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("chatSignIn");
        QTest::addColumn<bool>("reportSignIn");

        QTest::newRow("sign-in message") << "Exception: لطفاً ابتدا وارد حساب کاربری شوید." << "لطفاً ابتدا وارد حساب کاربری شوید."
                                         << true << true;
        // The two pages differ here: the chat takes the English word login, in any case, as a
        // request to sign in, and the report does not.
        QTest::newRow("login in English") << "Exception: Please LOGIN first" << "Please LOGIN first" << true << false;
        // Once the prefix is removed only spaces remain, so the fallback text is shown in their
        // place.
        QTest::newRow("empty message") << "Exception:   " << "fallback" << false << false;
        QTest::newRow("other") << "Exception: خطا در ایجاد تیکت/گفتگو" << "خطا در ایجاد تیکت/گفتگو" << false << false;
    }

    void failureTexts()
    {
        QFETCH(QString, errorText);
        QFETCH(QString, shown);
        const QString message = sanitizeException(errorText, QStringLiteral("fallback"));
        QCOMPARE(message, shown);
        // The flag selects the chat's wider rule when true and the report's narrower one when
        // false. Both work on the cleaned message, not on the raw error text.
        QTEST(asksForSignIn(message, true), "chatSignIn");
        QTEST(asksForSignIn(message, false), "reportSignIn");
    }
};

QTEST_GUILESS_MAIN(TestAdDetailRules)
#include "tst_ad_detail_rules.moc"
