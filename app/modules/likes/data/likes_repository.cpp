/*
 * Fetches one page of liked ads in two steps: the session token is read from the secure store,
 * then placed in the path of the REST call. readList checks the shape of the answer and throws on
 * a mismatch, and fetchLikedAds turns that exception into a failed result. m_pagination is the
 * state kept between calls: it changes when an answer passes the checks, so after a failure it
 * still describes the last good page.
 */
#include "likes_repository.h"

#include "core/app_config.h"
#include "core/auth/session_watch.h"

#include <QPointer>

namespace velmora::likes {

using nlohmann::ordered_json;

const QString LikesRepository::kTokenMissing = QStringLiteral("Unauthorized: api_token is missing.");

namespace {

ApiException typeError(const char *what)
{
    return ApiException(QStringLiteral("Invalid answer: ") + QLatin1String(what), ApiException::Kind::Type);
}

// "pagination" an object or none, "data" a list of objects; anything else fails.
QList<ads::AdModel> readList(const ordered_json &answer, std::optional<ordered_json> *pagination)
{
    // Kept local until the whole answer has passed, so a throw further down leaves the caller's
    // pagination untouched.
    std::optional<ordered_json> block;
    if (answer.is_object() && answer.contains("pagination") && !answer.at("pagination").is_null()) {
        if (!answer.at("pagination").is_object())
            throw typeError("\"pagination\" is not an object.");
        block = answer.at("pagination");
    }
    QList<ads::AdModel> ads;
    if (answer.is_object() && answer.contains("data") && !answer.at("data").is_null()) {
        const ordered_json &data = answer.at("data");
        if (!data.is_array())
            throw typeError("\"data\" is not a list.");
        for (const ordered_json &item : data) {
            if (!item.is_object())
                throw typeError("an item of \"data\" is not an object.");
            ads.append(ads::AdModel::fromJson(item));
        }
    }
    *pagination = block;
    return ads;
}

}  // namespace

LikesRepository::LikesRepository(QObject *parent)
    : LikesRepository(ApiService(AppConfig::apiBase()), platform::messenger(), parent)
{
}

LikesRepository::LikesRepository(ApiService api, engine::BinaryMessenger *messenger, QObject *parent)
    : QObject(parent), m_api(std::move(api)), m_storage(messenger)
{
}

void LikesRepository::getApiToken(QObject *context, std::function<void(const ApiResultOf<std::optional<QString>> &)> done)
{
    SessionWatch::readToken(m_storage, context,
                            [done = std::move(done)](const SessionWatch::TokenResult &stored) {
                                if (!stored.ok())
                                    return done(stored.error());
                                // A token of blanks trims to nothing and counts as none; " abc "
                                // becomes "abc".
                                const QString token = stored.value().value_or(QString()).trimmed();
                                done(token.isEmpty() ? std::nullopt : std::optional<QString>(token));
                            });
}

void LikesRepository::fetchLikedAds(int page, QObject *context,
                                    std::function<void(const ApiResultOf<QList<ads::AdModel>> &)> done)
{
    // The token read is tied to this repository, not to the caller's context, so the context is
    // held weakly and tested by hand.
    getApiToken(this, [this, page, context = QPointer<QObject>(context), done](const ApiResultOf<std::optional<QString>> &stored) {
        if (!context)
            return;
        const std::optional<QString> token = stored.ok() ? stored.value() : std::nullopt;
        // Without a token no request is sent. A read that succeeds but finds nothing reports
        // kTokenMissing; a failed read passes on its own error.
        if (!token) {
            const ApiException failure = stored.ok() ? ApiException(kTokenMissing) : stored.error();
            // Queued so that `done` runs on a later turn; the context is tested again because it
            // may be destroyed before then.
            QMetaObject::invokeMethod(
                this, [context, done, failure] { if (context && done) done(failure); },
                Qt::QueuedConnection);
            return;
        }
        // Reserved characters in the token must be escaped: "a+b&c" goes out as "a%2Bb%26c". Left
        // raw, the "&" would end the parameter early.
        const QString path = QStringLiteral("frontend/likes/index?api_token=")
                             + QString::fromLatin1(token->toUtf8().toPercentEncoding())
                             + QStringLiteral("&page=") + QString::number(page)
                             + QStringLiteral("&per_page=") + QString::number(kPageSize)
                             + QStringLiteral("&use_cache=false");
        m_api.get(path, context, [this, done](const ApiResult &result) {
            if (!result.ok()) {
                done(result.error());
                return;
            }
            try {
                std::optional<ordered_json> pagination;
                QList<ads::AdModel> ads = readList(result.value(), &pagination);
                // Set before `done` runs, so the callback can already read pagination() for the
                // page it receives.
                m_pagination = pagination;
                done(ads);
            } catch (const ApiException &error) {
                done(error);
            }
        });
    });
}

}  // namespace velmora::likes
