// The rules of the posting form's field editors: stored-value readers, amounts, the
// discount summary, the instalment map of a custom field, slider bounds, snapping and
// typing, the selection summary and report, and the validation texts.

#include "modules/add/fields/field_rules.h"
#include "modules/add/fields/slider_field_state.h"

#include <QSignalSpy>
#include <QTest>

using namespace velmora::add;
using namespace velmora::add::fields;
using Json = nlohmann::ordered_json;

// Checks the value rules and state behind a posting form's field editors, with no widgets
// involved. Stored JSON or typed text goes into a free rule function, and the result is compared
// with the exact value, display text or error message expected. The slider is stateful, so its
// tests follow a sequence: set the configuration, start from a stored value, then edit, leave,
// commit or move, while a signal spy records what is reported. Registering the JSON type here lets
// it serve as a column type in the data tables.
Q_DECLARE_METATYPE(Json)

namespace {

// Malformed text throws instead of giving a null value, so a typo in a row cannot pass as "nothing
// stored". Mind the quoting in the rows: R"("1")" is the JSON text "1", while "1" is the JSON
// number 1, and several readers treat the two differently.
Json parse(const char *text) { return Json::parse(text); }

// Ids run from 1 in label order, so id 2 is the label at index 1. The multi-selection rows depend
// on this pairing when they spell out summaries.
QList<FieldOption> sixOptions()
{
    QList<FieldOption> options;
    const QStringList labels{"آسانسور", "پارکینگ", "انباری", "بالکن", "استخر", "لابی"};
    for (int i = 0; i < labels.size(); ++i)
        options.append(FieldOption{i + 1, labels.at(i)});
    return options;
}

// Takes the first argument of each emission, oldest first. The spy is not cleared, so a later call
// returns the earlier reports too, and expected lists must grow along with the test.
QVariantList reports(const QSignalSpy &spy)
{
    QVariantList out;
    for (const QList<QVariant> &call : spy)
        out.append(call.at(0));
    return out;
}

}  // namespace

// Qt Test runs each private slot as a test and pairs it with the slot of the same name plus
// "_data", which fills the rows. Rename both together, or the test loses its table. A failed
// comparison ends only the current row, and the remaining rows still run.
class TestAddFields : public QObject
{
    Q_OBJECT

private slots:
    // Only the text 1, with or without blanks around it, and the JSON flag true count as
    // negotiated. The number 1 and the text "true" do not, so the reader must look at the JSON
    // type as well as the content.
    void negotiatedReading_data()
    {
        QTest::addColumn<Json>("stored");
        QTest::addColumn<bool>("negotiated");
        QTest::newRow("text 1") << parse(R"("1")") << true;
        QTest::newRow("text 1 with blanks") << parse(R"("  1 ")") << true;
        QTest::newRow("true") << parse("true") << true;
        QTest::newRow("text 0") << parse(R"("0")") << false;
        QTest::newRow("text true") << parse(R"("true")") << false;
        QTest::newRow("number 1") << parse("1") << false;
        QTest::newRow("none") << Json() << false;
    }
    void negotiatedReading()
    {
        QFETCH(Json, stored);
        QFETCH(bool, negotiated);
        QCOMPARE(readNegotiated(stored), negotiated);
    }

    // Text has to be a whole number, so "12.5" gives 0, while the JSON number 12.7 is cut to 12. A
    // negative percentage becomes 0. A stored 150 is kept as read, and only the slider position is
    // held at 99.
    void discountReading_data()
    {
        QTest::addColumn<Json>("stored");
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("position");
        QTest::newRow("150 kept, slider 99") << parse("150") << 150 << 99;
        QTest::newRow("text -5") << parse(R"("-5")") << 0 << 0;
        QTest::newRow("text 12.5") << parse(R"("12.5")") << 0 << 0;
        QTest::newRow("number 12.7") << parse("12.7") << 12 << 12;
        QTest::newRow("text 20 with blanks") << parse(R"(" 20 ")") << 20 << 20;
        QTest::newRow("none") << Json() << 0 << 0;
    }
    void discountReading()
    {
        QFETCH(Json, stored);
        QFETCH(int, percent);
        QFETCH(int, position);
        QCOMPARE(readDiscountPercent(stored), percent);
        // The position is taken from the percentage already read, which shows that the limit of 99
        // belongs to the slider and not to the reader.
        QCOMPARE(discountSliderPosition(readDiscountPercent(stored)), position);
    }

