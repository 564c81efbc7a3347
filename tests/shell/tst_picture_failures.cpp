// Pictures from the web that fail in the application's root view engine: an ads list whose
// pictures cannot be had (offline, or the service has no such picture) shows each row's
// placeholder and the engine writes no warning for them; the picture that loads shows, and a
// missing picture of the application's own is still reported.
#include "core/navigation/page_registry.h"
#include "fake_service.h"
#include "modules/feature_modules.h"
#include "routes/app_startup.h"
#include "shell_test_support.h"
#include "support/view_waits.h"

#include <QQmlComponent>
#include <QQuickView>
#include <QTcpServer>
#include <QTest>

using namespace shelltest;
using velmora::testing::waitUntil;

class TestPictureFailures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        prepareApplication();
        velmora::navigation::PageRegistry::instance()->clearForTesting();
        velmora::navigation::PageRegistry::registerShellPages();
        velmora::registerFeatureModules();
    }

    void failedListPicturesAreQuiet()
    {
        Platform platform;
        fake::FakeService service;
        QVERIFY(service.listen());
        // An address where nothing answers, as when the machine is offline.
        QTcpServer gone;
        QVERIFY(gone.listen(QHostAddress::LocalHost));
        const quint16 closedPort = gone.serverPort();
        gone.close();
        const QStringList addresses = {
            QStringLiteral("http://127.0.0.1:%1/offline.png").arg(closedPort),
            service.origin() + QStringLiteral("/img-missing/none.png"),
            service.pictureUrl(QStringLiteral("shown")),
        };

        QQuickView view;
        prepareEngine(view.engine());
        velmora::routes::prepareRootView(&view);  // the application's own engine set-up
        view.resize(480, 860);
        LogCapture log;
        QQmlComponent component(view.engine());
        component.setData(R"(
import QtQuick
import Velmora.Ads
Column {
    width: 480
    property var addresses: []
    Repeater {
        model: addresses
        AdListItem {
            required property int index
            required property string modelData
            width: 480
            ad: ({ id: index + 1, title: "آگهی " + (index + 1), imageUrl: modelData })
        }
    }
    Image { objectName: "ownPicture"; source: "qrc:/Velmora/missing-own-picture.png" }
}
)", QUrl(QStringLiteral("qrc:/picturefailures/List.qml")));
        QScopedPointer<QQuickItem> list(qobject_cast<QQuickItem *>(
            component.createWithInitialProperties({{QStringLiteral("addresses"), addresses}})));
        QVERIFY2(list, qPrintable(component.errorString()));
        list->setParentItem(view.contentItem());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        const auto pictures = [&] {
            QList<QQuickItem *> found;
            for (QObject *o : findAllNamed(list.data(), QStringLiteral("adNetworkImage")))
                found.append(qobject_cast<QQuickItem *>(o));
            return found;
        };
        QCOMPARE(pictures().size(), 3);
        // Image.Ready is 1, Image.Error 3.
        QVERIFY(waitUntil([&] {
            const QList<QQuickItem *> shown = pictures();
            return shown.at(0)->property("status").toInt() == 3 && shown.at(1)->property("status").toInt() == 3
                   && shown.at(2)->property("status").toInt() == 1
                   && findItem(list.data(), QStringLiteral("ownPicture"))->property("status").toInt() == 3;
        }));
        QVERIFY(velmora::testing::waitForPictures(&view));

        // The rows whose pictures failed show their placeholders; the loaded one its picture.
        QVERIFY(!pictures().at(0)->isVisible());
        QVERIFY(!pictures().at(1)->isVisible());
        QVERIFY(pictures().at(2)->isVisible());

        QStringList pictureWarnings;
        for (const QString &line : log.lines()) {
            if (line.contains(QLatin1String("Image")) || line.contains(QLatin1String("/img-missing/"))
                || line.contains(QLatin1String("offline.png")))
                pictureWarnings.append(line);
        }
        QCOMPARE(pictureWarnings.size(), 1);
        QVERIFY2(pictureWarnings.first().contains(QLatin1String("missing-own-picture.png")),
                 qPrintable(pictureWarnings.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestPictureFailures)
#include "tst_picture_failures.moc"
