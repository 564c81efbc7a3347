/*
 * Binds the page name "BookmarksPage" to the QML resource that draws it, through the page
 * registry.
 */
#include "bookmarks_module.h"

#include "core/navigation/page_registry.h"

namespace velmora::bookmarks {

void registerModule()
{
    navigation::PageRegistry::registerPage(
        QStringLiteral("BookmarksPage"), QUrl(QStringLiteral("qrc:/Velmora/Bookmarks/screens/BookmarksPage.qml")));
}

}  // namespace velmora::bookmarks
