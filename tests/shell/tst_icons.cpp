// The icon tables, the fonts generated for them, and the views that draw their glyphs.
#include "core/theme/app_fonts.h"
#include "core/widgets/icon_tables.h"
#include "shell_test_support.h"

#include <QFile>
#include <QFontDatabase>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRawFont>
#include <QResource>
#include <QTest>

using velmora::widgets::Icong;
using velmora::widgets::Iconx;
using velmora::widgets::MaterialIcons;

// Each slot checks one link between an icon name and the pixels drawn: name to code point in the
// tables, code point to glyph in the font files, family name to the face in use, and name to text
// and font in the QML views. Qt Test runs every slot on its own and feeds a slot from the one
// named after it with "_data".
class TestIcons : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { shelltest::prepareApplication(); }

    void looksNamesUp_data()
    {
        // The table name also serves as the family name the glyph must report, so both use the
        // same spelling.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("codePoint");  // 0: not in the table

        QTest::newRow("first icong") << "icong" << "icon-g-car" << 0xE800;
        // Position counts from zero: 0xE800 + 38 is 0xE826, the 39th entry.
        QTest::newRow("icong by position") << "icong" << "icon-g-bike" << 0xE800 + 38;
        QTest::newRow("icong without g") << "icong" << "icon-car-crash" << 0xE834;
        QTest::newRow("last icong") << "icong" << "icon-g-location" << 0xE88A;
        QTest::newRow("first iconix") << "iconix" << "icon-globe-alt" << 0xE800;
        QTest::newRow("last positional iconix") << "iconix" << "icon-comment-text" << 0xE884;
        QTest::newRow("first own code point") << "iconix" << "icon-qr-code" << 0xE8A6;
        QTest::newRow("own code point in the middle") << "iconix" << "icon-upload-cloud" << 0xF014;
        QTest::newRow("last iconix") << "iconix" << "icon-percent" << 0xF295;
        // The remaining rows must find nothing: lookup is exact, with no trimming, case folding,
        // prefix match or search in the other table.
        QTest::newRow("icong name in iconix") << "iconix" << "icon-g-car" << 0;
        QTest::newRow("iconix name in icong") << "icong" << "icon-percent" << 0;
        QTest::newRow("case matters") << "icong" << "Icon-g-car" << 0;
        QTest::newRow("whole name only") << "iconix" << "icon-percen" << 0;
        QTest::newRow("blank around") << "icong" << " icon-g-car" << 0;
        QTest::newRow("empty") << "icong" << "" << 0;
    }

    void looksNamesUp()
    {
        QFETCH(QString, table);
        QFETCH(QString, name);
        QFETCH(int, codePoint);
        // Any table value other than "icong" is looked up in Iconx.
        const auto glyph = table == "icong" ? Icong::byName(name) : Iconx::byName(name);
        // Absent names end here, before the glyph is dereferenced.
        if (codePoint == 0) {
            QVERIFY(!glyph);
            return;
        }
        QVERIFY(glyph);
        QCOMPARE(int(glyph->codePoint), codePoint);
        QCOMPARE(glyph->family, table);
    }

    void tablesHaveTheirSizes()
    {
        // 139 entries numbered from 0xE800 end at 0xE800 + 138 = 0xE88A, the last icong row above.
        // In Iconx, index 132 is the last positional one (0xE800 + 132 = 0xE884); the 79 entries
        // after it carry their own code points. Adding or removing an icon means changing these
        // numbers and the rows above together.
        QCOMPARE(Icong::table().size(), 139);
        QCOMPARE(Iconx::table().size(), 212);
        QCOMPARE(int(Iconx::table().at(132).second), 0xE884);
    }

    // Every name of both tables has a glyph at its code point in the generated fonts, and the
    // standard icons the shell draws exist.
    void fontsHoldEveryGlyph()
    {
        // Several tests call this in one process, so a repeated registration has to return true as
        // well.
        QVERIFY(velmora::theme::registerAppFonts());
        const struct {
            const char *file;
            const QList<QPair<QString, char32_t>> &table;
        } fonts[] = {{":/assets/fonts/icong.ttf", Icong::table()}, {":/assets/fonts/iconix.ttf", Iconx::table()}};
        for (const auto &font : fonts) {
            // Stored uncompressed, so that the font database uses them where they are mapped.
            QCOMPARE(QResource(QString::fromLatin1(font.file)).compressionAlgorithm(), QResource::NoCompression);
            // The font is built from the file's own bytes, so the font database cannot answer for
            // a missing glyph with another font.
            QFile file(QString::fromLatin1(font.file));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QRawFont raw(file.readAll(), 32);
            QVERIFY(raw.isValid());
            for (const auto &entry : font.table)
                QVERIFY2(raw.supportsCharacter(entry.second), qPrintable(entry.first));
        }
        // The standard icons come from the installed font package.
        QFont materialFont(velmora::theme::kStandardIconFamily);
        materialFont.setPixelSize(32);
        // Font matching silently substitutes another family when the one asked for is missing. The
        // family name of the resolved face shows that this did not happen, which gives the glyph
        // checks below their meaning.
        const QRawFont standard = QRawFont::fromFont(materialFont);
        QCOMPARE(standard.familyName(), QStringLiteral("Material Icons"));
        for (const char *name : {"help_outline", "wifi_off", "campaign", "support_agent", "add", "groups",
                                 "location_history", "notifications_active", "volume_up", "stop_circle",
                                 "dataset", "schedule", "source", "arrow_forward"}) {
            const auto glyph = MaterialIcons::byName(QString::fromLatin1(name));
            QVERIFY2(glyph, name);
            QVERIFY2(standard.supportsCharacter(glyph->codePoint), name);
        }
        // An unknown name gives an empty result; falling back to the help icon is left to the
        // views.
        QVERIFY(!MaterialIcons::byName(QStringLiteral("no_such_icon")));
    }

    // The standard icons are read from their package's TrueType file, which the font library
    // maps, and not from the package's WOFF2 copy of the same face, which it unpacks on the
    // heap each time the face is opened.
    void standardIconsFromTheTrueTypeFile()
    {
        QVERIFY(velmora::theme::registerAppFonts());
        QFont materialFont(velmora::theme::kStandardIconFamily);
        materialFont.setPixelSize(24);
        const QRawFont standard = QRawFont::fromFont(materialFont);
        // Asking for a glyph makes sure the face has been opened before the process's mappings are
        // read.
        QVERIFY(standard.supportsCharacter(MaterialIcons::byName(QStringLiteral("add"))->codePoint));
        // Linux lists here every file mapped into the process, by path. The list covers the whole
        // process, so a font opened by an earlier test shows up too.
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        QVERIFY2(mapped.contains("/MaterialIcons-Regular.ttf"), "the TrueType file is not in use");
        // The shortened ending matches both ".woff" and ".woff2".
        QVERIFY(!mapped.contains("/MaterialIcons-Regular.woff"));
    }

    void textFamilyIsThePersianFace()
    {
        QVERIFY(velmora::theme::registerAppFonts());
        // QFontInfo describes the face that was matched, whereas QFont only repeats the family
        // requested.
        const QFontInfo info(QFont(velmora::theme::kTextFamily));
        QCOMPARE(info.family(), QStringLiteral("Noto Sans Arabic UI"));
        // The installed face in its two weights, as the texts ask for them.
        for (const QString &family : QStringList{velmora::theme::kTextFamily} + velmora::theme::kTextFamilyAliases) {
            QFont regular(family);
            QCOMPARE(QFontInfo(regular).styleName(), QStringLiteral("Regular"));
            QFont bold(family);
            // The style name must change along with the weight, which shows that a separate bold
            // face was matched and not the regular one thickened.
            bold.setWeight(QFont::Bold);
            QCOMPARE(QFontInfo(bold).family(), QStringLiteral("Noto Sans Arabic UI"));
            QCOMPARE(QFontInfo(bold).styleName(), QStringLiteral("Bold"));
        }
        QVERIFY(QFontDatabase::families().contains(QStringLiteral("icong")));
        QVERIFY(QFontDatabase::families().contains(QStringLiteral("iconix")));
        QVERIFY(QFontDatabase::families().contains(QStringLiteral("Material Icons")));

        // The views name the face itself: each size and weight they ask for is matched at
        // once, not first looked for under "IRANSansX", which no installed font has.
        QQmlEngine engine;
        // The import paths have to be set before the component is compiled, or the Velmora.Theme
        // import fails.
        shelltest::prepareEngine(&engine);
        QQmlComponent component(&engine);
        component.setData("import QtQml\nimport Velmora.Theme\nQtObject { property string family: AppTheme.fontFamily }",
                          QUrl());
        // Declared after the engine, so the object is destroyed before the engine it belongs to.
        std::unique_ptr<QObject> theme(component.create());
        QVERIFY2(theme, qPrintable(component.errorString()));
        // (Family names are matched without regard to case.)
        const QString family = theme->property("family").toString();
        QVERIFY2(family.compare(velmora::theme::kPersianFaceFamily, Qt::CaseInsensitive) == 0, qPrintable(family));
    }

    void viewsDrawTheGlyphOrTheHelpIcon_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("codePoint");

        // Read from the table, so the fallback rows follow the icon if its code point changes.
        const int help = int(MaterialIcons::byName(QStringLiteral("help_outline"))->codePoint);
        QTest::newRow("icong car") << "IcongIcon" << "icon-g-car" << "icong" << 0xE800;
        QTest::newRow("iconix percent") << "IconxIcon" << "icon-percent" << "iconix" << 0xF295;
        // A name known only to the other table counts as unknown to the view.
        QTest::newRow("iconix name in icong view") << "IcongIcon" << "icon-percent" << "Material Icons" << help;
        QTest::newRow("icong name in iconix view") << "IconxIcon" << "icon-g-car" << "Material Icons" << help;
        QTest::newRow("unknown") << "IcongIcon" << "icon-nothing" << "Material Icons" << help;
        QTest::newRow("empty") << "IconxIcon" << "" << "Material Icons" << help;
    }

    void viewsDrawTheGlyphOrTheHelpIcon()
    {
        QFETCH(QString, view);
        QFETCH(QString, name);
        QFETCH(QString, family);
        QFETCH(int, codePoint);
        QQmlEngine engine;
        shelltest::prepareEngine(&engine);
        QQmlComponent component(&engine);
        // Both arguments are filled in one pass, giving for instance IcongIcon { name:
        // "icon-g-car"; ... }. The name goes in unescaped, so a row's name must not contain a
        // quote or a backslash.
        component.setData(QStringLiteral("import Velmora.Widgets\n%1 { name: \"%2\"; size: 32; color: \"#D32F2F\" }")
                              .arg(view, name)
                              .toUtf8(),
                          QUrl());
        std::unique_ptr<QObject> icon(component.create());
        QVERIFY2(icon, qPrintable(component.errorString()));
        const QString text = icon->property("text").toString();
        // Empty text yields 0 here, so the comparison fails cleanly instead of reading past the
        // end. UCS-4 keeps a code point above 0xFFFF whole, where a QString holds two units.
        QCOMPARE(int(text.toUcs4().value(0)), codePoint);
        // This is the family the view requests; whether it resolves to the right face is checked
        // by the font tests above.
        QCOMPARE(icon->property("font").value<QFont>().family(), family);
        QCOMPARE(icon->property("font").value<QFont>().pixelSize(), 32);
        QCOMPARE(icon->property("color").value<QColor>(), QColor("#D32F2F"));
    }
};

// The generated main creates the application object before any slot runs, which the font classes
// depend on.
QTEST_MAIN(TestIcons)
#include "tst_icons.moc"
