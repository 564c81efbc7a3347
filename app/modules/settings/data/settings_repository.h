#pragma once

#include "core/platform/platform_messenger.h"
#include "core/platform/secure_store.h"
#include "core/services/api_service.h"

#include <QObject>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>

namespace velmora::settings {

// The settings module's REST layer: one request, the settings information. Each controller
// owns its own repository (and so its own REST client); nothing is shared or logged.
class SettingsRepository : public QObject
{
    Q_OBJECT

public:
    using InformationCallback = std::function<void(const ApiResultOf<nlohmann::ordered_json> &result)>;

    static constexpr const char *kInformationPath = "frontend/settings/information";

    explicit SettingsRepository(ApiService api,
                                engine::BinaryMessenger *messenger = platform::messenger(),
                                QObject *parent = nullptr);

    // GET "frontend/settings/information" with platform, build, version (when not blank),
    // locale (when given and not blank) and the stored session token (when there is one).
    // Delivers the answer's "data" object, or an empty object when the answer has none; the
    // envelope's "succeed" is not consulted. Fails with the REST client's error, or, for a
    // signed-in session whose token the secure store cannot read, with SessionWatch's
    // Persian text (a guest's failed read counts as no token). The result arrives on a later
    // turn and only while `context` lives.
    void fetchInformation(int build, const std::optional<QString> &locale, const QString &platform,
                          const QString &version, QObject *context, InformationCallback done);

    // The request path (relative to the API base) for these arguments and token ("" = none).
    static QString informationPath(int build, const std::optional<QString> &locale,
                                   const QString &platform, const QString &version,
                                   const QString &token);

    const ApiService &api() const { return m_api; }

private:
    ApiService m_api;
    platform::SecureStore m_storage;
};

}  // namespace velmora::settings
