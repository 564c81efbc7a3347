/*
 * Turns support operations into authenticated HTTP calls and their JSON answers into models. An
 * operation builds a path or body and hands it to request(), which looks up a token, appends it to
 * the query and calls the API service. Transport failures are remapped to displayable text on the
 * way back; successful answers go through deliver(), which checks the "succeed" flag before the
 * operation's reader runs. Both routes end in the caller's callback as a value or an ApiException.
 * The instance members are just the service and the two stores, so calls share no state and need
 * no order.
 */
#include "support_repository.h"

#include "core/app_config.h"
#include "core/auth/session_watch.h"
#include "modules/support/models/support_reading.h"

#include <QPointer>
#include <QRegularExpression>

namespace velmora::support {

using nlohmann::ordered_json;
namespace r = reading;

const QString SupportRepository::kLoginRequired = QStringLiteral("لطفاً ابتدا وارد حساب کاربری شوید.");

namespace {

// The login message without its closing full stop, so a text matches with or without it.
// kLoginRequired contains this stem, which is why mapping an already mapped message gives
// kLoginRequired again.
const QString kLoginRequiredStem = QStringLiteral("لطفاً ابتدا وارد حساب کاربری شوید");
// Shown when a failure text holds "{" or "[" but no message can be picked out of it.
const QString kServerError = QStringLiteral("خطا در دریافت اطلاعات از سرور.");
// This and the next three are per-operation fallbacks, used when an answer reports "succeed" false
// without a message.
const QString kListError = QStringLiteral("خطا در دریافت لیست گفتگوها");
const QString kShowError = QStringLiteral("خطا در دریافت جزئیات گفتگو");
const QString kCreateError = QStringLiteral("خطا در ایجاد تیکت/گفتگو");
const QString kSendError = QStringLiteral("خطا در ارسال پیام");

// Older builds kept the token in the preferences under one of these names.
const QStringList kPreferenceTokenKeys = {QStringLiteral("api_token"), QStringLiteral("token"),
                                          QStringLiteral("auth_api_token")};

// Runs `done` only while the caller's context lives (a null context never expires).
template <typename T>
SupportRepository::Callback<T> bound(QObject *context, SupportRepository::Callback<T> done)
{
    // QPointer turns null when its object is destroyed, and it is also null when built from
    // nullptr. hasContext records which case applies, so a call made without a context still gets
    // its result.
    return [guard = QPointer<QObject>(context), hasContext = context != nullptr,
            done = std::move(done)](const ApiResultOf<T> &result) {
        // An empty `done` is dropped here too, since calling an empty std::function throws.
        if ((hasContext && !guard) || !done)
            return;
        done(result);
    };
}

// Reads an answer into T on the repository's turn; a failed check or reading fails the call.
template <typename T>
void deliver(const ApiResult &result, const QString &fallback,
             const std::function<T(const ordered_json &)> &read,
             const SupportRepository::Callback<T> &done)
{
    // Errors arriving here were already mapped by request() and pass through unchanged.
    if (!result.ok()) {
        done(result.error());
        return;
    }
    try {
        // Checked before reading: a refused answer may carry no "data", and the reader would then
        // report a malformed answer in place of the server's own message.
        SupportRepository::throwIfFailed(result.value(), fallback);
        done(read(result.value()));
    } catch (const ApiException &error) {
        done(error);
    }
}

// The part of a successful answer that all four operations read their results from.
const ordered_json &dataObject(const ordered_json &answer)
{
    return r::requiredObject(answer, "data");
}

}  // namespace

SupportRepository::SupportRepository(QObject *parent)
    : SupportRepository(ApiService(AppConfig::apiBase()), platform::messenger(), parent)
{
}

// Both stores talk through the same messenger; the token lookup may consult one after the other.
SupportRepository::SupportRepository(ApiService api, engine::BinaryMessenger *messenger, QObject *parent)
    : QObject(parent), m_api(std::move(api)), m_storage(messenger), m_preferences(messenger)
{
}

// ---- Paths ----------------------------------------------------------------------------------

QString SupportRepository::getEndpoint(const QString &name, std::optional<qint64> id)
{
    if (name == QLatin1String("supports_index"))
        return QStringLiteral("frontend/supports/index");
    // The one endpoint whose path carries the id: 42 gives "frontend/supports/show/42". For the
    // other names a passed id is ignored.
    if (name == QLatin1String("supports_show")) {
        if (!id)
            throw ApiException(QStringLiteral("id is required"));
        return QStringLiteral("frontend/supports/show/") + QString::number(*id);
    }
    if (name == QLatin1String("supports_store"))
        return QStringLiteral("frontend/supports/store");
    if (name == QLatin1String("chats_index"))
        return QStringLiteral("frontend/chats/index");
    if (name == QLatin1String("chats_store"))
        return QStringLiteral("frontend/chats/store");
    throw ApiException(QStringLiteral("Unknown endpoint: ") + name);
}

// Works on UTF-8 bytes, not characters, so one non-ASCII letter becomes several escapes: "a b/é"
// gives "a+b%2F%C3%A9".
QString SupportRepository::encodeQueryComponent(const QString &text)
{
    static const char kHex[] = "0123456789ABCDEF";
    QString encoded;
    for (const char byte : text.toUtf8()) {
        // Plain char may be signed; without the cast a byte from 0x80 up could be negative and c
        // >> 4 would index before kHex.
        const auto c = static_cast<unsigned char>(byte);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'
            || c == '.' || c == '_' || c == '~') {
            encoded.append(QChar(c));
        } else if (c == ' ') {
            encoded.append(u'+');
        } else {
            encoded.append(u'%');
            encoded.append(QChar(kHex[c >> 4]));
            encoded.append(QChar(kHex[c & 0x0F]));
        }
    }
    return encoded;
}

