/*
 * Maps three page names to their QML resources, so navigation can find them by name.
 */
#include "ads_module.h"

#include "core/navigation/page_registry.h"

namespace velmora::ads {

void registerModule()
{
    using navigation::PageRegistry;
    for (const char *page : {"AdsPage", "AdDetailPage"}) {
        // The name doubles as the file name: "AdsPage" resolves to AdsPage.qml in the screens
        // folder, so the two must be renamed together.
        const QString name = QLatin1String(page);
        PageRegistry::registerPage(name, QUrl(QStringLiteral("qrc:/Velmora/Ads/screens/") + name
                                              + QStringLiteral(".qml")));
    }
    // The detail page's full-screen pictures.
    PageRegistry::registerPage(QStringLiteral("FullScreenGalleryPage"),
                               QUrl(QStringLiteral("qrc:/Velmora/Ads/widgets/ad_detail_page/FullScreenGalleryPage.qml")));
}

}  // namespace velmora::ads
