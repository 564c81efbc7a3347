#pragma once

#include "core/platform/platform_messenger.h"
#include "core/platform/preferences_store.h"
#include "core/platform/secure_store.h"
#include "core/services/api_service.h"
#include "modules/support/models/chat_models.h"
#include "modules/support/models/pagination_model.h"
#include "modules/support/models/support_models.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace velmora::support {

// One page of the user's conversations.
struct PagedItems
{
    QList<SupportModel> items;     // in the answer's order
    PaginationModel pagination;
};

// One conversation with its messages.
struct SupportThread
{
    QList<ChatMessageModel> chats;  // in the answer's order
    SupportModel support;
};

// The optional parts of a new conversation; a part left unset adds no key to the request.
struct CreateSupportOptions
{
    std::optional<QString> department;
    std::optional<QString> name;             // the title
    std::optional<QString> supportableId;    // e.g. an ad's id as decimal text
    std::optional<QString> supportableType;  // e.g. "ad"
};

// The REST client of support conversations: tickets with the service's staff (format
// "ticket") and chats with an ad's owner (format "message"). Every user makes its own
// instance; it keeps no state between calls and logs nothing.
//
// Each request reads the session token afresh (preferences "api_token", then "token", then
// "auth_api_token": the first key holding a value decides; when none does or the value is
// empty, the secure store's "auth_api_token") and sends it as the query parameter
// "api_token". Without a token nothing is sent and the call fails with kLoginRequired.
//
// Results arrive on a later turn of the event loop and only while `context` (and the
// repository) live. A failure is an ApiException whose message is what a view shows:
//   - kLoginRequired for a missing token, a 401 status or any "unauthorized" failure;
//   - a failure text without "{" or "[" (no connection, non-JSON answer): that text;
//   - an error answer: its "message", else "خطا در دریافت اطلاعات از سرور.";
//   - a 2xx answer with "succeed" false: kLoginRequired when its "status" is 401 or it
//     reads as unauthorised, else its "message", else the operation's fallback text;
//   - a value of the wrong JSON kind anywhere in the answer: the reader's Type error.
//
// Use from another module (the ad detail page's chat and report actions):
//   auto *repo = new SupportRepository(ApiService(AppConfig::apiBase()), platform::messenger(), this);
//   repo->fetchSupports(QStringLiteral("message"), 1, 50, this, [](const auto &result) { ... });
//   repo->createSupport(QStringLiteral("message"), firstMessage,
//                       {.supportableId = QString::number(adId), .supportableType = QStringLiteral("ad")},
//                       this, [](const ApiResultOf<SupportModel> &result) { ... result.value().id ... });
// then open the conversation with Navigator.push("SupportThreadPage", {supportId: id}).
class SupportRepository : public QObject
{
    Q_OBJECT

public:
    template <typename T>
    using Callback = std::function<void(const ApiResultOf<T> &result)>;

    // The login-required message.
    static const QString kLoginRequired;

    // `api` defaults to a client on AppConfig::apiBase(); `messenger` reaches the stores.
    explicit SupportRepository(QObject *parent = nullptr);
    SupportRepository(ApiService api, engine::BinaryMessenger *messenger, QObject *parent = nullptr);

    // GET "frontend/supports/index?page=&per_page=[&format=]&api_token=". A format of "" or
    // "all" asks for every conversation; otherwise "ticket" or "message".
    void fetchSupports(const QString &format, int page, int perPage, QObject *context,
                       Callback<PagedItems> done);
    // GET "frontend/supports/show/<id>": the conversation and its messages.
    void showSupport(qint64 id, QObject *context, Callback<SupportThread> done);
    // POST "frontend/supports/store" with {"format", "message"[, "name"][, "department"]
    // [, "supportable_type"][, "supportable_id"]}: the new conversation (its `id` opens it).
    void createSupport(const QString &format, const QString &message,
                       const CreateSupportOptions &options, QObject *context,
                       Callback<SupportModel> done);
    // POST "frontend/chats/store" with {"support_id", "message"}: the stored message.
    void sendMessage(const QString &message, qint64 supportId, QObject *context,
                     Callback<ChatMessageModel> done);

    // The relative path of a named endpoint ("supports_index", "supports_show" (needs `id`),
    // "supports_store", "chats_index", "chats_store"). Throws ApiException "id is required"
    // or "Unknown endpoint: <name>".
    static QString getEndpoint(const QString &name, std::optional<qint64> id = std::nullopt);

    // The support module's query-component encoding: UTF-8 with letters, digits and
    // "-", ".", "_", "~" kept, a blank as "+", every other byte as "%XX".
    static QString encodeQueryComponent(const QString &text);

    // The message a failed request's text maps to (the steps listed above, without the
    // "succeed" check). Exposed for tests and for callers that map their own failures.
    static QString mapFailureText(const QString &failureText);
    // Whether a failure or answer text reads as an authorisation failure.
    static bool looksLikeUnauthorized(const QString &text);
    // Throws the mapped ApiException when `answer` is an object whose "succeed" is false.
    static void throwIfFailed(const nlohmann::ordered_json &answer, const QString &fallback);

private:
    using Reader = std::function<void(const nlohmann::ordered_json &answer)>;
    void getStoredApiToken(std::function<void(const ApiResultOf<QString> &token)> done);
    void request(bool post, const QString &path, const nlohmann::ordered_json &body,
                 QObject *context, std::function<void(const ApiResult &)> done);

    ApiService m_api;
    platform::SecureStore m_storage;
    platform::PreferencesStore m_preferences;
};

}  // namespace velmora::support