    // Typed text is reduced to ASCII digits: Persian and Arabic-Indic digits are converted and
    // everything else is dropped. The decimal point is dropped as well rather than ending the
    // number, so "-12.5" becomes "125".
    void moneyEntry_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("shown");
        QTest::newRow("mixed digits and a letter") << "۱۲a3" << "123" << "۱۲۳";
        QTest::newRow("pasted groups") << "1,250,000" << "1250000" << "۱,۲۵۰,۰۰۰";
        QTest::newRow("arabic-indic") << "٤٥" << "45" << "۴۵";
        QTest::newRow("sign and point dropped") << "-12.5" << "125" << "۱۲۵";
        QTest::newRow("emptied") << "" << "" << "";
        // The first 15 digits are kept and the other five of the 20 are lost, giving
        // 123456789012345.
        QTest::newRow("cut at 15 digits") << "12345678901234567890" << "123456789012345"
                                          << "۱۲۳,۴۵۶,۷۸۹,۰۱۲,۳۴۵";
    }
    void moneyEntry()
    {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QFETCH(QString, shown);
        QCOMPARE(moneyDigits(typed), written);
        // The display text is built from the written digits, not from the raw typing, so what the
        // user sees and what is stored cannot drift apart.
        QCOMPARE(formatDisplayFromAscii(moneyDigits(typed)), shown);
    }

    // A stored amount shows its whole part, cut at the decimal point as the request body cuts
    // it: the service's "14500000000.00" is fourteen and a half billion, not a hundred times more.
    void storedAmounts_data()
    {
        QTest::addColumn<Json>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("text with decimals") << parse(R"("14500000000.00")") << "۱۴,۵۰۰,۰۰۰,۰۰۰";
        QTest::newRow("whole text") << parse(R"("4000000000")") << "۴,۰۰۰,۰۰۰,۰۰۰";
        // Commas are skipped as group separators, whereas a decimal point ends the amount.
        QTest::newRow("grouped text") << parse(R"("7,500,000,000")") << "۷,۵۰۰,۰۰۰,۰۰۰";
        QTest::newRow("number") << parse("58000000") << "۵۸,۰۰۰,۰۰۰";
        // The number path must agree with the text path: 1250000.75 loses its fraction and is not
        // rounded up to 1250001.
        QTest::newRow("real number") << parse("1250000.75") << "۱,۲۵۰,۰۰۰";
        QTest::newRow("nothing") << Json() << "";
    }
    void storedAmounts()
    {
        QFETCH(Json, stored);
        QFETCH(QString, shown);
        QCOMPARE(storedAmountDisplay(stored), shown);
    }

    // Prices arrive as display text, so Persian digits, group commas and plain ASCII must all be
    // readable. An amount that is empty or unreadable is left out of the brackets, and the
    // brackets disappear when no amount remains.
    void discountSummary_data()
    {
        QTest::addColumn<bool>("rent");
        QTest::addColumn<int>("percent");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("rentText");
        QTest::addColumn<QString>("deposit");
        QTest::addColumn<QString>("line");
        // 1,250,000 less 10% is 1,125,000.
        QTest::newRow("sale 10%") << false << 10 << "۱,۲۵۰,۰۰۰" << "" << ""
                                  << "۱۰٪ تخفیف (قیمت بعد از تخفیف: ۱,۱۲۵,۰۰۰ تومان)";
        QTest::newRow("sale 0%") << false << 0 << "1250000" << "" << ""
                                 << "بدون تخفیف (قیمت نهایی: ۱,۲۵۰,۰۰۰ تومان)";
        QTest::newRow("sale empty") << false << 0 << "" << "" << "" << "بدون تخفیف";
        QTest::newRow("sale empty 5%") << false << 5 << "" << "" << "" << "۵٪ تخفیف";
        // 50 × 97 / 100 is 48.5, and the half goes up to 49.
        QTest::newRow("half rounds up") << false << 3 << "50" << "" << ""
                                        << "۳٪ تخفیف (قیمت بعد از تخفیف: ۴۹ تومان)";
        QTest::newRow("below half rounds down") << false << 3 << "49" << "" << ""
                                                << "۳٪ تخفیف (قیمت بعد از تخفیف: ۴۸ تومان)";
        // The limit applies to the sum as well as to the label: 1000 × 1 / 100 leaves 10.
        QTest::newRow("percent above 99 shown as 99") << false << 150 << "1000" << "" << ""
                                                      << "۹۹٪ تخفیف (قیمت بعد از تخفیف: ۱۰ تومان)";
        // Each amount is discounted on its own: 5,000,000 × 80 / 100 is 4,000,000 and 100,000,000
        // × 80 / 100 is 80,000,000.
        QTest::newRow("rent and deposit 20%") << true << 20 << "" << "5000000" << "100000000"
            << "۲۰٪ تخفیف (اجاره: ۴,۰۰۰,۰۰۰ تومان، ودیعه: ۸۰,۰۰۰,۰۰۰ تومان)";
        QTest::newRow("deposit only") << true << 20 << "" << "" << "100000000"
                                      << "۲۰٪ تخفیف (ودیعه: ۸۰,۰۰۰,۰۰۰ تومان)";
        // In rent mode the sale price of 999 is not used, and with no rent or deposit only the "no
        // discount" words are left.
        QTest::newRow("rent none") << true << 0 << "999" << "" << "" << "بدون تخفیف";
        QTest::newRow("rent ignores sale price") << true << 0 << "" << "7" << ""
                                                 << "بدون تخفیف (اجاره: ۷ تومان)";
        // Twenty nines do not fit in a signed 64-bit integer, so the amount counts as unreadable
        // while the percentage is still shown.
        QTest::newRow("beyond 64 bits drops out") << false << 10 << "99999999999999999999" << "" << ""
                                                  << "۱۰٪ تخفیف";
        // Multiplying this amount by 99 before dividing by 100 would overflow 64 bits, so the
        // calculation has to avoid that product. The exact result is 9131138316486228048.93, which
        // rounds to the number shown. A detour through double would lose the last digits.
        QTest::newRow("largest 64-bit amount, no overflow") << false << 1 << "9223372036854775807" << "" << ""
            << "۱٪ تخفیف (قیمت بعد از تخفیف: ۹,۱۳۱,۱۳۸,۳۱۶,۴۸۶,۲۲۸,۰۴۹ تومان)";
    }
    void discountSummary()
    {
        QFETCH(bool, rent);
        QFETCH(int, percent);
        QFETCH(QString, price);
        QFETCH(QString, rentText);
        QFETCH(QString, deposit);
        QFETCH(QString, line);
        // The namespace is needed because this test slot has the same name and would hide the free
        // function inside the class.
        QCOMPARE(fields::discountSummary(rent, percent, price, rentText, deposit), line);
    }

    // The remaining amount is amount × (100 − percent) / 100, rounded to the nearest whole number
    // with halves going away from zero. That is why 48.5 and −48.5 become 49 and −49. A percentage
    // below zero must not raise the amount, so 10 at −20% stays 10.
    void discountedAmountRounding_data()
    {
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<int>("percent");
        QTest::addColumn<qint64>("result");
        QTest::newRow("48.5 -> 49") << qint64(50) << 3 << qint64(49);
        QTest::newRow("0.5 -> 1") << qint64(1) << 50 << qint64(1);
        QTest::newRow("-0.5 -> -1 (away from zero)") << qint64(-1) << 50 << qint64(-1);
        QTest::newRow("-48.5 -> -49") << qint64(-50) << 3 << qint64(-49);
        QTest::newRow("0.49 -> 0") << qint64(49) << 99 << qint64(0);
        QTest::newRow("negative percent is no discount") << qint64(10) << -20 << qint64(10);
        // 1% off leaves 989999999999999.01, so the expected value is exact to the last digit at
        // the 15-digit length that money entry allows.
        QTest::newRow("15 nines, 1%") << qint64(999999999999999) << 1 << qint64(989999999999999);
    }
    void discountedAmountRounding()
    {
        QFETCH(qint64, amount);
        QFETCH(int, percent);
        QFETCH(qint64, result);
        QCOMPARE(discountedAmount(amount, percent), result);
    }

    // The base field stores "yes"/"no" as given; the custom field's map stores "1"/"0".
    void installmentStatusForms_data()
    {
        QTest::addColumn<Json>("stored");
        QTest::addColumn<QString>("baseStatus");
        QTest::addColumn<QString>("customStatus");
        QTest::newRow("YES") << parse(R"("YES")") << "yes" << "yes";
        QTest::newRow("yes") << parse(R"("yes")") << "yes" << "yes";
        QTest::newRow("1") << parse(R"("1")") << "no" << "yes";
        QTest::newRow("true") << parse(R"("true")") << "no" << "yes";
        QTest::newRow("number 1") << parse("1") << "no" << "yes";
        QTest::newRow("no") << parse(R"("no")") << "no" << "no";
        QTest::newRow("0") << parse(R"("0")") << "no" << "no";
        QTest::newRow("none") << Json() << "no" << "no";
    }
    void installmentStatusForms()
    {
        QFETCH(Json, stored);
        QFETCH(QString, baseStatus);
        QFETCH(QString, customStatus);
        QCOMPARE(readInstallmentStatus(stored), baseStatus);
        // For the row with nothing stored the map does contain the key, with null as its value, so
        // this covers a null status rather than an absent one.
        Json map = Json::object();
        map["installment_status"] = stored;
        const Json adapted = customInstallmentGet(map, "installment_status");
        QCOMPARE(QString::fromStdString(adapted.get<std::string>()), customStatus);
        // What the field then reads from the adapter.
        QCOMPARE(readInstallmentStatus(adapted), customStatus);
    }

    // A write returns the new map. A null or blank value removes its key, and when the last key
    // goes the result is null instead of an empty object. A status of "no" is a real value, stored
    // as "0", so it keeps the map alive.
    void customInstallmentWrites_data()
    {
        QTest::addColumn<Json>("stored");
        QTest::addColumn<QString>("key");
        QTest::addColumn<Json>("value");
        QTest::addColumn<Json>("result");
        QTest::newRow("yes into nothing") << Json() << "installment_status" << parse(R"("yes")")
                                          << parse(R"({"installment_status":"1"})");
        // The status is replaced in place and the count next to it must survive.
        QTest::newRow("no keeps the map") << parse(R"({"installment_status":"1","installment_count":"12"})")
                                          << "installment_status" << parse(R"("no")")
                                          << parse(R"({"installment_status":"0","installment_count":"12"})");
        QTest::newRow("clearing the down payment")
            << parse(R"({"installment_status":"1","initial_installment":"500"})") << "initial_installment"
            << Json() << parse(R"({"installment_status":"1"})");
        QTest::newRow("blank text removes") << parse(R"({"installment_count":"3"})") << "installment_count"
                                            << parse(R"("  ")") << Json();
        QTest::newRow("status 0 only is stored") << Json() << "installment_status" << parse(R"("no")")
                                                 << parse(R"({"installment_status":"0"})");
        // A stored value that is not a map is discarded and the write starts from an empty one.
        QTest::newRow("a non-map starts empty") << parse(R"("junk")") << "installment_amount"
                                                << parse(R"("900")") << parse(R"({"installment_amount":"900"})");
    }
    void customInstallmentWrites()
    {
        QFETCH(Json, stored);
        QFETCH(QString, key);
        QFETCH(Json, value);
        QFETCH(Json, result);
        // Comparing the dumped text covers key order and JSON types, so "1" and 1 differ, and a
        // failure prints readable JSON.
        QCOMPARE(QString::fromStdString(customInstallmentSet(stored, key, value).dump()),
                 QString::fromStdString(result.dump()));
    }

    // Counts and amounts are written as ASCII digit text, and an entry left without digits is
    // written as null. "ab" in an amount therefore counts as emptied, just like "" in a count.
    void installmentEntries_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("money");
        QTest::addColumn<Json>("written");
        QTest::addColumn<QString>("shown");
        QTest::newRow("count 12") << "۱۲" << false << parse(R"("12")") << "۱۲";
        QTest::newRow("count emptied is none") << "" << false << Json() << "";
        QTest::newRow("amount grouped") << "25000000" << true << parse(R"("25000000")") << "۲۵,۰۰۰,۰۰۰";
        QTest::newRow("amount emptied is none") << "ab" << true << Json() << "";
    }
    void installmentEntries()
    {
        QFETCH(QString, typed);
        QFETCH(bool, money);
        QFETCH(Json, written);
        QFETCH(QString, shown);
        QCOMPARE(QString::fromStdString(installmentEntryValue(typed, money).dump()),
                 QString::fromStdString(written.dump()));
        QCOMPARE(money ? formatDisplayFromAscii(typed) : formatCountDisplay(typed), shown);
        // Amount rows pass an empty count and so expect the error. Count rows expect no error
        // exactly when something was typed: "۱۲" passes and "" fails.
        QCOMPARE(installmentCountError(QStringLiteral("yes"), money ? QString() : typed).isEmpty(),
                 !money && !typed.isEmpty());
    }

    // Shows how loosely typed definition values become usable slider bounds, whatever is absent or
    // odd in them.
    void sliderConfigFromDefinition_data()
    {
        QTest::addColumn<QVariant>("min");
        QTest::addColumn<QVariant>("minSlider");
        QTest::addColumn<QVariant>("max");
        QTest::addColumn<QVariant>("maxSlider");
        QTest::addColumn<QVariant>("step");
        QTest::addColumn<qint64>("cMin");
        QTest::addColumn<qint64>("cMax");
        QTest::addColumn<qint64>("cStep");
        // An invalid QVariant stands for a setting that the definition does not have.
        const QVariant none;
        // Without a maximum the range is one wide: 5 gives 5 to 6. With no minimum either, it is 0
        // to 1, as the step −3 row shows.
        QTest::newRow("min 5, no max") << QVariant(qint64(5)) << none << none << none << none
                                       << qint64(5) << qint64(6) << qint64(1);
        QTest::newRow("step 0 -> 1") << QVariant(qint64(0)) << none << QVariant(qint64(10)) << none
                                     << QVariant(qint64(0)) << qint64(0) << qint64(10) << qint64(1);
        QTest::newRow("step -3 -> 1") << none << none << none << none << QVariant(qint64(-3))
                                      << qint64(0) << qint64(1) << qint64(1);
        // Fractions are cut, not rounded: 2.7, 9.9 and 2.5 become 2, 9 and 2.
        QTest::newRow("min 2.7 -> 2") << QVariant(2.7) << none << QVariant(9.9) << none << QVariant(2.5)
                                      << qint64(2) << qint64(9) << qint64(2);
        // The slider bounds step in when the plain ones are absent, and a bound given as text is
        // converted.
        QTest::newRow("slider bounds") << none << QVariant(qint64(1370)) << none << QVariant("1403")
                                       << none << qint64(1370) << qint64(1403) << qint64(1);
        // A maximum of 10 under a minimum of 50 is raised to 50, so later code can count on max
        // never being below min.
        QTest::newRow("max below min: zero width") << QVariant(qint64(50)) << none << QVariant(qint64(10))
                                                   << none << none << qint64(50) << qint64(50) << qint64(1);
    }
    void sliderConfigFromDefinition()
    {
        QFETCH(QVariant, min);
        QFETCH(QVariant, minSlider);
        QFETCH(QVariant, max);
        QFETCH(QVariant, maxSlider);
        QFETCH(QVariant, step);
        QFETCH(qint64, cMin);
        QFETCH(qint64, cMax);
        QFETCH(qint64, cStep);
        CustomFieldDefinition d;
        d.min = min;
        d.minSlider = minSlider;
        d.max = max;
        d.maxSlider = maxSlider;
        d.step = step;
        // Given in capitals so that the last check proves the format is lowered; the slider tests
        // use the lower-case names.
        d.formatType = QStringLiteral("YEAR");
        const SliderConfig c = sliderConfigFor(d);
        QCOMPARE(c.min, cMin);
        QCOMPARE(c.max, cMax);
        QCOMPARE(c.step, cStep);
        QCOMPARE(c.formatType, QStringLiteral("year"));
    }

    // Fractions are cut toward zero, so −3.9 becomes −3. A point ends the number but a comma does
    // not: "12.5" is 12, while "1,402" is 1402. A flag is no number, so true gives no value rather
    // than 1.
    void sliderStoredValue_data()
    {
        QTest::addColumn<Json>("stored");
        QTest::addColumn<QVariant>("read");
        QTest::newRow("12.5 keeps the whole part") << parse(R"("12.5")") << QVariant(qint64(12));
        QTest::newRow("-5 keeps the sign") << parse(R"("-5")") << QVariant(qint64(-5));
        QTest::newRow("1,402 groups") << parse(R"("1,402")") << QVariant(qint64(1402));
        QTest::newRow("persian digits") << parse(R"("۱۳۹۹")") << QVariant(qint64(1399));
        QTest::newRow("number 12.7") << parse("12.7") << QVariant(qint64(12));
        QTest::newRow("number -3.9") << parse("-3.9") << QVariant(qint64(-3));
        QTest::newRow("letters") << parse(R"("abc")") << QVariant();
        QTest::newRow("blank") << parse(R"("  ")") << QVariant();
        QTest::newRow("none") << Json() << QVariant();
        QTest::newRow("flag") << parse("true") << QVariant();
    }
    void sliderStoredValue()
    {
        QFETCH(Json, stored);
        QFETCH(QVariant, read);
        const std::optional<qint64> v = readSliderValue(stored);
        // An invalid QVariant in the table means "no value". This check returns from the row on a
        // mismatch, so the next one only has to skip rows where both sides are empty.
        QCOMPARE(v.has_value(), read.isValid());
        if (v)
            QCOMPARE(*v, read.toLongLong());
    }

    // Steps are counted from the minimum, not from zero, then rounded to the nearest with halves
    // upward, and the result is held inside the range. With minimum 20 and step 5, 23 is 0.6 of a
    // step and goes to 25, while 22 is 0.4 and goes back to 20.
    void sliderSnapping_data()
    {
        QTest::addColumn<qint64>("min");
        QTest::addColumn<qint64>("max");
        QTest::addColumn<qint64>("step");
        QTest::addColumn<qint64>("value");
        QTest::addColumn<qint64>("snapped");
        QTest::newRow("23 -> 25") << qint64(20) << qint64(100) << qint64(5) << qint64(23) << qint64(25);
        QTest::newRow("22 -> 20") << qint64(20) << qint64(100) << qint64(5) << qint64(22) << qint64(20);
        QTest::newRow("half upward") << qint64(0) << qint64(100) << qint64(10) << qint64(15) << qint64(20);
        // 10 / 4 is 2.5, rounded to 3 steps or 12, then held at 10. The maximum can therefore be
        // reached even when it is not a whole number of steps away.
        QTest::newRow("past max back to max") << qint64(0) << qint64(10) << qint64(4) << qint64(10) << qint64(10);
        QTest::newRow("below min") << qint64(20) << qint64(100) << qint64(5) << qint64(-7) << qint64(20);
        QTest::newRow("zero width") << qint64(7) << qint64(7) << qint64(3) << qint64(100) << qint64(7);
    }
    void sliderSnapping()
    {
        QFETCH(qint64, min);
        QFETCH(qint64, max);
        QFETCH(qint64, step);
        QFETCH(qint64, value);
        QFETCH(qint64, snapped);
        QCOMPARE(snapSlider(SliderConfig{min, max, step, {}}, value), snapped);
    }

    void sliderDivisionsAndRange()
    {
        // Only whole steps count: 10 / 4 gives 2. A zero-width range, or a step larger than the
        // range, gives 0, which callers must be ready for.
        QCOMPARE(sliderDivisions(SliderConfig{0, 10, 4, {}}), 2);
        QCOMPARE(sliderDivisions(SliderConfig{5, 5, 1, {}}), 0);
        QCOMPARE(sliderDivisions(SliderConfig{0, 3, 10, {}}), 0);
        QCOMPARE(sliderRangeLine(SliderConfig{0, 500000000, 1, "price"}),
                 QStringLiteral("محدودهٔ مجاز مبلغ: ۰ تومان تا ۵۰۰,۰۰۰,۰۰۰ تومان"));
        // Years are written without group commas, and the Gregorian years follow in Latin digits:
        // 1370 + 621 is 1991 and 1403 + 621 is 2024.
        QCOMPARE(sliderRangeLine(SliderConfig{1370, 1403, 1, "year"}),
                 QStringLiteral("محدودهٔ مجاز سال: ۱۳۷۰ تا ۱۴۰۳ (میلادی: 1991 تا 2024)"));
        QCOMPARE(sliderRangeLine(SliderConfig{20, 500, 5, "area"}), QStringLiteral("مقدار مجاز: ۲۰ تا ۵۰۰"));
    }

    // With nothing stored, or with a value outside 1370 to 1403, the slider rests at the maximum
    // while both entries stay blank. The resting position is thus not presented as a chosen value.
    void sliderStart_data()
    {
        QTest::addColumn<Json>("stored");
        QTest::addColumn<qint64>("current");
        QTest::addColumn<QString>("jalali");
        QTest::addColumn<QString>("gregorian");
        QTest::newRow("nothing stored") << Json() << qint64(1403) << "" << "";
        QTest::newRow("1399 number") << parse("1399") << qint64(1399) << "۱۳۹۹" << "2020";
        QTest::newRow("1399 persian text") << parse(R"("۱۳۹۹")") << qint64(1399) << "۱۳۹۹" << "2020";
        QTest::newRow("1,402 text") << parse(R"("1,402")") << qint64(1402) << "۱۴۰۲" << "2023";
        QTest::newRow("out of range") << parse("1500") << qint64(1403) << "" << "";
    }
    void sliderStart()
    {
        QFETCH(Json, stored);
        QFETCH(qint64, current);
        QFETCH(QString, jalali);
        QFETCH(QString, gregorian);
        SliderFieldState state;
        state.setConfig(SliderConfig{1370, 1403, 1, "year"});
        // The spy is attached before the start so that it can prove loading a stored value reports
        // nothing; otherwise opening the form would look like an edit.
        QSignalSpy spy(&state, &SliderFieldState::reported);
        state.startJson(stored);
        QCOMPARE(state.currentValue(), current);
        QCOMPARE(state.mainText(), jalali);
        QCOMPARE(state.gregorianText(), gregorian);
        QCOMPARE(spy.count(), 0);
    }

    // Typing is never snapped; leaving the entry (or validating) snaps, rewrites, reports.
    void sliderTypingWithLargeStep()
    {
        SliderFieldState state;
        state.setConfig(SliderConfig{0, 1000, 250, "area"});
        state.startJson(Json());
        QSignalSpy spy(&state, &SliderFieldState::reported);
        // The returned text is what the entry should show, with digits turned Persian. Each later
        // call passes that text plus the next key, as an entry would while being typed in.
        QCOMPARE(state.edit(SliderFieldState::Main, "6"), QStringLiteral("۶"));
        QCOMPARE(state.edit(SliderFieldState::Main, "۶0"), QStringLiteral("۶۰"));
        QCOMPARE(state.edit(SliderFieldState::Main, "۶۰0"), QStringLiteral("۶۰۰"));
        QCOMPARE(spy.count(), 0);
        // 600 lies within the range but is not on a stop, so the slider is still at its starting
        // place, the maximum.
        QCOMPARE(state.currentValue(), qint64(1000));
        // 600 / 250 is 2.4, which rounds to 2 steps, or 500.
        state.leave(SliderFieldState::Main);
        QCOMPARE(reports(spy), QVariantList{QVariant(qint64(500))});
        QCOMPARE(state.mainText(), QStringLiteral("۵۰۰"));
        QCOMPARE(state.currentValue(), qint64(500));

        // The same through validation, without a focus change; a second commit is quiet.
        state.edit(SliderFieldState::Main, "880");
        // 880 / 250 is 3.52, which rounds to 4 steps, or 1000. The second commit finds nothing new
        // to take and adds no report.
        state.commit();
        state.commit();
        QCOMPARE(reports(spy), (QVariantList{qint64(500), qint64(1000)}));
        QCOMPARE(state.mainText(), QStringLiteral("۱۰۰۰"));
    }

    // What typing reports at once (only a whole year of the year entries) and what leaving
    // the entry adds, with the texts both entries show at the end.
    void sliderLeaving_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<Json>("stored");
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariantList>("whileTyping");
        QTest::addColumn<QVariantList>("reported");
        QTest::addColumn<QString>("mainText");
        QTest::addColumn<QString>("gregorianText");
        // Copied into int because the column is declared as int and Qt Test checks the type of
        // each value put into a row.
        const int main = SliderFieldState::Main;
        const int greg = SliderFieldState::Gregorian;
        QTest::newRow("gregorian 2015") << "year" << Json() << greg << "2015" << QVariantList{qint64(1394)}
                                        << QVariantList{qint64(1394)} << "۱۳۹۴" << "2015";
        // 14 is refused, and leaving fills both entries from the slider's resting value, 1403,
        // even though they were blank at the start.
        QTest::newRow("jalali 14 below min, started empty") << "year" << Json() << main << "14" << QVariantList{}
                                                            << QVariantList{} << "۱۴۰۳" << "2024";
        // The slider already rests at 1403, but no value had been chosen. Typing that year must
        // still be reported, so comparing with the current position alone is not enough.
        QTest::newRow("jalali equal to start max is taken") << "year" << Json() << main << "1403"
                                                            << QVariantList{qint64(1403)}
                                                            << QVariantList{qint64(1403)} << "۱۴۰۳" << "2024";
        // Emptying waits until the entry is left; then an invalid QVariant is reported, meaning
        // "cleared", and both entries go blank.
        QTest::newRow("jalali emptied") << "year" << parse("1399") << main << "" << QVariantList{}
                                        << QVariantList{QVariant()} << "" << "";
        QTest::newRow("number out of range restores") << "area" << parse("1400") << main << "5000"
                                                      << QVariantList{} << QVariantList{} << "۱۴۰۰" << "";
        // 1390 is two steps of 10 above 1370, so it is already a stop. It is reported only on
        // leaving, because this is not a year entry.
        QTest::newRow("price grouped") << "price" << Json() << main << "1,390" << QVariantList{}
                                       << QVariantList{qint64(1390)} << "۱,۳۹۰" << "";
    }
    void sliderLeaving()
    {
        QFETCH(QString, mode);
        QFETCH(Json, stored);
        QFETCH(int, entry);
        QFETCH(QString, typed);
        QFETCH(QVariantList, whileTyping);
        QFETCH(QVariantList, reported);
        QFETCH(QString, mainText);
        QFETCH(QString, gregorianText);
        SliderFieldState state;
        state.setConfig(SliderConfig{1370, 1403, 1, mode});
        // Replaces the configuration with one of step 10 for the other modes. Years keep step 1,
        // so that a whole year in range is a stop and can be reported while typing.
        if (mode != QLatin1String("year"))
            state.setConfig(SliderConfig{1370, 1403, 10, mode});
        state.startJson(stored);
        QSignalSpy spy(&state, &SliderFieldState::reported);
        state.edit(entry, typed);
        QCOMPARE(reports(spy), whileTyping);
        state.leave(entry);
        // The spy has kept the reports made during typing, so this list holds those plus whatever
        // leaving added.
        QCOMPARE(reports(spy), reported);
        QCOMPARE(state.mainText(), mainText);
        QCOMPARE(state.gregorianText(), gregorianText);
    }

    // The two year entries follow each other key by key: a whole year within the bounds moves
    // the slider, fills the other entry and is reported; a partial one changes nothing, and
    // with a step a year between two stops waits for the entry to be left.
    void sliderYearEntriesFollowWhileTyping()
    {
        SliderFieldState state;
        state.setConfig(SliderConfig{1370, 1403, 1, "year"});
        state.startJson(parse("1401"));
        QSignalSpy spy(&state, &SliderFieldState::reported);
        // Clearing one entry on the way to a new year must not clear the other, which still shows
        // 1401 after the partial years.
        state.edit(SliderFieldState::Gregorian, QString());
        for (const QString &typed : {QStringLiteral("2"), QStringLiteral("20"), QStringLiteral("201")})
            state.edit(SliderFieldState::Gregorian, typed);
        QCOMPARE(spy.count(), 0);
        QCOMPARE(state.mainText(), QStringLiteral("۱۴۰۱"));
        // 2015 − 621 is 1394, which lies within the bounds, so the fourth key is the one that
        // moves everything.
        state.edit(SliderFieldState::Gregorian, QStringLiteral("2015"));
        QCOMPARE(state.mainText(), QStringLiteral("۱۳۹۴"));
        QCOMPARE(state.gregorianText(), QStringLiteral("2015"));
        QCOMPARE(state.currentValue(), qint64(1394));
        QCOMPARE(reports(spy), QVariantList{qint64(1394)});

        state.edit(SliderFieldState::Main, QStringLiteral("۱۳۹"));
        QCOMPARE(state.gregorianText(), QStringLiteral("2015"));
        state.edit(SliderFieldState::Main, QStringLiteral("۱۳۹۹"));
        QCOMPARE(state.gregorianText(), QStringLiteral("2020"));
        QCOMPARE(state.currentValue(), qint64(1399));
        QCOMPARE(reports(spy), (QVariantList{qint64(1394), qint64(1399)}));
        // Leaving only tidies the entry: the year was taken already.
        state.leave(SliderFieldState::Main);
        QCOMPARE(spy.count(), 2);

        SliderFieldState stepped;
        stepped.setConfig(SliderConfig{1370, 1400, 5, "year"});
        stepped.startJson(parse("1380"));
        QSignalSpy steppedSpy(&stepped, &SliderFieldState::reported);
        // 1392 is 4.4 steps of 5 above 1370, so nothing moves and the other entry keeps 2001, the
        // match of 1380. 1395 is exactly 5 steps and is taken at once.
        stepped.edit(SliderFieldState::Main, QStringLiteral("1392"));
        QCOMPARE(steppedSpy.count(), 0);
        QCOMPARE(stepped.gregorianText(), QStringLiteral("2001"));
        stepped.edit(SliderFieldState::Main, QStringLiteral("1395"));
        QCOMPARE(stepped.gregorianText(), QStringLiteral("2016"));
        QCOMPARE(reports(steppedSpy), QVariantList{qint64(1395)});
    }

    void sliderMovement()
    {
        SliderFieldState state;
        state.setConfig(SliderConfig{0, 10, 4, "area"});
        state.startJson(parse("4"));
        QSignalSpy spy(&state, &SliderFieldState::reported);
        state.setFromSlider(10.0);  // round(2.5) = 3 steps = 12, clamped to 10
        // 5.9 / 4 is 1.475, which rounds to 1 step, or 4. Slider moves are reported immediately,
        // unlike typed numbers.
        state.setFromSlider(5.9);
        QCOMPARE(reports(spy), (QVariantList{qint64(10), qint64(4)}));
        QCOMPARE(state.mainText(), QStringLiteral("۴"));

        // A maximum below the minimum: one allowed value, never a crash.
        SliderFieldState narrow;
        // The range becomes 50 to 50, so the stored 30 and the slider position 12 both end at 50.
        narrow.setConfig(SliderConfig{50, 10, 5, "area"});
        narrow.startJson(parse("30"));
        QCOMPARE(narrow.currentValue(), qint64(50));
        narrow.setFromSlider(12.0);
        QCOMPARE(narrow.currentValue(), qint64(50));
    }

    // The result is a position in the option list, not an id: the stored id 2 gives index 1. Text
    // and number ids match alike, and −1 means no option matched.
    void selectionSingle_data()
    {
        QTest::addColumn<Json>("stored");
        QTest::addColumn<int>("index");
        QTest::newRow("text 2") << parse(R"("2")") << 1;
        QTest::newRow("number 3") << parse("3") << 2;
        QTest::newRow("7 matches none") << parse("7") << -1;
        QTest::newRow("none") << Json() << -1;
    }
    void selectionSingle()
    {
        QFETCH(Json, stored);
        QFETCH(int, index);
        const QList<FieldOption> options{{1, "یک"}, {2, "دو"}, {3, "سه"}};
        QCOMPARE(singleSelectionIndex(options, stored), index);
        // An id that matches no option counts as no choice here, so a required field asks again.
        // The multi-selection treats that case differently.
        QCOMPARE(singleSelectionError(true, index >= 0).isEmpty(), index >= 0);
    }

    // Reading trims comma-separated parts and drops blanks, nulls and duplicates, keeping the
    // stored order. The summary and the report follow the order of the options instead and pass
    // over unknown ids.
    void selectionMulti_data()
    {
        QTest::addColumn<Json>("stored");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<Json>("report");
        QTest::newRow("comma text") << parse(R"(" 1 , 3,,3 ")") << QStringList{"1", "3"}
                                    << "آسانسور، انباری" << parse("[1,3]");
        QTest::newRow("list with none") << parse("[2,null,5]") << QStringList{"2", "5"}
                                        << "پارکینگ، استخر" << parse("[2,5]");
        QTest::newRow("number") << parse("4") << QStringList{"4"} << "بالکن" << parse("[4]");
        // Read as 6, 1, 2, 4 but reported as 1, 2, 4, 6. The summary names the first two options
        // and counts the other two.
        QTest::newRow("four of six") << parse("[6,1,2,4]") << QStringList{"6", "1", "2", "4"}
                                     << "آسانسور، پارکینگ و 2 مورد دیگر" << parse("[1,2,4,6]");
        // The unknown id 9 stays in the selection as read, yet there is nothing to report and the
        // summary falls back to the prompt.
        QTest::newRow("only unknown") << parse(R"("9")") << QStringList{"9"}
                                      << "یک یا چند گزینه را انتخاب کنید" << Json();
        QTest::newRow("none") << Json() << QStringList{} << "یک یا چند گزینه را انتخاب کنید" << Json();
    }
    void selectionMulti()
    {
        QFETCH(Json, stored);
        QFETCH(QStringList, selected);
        QFETCH(QString, summary);
        QFETCH(Json, report);
        const QStringList read = parseMultiValue(stored);
        QCOMPARE(read, selected);
        QCOMPARE(multiSummaryText(sixOptions(), read), summary);
        QCOMPARE(QString::fromStdString(multiReport(sixOptions(), read).dump()),
                 QString::fromStdString(report.dump()));
        // A stored value that matches no option still satisfies a required field.
        QCOMPARE(multiSelectionError(true, read).isEmpty(), !read.isEmpty());
    }

    // Typing cannot take an entry past its limit (the end of what was inserted is dropped),
    // while a stored text that is already longer stays whole and may only get shorter.
    void limitedEdits_data()
    {
        // A caret of −1 means the edit was accepted whole and the caret can stay where it is.
        // Otherwise it is the position just after the part of the insertion that was kept.
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<int>("caret");
        QTest::newRow("within the limit") << "abc" << "abcd" << 5 << "abcd" << -1;
        QTest::newRow("a key at the limit") << "abcde" << "abcdXe" << 5 << "abcde" << 4;
        // "a" and "b" are kept around the insertion XYZW. The limit of 5 leaves room for three
        // characters, so W goes and the caret lands at 1 + 3 = 4.
        QTest::newRow("a paste cut to fit") << "ab" << "aXYZWb" << 5 << "aXYZb" << 4;
        QTest::newRow("long text gets shorter") << "abcdefgh" << "abcdefg" << 5 << "abcdefg" << -1;
        // The ceiling is the larger of the limit and the old length, here 8, so the ninth
        // character is dropped.
        QTest::newRow("long text cannot grow") << "abcdefgh" << "abcdefghi" << 5 << "abcdefgh" << 8;
        QTest::newRow("replacing a selection within the old length") << "abcdefgh" << "aXYefgh" << 5
                                                                    << "aXYefgh" << -1;
        QTest::newRow("no limit") << "abc" << "abcdef" << 0 << "abcdef" << -1;
        // The emoji takes two UTF-16 units and only one fits. Keeping half would leave a broken
        // character, so the whole of it is dropped.
        QTest::newRow("never half a pair") << "ab" << QStringLiteral("ab\U0001F600") << 3 << "ab" << 2;
    }
    void limitedEdits()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(int, limit);
        const LimitedEdit edit = limitedEdit(before, after, limit);
        QTEST(edit.text, "kept");
        QTEST(edit.caret, "caret");
    }

    void validationTexts()
    {
        // A text is too long only beyond the limit: 51 fails and 50 passes. A limit of 0 means
        // there is none, so 80 characters pass.
        QCOMPARE(maxLengthError(50, QString(51, u'x')), QStringLiteral("این متن بیش از ۵۰ حرف است؛ لطفاً آن را کوتاه کنید."));
        QCOMPARE(maxLengthError(50, QString(50, u'x')), QString());
        QCOMPARE(maxLengthError(0, QString(80, u'x')), QString());
        // Blanks alone count as empty for a required text, while an optional field accepts them.
        QCOMPARE(requiredTextError(true, "   "), QStringLiteral("این فیلد الزامی است."));
        QCOMPARE(requiredTextError(false, ""), QString());
        QCOMPARE(requiredTextError(true, " x "), QString());
        QCOMPARE(linkError(true, "  "), QStringLiteral("لطفاً لینک را وارد کنید."));
        // Only presence is checked here; the form of the link is not judged by this rule.
        QCOMPARE(linkError(true, "not a url"), QString());
        QCOMPARE(singleSelectionError(true, false), QStringLiteral("لطفاً یک گزینه را انتخاب کنید."));
        QCOMPARE(multiSelectionError(true, {}), QStringLiteral("لطفاً حداقل یک گزینه را انتخاب کنید."));
        // The instalment count is required only when the status is "yes".
        QCOMPARE(installmentCountError("yes", ""), QStringLiteral("تعداد اقساط را وارد کنید."));
        QCOMPARE(installmentCountError("no", ""), QString());
    }
};

// Runs on a core application without a GUI, so code tested here must not need widgets or a
// display. The moc include that follows is needed because the Q_OBJECT class is defined in a
// source file.
QTEST_GUILESS_MAIN(TestAddFields)
#include "tst_add_fields.moc"