// ---- Failures -------------------------------------------------------------------------------

bool SupportRepository::looksLikeUnauthorized(const QString &text)
{
    // Lower-casing makes the Latin patterns case-insensitive. "401" alone is not enough, because
    // the number could be part of an id or a count; it must come with "api error" or in one of the
    // status forms.
    const QString lower = text.toLower();
    return (lower.contains(QLatin1String("api error")) && lower.contains(QLatin1String("401")))
           || lower.contains(QLatin1String("status: 401"))
           || lower.contains(QLatin1String("\"status\": 401"))
           || lower.contains(QLatin1String("unauthorized")) || text.contains(kLoginRequiredStem);
}

QString SupportRepository::mapFailureText(const QString &failureText)
{
    // Tested first, so an authorisation failure gives the login message even when the text also
    // carries a message of its own.
    if (looksLikeUnauthorized(failureText))
        return kLoginRequired;
    // Without a brace or bracket there is no JSON to search, so the text itself is the message,
    // less its prefix: "Exception: no route" becomes "no route". The longer prefix is tried first,
    // and the counts 11 and 10 are the prefix lengths.
    if (!failureText.contains(u'{') && !failureText.contains(u'[')) {
        QString rest = failureText;
        if (rest.startsWith(QLatin1String("Exception: ")))
            rest.remove(0, 11);
        else if (rest.startsWith(QLatin1String("Exception:")))
            rest.remove(0, 10);
        return rest.trimmed();
    }
    // JSON form: {"message": "Closed"} gives "Closed".
    static const QRegularExpression quoted(QStringLiteral("\"message\"\\s*:\\s*\"([^\"]*)\""));
    if (const auto match = quoted.match(failureText); match.hasMatch())
        return match.captured(1).trimmed();
    // Unquoted form, read up to the next comma or closing brace: {message: Not found, code: 4}
    // gives "Not found". A blank capture falls through to the general server error.
    static const QRegularExpression bare(QStringLiteral("message:\\s*([^,}]+)"));
    if (const auto match = bare.match(failureText); match.hasMatch()) {
        const QString message = match.captured(1).trimmed();
        if (!message.isEmpty())
            return message;
    }
    return kServerError;
}

