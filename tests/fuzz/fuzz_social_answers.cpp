// Every answer reader of the social lists, over any answer: the follows module's lists,
// profile, toggle and deletion, the liked and saved ads and the save toggle.
#include "fuzz_support.h"
#include "modules/bookmarks/data/bookmarks_repository.h"
#include "modules/follows/data/follows_repository.h"
#include "modules/likes/data/likes_repository.h"

using namespace velmora;

// Makes one repository request per input and waits for its callback. setAnswer() has to run first,
// as it both stores the answer the client will be given and returns the case to run. The callback
// then lowers pending from 1 to 0, which is what releases settle().
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const int request = fuzzing::setAnswer(data, size, 10);
    QObject context;
    const ApiService api(QStringLiteral("http://127.0.0.1/api/v1/"));
    follows::FollowsRepository follows(api, fuzzing::env().messenger);
    likes::LikesRepository likes(api, fuzzing::env().messenger);
    bookmarks::BookmarksRepository saved(api, fuzzing::env().messenger);
    int pending = 1;
    const auto read = [&pending](const auto &result) {
        if (!result.ok())
            (void)follows::FollowsRepository::looksLikeUnauthorized(result.error().toString());
        --pending;
    };
    switch (request) {
    case 0: follows.fetchAds(1, 15, QStringLiteral("me"), &context, read); break;
    case 1: follows.fetchFollowingFeed(15, &context, read); break;
    case 2: follows.fetchFollowings(&context, read); break;
    case 3: follows.fetchFollowers(&context, read); break;
    case 4: follows.fetchProfile(7, &context, read); break;
    case 5: follows.toggleFollow(7, &context, read); break;
    case 6: follows.softDestroyAd(1001, &context, read); break;
    case 7: likes.fetchLikedAds(1, &context, read); break;
    case 8: saved.fetchBookmarkedAds(1, &context, read); break;
    // Takes request 9, the only other value of a remainder by 10; a first byte of 23 gives 3,
    // fetchFollowers().
    default: saved.toggleAdBookmark(1001, &context, read); break;
    }
    // The callback holds pending by reference, so it must have run before this function returns.
    fuzzing::settle(pending);
    return 0;
}
