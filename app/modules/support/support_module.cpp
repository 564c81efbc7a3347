/*
 * Maps each page name to the QML file of the same name in the screens folder, so a page and its
 * file must be renamed together.
 */
#include "support_module.h"

#include "core/navigation/page_registry.h"

namespace velmora::support {

void registerModule()
{
    using navigation::PageRegistry;
    for (const char *page : {"SupportListPage", "SupportThreadPage", "CreateTicketPage"}) {
        const QString name = QLatin1String(page);
        PageRegistry::registerPage(name, QUrl(QStringLiteral("qrc:/Velmora/Support/screens/") + name
                                              + QStringLiteral(".qml")));
    }
}

}  // namespace velmora::support
