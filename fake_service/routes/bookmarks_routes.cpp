// Saved-ads endpoints of the fake service: the viewer's saved ads page by page and the
// toggle that saves or unsaves an ad.
//
// Data: fixtures/bookmarks.json (the ads each sample user has saved) over the ads of
// fixtures/ads_catalog.json. The saved marks live in state("ads_bookmarks") ({"<mobile>":
// {"<ad id>": true}}), the same marks the ad detail page's toggle (ads_routes.cpp) flips, so
// an ad saved there shows here and the other way round. Soft-deleted ads
// (state("ads_soft_deleted")) leave the list.
//
// The list takes the session token in the "api_token" query parameter, the toggle in its
// JSON body; a token the sign-in routes did not issue gets 401 "Unauthenticated.".
#include "fake_service.h"

#include <QUrlQuery>

#include <algorithm>

namespace fake {

namespace {

using nlohmann::ordered_json;

const QString kMarksKey = QStringLiteral("ads_bookmarks");

Answer jsonAnswer(ordered_json body, int status = 200)
{
    Answer answer;
    answer.status = status;
    answer.json = std::move(body);
    return answer;
}

qint64 intOf(const QString &text, qint64 fallback)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? value : fallback;
}

// The viewer's mobile number for a token the sign-in routes issued, else "".
std::string viewerOf(FakeService &service, const std::string &token)
{
    const ordered_json &tokens = service.state(QStringLiteral("auth_tokens"));
    if (token.empty() || !tokens.is_object() || !tokens.contains(token))
        return {};
    return tokens.at(token).get<std::string>();
}

// Puts the sample users' saved ads into the marks once per service, keyed by their mobile.
void seed(FakeService &service)
{
    ordered_json &marks = service.state(kMarksKey);
    if (!marks.is_object())
        marks = ordered_json::object();
    const ordered_json users = service.fixture(QStringLiteral("auth_users")).at("users");
    const ordered_json saved = service.fixture(QStringLiteral("bookmarks")).at("saved");
    for (const ordered_json &entry : users) {
        const std::string id = std::to_string(entry.at("user").at("id").get<qint64>());
        if (!saved.contains(id))
            continue;
        ordered_json &mine = marks[entry.at("mobile").get<std::string>()];
        if (!mine.is_object())
            mine = ordered_json::object();
        for (const ordered_json &adId : saved.at(id))
            mine[std::to_string(adId.get<qint64>())] = true;
    }
}

const ordered_json *findAd(const ordered_json &catalog, qint64 id)
{
    for (const ordered_json &ad : catalog.at("ads")) {
        if (ad.at("id").get<qint64>() == id)
            return &ad;
    }
    return nullptr;
}

QString ownerName(const ordered_json &catalog, qint64 id)
{
    for (const ordered_json &owner : catalog.at("owners")) {
        if (owner.at("id").get<qint64>() == id)
            return QString::fromStdString(owner.at("name").get<std::string>());
    }
    return {};
}

}  // namespace

// One ad as the saved and liked lists send it (shared with likes_routes.cpp).
ordered_json savedListItem(FakeService &service, const ordered_json &ad)
{
    const ordered_json catalog = service.fixture(QStringLiteral("ads_catalog"));
    const ordered_json &seed = ad.at("image_seed");
    ordered_json item = ordered_json::object();
    item["id"] = ad.at("id");
    item["name"] = ad.at("name");
    item["imageUrl"] = seed.is_string()
                           ? ordered_json(service.pictureUrl(QString::fromStdString(seed.get<std::string>()), 480, 360)
                                              .toStdString())
                           : ordered_json();
    item["price"] = ad.at("price_list");
    item["owner_id"] = ad.at("owner_id");
    item["owner_name"] = ownerName(catalog, ad.at("owner_id").get<qint64>()).toStdString();
    item["locations"] = ad.at("locations");
    item["published_at_human"] = ad.at("published_at_human");
    item["status"] = ad.at("status");
    item["verified"] = ad.at("verified");
    return item;
}

