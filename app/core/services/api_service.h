#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>

namespace velmora {

// What an answer may cost before it is refused as unreadable. Real answers stay far below.
struct ApiLimits
{
    // Lists and objects inside each other. Reading, copying and writing out JSON recurse once
    // per level, so a deeper text is refused before any of that touches it.
    static constexpr int maxNesting = 128;
    // Bytes of one answer body.
    static constexpr qint64 maxAnswerBytes = 4 * 1024 * 1024;
    // Characters of a failure's message: what a view shows and a debug line writes.
    static constexpr qsizetype maxMessageLength = 2000;
};

// `text` cut to at most `maxLength` characters, marked with "…" where it was cut; a
// surrogate pair is never split.
QString boundedText(const QString &text, qsizetype maxLength = ApiLimits::maxMessageLength);

// Whether the JSON text nests lists and objects no deeper than `maxNesting`. One pass over
// the bytes, without recursion; brackets inside strings do not count.
bool jsonNestingWithin(std::string_view text, int maxNesting = ApiLimits::maxNesting);
// Every JSON text the application reads goes through here: the decoded value, or a
// discarded value when the text is not JSON or nests deeper than ApiLimits::maxNesting.
nlohmann::ordered_json parseJsonText(std::string_view text);

// The one error type of the application's own code. Its text form, which views show or
// search, is "Exception: " + message. `status()` is the HTTP status of the answer that
// caused it, 0 when no answer arrived or the failure is not about an answer.
//
// A technical failure (no answer, an unreadable answer, a field of the wrong kind, a web page
// instead of the service's answer) says so in one Persian text per kind as its message, since
// views show messages; the technical description it was raised with stays in `detail()`. A
// failed connection gets the Persian text of its own kind (refused, closed, too slow, ...)
// from the REST client, through withText. Every message is bounded by
// ApiLimits::maxMessageLength.
class ApiException : public std::exception
{
public:
    enum class Kind {
        General,    // any failure a module raises itself
        Http,       // an answer with a status outside 200..299
        NonJson,    // an answer that cannot be read: not a JSON object, too deep or too large
        Transport,  // no answer: connection, name lookup, certificate, time-out, a redirect
                    // not followed (its status kept)
        Format,     // the request address does not parse or is not allowed
        Decoding,   // answer bytes invalid in the answer's charset
        Type,       // an answer field of the wrong JSON kind
        File,       // the file to upload cannot be read
        ErrorPage,  // a status outside 200..299 with a web page, not the service's answer
    };

    explicit ApiException(QString message, Kind kind = Kind::General, int status = 0);
    // A failure whose user text and technical detail are given apart: a failed connection,
    // whose Persian text names its own kind (refused, closed, too slow, ...).
    static ApiException withText(Kind kind, QString text, QString detail, int status = 0);

    // The Persian message of a technical kind; empty for the kinds whose message is their own.
    static QString technicalText(Kind kind);
    // The message when it speaks to the user (a technical kind's text, a transport failure,
    // a module's own text); empty for an error status, whose message is the "API Error" text
    // that modules search. For screens that add it to their own "could not load" line.
    QString userText() const { return m_kind == Kind::Http ? QString() : m_message; }

    // A failure without an answer that came after the request's body had left, whole or in
    // part (a time-out, a dropped connection): the service may have acted on it, so it must
    // not be sent again blindly. Only requests with a body know it; false otherwise.
    bool mayHaveArrived() const { return m_mayHaveArrived; }
    void setMayHaveArrived(bool value) { m_mayHaveArrived = value; }

