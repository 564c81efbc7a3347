/*
 * Maps the page name "OnBoardingScreen" to its QML file, so navigation can find it by name.
 */
#include "onboarding_module.h"

#include "core/navigation/page_registry.h"

#include <QUrl>

namespace velmora::onboarding {

void registerModule()
{
    navigation::PageRegistry::registerPage(
        QStringLiteral("OnBoardingScreen"),
        QUrl(QStringLiteral("qrc:/Velmora/Onboarding/OnBoardingScreen.qml")));
}

}  // namespace velmora::onboarding