// A page of `items` with the pagination block the lists send.
ordered_json pagedListAnswer(const ordered_json &items, const RecordedRequest &req)
{
    const QUrlQuery query = req.query();
    const qint64 page = std::max<qint64>(1, intOf(query.queryItemValue(QStringLiteral("page")), 1));
    const qint64 perPage = std::clamp<qint64>(intOf(query.queryItemValue(QStringLiteral("per_page")), 15), 1, 100);
    const qint64 total = qint64(items.size());
    ordered_json data = ordered_json::array();
    for (qint64 i = (page - 1) * perPage; i < std::min(total, page * perPage); ++i)
        data.push_back(items.at(size_t(i)));
    ordered_json body = {{"succeed", true}, {"status", 200}, {"message", ""}};
    body["data"] = std::move(data);
    body["pagination"] = {{"current_page", page},
                          {"last_page", std::max<qint64>(1, (total + perPage - 1) / perPage)},
                          {"per_page", perPage},
                          {"total", total}};
    return body;
}

void registerBookmarksRoutes(FakeService &service)
{
    // A service started on another fixtures folder (tests of the service itself) has no
    // sample users to seed.
    try {
        seed(service);
    } catch (const std::exception &) {
    }
    service.route(QStringLiteral("GET"), QStringLiteral("frontend/bookmarks/index"),
                  [&service](const RecordedRequest &req, const QStringList &) -> Answer {
                      const std::string viewer = viewerOf(
                          service, req.query().queryItemValue(QStringLiteral("api_token"), QUrl::FullyDecoded)
                                       .trimmed().toStdString());
                      if (viewer.empty())
                          return jsonAnswer({{"message", "Unauthenticated."}}, 401);
                      const ordered_json catalog = service.fixture(QStringLiteral("ads_catalog"));
                      const ordered_json &deleted = service.state(QStringLiteral("ads_soft_deleted"));
                      const ordered_json &marks = service.state(kMarksKey)[viewer];
                      ordered_json items = ordered_json::array();
                      if (marks.is_object()) {
                          for (auto it = marks.rbegin(); it != marks.rend(); ++it) {
                              if (it.value() != true || (deleted.is_object() && deleted.contains(it.key())))
                                  continue;
                              if (const ordered_json *ad = findAd(catalog, intOf(QString::fromStdString(it.key()), 0)))
                                  items.push_back(savedListItem(service, *ad));
                          }
                      }
                      return jsonAnswer(pagedListAnswer(items, req));
                  });
    service.route(QStringLiteral("POST"), QStringLiteral("frontend/bookmarks/bookmark"),
                  [&service](const RecordedRequest &req, const QStringList &) -> Answer {
                      const ordered_json body = req.jsonBody();
                      const ordered_json token = body.is_object() ? body.value("api_token", ordered_json()) : ordered_json();
                      const std::string viewer = viewerOf(service, token.is_string() ? token.get<std::string>() : std::string());
                      if (viewer.empty())
                          return jsonAnswer({{"message", "Unauthenticated."}}, 401);
                      const ordered_json id = body.value("bookmarkable_id", ordered_json());
                      const ordered_json catalog = service.fixture(QStringLiteral("ads_catalog"));
                      if (body.value("bookmarkable_type", ordered_json()) != "ad" || !id.is_number_integer()
                          || !findAd(catalog, id.get<qint64>()))
                          return jsonAnswer({{"succeed", false}, {"status", 404}, {"message", "آگهی مورد نظر یافت نشد."}}, 404);
                      ordered_json &mine = service.state(kMarksKey)[viewer];
                      if (!mine.is_object())
                          mine = ordered_json::object();
                      const std::string key = std::to_string(id.get<qint64>());
                      const bool now = !mine.value(key, false);
                      if (now)
                          mine[key] = true;
                      else
                          mine.erase(key);
                      ordered_json answer = {{"succeed", true}, {"status", 200},
                                             {"message", now ? "آگهی ذخیره شد." : "آگهی از ذخیره‌ها حذف شد."}};
                      answer["data"] = {{"bookmarked", now}, {"bookmarkable_id", id}};
                      return jsonAnswer(std::move(answer));
                  });
}

}  // namespace fake
