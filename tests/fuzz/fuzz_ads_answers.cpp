// Every answer reader of the ads module, over any answer: the list, the category level, the
// flat trees, a filter's definition, the ad's details, the toggles, and the message rule that
// turns their failures into what the views show.
#include "fuzz_support.h"
#include "modules/ads/controllers/ads_controller.h"
#include "modules/ads/data/ads_repository.h"

using namespace velmora;
using namespace velmora::ads;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const int request = fuzzing::setAnswer(data, size, 8);
    QObject context;
    // A new repository each time: its caches would answer without reading.
    AdsRepository repo(ApiService(QStringLiteral("http://127.0.0.1/api/v1/")), fuzzing::env().messenger);
    int pending = 1;
    const auto read = [&pending](const auto &result) {
        if (!result.ok())
            (void)AdsController::extractMessageFromError(result.error());
        --pending;
    };
    switch (request) {
    case 0: repo.fetchAds(1, 3, 1, QStringLiteral("q"), std::nullopt, std::nullopt, &context, read); break;
    case 1: repo.fetchCategories(true, 2, &context, read); break;
    case 2: repo.fetchCategoriesFlat(&context, read); break;
    case 3: repo.fetchLocationsFlat(2, &context, read); break;
    case 4: repo.fetchCategoryFilterField(5, &context, read); break;
    case 5: repo.fetchAdDetails(1001, &context, read); break;
    case 6: repo.toggleLike(1001, &context, read); break;
    default: repo.toggleBookmark(1001, &context, read); break;
    }
    fuzzing::settle(pending);
    return 0;
}
