// The rows of the ads list: what a card shows (prices, rental lines, badges, the picture it
// may load) and pages appended without resetting the rows on screen.
#include "modules/ads/controllers/ad_list_model.h"

#include <QSignalSpy>
#include <QTest>

using velmora::ads::AdBadge;
using velmora::ads::AdListModel;
using velmora::ads::AdModel;

namespace {

// Marks a field that is left unset. Empty text can't do this, because the price rows also test a
// deposit that is set but empty. ad() and pictureAddress() skip their assignment when they see it,
// so the model keeps its default.
const QString kNone = QStringLiteral("<none>");

// The name is built from the id, so a row can be recognised by either one: id 5 gives "آگهی 5",
// which pagesAreAppended() relies on.
AdModel ad(qint64 id, const QStringList &prices = {}, const QString &mortgage = kNone)
{
    AdModel model;
    model.id = id;
    model.name = QStringLiteral("آگهی ") + QString::number(id);
    model.price = prices;
    if (mortgage != kNone)
        model.mortgage = mortgage;
    return model;
}

}  // namespace

// Qt Test runs a slot once per row of the slot with the same name plus "_data". QFETCH reads a
// column of the current row, and QTEST compares a value with the named column.
class TestAdListModel : public QObject
{
    Q_OBJECT

private slots:
    void prices_data()
    {
        QTest::addColumn<QStringList>("prices");
        QTest::addColumn<QString>("mortgage");
        QTest::addColumn<QString>("mainPrice");
        QTest::addColumn<QString>("furtherPrices");
        QTest::addColumn<QString>("depositLine");
        QTest::addColumn<QString>("rentLine");

        QTest::newRow("no price") << QStringList() << kNone << "قیمت نامشخص" << "" << "" << "";
        // Blank prices are skipped, so the second entry becomes the main price and nothing is left
        // for the further ones.
        QTest::newRow("blank first price") << QStringList({"   ", "۱۲۰ تومان"}) << kNone
                                           << "۱۲۰ تومان" << "" << "" << "";
        // The blank between the prices leaves no empty bullet behind.
        QTest::newRow("three prices")
            << QStringList({"۱۰", " ", "۲۰", "۳۰"}) << kNone << "۱۰" << "• ۲۰   • ۳۰" << "" << "";
        // A deposit alone makes the ad a rental. The text for a missing price then fills both the
        // main price and the rent line.
        QTest::newRow("rental without price") << QStringList() << "۵۰۰" << "قیمت نامشخص" << ""
                                              << "ودیعه: ۵۰۰ تومان" << "اجاره: قیمت نامشخص";
        // A rental takes only the first price, as its rent: ۲۰ and ۳۰ appear nowhere on the card.
        QTest::newRow("rental with three prices")
            << QStringList({"۱۰", "۲۰", "۳۰"}) << "۵۰۰" << "۱۰" << "" << "ودیعه: ۵۰۰ تومان"
            << "اجاره: ۱۰";
        QTest::newRow("empty deposit is no rental") << QStringList({"۱۰"}) << "" << "۱۰" << ""
                                                    << "" << "";
    }

    void prices()
    {
        QFETCH(QStringList, prices);
        QFETCH(QString, mortgage);
        QFETCH(QString, depositLine);
        const QVariantMap card = AdListModel::card(ad(1, prices, mortgage));
        QTEST(card.value("mainPrice").toString(), "mainPrice");
        QTEST(card.value("furtherPrices").toString(), "furtherPrices");
        // The rental flag has no column of its own: it must be true exactly in the rows that
        // expect a deposit line.
        QCOMPARE(card.value("isRental").toBool(), !depositLine.isEmpty());
        QCOMPARE(card.value("depositLine").toString(), depositLine);
        QTEST(card.value("rentLine").toString(), "rentLine");
    }

