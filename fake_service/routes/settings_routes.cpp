// Settings endpoint of the fake service: "frontend/settings/information".
//
// The answer is fixtures/settings_information.json with an "update" offer put first in its
// "data". Which offer (fixtures/settings_updates.json) is chosen:
//   - state("settings_update_mode") when a test sets it: "optional", "forced" or "none";
//   - otherwise by the "build" query parameter: at or above "latest_build" no update, at or
//     above "min_supported_build" an optional one, below it (or no number) a forced one.
// The demo app reports build 1, so it is offered the optional update. "user_stats" is sent
// only with an "api_token": the signed-in user's own counters from
// fixtures/settings_user_stats.json when the token belongs to a user listed there, else the
// sample counters. Every parameter stays readable in the recorded request.
#include "fake_service.h"

#include <optional>

namespace fake {

namespace {

using nlohmann::ordered_json;

QString chooseOffer(FakeService &service, const RecordedRequest &req, const ordered_json &rules)
{
    const ordered_json &mode = service.state(QStringLiteral("settings_update_mode"));
    if (mode.is_string())
        return QString::fromStdString(mode.get<std::string>());

    bool ok = false;
    const qint64 build = req.query().queryItemValue(QStringLiteral("build")).toLongLong(&ok);
    if (ok && build >= rules.value("latest_build", 0))
        return QStringLiteral("none");
    if (ok && build >= rules.value("min_supported_build", 0))
        return QStringLiteral("optional");
    return QStringLiteral("forced");
}

// The counters of the user whose session token this is, or none.
std::optional<ordered_json> statsForToken(FakeService &service, const QString &token)
{
    const ordered_json &tokens = service.state(QStringLiteral("auth_tokens"));
    const ordered_json &users = service.state(QStringLiteral("auth_users"));
    if (!tokens.is_object() || !users.is_object())
        return std::nullopt;
    const auto mobile = tokens.find(token.toStdString());
    if (mobile == tokens.end() || !mobile->is_string())
        return std::nullopt;
    const auto user = users.find(mobile->get<std::string>());
    if (user == users.end() || !user->contains("id"))
        return std::nullopt;
    const ordered_json perUser =
        service.fixture(QStringLiteral("settings_user_stats")).value("by_user_id", ordered_json::object());
    const std::string id = user->at("id").dump();
    if (!perUser.contains(id))
        return std::nullopt;
    return perUser.at(id);
}

} // namespace

void registerSettingsRoutes(FakeService &service)
{
    service.route(QStringLiteral("GET"), QStringLiteral("frontend/settings/information"),
                  [&service](const RecordedRequest &req, const QStringList &) -> Answer {
                      const ordered_json rules = service.fixture(QStringLiteral("settings_updates"));
                      ordered_json answer = service.fixture(QStringLiteral("settings_information"));

                      const QString offerName = chooseOffer(service, req, rules);
                      const ordered_json &offers = rules.at("offers");
                      const std::string key = offerName.toStdString();
                      ordered_json data = ordered_json::object();
                      if (offers.contains(key))
                          data["update"] = offers.at(key);
                      for (auto it = answer["data"].begin(); it != answer["data"].end(); ++it)
                          data[it.key()] = it.value();

                      const QString token = req.query().queryItemValue(QStringLiteral("api_token"));
                      if (token.isEmpty())
                          data.erase("user_stats");
                      else if (const auto stats = statsForToken(service, token))
                          data["user_stats"] = *stats;
                      answer["data"] = std::move(data);

                      Answer out;
                      out.json = std::move(answer);
                      return out;
                  });
}

} // namespace fake
