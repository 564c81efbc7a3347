#include "ads_module.h"

#include "core/navigation/page_registry.h"

namespace velmora::ads {

void registerModule()
{
    using navigation::PageRegistry;
    for (const char *page : {"AdsPage"}) {
        const QString name = QLatin1String(page);
        PageRegistry::registerPage(name, QUrl(QStringLiteral("qrc:/Velmora/Ads/screens/") + name
                                              + QStringLiteral(".qml")));
    }
}

}  // namespace velmora::ads
