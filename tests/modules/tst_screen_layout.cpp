// Right to left on every screen: each page, sheet and dialog of the application is opened in
// the real root view against the fake service, signed in, and checked by geometry (see
// screen_layout_checks.h). The same table runs at 480x860 and at 1200x900, where the content
// also has to stay within its centred, bounded band.
#include "core/navigation/page_registry.h"
#include "modules/feature_modules.h"
#include "screen_layout_checks.h"
#include "screen_table.h"
#include "shell_test_support.h"

#include <QQmlComponent>
#include <QQuickView>
#include <QTest>

using namespace layouttest;
using namespace screentable;

namespace {

constexpr qreal kMaxContentWidth = 720;
constexpr qreal kMaxGalleryHeight = 480;

// With VELMORA_LAYOUT_SHOTS set to a folder (and a real display: xvfb-run), every screen is
// also saved there as a picture for a person to look at.
void saveShot(QQuickWindow *window, const QString &name)
{
    shelltest::saveShotIfAsked(window, "VELMORA_LAYOUT_SHOTS", name);
}

}  // namespace

class TestScreenLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        shelltest::prepareApplication();
        velmora::navigation::PageRegistry::instance()->clearForTesting();
        velmora::navigation::PageRegistry::registerShellPages();
        velmora::registerFeatureModules();
    }

    // The arrow check reads which way a glyph is drawn, wherever it sits: in a strip that
    // switches mirroring off as in the mirrored window, and whatever turns it on the way.
    void arrowCheckSeesTheDrawing_data()
    {
        QTest::addColumn<QString>("glyph");
        QTest::addColumn<bool>("wrong");
        QTest::newRow("forward") << "DirectionGlyph { size: 24 }" << false;
        QTest::newRow("back") << "DirectionGlyph { size: 24; direction: \"back\" }" << false;
        QTest::newRow("forward in a strip laid out by hand")
            << "Item { width: 24; height: 24; LayoutMirroring.enabled: false; LayoutMirroring.childrenInherit: true;"
               " Row { layoutDirection: Qt.RightToLeft; DirectionGlyph { size: 24 } } }"
            << false;
        QTest::newRow("back arrow in a strip laid out by hand")
            << "Item { width: 24; height: 24; LayoutMirroring.enabled: false; LayoutMirroring.childrenInherit: true;"
               " DirectionGlyph { size: 24; direction: \"back\"; arrow: true } }"
            << false;
        QTest::newRow("forward drawn turned round")
            << "DirectionGlyph { size: 24; transform: Scale { origin.x: 12; xScale: -1 } }" << true;
        QTest::newRow("back drawn turned round in a strip")
            << "Item { width: 24; height: 24; LayoutMirroring.enabled: false; LayoutMirroring.childrenInherit: true;"
               " DirectionGlyph { size: 24; direction: \"back\"; transform: Scale { origin.x: 12; xScale: -1 } } }"
            << true;
        // The name is right but the glyph drawn is the other one (a font or a name table that
        // does not agree with the names): the drawing counts, not the name.
        QTest::newRow("forward drawing the other chevron")
            << "DirectionGlyph { size: 24; text: MaterialIcons.glyph(\"chevron_right\") }" << true;
        QTest::newRow("back arrow drawing the forward arrow in a strip")
            << "Item { width: 24; height: 24; LayoutMirroring.enabled: false; LayoutMirroring.childrenInherit: true;"
               " DirectionGlyph { size: 24; direction: \"back\"; arrow: true; text: MaterialIcons.glyph(\"arrow_back\") } }"
            << true;
        // A light, translucent glyph in a strip that clips part of its box (a crumb row's
        // divider) is still read.
        QTest::newRow("faint forward chevron, its box cut by the strip")
            << "Item { width: 24; height: 20; clip: true; DirectionGlyph { size: 24; color: \"#4D000000\";"
               " transform: Scale { origin.x: 12; xScale: -1 } } }"
            << true;
    }
    void arrowCheckSeesTheDrawing()
    {
        QFETCH(QString, glyph);
        QFETCH(bool, wrong);
        QQuickView view;
        shelltest::prepareEngine(view.engine());
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(200, 100);
        view.setColor(Qt::white);
        QQmlComponent component(view.engine());
        component.setData(QStringLiteral("import QtQuick\nimport Velmora.Widgets\n"
                                         "Rectangle { width: 200; height: 100; color: \"white\";"
                                         " Item { x: 88; y: 38; width: 24; height: 24; %1 } }")
                              .arg(glyph).toUtf8(),
                          QUrl());
        std::unique_ptr<QQuickItem> scene(qobject_cast<QQuickItem *>(component.create()));
        QVERIFY2(scene, qPrintable(component.errorString()));
        scene->setParentItem(view.contentItem());
        shelltest::mirrorWindow(view.engine(), &view);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        waitForFrames(&view);
        const QStringList failures = checkRightToLeft(Screen{scene.get()}, {});
        QCOMPARE(failures.size(), wrong ? 1 : 0);
        if (wrong)
            QVERIFY2(failures.first().contains(QLatin1String(" points ")), qPrintable(failures.first()));
    }

    void rightToLeft_data() { addScreenRows(); }
    void rightToLeft()
    {
        QFETCH(int, index);
        App app(QSize(480, 860));
        const Screen screen = cases().at(index).open(app);
        QVERIFY2(screen.scope, "the screen did not open");
        waitForFrames(app.view.get());
        QStringList failures;
        waitUntil([&] {
            failures = checkRightToLeft(screen, cases().at(index).expect);
            return failures.isEmpty();
        }, kWait);
        saveShot(app.view.get(), QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QStringLiteral("\n  "))));
    }

    void wideWindow_data() { addScreenRows(); }
    void wideWindow()
    {
        QFETCH(int, index);
        App app(QSize(1200, 900));
        const Screen screen = cases().at(index).open(app);
        QVERIFY2(screen.scope, "the screen did not open");
        waitForFrames(app.view.get());
        // A list or grid on a busy machine may still be laying its rows out at the new width:
        // the checks are repeated until they hold, and a layout that is wrong stays wrong.
        QStringList failures;
        waitUntil([&] {
            failures = checkRightToLeft(screen, cases().at(index).expect);
            failures += checkBounded(screen, kMaxContentWidth);
            // The picture and, under it, the strip of thumbnails (82 px): no more.
            if (QQuickItem *gallery = app.find(QStringLiteral("adDetailGallery")); gallery && gallery->isVisible()
                && gallery->height() > kMaxGalleryHeight + 82)
                failures << QStringLiteral("the gallery is %1 px high").arg(gallery->height());
            return failures.isEmpty();
        }, kWait);
        saveShot(app.view.get(), QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QStringLiteral("\n  "))));
    }
};

QTEST_MAIN(TestScreenLayout)
#include "tst_screen_layout.moc"
