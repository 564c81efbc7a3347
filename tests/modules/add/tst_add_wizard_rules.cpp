// The review step's rules: which services are offered in which mode, their prices after
// discount, money texts, the selection fingerprint, the tolerant readers, and which payment
// addresses may reach the browser.

#include "modules/add/models/add_form_model.h"
#include "modules/add/wizard/add_wizard_rules.h"

#include <QTest>

using namespace velmora::add;
using Json = nlohmann::ordered_json;

namespace {

// Checks the pure wizard rules with no service, view or event loop wait. The anonymous helpers
// turn a JSON list into the variants that buildVisibleRules takes and flatten its result to a line
// of ids, so one text comparison covers both the choice of rules and their order. The remaining
// tests call the price, money, reader and link functions directly with literal input. The test
// object holds no state, so the tests can run in any order.
QVariantList rulesFrom(const char *json)
{
    QVariantList list;
    for (const Json &item : Json::parse(json))
        list.append(QVariant::fromValue(PricingRule::fromJson(item)));
    return list;
}

// The ids keep the order of the given list, so a comparison with this text also fails when the
// right rules come back in the wrong order.
QString ids(const QList<PricingRuleVM> &rules)
{
    QStringList parts;
    for (const auto &rule : rules)
        parts.append(QString::number(rule.id));
    return parts.join(u' ');
}

}  // namespace

// Qt Test runs a slot once per row of the slot with the same name plus _data, and slots without
// such a partner once. A new case is therefore usually one more row.
class TestAddWizardRules : public QObject
{
    Q_OBJECT

private slots:
    void netPrice_data()
    {
        QTest::addColumn<qint64>("price");
        QTest::addColumn<qint64>("discount");
        QTest::addColumn<qint64>("net");
        QTest::addColumn<bool>("discounted");
        // The discount's share is truncated before it is taken off, which favours the higher net
        // price: 15% of 990 is 148.5, taken as 148, leaving 842; half of 999 is taken as 499,
        // leaving 500. Shares above 100% stop at a net of 0, and a negative discount changes
        // nothing.
        QTest::newRow("no discount") << qint64(50000) << qint64(0) << qint64(50000) << false;
        QTest::newRow("truncated share") << qint64(990) << qint64(15) << qint64(842) << true;
        QTest::newRow("half of odd") << qint64(999) << qint64(50) << qint64(500) << true;
        QTest::newRow("full discount") << qint64(20000) << qint64(100) << qint64(0) << true;
        QTest::newRow("over full") << qint64(20000) << qint64(150) << qint64(0) << true;
        QTest::newRow("negative discount") << qint64(300) << qint64(-10) << qint64(300) << false;
        // A price of 0 stays undiscounted even at 20%, so isDiscounted depends on the price as
        // well as the percentage.
        QTest::newRow("free") << qint64(0) << qint64(20) << qint64(0) << false;
        QTest::newRow("negative price") << qint64(-5) << qint64(0) << qint64(0) << false;
    }
    void netPrice()
    {
        QFETCH(qint64, price);
        QFETCH(qint64, discount);
        QFETCH(qint64, net);
        QFETCH(bool, discounted);
        QCOMPARE(wizard::netPrice(price, discount), net);
        QCOMPARE(wizard::isDiscounted(price, discount), discounted);
    }

    void formatMoney_data()
    {
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "۰ تومان";
        // Amounts below zero read as zero, without a minus sign. Digits are Persian, while the
        // group separator is the ASCII comma.
        QTest::newRow("negative") << qint64(-5) << "۰ تومان";
        QTest::newRow("three digits") << qint64(999) << "۹۹۹ تومان";
        QTest::newRow("thousand") << qint64(1000) << "۱,۰۰۰ تومان";
        QTest::newRow("millions") << qint64(1234567) << "۱,۲۳۴,۵۶۷ تومان";
    }
    void formatMoney()
    {
        QFETCH(qint64, amount);
        QFETCH(QString, text);
        QCOMPARE(wizard::formatMoney(amount), text);
    }