    // A card shows at most two badges and counts the rest: five give 2 shown and 3 extra, while
    // allBadges keeps all five.
    void badges_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("extra");
        QTest::newRow("none") << 0 << 0 << 0;
        QTest::newRow("two") << 2 << 2 << 0;
        QTest::newRow("three") << 3 << 2 << 1;
        QTest::newRow("five") << 5 << 2 << 3;
    }

    void badges()
    {
        QFETCH(int, count);
        AdModel model = ad(1);
        for (int i = 0; i < count; ++i) {
            AdBadge badge;
            badge.label = QStringLiteral("برچسب ") + QString::number(i);
            // Read as ARGB: opaque, red 0x11, green 0x22, blue 0x33. Three different bytes make
            // swapped channels show up.
            badge.backgroundColor = 0xFF112233;
            model.badges.append(badge);
        }
        const QVariantMap card = AdListModel::card(model);
        // QTEST needs the exact type of the column, so the list's size is cast to int.
        QTEST(int(card.value("badges").toList().size()), "shown");
        QTEST(card.value("extraBadgeCount").toInt(), "extra");
        QCOMPARE(card.value("allBadges").toList().size(), count);
        // first() must not be called on an empty list, which the "none" row gives.
        if (count > 0) {
            const QVariantMap first = card.value("badges").toList().first().toMap();
            QCOMPARE(first.value("label").toString(), QStringLiteral("برچسب 0"));
            QCOMPARE(first.value("backgroundColor").value<QColor>(), QColor(0x11, 0x22, 0x33));
        }
    }

    void pictureAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("loaded");
        QTest::newRow("https") << "https://cdn.velmora.ir/a/1.webp" << "https://cdn.velmora.ir/a/1.webp";
        // The scheme matches in any case and comes back in lower case; port and path stay as they
        // were.
        QTest::newRow("http, upper-case scheme") << "HTTP://127.0.0.1:8080/img/x.png"
                                                 << "http://127.0.0.1:8080/img/x.png";
        QTest::newRow("none") << kNone << "";
        QTest::newRow("file") << "file:///etc/passwd" << "";
        QTest::newRow("resource") << "qrc:/assets/images/shared/velmora.webp" << "";
        QTest::newRow("script") << "javascript:alert(1)" << "";
        QTest::newRow("data") << "data:image/png;base64,AAAA" << "";
        QTest::newRow("ftp") << "ftp://cdn.velmora.ir/1.png" << "";
        // The scheme is accepted here, but the host between the slashes is empty, so nothing is
        // loaded.
        QTest::newRow("no host") << "https:///x.png" << "";
        QTest::newRow("relative") << "/img/1.png" << "";
    }

    void pictureAddress()
    {
        QFETCH(QString, address);
        AdModel model = ad(1);
        if (address != kNone)
            model.imageUrl = address;
        QTEST(AdListModel::card(model).value("imageUrl").toString(), "loaded");
    }

    // A further page is inserted at the end; the rows on screen stay (no reset).
    void pagesAreAppended()
    {
        AdListModel model;
        model.replaceAll({ad(1), ad(2)});
        // The spies are attached after replaceAll(), so they record only what append() emits.
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        model.append({ad(3), ad(4), ad(5)});
        QCOMPARE(reset.size(), 0);
        QCOMPARE(inserted.size(), 1);
        // rowsInserted carries parent, first and last, with last inclusive: three ads after two
        // rows take rows 2 to 4.
        QCOMPARE(inserted.first().at(1).toInt(), 2);
        QCOMPARE(inserted.first().at(2).toInt(), 4);
        QCOMPARE(model.rowCount(), 5);
        QCOMPARE(model.data(model.index(4), AdListModel::AdIdRole).toLongLong(), 5);
        QCOMPARE(model.data(model.index(4), AdListModel::AdRole).toMap().value("name").toString(),
                 QStringLiteral("آگهی 5"));
        // An empty page must not announce an insertion, as its last row would lie before its
        // first. The count therefore stays at 1.
        model.append({});
        QCOMPARE(inserted.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestAdListModel)
#include "tst_ad_list_model.moc"
