/*
 * Gives the page registry a QML address for each sign-in and profile page.
 */
#include "auth_module.h"

#include "core/navigation/page_registry.h"

#include <QUrl>

namespace velmora::auth {

void registerModule()
{
    using navigation::PageRegistry;
    for (const char *page : {"LoginScreen", "VerifyCodeScreen", "ProfileCompletionScreen",
                             "AuthFlowPage", "EditProfileScreen"}) {
        const QString type = QString::fromLatin1(page);
        // The name is both registry key and file name: "LoginScreen" leads to
        // qrc:/Velmora/Auth/LoginScreen.qml, so renaming one means renaming the other.
        PageRegistry::registerPage(type, QUrl(QStringLiteral("qrc:/Velmora/Auth/%1.qml").arg(type)));
    }
}

}  // namespace velmora::auth
