/*
 * Turns each call of the ads module into a REST request and its JSON answer into records. A fetch
 * first looks for a fresh cached value where it keeps one; otherwise it builds a path and hands it
 * to request(), which reads the token, sends, and runs the fetch's reader on the answer. The
 * readers also store side values and cache entries in members, so the order of the steps inside a
 * reader decides what survives when a later step throws. Both the cached and the network route end
 * in a guarded callback.
 */
#include "ads_repository.h"

#include "ads_query_encoding.h"
#include "core/auth/session_watch.h"
#include "modules/ads/models/ads_reading.h"

#include <QPointer>
#include <QTimer>

namespace velmora::ads {

using nlohmann::ordered_json;
namespace r = reading;

namespace {

// getEndpoint() spells these paths out again in its own table, so a changed path has to be changed
// in both places.
const QString kIndexPath = QStringLiteral("frontend/ads/index");
const QString kCategoriesPath = QStringLiteral("frontend/ads/categories");
const QString kCategoriesFlatPath = QStringLiteral("frontend/ads/categories/flat");
const QString kCategoryFilterPath = QStringLiteral("frontend/ads/categories/filter");
const QString kLocationsFlatPath = QStringLiteral("frontend/locations/flat");

// Shown as the category sheet's root crumb when the answer names none.
const QString kDefaultCategoriesRootName = QStringLiteral("انتخاب دسته‌بندی");
// Replaces only an absent or null root name; an empty text from the service is kept.
const QString kDefaultLocationsRootName = QStringLiteral("انتخاب شهر");

// Used by checkEnvelope() when a refusal carries no message of its own.
const QString kFilterFieldError = QStringLiteral("خطا در دریافت فیلتر");
const QString kAdDetailsError = QStringLiteral("خطا در دریافت آگهی");
const QString kLikeError = QStringLiteral("خطا در ثبت لایک");
const QString kBookmarkError = QStringLiteral("خطا در ذخیره آگهی (بوکمارک)");

// An answer key that must be a whole number when present.
std::optional<qint64> integerOrAbsent(const ordered_json &answer, const char *key)
{
    const ordered_json &value = r::field(answer, key);
    if (value.is_null())
        return std::nullopt;
    // There is no conversion: 5 is accepted, while 5.0 and "5" both throw.
    if (!value.is_number_integer())
        throw r::typeError(key, "an integer", value);
    return value.get<qint64>();
}

// An answer key that must be a text when present.
std::optional<QString> textOrAbsent(const ordered_json &answer, const char *key)
{
    const ordered_json &value = r::field(answer, key);
    if (value.is_null())
        return std::nullopt;
    if (!value.is_string())
        throw r::typeError(key, "a text", value);
    return QString::fromStdString(value.get<std::string>());
}

// The items of "data" (a list, or nothing when absent), each an object read by `Record`.
template <typename Record>
QList<Record> dataList(const ordered_json &answer)
{
    return r::recordList<Record>(answer, "data");
}

// A refusal wrapped in a 2xx answer: "succeed" is the boolean false. Only the requests of
// one record (a filter definition, an ad, a toggle) look for it.
void checkEnvelope(const ordered_json &answer, const QString &fallbackMessage)
{
    const ordered_json &succeed = r::field(answer, "succeed");
    // Only the boolean false is a refusal. An answer without "succeed", or with another kind of
    // value such as 0, passes as a success.
    if (!succeed.is_boolean() || succeed.get<bool>())
        return;
    const ordered_json &message = r::field(answer, "message");
    throw ApiException(message.is_null() ? fallbackMessage : jsonTextForm(message));
}

// The reference points into `answer` or to the static empty object, so it must not outlive the
// answer. The fallback is static because a local one would be gone on return. With it, an absent
// "data" reads like an object without keys.
const ordered_json &dataObject(const ordered_json &answer)
{
    static const ordered_json empty = ordered_json::object();
    const ordered_json *data = r::objectOrNull(answer, "data");
    return data ? *data : empty;
}

bool toggledFlag(const ordered_json &answer, const char *key)
{
    return r::flag(r::field(dataObject(answer), key));
}

// Wraps `done` so it runs only while the caller's context lives.
template <typename T>
AdsRepository::Callback<T> guarded(QObject *context, AdsRepository::Callback<T> done)
{
    // A null context means no guard at all, while a context that was destroyed drops the result.
    // The QPointer is null in both cases, so hasContext records which one it is.
    return [guard = QPointer<QObject>(context), hasContext = context != nullptr,
            done = std::move(done)](const ApiResultOf<T> &result) {
        if (hasContext && !guard)
            return;
        if (done)
            done(result);
    };
}

}  // namespace

AdsRepository::AdsRepository(ApiService api, engine::BinaryMessenger *messenger, Clock clock,
                             QObject *parent)
    : QObject(parent), m_api(std::move(api)), m_secureStore(messenger), m_clock(std::move(clock))
{
}

QDateTime AdsRepository::now() const
{
    // An empty clock, the constructor's default, falls back to the system's local time.
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

bool AdsRepository::isFresh(const QDateTime &loadedAt) const
{
    // The age is compared in milliseconds: 21600 s is 21,600,000 ms, and an entry of exactly that
    // age is already stale.
    return loadedAt.msecsTo(now()) < kCacheTtlSeconds * 1000;
}

// ---- Paths ----------------------------------------------------------------------------------

QString AdsRepository::getEndpoint(const QString &name, std::optional<qint64> id)
{
    struct Endpoint
    {
        const char *name;
        const char *path;
        bool needsId;
    };
    // Paths that need an id end in a slash because the number is appended directly: "show" with 42
    // gives "frontend/ads/show/42". An id passed for one of the others is ignored.
    static const Endpoint kEndpoints[] = {
        {"index", "frontend/ads/index", false},
        {"show", "frontend/ads/show/", true},
        {"store", "frontend/ads/store", false},
        {"update", "frontend/ads/update/", true},
        {"destroy", "frontend/ads/destroy/", true},
        {"categories", "frontend/ads/categories", false},
        {"categories_flat", "frontend/ads/categories/flat", false},
        {"category_filter", "frontend/ads/categories/filter", false},
        {"locations_flat", "frontend/locations/flat", false},
        {"like", "frontend/ads/like/", true},
        {"bookmark", "frontend/ads/bookmark/", true},
    };
    for (const Endpoint &endpoint : kEndpoints) {
        if (name != QLatin1String(endpoint.name))
            continue;
        if (!endpoint.needsId)
            return QLatin1String(endpoint.path);
        if (!id)
            throw ApiException(QStringLiteral("id is required"));
        return QLatin1String(endpoint.path) + QString::number(*id);
    }
    throw ApiException(QStringLiteral("Unknown endpoint: ") + name);
}

QString AdsRepository::appendApiToken(const QString &path, const QString &token)
{
    // The token rides in the query, so it is encoded like every other outside value.
    return path + (path.contains(u'?') ? u'&' : u'?') + QStringLiteral("api_token=")
           + encodeQueryComponent(token);
}

// Appends "&name=value" pairs, so `path` must already hold its "?" and a first parameter;
// fetchAds() sees to that with "?page=". Pairs follow the key order of `filters`, which
// ordered_json keeps as inserted.
void AdsRepository::appendFilterParams(QString &path, const ordered_json &filters)
{
    if (!filters.is_object())
        return;
    auto append = [&path](const QString &name, const QString &value) {
        // The brackets in the name are encoded as well: "filter[price][min]" goes out as
        // "filter%5Bprice%5D%5Bmin%5D".
        path += u'&' + encodeQueryComponent(name) + u'=' + encodeQueryComponent(value);
    };
    for (auto it = filters.begin(); it != filters.end(); ++it) {
        const QString key = QString::fromStdString(it.key()).trimmed();
        const ordered_json &value = it.value();
        if (key.isEmpty() || value.is_null())
            continue;
        const QString name = QStringLiteral("filter[") + key + u']';
        if (value.is_object()) {
            // "min" goes before "max" whatever their order in the object, and either may be
            // missing. Other keys of the object are not sent.
            for (const char *bound : {"min", "max"}) {
                const ordered_json &limit = r::field(value, bound);
                if (limit.is_null() || jsonTextForm(limit).trimmed().isEmpty())
                    continue;
                // A bound goes as its text form; only the test for blankness trims it.
                append(name + u'[' + QLatin1String(bound) + u']', jsonTextForm(limit));
            }
        } else if (value.is_array()) {
            // Each item repeats the same "filter[key][]" name. Null and blank items are skipped,
            // so a list of nothing but these sends no parameter.
            for (const ordered_json &item : value) {
                const QString text = item.is_null() ? QString() : jsonTextForm(item).trimmed();
                if (!text.isEmpty())
                    append(name + QStringLiteral("[]"), text);
            }
        } else {
            const QString text = jsonTextForm(value).trimmed();
            if (!text.isEmpty())
                append(name, text);
        }
    }
}

// ---- Plumbing -------------------------------------------------------------------------------

void AdsRepository::getStoredApiToken(std::function<void(const ApiResultOf<QString> &)> send)
{
    // A guest's failed read is no failure: the request goes out with an empty token and the
    // service decides. A signed-in user's request does not go out as a guest's.
    SessionWatch::readToken(m_secureStore, this,
                            [send = std::move(send)](const SessionWatch::TokenResult &stored) {
                                if (!stored.ok())
                                    return send(stored.error());
                                send(stored.value().value_or(QString()));
                            });
}

// The body is defined here and not in the header, so this template and deliverCached() can only be
// instantiated from this file. The steps are: read the token, send, read the answer, deliver. A
// failure at one step goes to `deliver` and skips the rest.
template <typename T>
void AdsRepository::request(bool post, const QString &path, QObject *context, Callback<T> done,
                            std::function<T(const ordered_json &)> read)
{
    // Only the delivery is tied to the caller's context. The request itself runs with the
    // repository as its context, so `read` still updates the members and caches after the caller
    // is gone.
    Callback<T> deliver = guarded<T>(context, std::move(done));
    getStoredApiToken([this, post, path, deliver = std::move(deliver),
                       read = std::move(read)](const ApiResultOf<QString> &stored) {
        if (!stored.ok())
            return deliver(stored.error());
        const QString &token = stored.value();
        auto onAnswer = [deliver, read](const ApiResult &answer) {
            if (!answer.ok())
                return deliver(answer.error());
            // The result is built inside the try block and delivered after it. If `deliver` ran
            // inside, an exception thrown by the caller's callback would be caught here and
            // reported to that callback a second time.
            std::optional<ApiResultOf<T>> result;
            try {
                result.emplace(read(answer.value()));
            } catch (const ApiException &error) {
                result.emplace(error);
            } catch (const nlohmann::json::exception &error) {
                // A JSON library error raised while reading means a value of an unexpected kind,
                // so it is reported as a Type error and does not escape into the event loop.
                result.emplace(ApiException(QString::fromUtf8(error.what()),
                                            ApiException::Kind::Type));
            }
            deliver(*result);
        };
        const QString address = appendApiToken(path, token);
        // The POST body is an empty object because the path already names the ad; the two toggles
        // are the only POST requests.
        if (post)
            m_api.post(address, ordered_json::object(), this, std::move(onAnswer));
        else
            m_api.get(address, this, std::move(onAnswer));
    });
}

template <typename T>
void AdsRepository::deliverCached(T value, QObject *context, Callback<T> done)
{
    // A cached answer still arrives on a later turn, like one from the network.
    QTimer::singleShot(0, this,
                       [deliver = guarded<T>(context, std::move(done)),
                        value = std::move(value)]() { deliver(value); });
}

// ---- Requests -------------------------------------------------------------------------------

void AdsRepository::fetchAds(int page, std::optional<qint64> categoryId, qint64 locationId,
                             const std::optional<QString> &searchText,
                             std::optional<qint64> userId,
                             const std::optional<ordered_json> &filters, QObject *context,
                             Callback<QList<AdModel>> done)
{
    // Page 2 in location 7 with nothing else set gives
    // "frontend/ads/index?page=2&per_page=15&location_id=7". The location is sent on every call,
    // the other conditions only when they are given.
    QString path = kIndexPath + QStringLiteral("?page=") + QString::number(page)
                   + QStringLiteral("&per_page=") + QString::number(kPageSize);
    // Not trimmed: only the empty text means no search.
    if (searchText && !searchText->isEmpty())
        path += QStringLiteral("&q=") + encodeQueryComponent(*searchText);
    if (categoryId)
        path += QStringLiteral("&category_id=") + QString::number(*categoryId);
    path += QStringLiteral("&location_id=") + QString::number(locationId);
    if (userId)
        path += QStringLiteral("&user_id=") + QString::number(*userId);
    if (filters && filters->is_object() && !filters->empty())
        appendFilterParams(path, *filters);

    request<QList<AdModel>>(false, path, context, std::move(done),
                            [this](const ordered_json &answer) {
                                // An answer that ended the session is the refusal an HTTP 401
                                // is, not an empty page.
                                if (answerRefusesSession(answer))
                                    throw ApiException(QStringLiteral("API Error: 401 - ") + jsonTextForm(answer),
                                                       ApiException::Kind::Http, 401);
                                r::listOrNull(answer, "data");  // its kind is tested first
                                const ordered_json *pagination =
                                    r::objectOrNull(answer, "pagination");
                                // An answer without pagination clears the previous one. This
                                // happens before the ads are read, so if reading an ad fails, the
                                // request fails but the new pagination stays.
                                m_pagination = pagination ? std::optional(*pagination)
                                                          : std::nullopt;
                                return dataList<AdModel>(answer);
                            });
}

void AdsRepository::fetchCategories(bool includeCategories, std::optional<qint64> parentId,
                                    QObject *context, Callback<QList<CategoryModel>> done)
{
    QString path = kCategoriesPath;
    if (parentId)
        path += QStringLiteral("?parent_id=") + QString::number(*parentId);
    // The separator depends on whether a parent was added:
    // "?parent_id=12&include_categories=true", or just "?include_categories=true" for the call
    // without a parent.
    path += (path.contains(u'?') ? u'&' : u'?') + QStringLiteral("include_categories=")
            + (includeCategories ? QStringLiteral("true") : QStringLiteral("false"));

    request<QList<CategoryModel>>(
        false, path, context, std::move(done), [this](const ordered_json &answer) {
            // Read before any member is assigned, so a "data" that cannot be read leaves the
            // remembered values of the previous level untouched.
            QList<CategoryModel> categories = dataList<CategoryModel>(answer);
            // Each value is kept as soon as it is read; a later key of the wrong kind fails
            // the request but leaves the earlier ones.
            m_parentId = integerOrAbsent(answer, "parent_id");
            m_canBack = r::flag(r::field(answer, "can_back"));
            m_showAll = r::flag(r::field(answer, "show_all"));
            m_backTo = integerOrAbsent(answer, "back_to");
            m_filters = r::recordList<AdFilterModel>(answer, "filters");
            m_breadcrumbs = r::recordList<CategoryBreadcrumb>(answer, "breadcrumbs");
            return categories;
        });
}

void AdsRepository::fetchCategoriesFlat(QObject *context, Callback<QList<CategoryFlatModel>> done)
{
    // An empty tree is never reused: the next call asks again.
    if (!m_categoriesFlat.isEmpty() && m_categoriesFlatLoadedAt
        && isFresh(*m_categoriesFlatLoadedAt)) {
        return deliverCached(m_categoriesFlat, context, std::move(done));
    }
    // The root id and name are remembered together with the tree. Reusing the cached tree above
    // changes none of them, so they still belong to it.
    request<QList<CategoryFlatModel>>(
        false, kCategoriesFlatPath, context, std::move(done), [this](const ordered_json &answer) {
            m_categoriesFlat = dataList<CategoryFlatModel>(answer);
            m_categoriesFlatRootId = integerOrAbsent(answer, "root_id");
            m_categoriesFlatRootName =
                textOrAbsent(answer, "root_name").value_or(kDefaultCategoriesRootName);
            textOrAbsent(answer, "version");  // checked, not used
            // Set last, so a tree whose answer failed after it was stored is not reused.
            m_categoriesFlatLoadedAt = now();
            return m_categoriesFlat;
        });
}

void AdsRepository::fetchLocationsFlat(int depth, QObject *context,
                                       Callback<QList<LocationFlatModel>> done)
{
    // Each depth has its own entry, so depth 2 is kept under "p_root_d_2" and never answers a call
    // for depth 3.
    const QString key = QStringLiteral("p_root_d_") + QString::number(depth);
    // A cached depth (an empty one too) leaves the roots of the last network answer as
    // they are, whatever its depth.
    if (m_locationsCache.contains(key) && m_locationsLoadedAt.contains(key)
        && isFresh(m_locationsLoadedAt.value(key))) {
        return deliverCached(m_locationsCache.value(key), context, std::move(done));
    }
    const QString path = kLocationsFlatPath + QStringLiteral("?depth=") + QString::number(depth);
    request<QList<LocationFlatModel>>(
        false, path, context, std::move(done), [this, key](const ordered_json &answer) {
            QList<LocationFlatModel> locations = dataList<LocationFlatModel>(answer);
            m_locationsCache.insert(key, locations);
            // Stamped when the answer is read, not when the request was sent, so a slow answer
            // still gets its full lifetime.
            m_locationsLoadedAt.insert(key, now());
            m_locationsRootId = integerOrAbsent(answer, "root_id");
            m_locationsRootName =
                textOrAbsent(answer, "root_name").value_or(kDefaultLocationsRootName);
            return locations;
        });
}

void AdsRepository::fetchCategoryFilterField(qint64 filterId, QObject *context,
                                             Callback<AdCategoryFilterFieldModel> done)
{
    // The definition and its load time sit in two hashes under the same filter id, and an entry
    // counts only when both are present. New code that stores or removes one has to do the same
    // with the other.
    if (m_filterFieldCache.contains(filterId) && m_filterFieldLoadedAt.contains(filterId)
        && isFresh(m_filterFieldLoadedAt.value(filterId))) {
        return deliverCached(m_filterFieldCache.value(filterId), context, std::move(done));
    }
    const QString path = kCategoryFilterPath + QStringLiteral("?attr_category_filter_id=")
                         + QString::number(filterId);
    request<AdCategoryFilterFieldModel>(
        false, path, context, std::move(done), [this, filterId](const ordered_json &answer) {
            // Checked before anything is stored: a refusal throws here, so it is never cached and
            // the next call asks the service again.
            checkEnvelope(answer, kFilterFieldError);
            AdCategoryFilterFieldModel field =
                AdCategoryFilterFieldModel::fromJson(dataObject(answer));
            m_filterFieldCache.insert(filterId, field);
            m_filterFieldLoadedAt.insert(filterId, now());
            return field;
        });
}

void AdsRepository::fetchAdDetails(qint64 adId, QObject *context, Callback<AdDetails> done)
{
    // Nothing is cached or remembered for a single ad, so each call goes to the network and the
    // reader needs no access to the repository.
    request<AdDetails>(false, getEndpoint(QStringLiteral("show"), adId), context,
                       std::move(done), [](const ordered_json &answer) {
                           checkEnvelope(answer, kAdDetailsError);
                           return AdDetails::fromJson(dataObject(answer));
                       });
}

void AdsRepository::toggleLike(qint64 adId, QObject *context, Callback<bool> done)
{
    // The request does not say which state is wanted; the service flips the current one. Sending
    // it twice therefore undoes the first, and callers should show the returned flag instead of
    // assuming the new state.
    request<bool>(true, getEndpoint(QStringLiteral("like"), adId), context, std::move(done),
                  [](const ordered_json &answer) {
                      checkEnvelope(answer, kLikeError);
                      return toggledFlag(answer, "liked");
                  });
}

void AdsRepository::toggleBookmark(qint64 adId, QObject *context, Callback<bool> done)
{
    request<bool>(true, getEndpoint(QStringLiteral("bookmark"), adId), context, std::move(done),
                  [](const ordered_json &answer) {
                      checkEnvelope(answer, kBookmarkError);
                      // The flag is read from the "data" object. When that object is absent, it is
                      // read as a missing key of the empty object.
                      return toggledFlag(answer, "bookmarked");
                  });
}

}  // namespace velmora::ads
