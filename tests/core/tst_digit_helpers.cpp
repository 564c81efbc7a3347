/*
 * Table-driven checks of four string functions: one strips text to ASCII digits, one swaps digits
 * to ASCII and keeps the rest, one groups by thousands and one swaps ASCII digits to Persian. Qt
 * Test pairs a slot with the _data slot of the same name and runs it once per row. The slots share
 * no state, so they can run singly; the last one chains three of the functions and has no table.
 */
#include "core/utils/digit_helpers.h"

#include <QTest>

using namespace velmora;

class TestDigitHelpers : public QObject
{
    Q_OBJECT

private slots:
    void normalize_data()
    {
        // Names and types here must match the QFETCH calls in normalize(); a mismatch shows up
        // only at run time.
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("persian with separator and unit")
            << QStringLiteral("۱۲۳,۴۵۶ تومان") << QStringLiteral("123456");
        // Only digits survive, so sign and scale are lost: -12.5 becomes 125.
        QTest::newRow("sign and point dropped") << QStringLiteral("-12.5") << QStringLiteral("125");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("no digits") << QStringLiteral("قیمت: توافقی") << QString();
        QTest::newRow("arabic-indic, persian and ascii mixed")
            << QStringLiteral("٠١٢-۳۴۵ 6789") << QStringLiteral("0123456789");
        QTest::newRow("all ten persian digits")
            << QStringLiteral("۰۱۲۳۴۵۶۷۸۹") << QStringLiteral("0123456789");
        QTest::newRow("all ten arabic-indic digits")
            << QStringLiteral("٠١٢٣٤٥٦٧٨٩") << QStringLiteral("0123456789");
        // A digit outside the BMP (mathematical bold 1) is one code point and is dropped whole.
        QTest::newRow("surrogate pair dropped")
            << (QStringLiteral("1") + QString::fromUcs4(U"\U0001D7CF") + QStringLiteral("2"))
            << QStringLiteral("12");
        // These characters sit one place outside a digit range: / and : around ASCII 0-9, U+065F
        // and U+066A around U+0660-U+0669, U+06EF and U+06FA around U+06F0-U+06F9. A range bound
        // off by one would let one through.
        QTest::newRow("neighbours of the digit blocks")
            << (QStringLiteral("/:") + QChar(0x065F) + QChar(0x066A) + QChar(0x06EF) + QChar(0x06FA))
            << QString();
    }
    void normalize()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        const QString before = input;
        QCOMPARE(normalizeToAsciiDigits(input), expected);
        QCOMPARE(input, before);
    }

    void separator_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("1") << QStringLiteral("1") << QStringLiteral("1");
        QTest::newRow("12") << QStringLiteral("12") << QStringLiteral("12");
        QTest::newRow("123") << QStringLiteral("123") << QStringLiteral("123");
        QTest::newRow("1234") << QStringLiteral("1234") << QStringLiteral("1,234");
        // Six digits make whole groups, so the front must get no comma: 123,456 and not ,123,456.
        QTest::newRow("123456") << QStringLiteral("123456") << QStringLiteral("123,456");
        QTest::newRow("1234567") << QStringLiteral("1234567") << QStringLiteral("1,234,567");
        QTest::newRow("persian digits are counted alike")
            << QStringLiteral("۱۲۳۴") << QStringLiteral("۱,۲۳۴");
    }
    void separator()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(addThousandsSeparator(input), expected);
    }

    void persian_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("grouped") << QStringLiteral("1,234") << QStringLiteral("۱,۲۳۴");
        QTest::newRow("all digits") << QStringLiteral("0123456789") << QStringLiteral("۰۱۲۳۴۵۶۷۸۹");
        QTest::newRow("already persian") << QStringLiteral("۱۲۳") << QStringLiteral("۱۲۳");
        QTest::newRow("other characters stay") << QStringLiteral("-5 تومان") << QStringLiteral("-۵ تومان");
        QTest::newRow("empty") << QString() << QString();
    }
    void persian()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(toPersianDigits(input), expected);
    }

    // Digit by digit, the other characters kept: a code of a letter and digits stays four
    // characters long, so a rule of four digits still refuses it.
    void ascii_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("persian") << QStringLiteral("۰۱۲۳۴۵۶۷۸۹") << QStringLiteral("0123456789");
        QTest::newRow("arabic-indic") << QStringLiteral("٠١٢٣٤٥٦٧٨٩") << QStringLiteral("0123456789");
        // Where normalizeToAsciiDigits would leave 123, the letters, space and hyphen keep their
        // places here.
        QTest::newRow("mixed, others kept") << QStringLiteral("ab۱2٣ -") << QStringLiteral("ab123 -");
        QTest::newRow("empty") << QString() << QString();
    }
    void ascii()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(toAsciiDigits(input), expected);
    }

    // The money fields chain the three on every edit.
    void moneyChain()
    {
        // The text mixes a Persian ۲ with an Arabic-Indic ٥. Normalizing drops the unit and gives
        // 2500000, grouping gives 2,500,000, and the Persian swap comes last. Normalizing after
        // grouping would remove the commas again.
        const QString typed = QStringLiteral("۲٥۰۰۰۰۰ تومان");
        QCOMPARE(toPersianDigits(addThousandsSeparator(normalizeToAsciiDigits(typed))),
                 QStringLiteral("۲,۵۰۰,۰۰۰"));
    }
};

QTEST_APPLESS_MAIN(TestDigitHelpers)
#include "tst_digit_helpers.moc"
