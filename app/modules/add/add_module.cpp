/*
 * Registers the QML file of AddPage under the type name that navigation uses.
 */
#include "add_module.h"

#include "core/navigation/page_registry.h"

namespace velmora::add {

void registerModule()
{
    navigation::PageRegistry::registerPage(
        QStringLiteral("AddPage"), QUrl(QStringLiteral("qrc:/Velmora/Add/screens/AddPage.qml")));
}

}  // namespace velmora::add
