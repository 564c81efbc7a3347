/*
 * Maps the page name "LikesPage" to its QML file, so navigation can find it by name.
 */
#include "likes_module.h"

#include "core/navigation/page_registry.h"

namespace velmora::likes {

void registerModule()
{
    navigation::PageRegistry::registerPage(
        QStringLiteral("LikesPage"), QUrl(QStringLiteral("qrc:/Velmora/Likes/screens/LikesPage.qml")));
}

}  // namespace velmora::likes
