#include "core/theme/app_fonts.h"

#include <QLoggingCategory>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QResource>
#include <QStringList>
#include <QTextLayout>

// Debug and info lines are off unless QT_LOGGING_RULES turns them on; warnings are shown.
namespace {
Q_LOGGING_CATEGORY(lcTheme, "velmora.theme", QtWarningMsg)
}  // namespace

namespace velmora::theme {

namespace {

// Registers a font of the application's resources. Its bytes stay where the library is
// mapped (the fonts are stored uncompressed): the font database reads them there and keeps no
// copy of its own.
int loadEmbedded(const QString &path)
{
    const QResource resource(path);
    if (!resource.isValid()) {
        qCWarning(lcTheme).noquote() << "[Theme] font missing from resources:" << path;
        return -1;
    }
    const QByteArray bytes = resource.compressionAlgorithm() == QResource::NoCompression
        ? QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()), qsizetype(resource.size()))
        : resource.uncompressedData();
    const int id = QFontDatabase::addApplicationFontFromData(bytes);
    if (id < 0)
        qCWarning(lcTheme).noquote() << "[Theme] font could not be read:" << path;
    return id;
}

// A face the system provides (through fontconfig) from its font package.
bool installed(const QString &family, const char *package)
{
    if (QFontDatabase::hasFamily(family))
        return true;
    qCWarning(lcTheme).noquote() << QStringLiteral("[Theme] the font \"%1\" is not installed (Debian package %2)")
                                .arg(family, QLatin1String(package));
    return false;
}

// The standard icons are read from their package's TrueType file. The package installs the
// same face as WOFF and WOFF2 too, and the font database keeps whichever file the system
// lists last: a WOFF2 face is unpacked on the heap each time it is opened (a third of a
// megabyte, and some 10 ms before the first screen), while a TrueType file is read where it
// is mapped. Without that file the face the system lists is used.
void preferTrueTypeIcons()
{
    const QString path = QStringLiteral(VELMORA_MATERIAL_ICONS_TTF);
    if (QFileInfo::exists(path) && QFontDatabase::addApplicationFont(path) < 0)
        qCWarning(lcTheme).noquote() << "[Theme] font could not be read:" << path;
}

}  // namespace

bool registerAppFonts()
{
    static bool done = false;
    static bool allLoaded = false;
    if (done)
        return allLoaded;
    done = true;

    const bool text = installed(kPersianFaceFamily, "fonts-noto-ui-core");
    const bool standardIcons = installed(kStandardIconFamily, "fonts-material-design-icons-iconfont");
    if (standardIcons)
        preferTrueTypeIcons();
    const bool icons = standardIcons
                       && loadEmbedded(QStringLiteral(":/assets/fonts/icong.ttf")) >= 0
                       && loadEmbedded(QStringLiteral(":/assets/fonts/iconix.ttf")) >= 0;

    // The code names the Persian face "IRANSansX", and the ads cards also by its number and
    // meta-line names.
    QFont::insertSubstitution(kTextFamily, kPersianFaceFamily);
    for (const QString &alias : kTextFamilyAliases)
        QFont::insertSubstitution(alias, kPersianFaceFamily);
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
