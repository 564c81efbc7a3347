// A local stand-in for the marketplace REST service, bound to 127.0.0.1 only.
//
// Tests run it in-process: they script answers, register module routes and read back every
// request the client made. The `velmora-fake-service` program runs the same service for the
// demo and the end-to-end tests.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace fake {

// The fixtures folder of the source tree, baked in at build time.
QString defaultFixturesDir();

struct MultipartPart
{
    QByteArray name;
    QByteArray fileName;     // empty for a plain field
    QByteArray contentType;  // empty when the part carries none
    QByteArray data;         // byte-exact
};

struct RecordedRequest
{
    QString method;   // upper case, as sent ("GET", "POST", ...)
    // Decoded path after "/api/v1/" ("frontend/ads/index"). A request outside the API keeps
    // its full decoded path with the leading slash ("/img/seed.png"), so the two never mix.
    QString path;
    QString rawPath;     // full path as received, still percent-encoded
    QByteArray rawQuery; // undecoded, without '?'
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QList<MultipartPart> parts; // in order, when the body is multipart/form-data
    int connection = 0;         // which TCP connection carried it: 1, 2, ... per service

    QUrlQuery query() const;
    QByteArray header(const QByteArray &name) const; // case-insensitive; empty when absent
    // The body read as JSON; null when it is empty or not JSON.
    nlohmann::ordered_json jsonBody() const;
};

struct ScriptedAnswer
{
    int status = 200;
    QByteArray body;
    // "application/json" is sent as "application/json; charset=utf-8"; any other value is
    // sent exactly as given; an empty value sends no Content-Type header at all.
    QByteArray contentType = "application/json";
    int delayMs = 0;
    bool noAnswer = false; // keep the connection open and never reply
    // Kept back until FakeService::releaseHeld(): the test decides when the answer leaves.
    bool held = false;
    bool reset = false;    // drop the connection without a reply
    // Headers at once, then the body one byte every `trickleMs` (a stalling server).
    int trickleMs = 0;
    QList<QPair<QByteArray, QByteArray>> headers; // extra headers, such as a redirect's Location
};

struct Answer
{
    int status = 200;
    nlohmann::ordered_json json; // null → empty body
    QByteArray rawBody;          // used instead of json when non-empty
    QByteArray contentType = "application/json"; // same rules as ScriptedAnswer
};

class FakeService : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<Answer(const RecordedRequest &req, const QStringList &captures)>;

    explicit FakeService(const QString &fixturesDir = defaultFixturesDir(),
                         QObject *parent = nullptr);
    ~FakeService() override;

    // Binds 127.0.0.1 only; 0 picks a free port.
    bool listen(quint16 port = 0);
    quint16 port() const;
    QString origin() const;  // "http://127.0.0.1:PORT"
    QString apiBase() const; // origin() + "/api/v1/"
    QString fixturesDir() const;

    // Address of a placeholder picture drawn on the fly for `seed`.
    QString pictureUrl(const QString &seed, int w = 480, int h = 360) const;

    QList<RecordedRequest> requests() const;
    void clearRequests();
    RecordedRequest lastRequest() const; // a default one when nothing was received
    QList<RecordedRequest> requestsTo(const QString &path) const;
    // Answers written so far, a delayed one once its delay is over. With every received request
    // answered, a test knows a slow answer has gone out before it checks what the client did
    // with it.
    qsizetype answersSent() const;

    // `path` is relative to "/api/v1/" and matched exactly against the path without query
    // (a path starting with "/" scripts a request outside the API). Finite scripts for one
    // method and path queue up and are used first; `times == -1` sets the standing answer,
    // replacing an earlier standing one. A script beats any route.
    void script(const QString &method, const QString &path, const ScriptedAnswer &answer,
                int times = -1);
    void clearScripts();

    // Answers scripted with `held` whose request arrived: how many wait, and sending them all
    // in arrival order (a closed connection gets nothing); releaseHeld answers how many waited.
    int heldCount() const;
    int releaseHeld();

    // A router or load balancer between client and service that forgets idle connections:
    // every connection open now is forgotten, and a request that comes on one later never
    // reaches the service (it is not recorded): the connection is reset instead.
    void forgetIdleConnections();
    // Connections the client holds open to the service now.
    int openConnections() const;

    // `pathPattern` is relative to "/api/v1/"; a "{}" segment captures that segment,
    // decoded. Later routes for the same method and pattern win.
    void route(const QString &method, const QString &pathPattern, Handler h);

    // fixtures/<name>.json, cached; throws std::runtime_error when missing or malformed
    // (a throwing handler answers 500 with the reason).
    nlohmann::ordered_json fixture(const QString &name) const;
    // Per-instance store for handlers that remember something (toggles, counters); null at first.
    nlohmann::ordered_json &state(const QString &key);

signals:
    void requestReceived(int index);

private:
    class Server;
    friend class Server;

    struct Route
    {
        QString method;
        QStringList segments;
        Handler handler;
    };
    struct ScriptQueue
    {
        std::vector<std::pair<ScriptedAnswer, int>> finite; // answer, uses left
        std::unique_ptr<ScriptedAnswer> standing;
    };

    std::optional<ScriptedAnswer> takeScript(const QString &method, const QString &path);
    Answer dispatch(const RecordedRequest &req, const QStringList &pathSegments) const;

    std::unique_ptr<Server> m_server;
    QString m_fixturesDir;
    quint16 m_port = 0;
    int m_connections = 0;
    // Connections up to this number were forgotten by the router in between.
    int m_forgottenUpTo = 0;
    int m_openConnections = 0;
    QList<RecordedRequest> m_requests;
    qsizetype m_answersSent = 0;
    std::map<std::pair<QString, QString>, ScriptQueue> m_scripts;
    std::vector<Route> m_routes;
    mutable std::map<QString, nlohmann::ordered_json> m_fixtureCache;
    std::map<QString, nlohmann::ordered_json> m_state;
    std::vector<std::function<void()>> m_held;
};

} // namespace fake
