#include "routes.h"

#include "fake_service.h"

namespace fake {

// Each module declares its function here and calls it below, e.g.
//   void registerAdsRoutes(FakeService &service);
void registerAuthRoutes(FakeService &service);
void registerAdsRoutes(FakeService &service);
void registerSettingsRoutes(FakeService &service);
void registerSupportRoutes(FakeService &service);
void registerAddRoutes(FakeService &service);
void registerFollowsRoutes(FakeService &service);
void registerBookmarksRoutes(FakeService &service);
void registerLikesRoutes(FakeService &service);
namespace {

// Lets a script or a person check that the service is up.
void registerPingRoute(FakeService &service)
{
    service.route(QStringLiteral("GET"), QStringLiteral("frontend/ping"),
                  [](const RecordedRequest &, const QStringList &) -> Answer {
                      Answer answer;
                      answer.json = {{"succeed", true}};
                      return answer;
                  });
}

} // namespace

void registerAllRoutes(FakeService &service)
{
    registerPingRoute(service);
    registerAuthRoutes(service);
    registerAdsRoutes(service);
    registerSettingsRoutes(service);
    registerSupportRoutes(service);
    registerAddRoutes(service);
    registerFollowsRoutes(service);
    registerBookmarksRoutes(service);
    registerLikesRoutes(service);
}

} // namespace fake
