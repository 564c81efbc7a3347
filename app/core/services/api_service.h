#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <nlohmann/json.hpp>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <utility>
#include <variant>

namespace velmora {

// The one error type of the application's own code. Its text form, which views show or
// search, is "Exception: " + message. `status()` is the HTTP status of the answer that
// caused it, 0 when no answer arrived or the failure is not about an answer.
class ApiException : public std::exception
{
public:
    enum class Kind {
        General,    // any failure a module raises itself
        Http,       // an answer with a status outside 200..299
        NonJson,    // a 2xx answer that is not a JSON object
        Transport,  // no answer: connection, name lookup, certificate, time-out, redirect
        Format,     // the request address does not parse or is not allowed
        Decoding,   // answer bytes invalid in the answer's charset
        Type,       // an answer field of the wrong JSON kind
        File,       // the file to upload cannot be read
    };

    explicit ApiException(QString message, Kind kind = Kind::General, int status = 0);

    const QString &message() const { return m_message; }
    QString toString() const { return QStringLiteral("Exception: ") + m_message; }
    Kind kind() const { return m_kind; }
    int status() const { return m_status; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    Kind m_kind;
    int m_status;
    QByteArray m_what;
};

// The outcome of an asynchronous call: a value or an ApiException.
template <typename T>
class ApiResultOf
{
public:
    ApiResultOf(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    ApiResultOf(ApiException error) : m_state(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    // Only when ok().
    const T &value() const { return std::get<0>(m_state); }
    T &value() { return std::get<0>(m_state); }
    // Only when !ok().
    const ApiException &error() const { return std::get<1>(m_state); }

    // The value, or the error thrown; for code that prefers try/catch.
    const T &valueOrThrow() const
    {
        if (!ok())
            throw error();
        return value();
    }

private:
    std::variant<T, ApiException> m_state;
};

using ApiResult = ApiResultOf<nlohmann::ordered_json>;
using ApiCallback = std::function<void(const ApiResult &result)>;

// Upper bounds of one request without progress; running out ends in a transport error.
struct ApiTimeouts
{
    std::chrono::milliseconds transfer{30000};
    std::chrono::milliseconds multipart{120000};
};

// The REST client. A small value: copy it freely; copies share no state of their own. All
// requests go through one network client per thread (kept-alive connections reused, no
// cookies, no cache) and run on the calling (UI) thread. The callback runs on a later turn of the event loop, exactly once, and only
// while `context` is alive: a request whose context is destroyed is aborted and its callback
// dropped. The client logs nothing.
//
// Addresses: baseUrl + path, nothing added between them (callers append their own query).
// Plain http is refused except for loopback hosts; https keeps the normal certificate
// checks; redirects are followed only within the same origin.
class ApiService
{
public:
    using Fields = QList<std::pair<QString, QString>>;

    explicit ApiService(QString baseUrl, ApiTimeouts timeouts = {});

    const QString &baseUrl() const { return m_baseUrl; }
    const ApiTimeouts &timeouts() const { return m_timeouts; }
    void setTimeouts(const ApiTimeouts &timeouts) { m_timeouts = timeouts; }

    // GET with "Accept: application/json".
    void get(const QString &path, QObject *context, ApiCallback callback) const;
    // POST of `body` as UTF-8 JSON text, keys in the object's order.
    void post(const QString &path, const nlohmann::ordered_json &body, QObject *context,
              ApiCallback callback) const;
    // multipart/form-data POST: the text `fields` in order, then the file streamed from disk
    // as part `fieldName` (file name = last path segment, application/octet-stream).
    void postMultipart(const QString &path, const QString &filePath, const QString &fieldName,
                       const Fields &fields, QObject *context, ApiCallback callback) const;

private:
    QString m_baseUrl;
    ApiTimeouts m_timeouts;
};

// Text form of a JSON value as it stands inside "API Error" messages and other texts that
// modules search: objects as "{key: value, ...}" in the answer's order, lists as
// "[a, b]", texts bare, null as "null", whole numbers in decimal, fractions in their
// shortest round-trip form keeping ".0" ("2.0").
QString jsonTextForm(const nlohmann::ordered_json &value);

// The answer rule, applied to a received answer. `contentType` is the raw Content-Type
// header value (empty when absent). Exposed for callers that receive answers otherwise.
ApiResult processApiResponse(int status, const QByteArray &contentType, const QByteArray &body);

}  // namespace velmora
