#include "core/theme/app_fonts.h"

#include <QDebug>
#include <QFont>
#include <QFontDatabase>
#include <QStringList>
#include <QTextLayout>

namespace velmora::theme {

namespace {

int load(const QString &path, QStringList *families)
{
    const int id = QFontDatabase::addApplicationFont(path);
    if (id < 0) {
        qWarning().noquote() << "[Theme] font missing from resources:" << path;
        return id;
    }
    *families += QFontDatabase::applicationFontFamilies(id);
    return id;
}

}  // namespace

bool registerAppFonts()
{
    static bool done = false;
    static bool allLoaded = false;
    if (done)
        return allLoaded;
    done = true;

    QStringList textFamilies;
    QStringList iconFamilies;
    const bool text = load(QStringLiteral(":/assets/fonts/IRANSansX-Regular.ttf"), &textFamilies) >= 0
                      && load(QStringLiteral(":/assets/fonts/IRANSansX-Bold.ttf"), &textFamilies) >= 0;
    const bool icons = load(QStringLiteral(":/assets/fonts/MaterialIcons-Regular.ttf"), &iconFamilies) >= 0
                       && load(QStringLiteral(":/assets/fonts/icong.ttf"), &iconFamilies) >= 0
                       && load(QStringLiteral(":/assets/fonts/iconix.ttf"), &iconFamilies) >= 0;

    // The embedded Persian face keeps its own family name; the code names it "IRANSansX".
    if (!textFamilies.isEmpty() && !textFamilies.contains(kTextFamily))
        QFont::insertSubstitution(kTextFamily, textFamilies.first());
    // The ads cards name the face also by its number and meta-line names.
    if (!textFamilies.isEmpty()) {
        for (const QString &alias : kTextFamilyAliases)
            QFont::insertSubstitution(alias, textFamilies.first());
    }
    allLoaded = text && icons;
    return allLoaded;
}

void warmAppFonts()
{
    const auto layOut = [](const QString &family, bool bold, const QString &text) {
        QFont font(family);
        font.setPixelSize(14);
        font.setBold(bold);
        QTextLayout layout(text, font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
    };
    const QString sample = QStringLiteral("آگهی‌های تازه ۱۲۳ تومان 45");
    layOut(kTextFamily, false, sample);
    layOut(kTextFamily, true, sample);
    layOut(kStandardIconFamily, false, QStringLiteral("home"));
}

}  // namespace velmora::theme
