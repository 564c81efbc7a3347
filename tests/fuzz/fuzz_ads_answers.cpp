// Every answer reader of the ads module, over any answer: the list, the category level, the
// flat trees, a filter's definition, the ad's details, the toggles, and the message rule that
// turns their failures into what the views show.
#include "fuzz_support.h"
#include "modules/ads/controllers/ads_controller.h"
#include "modules/ads/data/ads_repository.h"

using namespace velmora;
using namespace velmora::ads;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzing::init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzing::setAnswer(data, size);
    QObject context;
    // A new repository each time: its caches would answer without reading.
    AdsRepository repo(ApiService(QStringLiteral("http://127.0.0.1/api/v1/")), fuzzing::env().messenger);
    int pending = 0;
    const auto read = [&pending](const auto &result) {
        if (!result.ok())
            (void)AdsController::extractMessageFromError(result.error());
        --pending;
    };
    pending = 8;
    repo.fetchAds(1, 3, 1, QStringLiteral("q"), std::nullopt, std::nullopt, &context, read);
    repo.fetchCategories(true, 2, &context, read);
    repo.fetchCategoriesFlat(&context, read);
    repo.fetchLocationsFlat(2, &context, read);
    repo.fetchCategoryFilterField(5, &context, read);
    repo.fetchAdDetails(1001, &context, read);
    repo.toggleLike(1001, &context, read);
    repo.toggleBookmark(1001, &context, read);
    fuzzing::settle(pending);
    return 0;
}