void SupportRepository::throwIfFailed(const ordered_json &answer, const QString &fallback)
{
    // Only a boolean false is a refusal; an answer with no such flag, or with one of another kind,
    // passes as a success.
    const ordered_json &succeed = r::field(answer, "succeed");
    if (!succeed.is_boolean() || succeed.get<bool>())
        return;
    // The status is compared as text, with null read as empty. {"succeed": false, "status": 401}
    // ends in the login message, while {"succeed": false} alone ends in `fallback`.
    const ordered_json &status = r::field(answer, "status");
    const ordered_json &message = r::field(answer, "message");
    const QString statusText = status.is_null() ? QString() : jsonTextForm(status);
    // The whole answer is searched, so authorisation wording counts in any field. The thrown
    // status is 401 even if the answer named another one, which lets callers recognise the case by
    // number.
    if (statusText == QLatin1String("401") || looksLikeUnauthorized(jsonTextForm(answer)))
        throw ApiException(kLoginRequired, ApiException::Kind::General, 401);
    throw ApiException(message.is_null() ? fallback : jsonTextForm(message));
}

// ---- Plumbing -------------------------------------------------------------------------------

void SupportRepository::getStoredApiToken(std::function<void(const ApiResultOf<QString> &)> done)
{
    // A failing preferences read ends the lookup with no token; so does a failing secure-store
    // read for a guest, while for a signed-in session it is a failure (SessionWatch).
    auto fromSecureStore = [this, done]() {
        // A store without a token yields an empty string, which request() turns into the login
        // failure; a failed read is passed on as an error.
        SessionWatch::readToken(m_storage, this, [done](const SessionWatch::TokenResult &stored) {
            if (!stored.ok())
                return done(stored.error());
            done(stored.value().value_or(QString()));
        });
    };
    // Without a session no token is looked up at all, not even an older one left in the
    // preferences.
    if (SessionWatch::instance()->holdsNoSession())
        return fromSecureStore();
    // The preference reads are asynchronous, so the loop over the keys is a function that calls
    // itself from each answer. It captures itself weakly, since a strong capture would be a cycle
    // that never frees it; the pending read's callback holds the strong reference that keeps it
    // alive until the store answers.
    auto step = std::make_shared<std::function<void(int)>>();
    *step = [this, done, fromSecureStore, weakStep = std::weak_ptr(step)](int index) {
        // No key held a value, so the secure store is the last resort.
        if (index >= kPreferenceTokenKeys.size()) {
            fromSecureStore();
            return;
        }
        m_preferences.getString(
            kPreferenceTokenKeys.at(index), this,
            [done, fromSecureStore, step = weakStep.lock(), index](
                const platform::PlatformResult<std::optional<QString>> &stored) {
                if (!stored.ok) {
                    done(QString());
                    return;
                }
                // Only an unset key moves on to the next one.
                if (!stored.value) {
                    (*step)(index + 1);
                    return;
                }
                // The first key holding a value decides, even an empty one.
                if (stored.value->isEmpty())
                    fromSecureStore();
                else
                    done(*stored.value);
            });
    };
    (*step)(0);
}

// Common path of all operations. The token joins with "&" when the path already has a query, as in
// "index?page=1&api_token=...", and with "?" otherwise, as in "show/42?api_token=...". `body` is
// used only for a POST.
void SupportRepository::request(bool post, const QString &path, const ordered_json &body,
                                QObject *context, std::function<void(const ApiResult &)> done)
{
    // Wraps every outcome, including a failed token lookup, so nothing is parsed or reported once
    // the context is gone.
    auto guarded = [guard = QPointer<QObject>(context), hasContext = context != nullptr,
                    done = std::move(done)](const ApiResult &result) {
        if (hasContext && !guard)
            return;
        done(result);
    };
    getStoredApiToken([this, post, path, body, guarded](const ApiResultOf<QString> &stored) {
        if (!stored.ok()) {
            guarded(stored.error());
            return;
        }
        // Trimming makes a token of blanks count as missing.
        const QString token = stored.value().trimmed();
        if (token.isEmpty()) {
            // Fails before any request, without passing through the failure mapping.
            guarded(ApiException(kLoginRequired, ApiException::Kind::General, 0));
            return;
        }
        // The token is percent-encoded like every other outside value in a query.
        const QString fullPath = path + (path.contains(u'?') ? u'&' : u'?')
                                 + QStringLiteral("api_token=") + encodeQueryComponent(token);
        // Only the message is replaced; kind and status are kept, so callers can still tell
        // failures apart after the mapping.
        auto onAnswer = [guarded](const ApiResult &result) {
            if (result.ok()) {
                guarded(result);
                return;
            }
            const ApiException &error = result.error();
            guarded(ApiException(mapFailureText(error.toString()), error.kind(), error.status()));
        };
        if (post)
            m_api.post(fullPath, body, this, onAnswer);
        else
            m_api.get(fullPath, this, onAnswer);
    });
}

