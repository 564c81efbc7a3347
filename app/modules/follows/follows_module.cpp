/*
 * Ties two page names to the qrc addresses of their QML screens; a screen that moves needs its
 * address changed here as well.
 */
#include "follows_module.h"

#include "core/navigation/page_registry.h"

namespace velmora::follows {

void registerModule()
{
    navigation::PageRegistry::registerPage(
        QStringLiteral("UserProfilePage"), QUrl(QStringLiteral("qrc:/Velmora/Follows/screens/UserProfilePage.qml")));
    navigation::PageRegistry::registerPage(
        QStringLiteral("FollowsPage"), QUrl(QStringLiteral("qrc:/Velmora/Follows/screens/FollowsPage.qml")));
}

}  // namespace velmora::follows
