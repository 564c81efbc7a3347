/*
 * Turns each follows operation into one REST call and hands back either a parsed model or an
 * ApiException through the same callback. An operation builds its path, picks a token rule, a
 * fallback message and a reader, and passes them to `run`. `run` relies on `request` to read the
 * stored token, add it to the path and send the call, then checks the answer with `throwIfFailed`
 * before the reader sees it. The calls share only the REST client and the secure store, so several
 * can be in flight without affecting each other.
 */
#include "follows_repository.h"

#include "core/app_config.h"
#include "core/auth/session_watch.h"
#include "modules/follows/models/follows_reading.h"

#include <QPointer>

namespace velmora::follows {

using nlohmann::ordered_json;
namespace r = reading;

const QString FollowsRepository::kLoginRequired = QStringLiteral("لطفاً ابتدا وارد حساب کاربری شوید.");

namespace {

// The login text without its closing full stop, so `looksLikeUnauthorized` recognises the sentence
// however it ends.
const QString kLoginRequiredStem = QStringLiteral("لطفاً ابتدا وارد حساب کاربری شوید");

// Ad answers keep the rows directly in "data" and the pagination beside it at the top level,
// unlike the user lists below.
PagedItems<AdCardModel> readAdList(const ordered_json &answer)
{
    PagedItems<AdCardModel> paged;
    paged.items = r::recordList<AdCardModel>(answer, "data");
    paged.pagination = PaginationModel::fromJson(r::objectOrEmpty(answer, "pagination"));
    return paged;
}

// User lists nest both parts one level deeper, in "data.items" and "data.pagination", and their
// pagination goes through `fromAltJson`; the two readers are not interchangeable.
PagedItems<FollowUserItem> readUserList(const ordered_json &answer)
{
    const ordered_json &data = r::objectOrEmpty(answer, "data");
    PagedItems<FollowUserItem> paged;
    paged.items = r::recordList<FollowUserItem>(data, "items");
    paged.pagination = PaginationModel::fromAltJson(r::objectOrEmpty(data, "pagination"));
    return paged;
}

}  // namespace

FollowsRepository::FollowsRepository(QObject *parent)
    : FollowsRepository(ApiService(AppConfig::apiBase()), platform::messenger(), parent)
{
}

FollowsRepository::FollowsRepository(ApiService api, engine::BinaryMessenger *messenger, QObject *parent)
    : QObject(parent), m_api(std::move(api)), m_storage(messenger)
{
}

// ---- Queries and failures -------------------------------------------------------------------

QString FollowsRepository::encodeQueryComponent(const QString &text)
{
    // Percent-encoding leaves only ASCII, so the Latin-1 conversion loses nothing. It also keeps a
    // value from splitting the query: "a b&c" becomes "a%20b%26c".
    return QString::fromLatin1(text.toUtf8().toPercentEncoding());
}

QString FollowsRepository::appendToken(const QString &path, const QString &token)
{
    // The path decides the separator: "frontend/follows/toggle" gets "?api_token=", while a path
    // that already has "?page=1" gets "&api_token=".
    return path + (path.contains(u'?') ? u'&' : u'?') + QStringLiteral("api_token=")
           + encodeQueryComponent(token);
}

// Judges by wording alone, ignoring case. A bare "401" is not enough, since it could be part of an
// id or a count; it must come with "api error" or in one of the status forms. Callers use it only
// on something that has already failed, so an ad that merely contains "unauthorized" in a
// successful answer is not affected.
bool FollowsRepository::looksLikeUnauthorized(const QString &text)
{
    const QString lower = text.toLower();
    return (lower.contains(QLatin1String("api error")) && lower.contains(QLatin1String("401")))
           || lower.contains(QLatin1String("status: 401"))
           || lower.contains(QLatin1String("\"status\": 401"))
           || lower.contains(QLatin1String("unauthorized")) || lower.contains(kLoginRequiredStem);
}

void FollowsRepository::throwIfFailed(const ordered_json &answer, const QString &fallback)
{
    // An answer that is not an object has no status fields to check, so it passes here and is left
    // to the reader.
    if (!answer.is_object())
        return;
    // Only a JSON `false` counts as a refusal here; a missing or null "succeed", or a 0, does not.
    const ordered_json &succeed = r::field(answer, "succeed");
    const ordered_json &statusValue = r::field(answer, "status");
    std::optional<qint64> status;
    // A status that is not an integer goes through its text form. If no whole number comes out, or
    // the field is missing or null, the status is ignored and "succeed" alone decides.
    if (statusValue.is_number_integer())
        status = statusValue.get<qint64>();
    else if (!statusValue.is_null())
        status = r::wholeNumber(ordered_json(r::textForm(statusValue).toStdString()));
    const bool failed = succeed == false || (status && *status != 200);
    if (!failed)
        return;
    // Tested before "message" is read, so an unauthorised answer shows the login text whatever the
    // service wrote. The whole answer is searched because the hint may sit in any field.
    if ((status && *status == 401) || looksLikeUnauthorized(jsonTextForm(answer)))
        throw ApiException(kLoginRequired, ApiException::Kind::General, 401);
    const QString message = r::textForm(r::field(answer, "message"));
    throw ApiException(message.isEmpty() ? fallback : message);
}

// ---- Plumbing -------------------------------------------------------------------------------

void FollowsRepository::request(bool post, const QString &path, TokenRule rule, const ordered_json &body,
                                QObject *context, std::function<void(const ApiResult &)> done)
{
    // A QPointer is null both when no context was given and when the context has died.
    // `hasContext` keeps the two apart: without a context the result is always delivered, with a
    // dead one it is dropped.
    auto guarded = [guard = QPointer<QObject>(context), hasContext = context != nullptr,
                    done = std::move(done)](const ApiResult &result) {
        if (hasContext && !guard)
            return;
        done(result);
    };
    SessionWatch::readToken(m_storage, this, [this, post, path, rule, body, guarded](
                                                 const SessionWatch::TokenResult &stored) {
        // A failed read of the store ends the call with that error, even under `IfStored`; it is
        // not treated as having no token.
        if (!stored.ok()) {
            guarded(stored.error());
            return;
        }
        // Trimming comes before the empty test, so a token of only spaces counts as missing.
        const QString token = stored.value().value_or(QString()).trimmed();
        QString fullPath = path;
        if (token.isEmpty()) {
            if (rule == TokenRule::Required) {
                guarded(ApiException(kLoginRequired));
                return;
            }
        } else {
            fullPath = appendToken(path, token);
        }
        // Covers failures of the request itself; refusals inside a successful response are found
        // later by `throwIfFailed`. The original status is passed on with the replaced text.
        auto onAnswer = [guarded](const ApiResult &result) {
            // A refused session asks the user to sign in, whatever form the refusal took: the
            // text is the failure's own message, which the screens show.
            if (!result.ok()
                && (result.error().status() == 401 || looksLikeUnauthorized(result.error().toString()))) {
                guarded(ApiException(kLoginRequired, ApiException::Kind::General, result.error().status()));
                return;
            }
            guarded(result);
        };
        if (post)
            m_api.post(fullPath, body, this, onAnswer);
        else
            m_api.get(fullPath, this, onAnswer);
    });
}

// The definition can stay in this source file because it is private and each instantiation is made
// below.
template <typename T>
void FollowsRepository::run(bool post, const QString &path, TokenRule rule, const ordered_json &body,
                            const QString &fallback, std::function<T(const ordered_json &)> read,
                            QObject *context, Callback<T> done)
{
    request(post, path, rule, body, context,
            [fallback, read = std::move(read), done = std::move(done)](const ApiResult &result) {
                if (!done)
                    return;
                if (!result.ok()) {
                    done(result.error());
                    return;
                }
                // The check must come before the reader, or a refusal without "data" could be read
                // as an empty result. An ApiException from either step reaches the caller as an
                // ordinary failure.
                try {
                    throwIfFailed(result.value(), fallback);
                    done(read(result.value()));
                } catch (const ApiException &error) {
                    done(error);
                }
            });
}

// ---- Operations -----------------------------------------------------------------------------

void FollowsRepository::fetchAds(int page, int perPage, const QString &userId, QObject *context,
                                 Callback<PagedItems<AdCardModel>> done)
{
    // `userId` is text because it may be "me" as well as a number, hence the encoding. `page` is
    // sent as given, while `perPage` is clamped: 3 becomes 5, 15 stays and 500 becomes 100.
    const QString path = QStringLiteral("frontend/ads/index?user_id=") + encodeQueryComponent(userId)
                         + QStringLiteral("&page=") + QString::number(page) + QStringLiteral("&per_page=")
                         + QString::number(clampPageSize(perPage));
    run<PagedItems<AdCardModel>>(false, path, TokenRule::IfStored, {}, QStringLiteral("خطا در دریافت آگهی‌ها"),
                                 readAdList, context, std::move(done));
}

void FollowsRepository::fetchFollowingFeed(int perPage, QObject *context, Callback<PagedItems<AdCardModel>> done)
{
    const QString path = QStringLiteral("frontend/follows/explorer?page=1&per_page=")
                         + QString::number(clampPageSize(perPage));
    run<PagedItems<AdCardModel>>(false, path, TokenRule::Required, {},
                                 QStringLiteral("خطا در دریافت فید دنبال‌شوندگان"), readAdList, context,
                                 std::move(done));
}

void FollowsRepository::fetchFollowings(QObject *context, Callback<PagedItems<FollowUserItem>> done)
{
    // Asks for the first 20 users only, so the item count is not the full number of followings;
    // the pagination is returned beside the items.
    run<PagedItems<FollowUserItem>>(false, QStringLiteral("frontend/follows/followings?page=1&per_page=20"),
                                    TokenRule::Required, {}, QStringLiteral("خطا در دریافت دنبال‌شوندگان"),
                                    readUserList, context, std::move(done));
}

void FollowsRepository::fetchFollowers(QObject *context, Callback<PagedItems<FollowUserItem>> done)
{
    run<PagedItems<FollowUserItem>>(false, QStringLiteral("frontend/follows/followers?page=1&per_page=20"),
                                    TokenRule::Required, {}, QStringLiteral("خطا در دریافت دنبال‌کنندگان"),
                                    readUserList, context, std::move(done));
}

void FollowsRepository::fetchProfile(qint64 userId, QObject *context, Callback<FollowProfileModel> done)
{
    run<FollowProfileModel>(false, QStringLiteral("frontend/follows/profile?user_id=") + QString::number(userId),
                            TokenRule::Required, {}, QStringLiteral("خطا در دریافت پروفایل"),
                            [](const ordered_json &answer) {
                                return FollowProfileModel::fromJson(r::objectOrEmpty(answer, "data"));
                            },
                            context, std::move(done));
}

void FollowsRepository::toggleFollow(qint64 followedId, QObject *context, Callback<bool> done)
{
    ordered_json body = ordered_json::object();
    body["followed_id"] = followedId;
    run<bool>(true, QStringLiteral("frontend/follows/toggle"), TokenRule::Required, body,
              QStringLiteral("خطا در انجام عملیات دنبال کردن"),
              [](const ordered_json &answer) {
                  // Anything but a JSON `true`, including a missing field or the number 1, reads
                  // as not following.
                  return r::field(r::objectOrEmpty(answer, "data"), "is_following") == true;
              },
              context, std::move(done));
}

void FollowsRepository::softDestroyAd(qint64 adId, QObject *context, Callback<SoftDeleteResult> done)
{
    if (adId < 1) {
        // Fails on a later turn, like every other outcome.
        QMetaObject::invokeMethod(
            this,
            [guard = QPointer<QObject>(context), hasContext = context != nullptr, done = std::move(done)] {
                // The context is tested when the queued call runs, not when it is queued, so one
                // destroyed in between gets no callback. Queuing on `this` drops the call if the
                // repository goes first.
                if ((!hasContext || guard) && done)
                    done(ApiException(QStringLiteral("شناسه آگهی نامعتبر است.")));
            },
            Qt::QueuedConnection);
        return;
    }
    run<SoftDeleteResult>(true, QStringLiteral("frontend/ads/softDestroy/") + QString::number(adId),
                          TokenRule::Required, ordered_json::object(), QStringLiteral("خطا در حذف آگهی"),
                          [adId](const ordered_json &answer) {
                              const ordered_json &data = r::objectOrEmpty(answer, "data");
                              SoftDeleteResult result;
                              const ordered_json &id = r::field(data, "id");
                              // The requested id stands in when the answer has none or an
                              // unreadable one: deleting ad 42 with a null "id" still gives 42.
                              result.id = id.is_null() ? adId
                                                       : r::wholeNumber(ordered_json(r::textForm(id).toStdString()))
                                                             .value_or(adId);
                              // A missing or blank time leaves `deletedAt` unset and does not make
                              // the deletion a failure.
                              const QString deletedAt = r::textForm(r::field(data, "deleted_at")).trimmed();
                              if (!deletedAt.isEmpty())
                                  result.deletedAt = deletedAt;
                              return result;
                          },
                          context, std::move(done));
}

}  // namespace velmora::follows
