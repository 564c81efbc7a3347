// Every answer reader of the social lists, over any answer: the follows module's lists,
// profile, toggle and deletion, the liked and saved ads and the save toggle.
#include "fuzz_support.h"
#include "modules/bookmarks/data/bookmarks_repository.h"
#include "modules/follows/data/follows_repository.h"
#include "modules/likes/data/likes_repository.h"

using namespace velmora;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzing::init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzing::setAnswer(data, size);
    QObject context;
    const ApiService api(QStringLiteral("http://127.0.0.1/api/v1/"));
    follows::FollowsRepository follows(api, fuzzing::env().messenger);
    likes::LikesRepository likes(api, fuzzing::env().messenger);
    bookmarks::BookmarksRepository saved(api, fuzzing::env().messenger);
    int pending = 0;
    const auto read = [&pending](const auto &result) {
        if (!result.ok())
            (void)follows::FollowsRepository::looksLikeUnauthorized(result.error().toString());
        --pending;
    };
    pending = 10;
    follows.fetchAds(1, 15, QStringLiteral("me"), &context, read);
    follows.fetchFollowingFeed(15, &context, read);
    follows.fetchFollowings(&context, read);
    follows.fetchFollowers(&context, read);
    follows.fetchProfile(7, &context, read);
    follows.toggleFollow(7, &context, read);
    follows.softDestroyAd(1001, &context, read);
    likes.fetchLikedAds(1, &context, read);
    saved.fetchBookmarkedAds(1, &context, read);
    saved.toggleAdBookmark(1001, &context, read);
    fuzzing::settle(pending);
    return 0;
}
