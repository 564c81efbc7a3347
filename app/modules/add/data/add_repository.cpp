/*
 * Runs the posting module's service calls along one path: a public method builds its address with
 * getEndpoint and hands request a function that reads the answer. That helper fetches the token,
 * appends it, sends, and turns the answer into a typed result. Readers report a bad answer by
 * throwing, and the exception becomes the error given to the callback. The two tree readers also
 * fill the caches and roots, from which later fetches are answered through deliverLater while the
 * tree is fresh.
 */
#include "add_repository.h"
#include "modules/add/models/add_reading.h"

#include "add_query_encoding.h"
#include "core/auth/session_watch.h"

#include <QPointer>
#include <QTimer>

namespace velmora::add {

const QString AddRepository::kDefaultCategoryRootName = QStringLiteral("انتخاب دسته‌بندی");
const QString AddRepository::kDefaultLocationRootName = QStringLiteral("انتخاب موقعیت");

namespace {

// The one key used in both location hashes, so each holds at most one entry.
const QString kLocationsKey = QStringLiteral("p_root_d_3");

const QString kEditFormInvalid = QStringLiteral("پاسخ نامعتبر از سرور در دریافت فرم ویرایش");
const QString kStoreInvalid = QStringLiteral("پاسخ نامعتبر از سرور در ثبت آگهی");
const QString kUpdateInvalid = QStringLiteral("پاسخ نامعتبر از سرور در ویرایش آگهی");
const QString kUploadInvalid = QStringLiteral("پاسخ نامعتبر از سرور در آپلود فایل موقت");
const QString kUploadFailed = QStringLiteral("خطا در آپلود فایل موقت");

// Returns the exception instead of throwing it, so the `throw` stays visible at the call. A
// "root_id" sent as "5" gives: Unexpected type for "root_id": expected an integer, got string.
ApiException typeError(const char *key, const char *expected, const Json &got)
{
    return ApiException(QStringLiteral("Unexpected type for \"%1\": expected %2, got %3")
                            .arg(QLatin1String(key), QLatin1String(expected),
                                 QLatin1String(got.type_name())),
                        ApiException::Kind::Type);
}

std::optional<qint64> integerOrAbsent(const Json &answer, const char *key)
{
    const Json &value = field(answer, key);
    if (value.is_null())
        return std::nullopt;
    // Strict on purpose of type: 5 passes, while 5.0 and "5" are rejected instead of converted.
    if (!value.is_number_integer())
        throw typeError(key, "an integer", value);
    return value.get<qint64>();
}

// The text counterpart of integerOrAbsent: null means no value, and a number is an error, not
// turned into text.
std::optional<QString> textOrAbsent(const Json &answer, const char *key)
{
    const Json &value = field(answer, key);
    if (value.is_null())
        return std::nullopt;
    if (!value.is_string())
        throw typeError(key, "a text", value);
    return QString::fromStdString(value.get<std::string>());
}

// The tree nodes of "data": every item must be an object.
template <typename Record>
QList<Record> treeNodes(const Json &answer)
{
    QList<Record> nodes;
    const Json &data = field(answer, "data");
    // A null "data" counts as an empty tree, not as a malformed answer.
    if (data.is_null())
        return nodes;
    if (!data.is_array())
        throw typeError("data", "a list", data);
    for (const Json &item : data) {
        // One bad item fails the whole answer; the nodes read so far are dropped, so a partial
        // tree never gets out.
        if (!item.is_object())
            throw typeError("data item", "an object", item);
        nodes.append(Record::fromJson(item));
    }
    return nodes;
}

// The token rides in the query; it is encoded like any outside value, so a token with
// reserved characters cannot change the request.
QString appendApiToken(const QString &path, const QString &token)
{
    // The separator depends on what the path already carries: "frontend/locations/flat?depth=3"
    // goes on with "&api_token=", "frontend/ads/store" with "?api_token=". An empty token still
    // leaves the parameter in place.
    return path + (path.contains(u'?') ? u'&' : u'?') + QStringLiteral("api_token=")
           + encodeQueryValue(token);
}

// For readers that hand the raw answer on: a list or a bare value is valid JSON but becomes a
// failure with the given message.
void requireObject(const Json &answer, const QString &message)
{
    if (!answer.is_object())
        throw ApiException(message);
}

}  // namespace

AddRepository::AddRepository(ApiService api, engine::BinaryMessenger *messenger, Clock clock,
                             QObject *parent)
    : QObject(parent), m_api(std::move(api)), m_secureStore(messenger), m_clock(std::move(clock))
{
}

QDateTime AddRepository::now() const
{
    // The clock is empty by default, and calling an empty std::function throws, hence the fallback
    // to system time.
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

bool AddRepository::isFresh(const QDateTime &loadedAt) const
{
    // The bound is strict: a tree aged exactly 21600 s, or 21600000 ms, is already stale.
    return loadedAt.msecsTo(now()) < kCacheTtlSeconds * 1000;
}

QString AddRepository::getEndpoint(const QString &name, std::optional<qint64> id)
{
    struct Endpoint
    {
        const char *name;
        const char *path;
        bool withId;
    };
    // Paths marked `withId` end in a slash because the id is appended directly.
    static const Endpoint kEndpoints[] = {
        {"categories_flat", "frontend/ads/categories/flat", false},
        {"locations_flat", "frontend/locations/flat", false},
        {"add_create", "frontend/ads/create", false},
        {"add_edit", "frontend/ads/edit", false},
        {"tmp_files_upload", "frontend/tmp_files/upload", false},
        {"tmp_files_destroy", "frontend/tmp_files/destroy/", true},
        {"ads_store", "frontend/ads/store", false},
        {"ads_update", "frontend/ads/update/", true},
    };
    for (const Endpoint &endpoint : kEndpoints) {
        if (name != QLatin1String(endpoint.name))
            continue;
        QString path = QLatin1String(endpoint.path);
        // An id is ignored for entries that take none, and a missing one leaves the bare path.
        // "ads_update" with 7 gives "frontend/ads/update/7".
        if (endpoint.withId && id)
            path += QString::number(*id);
        return path;
    }
    // This throw reaches the direct caller, not a callback, because addresses are built before
    // request is entered. The names passed in this class are all in the table.
    throw ApiException(QStringLiteral("Unknown endpoint: ") + name);
}

// ---- Plumbing -------------------------------------------------------------------------------

template <typename T>
void AddRepository::deliverLater(ApiResultOf<T> result, QObject *context, Callback<T> done)
{
    // The zero timer puts off cached trees and refused ids to a later event loop turn, so callers
    // see the same asynchronous order as with a real request. `hasContext` is kept beside the
    // guard because a null QPointer alone cannot tell a destroyed context from one that was never
    // given. With `this` as the timer's context, destroying the repository drops the delivery.
    QTimer::singleShot(0, this,
                       [guard = QPointer<QObject>(context), hasContext = context != nullptr,
                        result = std::move(result), done = std::move(done)]() {
                           if ((hasContext && !guard) || !done)
                               return;
                           done(result);
                       });
}

template <typename T>
void AddRepository::request(Method method, const QString &path, const Json &body,
                            const QString &filePath, QObject *context, Callback<T> done,
                            std::function<T(const Json &)> read)
{
    // The same guard as in deliverLater, tested at the moment of delivery, since the context may
    // die while the token read or the request is under way.
    auto deliver = [guard = QPointer<QObject>(context), hasContext = context != nullptr,
                    done = std::move(done)](const ApiResultOf<T> &result) {
        if ((hasContext && !guard) || !done)
            return;
        done(result);
    };
    // A guest's failed read of the store is no failure: the request goes out with an empty
    // token and the service decides. A signed-in user's request does not go out as a guest's.
    SessionWatch::readToken(
        m_secureStore, this,
        [this, method, path, body, filePath, deliver = std::move(deliver),
         read = std::move(read)](const SessionWatch::TokenResult &stored) {
            // An error here ends the call before anything is sent.
            if (!stored.ok())
                return deliver(stored.error());
            // No stored token and a blank one both become the empty text.
            const QString token = stored.value().value_or(QString()).trimmed();
            // `deliver` and `read` are captured by copy, because the answer may come after this
            // lambda and its captures are gone.
            auto onAnswer = [deliver, read](const ApiResult &answer) {
                if (!answer.ok())
                    return deliver(answer.error());
                // The result is built inside the try but delivered after it. An exception thrown
                // by the caller's own callback is therefore not mistaken for an unreadable answer,
                // and the callback is not run a second time with an error.
                std::optional<ApiResultOf<T>> result;
                try {
                    result.emplace(read(answer.value()));
                } catch (const ApiException &error) {
                    result.emplace(error);
                } catch (const nlohmann::json::exception &error) {
                    result.emplace(
                        ApiException(QString::fromUtf8(error.what()), ApiException::Kind::Type));
                }
                deliver(*result);
            };
            // Appended only now, when the path already holds its own parameters and the token is
            // known.
            const QString address = appendApiToken(path, token);
            // Only Post uses `body` and only Multipart uses `filePath`; the other calls pass empty
            // values for them.
            switch (method) {
            case Method::Get:
                m_api.get(address, this, std::move(onAnswer));
                break;
            case Method::Post:
                m_api.post(address, body, this, std::move(onAnswer));
                break;
            case Method::Multipart:
                m_api.postMultipart(address, filePath, QStringLiteral("file"), {}, this,
                                    std::move(onAnswer));
                break;
            }
        });
}

// ---- Trees ----------------------------------------------------------------------------------

void AddRepository::fetchCategoriesFlat(bool useCache, QObject *context,
                                        Callback<QList<ads::CategoryFlatModel>> done)
{
    // An empty tree is kept but never served: the next call asks again.
    if (useCache && !m_categoriesCache.isEmpty() && m_categoriesFetchedAt
        && isFresh(*m_categoriesFetchedAt)) {
        // The roots were set by the same answer as this tree, so the root getters still fit it.
        return deliverLater<QList<ads::CategoryFlatModel>>(m_categoriesCache, context,
                                                           std::move(done));
    }
    request<QList<ads::CategoryFlatModel>>(
        Method::Get, getEndpoint(QStringLiteral("categories_flat")), Json(), QString(), context,
        std::move(done), [this](const Json &answer) {
            // Everything is read before anything is kept, so a malformed answer leaves the
            // earlier tree and roots.
            QList<ads::CategoryFlatModel> nodes = treeNodes<ads::CategoryFlatModel>(answer);
            const auto rootId = integerOrAbsent(answer, "root_id");
            const auto rootName = textOrAbsent(answer, "root_name");
            // Read only for its type: a "version" that is neither null nor a text fails the
            // answer, and its value is dropped.
            textOrAbsent(answer, "version");
            m_categoriesCache = nodes;
            m_categoryRootId = rootId;
            // A missing name gets the default, while a missing root id stays empty.
            m_categoryRootName = rootName.value_or(kDefaultCategoryRootName);
            // Age counts from the arrival of the answer, not from the call. A fetch with
            // `useCache` false also gets here, so a forced reload renews the cache for later
            // calls.
            m_categoriesFetchedAt = now();
            return nodes;
        });
}

void AddRepository::fetchLocationsFlat(bool useCache, QObject *context,
                                       Callback<QList<ads::LocationFlatModel>> done)
{
    // Looks for the key instead of a non-empty list, which tells a loaded empty tree from one
    // never loaded.
    if (useCache && m_locationsCache.contains(kLocationsKey)
        && m_locationsFetchedAt.contains(kLocationsKey)
        && isFresh(m_locationsFetchedAt.value(kLocationsKey))) {
        return deliverLater<QList<ads::LocationFlatModel>>(m_locationsCache.value(kLocationsKey),
                                                           context, std::move(done));
    }
    const QString path = getEndpoint(QStringLiteral("locations_flat")) + QStringLiteral("?depth=")
                         + QString::number(kLocationDepth);
    request<QList<ads::LocationFlatModel>>(
        Method::Get, path, Json(), QString(), context, std::move(done),
        [this](const Json &answer) {
            QList<ads::LocationFlatModel> nodes = treeNodes<ads::LocationFlatModel>(answer);
            const auto rootId = integerOrAbsent(answer, "root_id");
            const auto rootName = textOrAbsent(answer, "root_name");
            // Nothing is stored until the three reads above have succeeded, so tree, time and
            // roots change together or not at all.
            m_locationsCache.insert(kLocationsKey, nodes);
            m_locationsFetchedAt.insert(kLocationsKey, now());
            m_locationRootId = rootId;
            m_locationRootName = rootName.value_or(kDefaultLocationRootName);
            return nodes;
        });
}

// ---- Forms ----------------------------------------------------------------------------------

void AddRepository::fetchAddFormSchema(qint64 categoryId, QObject *context,
                                       Callback<AddFormResponse> done)
{
    // A refused id is still reported through the callback, so callers need only one place for
    // errors.
    if (categoryId < 1) {
        return deliverLater<AddFormResponse>(
            ApiException(QStringLiteral("categoryId must be positive")), context,
            std::move(done));
    }
    const QString path = getEndpoint(QStringLiteral("add_create"))
                         + QStringLiteral("?category_id=") + QString::number(categoryId);
    // No object check comes first; the shape is left to fromJson, and an ApiException or JSON
    // exception from it becomes the error result.
    request<AddFormResponse>(Method::Get, path, Json(), QString(), context, std::move(done),
                             [](const Json &answer) { return AddFormResponse::fromJson(answer); });
}

void AddRepository::fetchEditForm(qint64 adId, QObject *context, Callback<Json> done)
{
    if (adId < 1) {
        return deliverLater<Json>(ApiException(QStringLiteral("adId must be positive")), context,
                                  std::move(done));
    }
    const QString path = getEndpoint(QStringLiteral("add_edit")) + QStringLiteral("?ad_id=")
                         + QString::number(adId);
    request<Json>(Method::Get, path, Json(), QString(), context, std::move(done),
                  [](const Json &answer) {
                      // Only the outer shape is checked; the caller has to interpret the fields.
                      requireObject(answer, kEditFormInvalid);
                      return answer;
                  });
}

// ---- Store and update -----------------------------------------------------------------------

void AddRepository::submitAd(const Json &payload, QObject *context, Callback<Json> done)
{
    request<Json>(Method::Post, getEndpoint(QStringLiteral("ads_store")), payload, QString(),
                  context, std::move(done), [](const Json &answer) {
                      // Any object counts as a success at this level, even one in which the
                      // service reports a refusal, so the caller must inspect the answer.
                      requireObject(answer, kStoreInvalid);
                      return answer;
                  });
}

void AddRepository::updateAd(qint64 adId, const Json &payload, QObject *context,
                             Callback<Json> done)
{
    // Without this test an id of 0 would be posted to "frontend/ads/update/0".
    if (adId < 1) {
        return deliverLater<Json>(ApiException(QStringLiteral("adId must be positive")), context,
                                  std::move(done));
    }
    // The id travels in the path here, whereas fetchEditForm sends it as the "ad_id" parameter.
    request<Json>(Method::Post, getEndpoint(QStringLiteral("ads_update"), adId), payload,
                  QString(), context, std::move(done), [](const Json &answer) {
                      requireObject(answer, kUpdateInvalid);
                      return answer;
                  });
}

// ---- Upload ---------------------------------------------------------------------------------

void AddRepository::uploadTmpFile(const QString &filePath, QObject *context,
                                  Callback<TmpFileModel> done)
{
    request<TmpFileModel>(
        Method::Multipart, getEndpoint(QStringLiteral("tmp_files_upload")), Json(), filePath,
        context, std::move(done), [](const Json &answer) {
            requireObject(answer, kUploadInvalid);
            const Json &succeed = field(answer, "succeed");
            // Only the JSON value true is a success; 1 or "true" goes on to the error texts below.
            if (succeed.is_boolean() && succeed.get<bool>()) {
                const Json &data = field(answer, "data");
                // A success without "data" is read as an empty object instead of being reported as
                // a type error.
                if (data.is_null())
                    return TmpFileModel::fromJson(Json::object());
                if (!data.is_object())
                    throw typeError("data", "an object", data);
                return TmpFileModel::fromJson(data);
            }
            const Json &errors = field(answer, "errors");
            const Json &fileErrors = field(errors, "file");
            // The first entry under "file" takes precedence over the general "message", and the
            // fixed text serves when neither is there. Each way out of this part throws, so an
            // upload not marked as succeeded never yields a model.
            if (fileErrors.is_array() && !fileErrors.empty())
                throw ApiException(textForm(fileErrors.front()));
            const Json &message = field(answer, "message");
            throw ApiException(message.is_null() ? kUploadFailed : textForm(message));
        });
}

}  // namespace velmora::add