    // Visibility by mode and form, ids, and the fingerprint, with the forms as the service
    // writes them (capitals, blanks, missing).
    void visibleRules_data()
    {
        QTest::addColumn<bool>("editMode");
        QTest::addColumn<QString>("visible");
        QTest::addColumn<QString>("fingerprint");
        // The fingerprint is the number of rules, a colon, and the ids sorted as numbers: 12 3 4 6
        // gives 4:3,4,6,12, where sorting as text would put 12 first. The visible list itself
        // keeps the input order.
        QTest::newRow("create") << false << "12 3 4 6" << "4:3,4,6,12";
        QTest::newRow("edit") << true << "12 5 4 6" << "4:4,5,6,12";
    }
    void visibleRules()
    {
        QFETCH(bool, editMode);
        QFETCH(QString, visible);
        QFETCH(QString, fingerprint);
        // Capitals in a form are accepted and an empty or missing form means both modes, but
        // blanks around the word are not trimmed, so id 7 shows in neither mode. Ids of zero or
        // less are dropped.
        const QVariantList rules = rulesFrom(R"([
            {"id": 12, "name": "نردبان", "price": 50000, "form": "both"},
            {"id": 3, "name": "ویژه", "price": "150000", "discount_percent": "10", "form": "CREATE"},
            {"id": 5, "name": "تمدید", "price": 30000, "form": "edit"},
            {"id": 4, "name": "پایه", "price": 0, "form": "", "required": true},
            {"id": 6, "name": "بدون فرم"},
            {"id": 7, "name": "با فاصله", "form": " both "},
            {"id": 0, "name": "بی‌شناسه", "form": "both"},
            {"id": "-3", "name": "منفی", "form": "both"}])");
        const auto shown = wizard::buildVisibleRules(rules, editMode);
        QCOMPARE(ids(shown), visible);
        QCOMPARE(wizard::rulesFingerprint(shown), fingerprint);
        QCOMPARE(wizard::rulesFingerprint({}), QStringLiteral("0:"));
        // The positions below hold for the create list alone: index 1 is id 3, with its price and
        // discount given as text, and index 2 is id 4. In edit mode index 1 would be id 5.
        if (!editMode) {
            QCOMPARE(shown.at(1).price, 150000);
            QCOMPARE(shown.at(1).discountPercent, 10);
            QVERIFY(shown.at(2).isRequired);
        }
    }

    // Plain QML objects are read like the records; items that are neither are skipped.
    void plainObjectsAndJunk()
    {
        QVariantList rules;
        // The unreadable price becomes 0 without costing the rule its place, and the missing form
        // lets it show in create mode.
        rules.append(QVariantMap{{"id", "9"}, {"name", "متن"}, {"price", "abc"}, {"required", "yes"}});
        rules.append(QStringLiteral("not a rule"));
        rules.append(QVariant());
        const auto shown = wizard::buildVisibleRules(rules, false);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.at(0).id, 9);
        QCOMPARE(shown.at(0).price, 0);
        QVERIFY(shown.at(0).isRequired);
    }

    void readers()
    {
        QCOMPARE(wizard::safeInt(Json()), 0);
        // Fractions are cut toward zero on both sides, while a text must be a whole number once
        // trimmed: "4.5" gives 0, not 4.
        QCOMPARE(wizard::safeInt(Json(7.9)), 7);
        QCOMPARE(wizard::safeInt(Json(-7.9)), -7);
        QCOMPARE(wizard::safeInt(Json(" 42 ")), 42);
        QCOMPARE(wizard::safeInt(Json("4.5")), 0);
        QCOMPARE(wizard::safeInt(Json(true)), 0);
        QCOMPARE(wizard::safeString(Json()), QString());
        QCOMPARE(wizard::safeString(Json(12)), QStringLiteral("12"));
        QVERIFY(wizard::safeBool(Json(" TRUE ")));
        // Any of the numbers tried here other than 0 counts as true, even 0.5, but "on" is not
        // among the accepted words.
        QVERIFY(wizard::safeBool(Json(0.5)));
        QVERIFY(!wizard::safeBool(Json("on")));
        QVERIFY(!wizard::safeBool(Json(0)));
    }

    void payLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("openable");
        // A link opens with an http or https scheme in either case and a host; outer blanks are
        // tolerated, a blank inside the host is not.
        QTest::newRow("https") << "https://pay.example.test/p?id=1" << true;
        QTest::newRow("http with blanks") << "  http://127.0.0.1:8080/pay/5 " << true;
        QTest::newRow("upper-case scheme") << "HTTPS://pay.example.test/" << true;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("intent") << "intent://pay#Intent;end" << false;
        QTest::newRow("no host") << "https:///pay" << false;
        QTest::newRow("relative") << "/pay/5" << false;
        QTest::newRow("blank") << "   " << false;
        QTest::newRow("broken") << "http://exa mple.test/" << false;
    }
    void payLinks()
    {
        QFETCH(QString, link);
        QFETCH(bool, openable);
        QCOMPARE(wizard::isOpenablePayLink(link), openable);
    }
};

// No GUI application is needed, since nothing here draws.
QTEST_GUILESS_MAIN(TestAddWizardRules)
#include "tst_add_wizard_rules.moc"