    const QString &message() const { return m_message; }
    const QString &detail() const { return m_detail; }
    QString toString() const { return QStringLiteral("Exception: ") + m_message; }
    Kind kind() const { return m_kind; }
    int status() const { return m_status; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QString m_detail;
    Kind m_kind;
    int m_status;
    bool m_mayHaveArrived = false;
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

// Time limits of one request; running out ends in a transport error.
struct ApiTimeouts
{
    // Without progress: a JSON request, and an upload (whose sending may take long).
    std::chrono::milliseconds transfer{30000};
    std::chrono::milliseconds multipart{120000};
    // Overall, from sending a JSON request, or from the last byte of an upload, to the whole
    // answer: an answer that keeps trickling in never restarts it.
    std::chrono::milliseconds deadline{60000};
    // How long a connection stays pooled for reuse after its last answer: below the idle
    // limits of common routers, NATs and load balancers (30 s and more), which forget an idle
    // connection without a word. A request without a body that meets a forgotten connection is
    // sent again on a new one by the network client itself.
    std::chrono::seconds idleConnection{15};
    // How long a quiet connection is trusted for a request that must not be sent twice (a
    // POST: a like, a save, a submission, an upload). A device in between may forget idle
    // connections sooner than the pool lets them go; the request on a forgotten connection is
    // reset, and since it may have reached the service it is not sent again. So such requests
    // have a pool of their own whose connections are let go (by the network client, in whole
    // seconds) a margin before this quiet ends: a request after a longer quiet finds none and
    // goes on a new connection. Once a connection is seen to die under a request after a
    // shorter quiet, the trust shrinks below that.
    //
    // The trade-off: presses a second or so apart (a like, then a save) share a warm
    // connection; a press after a longer pause pays for a new connection (one round trip more,
    // TLS included) rather than risk being lost; the other requests (lists, pages) keep their
    // connections warm for idleConnection, whatever the presses do.
    std::chrono::milliseconds trustedQuiet{2500};

    // The limits of a client made without explicit ones. Tests shorten them.
    static ApiTimeouts &current();
};

// The REST client. A small value: copy it freely; copies share no state of their own. All
// requests go through two network clients per thread (kept-alive connections reused, no
// cookies, no cache): one for the requests that must not be sent twice (POSTs), whose
// connections are kept only as long as ApiTimeouts::trustedQuiet allows, and one for the
// rest. They run on the calling (UI) thread. The callback runs on a later turn of the event
// loop, exactly once, and only while `context` is alive: a request whose context is destroyed
// is aborted and its callback dropped. The client logs nothing.
//
// A request with a body is sent at most once: when its connection closes after the body left,
// it fails (mayHaveArrived) instead of being sent again.
//
// Addresses: baseUrl + path, nothing added between them (callers append their own query).
// Plain http is refused except for loopback hosts; https keeps the normal certificate
// checks; redirects are followed only within the same origin.
class ApiService
{
public:
    using Fields = QList<std::pair<QString, QString>>;

    explicit ApiService(QString baseUrl, ApiTimeouts timeouts = ApiTimeouts::current());

    const QString &baseUrl() const { return m_baseUrl; }
    const ApiTimeouts &timeouts() const { return m_timeouts; }
    void setTimeouts(const ApiTimeouts &timeouts) { m_timeouts = timeouts; }

    // GET with "Accept: application/json".
    void get(const QString &path, QObject *context, ApiCallback callback) const;
    // POST of `body` as UTF-8 JSON text, keys in the object's order.
    void post(const QString &path, const nlohmann::ordered_json &body, QObject *context,
              ApiCallback callback) const;
    // multipart/form-data POST: the text `fields` in order, then the file streamed from disk
    // as part `fieldName` (file name = last path segment, application/octet-stream). The
    // body cannot be rewound, so a closed connection fails the upload rather than sending it
    // twice.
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

// The Content-Disposition value of one multipart/form-data part: the field name and, for a
// file part, its file name, each a quoted string. Exposed for tests and fuzzing.
QByteArray formDataDisposition(const QString &name,
                               const std::optional<QString> &fileName = std::nullopt);

// Told of each answer refusing the session to a request that carried a session token (an
// "api_token" query item, JSON body member or text field), with that token, before the
// request's own callback runs: the service no longer knows that session. A refusal is an HTTP
// 401, or an HTTP success whose JSON object says "status" 401 (a number or its decimal text).
// Process-wide; the session watch sets it.
using ApiRejectionListener = std::function<void(const QString &token)>;
void setApiRejectionListener(ApiRejectionListener listener);

// Whether an HTTP success's answer refuses the session: a JSON object whose "status" is 401
// (a number or its decimal text). Such an answer is no content: a reader that takes it as
// one shows an empty page where the session ended.
bool answerRefusesSession(const nlohmann::ordered_json &answer);

// A stand-in for the network, for fuzzing the readers of every module: while set, every
// request of every client is answered by it (on a later turn, as always) without a
// connection. Production code never sets it.
struct ApiAnswer
{
    int status = 200;
    QByteArray contentType;
    QByteArray body;
};
using ApiAnswerSource = std::function<ApiAnswer(const QByteArray &method, const QUrl &url)>;
void setApiAnswerSourceForTesting(ApiAnswerSource source);

// The answer rule, applied to a received answer. `contentType` is the raw Content-Type
// header value (empty when absent). Exposed for callers that receive answers otherwise.
// A status of 300..399 reaching it is a redirect the client did not follow: a transport
// failure, not the service's answer. A body larger than ApiLimits::maxAnswerBytes or nested
// deeper than ApiLimits::maxNesting is refused as unreadable, whatever its status.
ApiResult processApiResponse(int status, const QByteArray &contentType, const QByteArray &body);

}  // namespace velmora
