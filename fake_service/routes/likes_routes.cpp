// Likes endpoint of the fake service: the likes other users gave the viewer's own ads, one
// item per like, page by page.
//
// Data: fixtures/likes.json (likes the sample users gave, as [ad id, user id]) and the likes
// that signed-in users give through the ad detail page's toggle (state("ads_likes"),
// ads_routes.cpp), newest first. Each item is the liked ad whose "owner_id" and
// "owner_name" name the user who liked it. Soft-deleted ads (state("ads_soft_deleted"))
// leave the list. The session token rides in the "api_token" query parameter; a token the
// sign-in routes did not issue gets 401 "Unauthenticated.".
#include "fake_service.h"

#include <QUrlQuery>

namespace fake {

using nlohmann::ordered_json;

// bookmarks_routes.cpp
ordered_json savedListItem(FakeService &service, const ordered_json &ad);
ordered_json pagedListAnswer(const ordered_json &items, const RecordedRequest &req);

namespace {

struct Like
{
    qint64 adId = 0;
    qint64 userId = 0;
};

ordered_json userNameOf(FakeService &service, qint64 id)
{
    const ordered_json owners = service.fixture(QStringLiteral("ads_catalog")).at("owners");
    for (const ordered_json &owner : owners) {
        if (owner.at("id").get<qint64>() == id)
            return owner.at("name");
    }
    const ordered_json &accounts = service.state(QStringLiteral("auth_users"));
    if (accounts.is_object()) {
        for (const ordered_json &account : accounts) {
            if (account.value("id", ordered_json()) == id)
                return account.value("name", ordered_json());
        }
    }
    return ordered_json();
}

Answer likesIndex(FakeService &service, const RecordedRequest &req)
{
    Answer answer;
    const std::string token = req.query().queryItemValue(QStringLiteral("api_token"), QUrl::FullyDecoded).trimmed().toStdString();
    const ordered_json &tokens = service.state(QStringLiteral("auth_tokens"));
    const ordered_json &accounts = service.state(QStringLiteral("auth_users"));
    if (token.empty() || !tokens.is_object() || !tokens.contains(token) || !accounts.is_object()) {
        answer.status = 401;
        answer.json = {{"message", "Unauthenticated."}};
        return answer;
    }
    const ordered_json viewerId = accounts.value(tokens.at(token).get<std::string>(), ordered_json::object())
                                      .value("id", ordered_json());

    // Newest first: live likes in reverse order of giving, then the sample likes likewise.
    QList<Like> likes;
    const ordered_json &live = service.state(QStringLiteral("ads_likes"));
    if (live.is_object()) {
        for (auto it = live.begin(); it != live.end(); ++it) {
            const ordered_json liker = accounts.value(it.key(), ordered_json::object()).value("id", ordered_json());
            if (!liker.is_number_integer() || !it.value().is_object())
                continue;
            for (auto mark = it.value().rbegin(); mark != it.value().rend(); ++mark)
                likes.append({QString::fromStdString(mark.key()).toLongLong(), liker.get<qint64>()});
        }
    }
    const ordered_json samples = service.fixture(QStringLiteral("likes")).at("likes");
    for (auto it = samples.rbegin(); it != samples.rend(); ++it)
        likes.append({it->at(0).get<qint64>(), it->at(1).get<qint64>()});

    const ordered_json catalog = service.fixture(QStringLiteral("ads_catalog"));
    const ordered_json &deleted = service.state(QStringLiteral("ads_soft_deleted"));
    ordered_json items = ordered_json::array();
    for (const Like &like : likes) {
        if (like.userId == viewerId || (deleted.is_object() && deleted.contains(std::to_string(like.adId))))
            continue;
        for (const ordered_json &ad : catalog.at("ads")) {
            if (ad.at("id").get<qint64>() != like.adId || ad.at("owner_id") != viewerId)
                continue;
            ordered_json item = savedListItem(service, ad);
            item["owner_id"] = like.userId;
            const ordered_json name = userNameOf(service, like.userId);
            item["owner_name"] = name.is_string() ? name : ordered_json("");
            items.push_back(std::move(item));
        }
    }
    answer.json = pagedListAnswer(items, req);
    return answer;
}

}  // namespace

void registerLikesRoutes(FakeService &service)
{
    service.route(QStringLiteral("GET"), QStringLiteral("frontend/likes/index"),
                  [&service](const RecordedRequest &req, const QStringList &) -> Answer {
                      return likesIndex(service, req);
                  });
}

}  // namespace fake