// ---- Operations -----------------------------------------------------------------------------

void SupportRepository::fetchSupports(const QString &format, int page, int perPage,
                                      QObject *context, Callback<PagedItems> done)
{
    // Page 2 of 20 tickets gives "frontend/supports/index?page=2&per_page=20&format=ticket",
    // before the token is added.
    QString path = getEndpoint(QStringLiteral("supports_index")) + QStringLiteral("?page=")
                   + QString::number(page) + QStringLiteral("&per_page=") + QString::number(perPage);
    if (!format.isEmpty() && format != QLatin1String("all"))
        path += QStringLiteral("&format=") + encodeQueryComponent(format);
    request(false, path, {}, context, [done = bound(context, std::move(done))](const ApiResult &result) {
        deliver<PagedItems>(result, kListError,
                            [](const ordered_json &answer) {
                                // Items and pagination are read together: if either fails to read,
                                // the call fails and no partial page is delivered.
                                const ordered_json &data = dataObject(answer);
                                PagedItems paged;
                                paged.items = r::recordList<SupportModel>(data, "items");
                                paged.pagination = PaginationModel::fromJson(r::requiredObject(data, "pagination"));
                                return paged;
                            },
                            done);
    });
}

void SupportRepository::showSupport(qint64 id, QObject *context, Callback<SupportThread> done)
{
    // getEndpoint() throws directly to its caller, not through `done`; a known name with an id
    // given, as here, does not throw.
    request(false, getEndpoint(QStringLiteral("supports_show"), id), {}, context,
            [done = bound(context, std::move(done))](const ApiResult &result) {
                deliver<SupportThread>(result, kShowError,
                                       [](const ordered_json &answer) {
                                           const ordered_json &data = dataObject(answer);
                                           SupportThread thread;
                                           thread.support = SupportModel::fromJson(r::requiredObject(data, "support"));
                                           thread.chats = r::recordList<ChatMessageModel>(data, "chats");
                                           return thread;
                                       },
                                       done);
            });
}

void SupportRepository::createSupport(const QString &format, const QString &message,
                                      const CreateSupportOptions &options, QObject *context,
                                      Callback<SupportModel> done)
{
    // ordered_json keeps insertion order, so the keys are sent in the order set below.
    // toStdString() produces the UTF-8 that the JSON library expects.
    ordered_json body = ordered_json::object();
    body["format"] = format.toStdString();
    body["message"] = message.toStdString();
    // Unset and empty differ: an option set to "" is still sent, as an empty string.
    if (options.name)
        body["name"] = options.name->toStdString();
    if (options.department)
        body["department"] = options.department->toStdString();
    if (options.supportableType)
        body["supportable_type"] = options.supportableType->toStdString();
    // Sent as a JSON string, unlike the numeric "support_id" in sendMessage().
    if (options.supportableId)
        body["supportable_id"] = options.supportableId->toStdString();
    request(true, getEndpoint(QStringLiteral("supports_store")), body, context,
            [done = bound(context, std::move(done))](const ApiResult &result) {
                deliver<SupportModel>(result, kCreateError,
                                      [](const ordered_json &answer) {
                                          return SupportModel::fromJson(
                                              r::requiredObject(dataObject(answer), "support"));
                                      },
                                      done);
            });
}

void SupportRepository::sendMessage(const QString &message, qint64 supportId, QObject *context,
                                    Callback<ChatMessageModel> done)
{
    // The text goes out as given; trimming or refusing a blank one is left to the caller.
    ordered_json body = ordered_json::object();
    body["support_id"] = supportId;
    body["message"] = message.toStdString();
    request(true, getEndpoint(QStringLiteral("chats_store")), body, context,
            [done = bound(context, std::move(done))](const ApiResult &result) {
                // The result is built from the server's "chat" record, not from the text sent, so
                // its id and time are the server's.
                deliver<ChatMessageModel>(result, kSendError,
                                          [](const ordered_json &answer) {
                                              return ChatMessageModel::fromJson(
                                                  r::requiredObject(dataObject(answer), "chat"));
                                          },
                                          done);
            });
}

}  // namespace velmora::support
