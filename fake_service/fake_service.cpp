/*
 * Runs an HTTP service on the local host that answers from scripts, routes and drawn pictures and
 * records what it was asked. Server::handle() takes each request: it numbers the connection,
 * records the request, emits requestReceived(), and looks for a scripted answer before it turns to
 * the picture address or to dispatch(). An answer leaves at once, after a delay, byte by byte, or
 * when releaseHeld() is called. Callbacks that run later guard the service, which may be gone by
 * then. The constructor registers the routes, but origin() and the addresses built on it need
 * listen() first.
 */
#include "fake_service.h"

#include "multipart.h"
#include "picture.h"
#include "routes/routes.h"

#include <QAbstractHttpServer>
#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QLoggingCategory>
#include <QMetaEnum>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <stdexcept>

namespace fake {

namespace {

Q_LOGGING_CATEGORY(lcFake, "velmora.fake_service", QtInfoMsg)

constexpr QLatin1StringView kApiPrefix("/api/v1/");

struct Reply
{
    int status = 200;
    QByteArray body;
    QByteArray contentType;
    QList<QPair<QByteArray, QByteArray>> headers = {};
    QByteArray cacheControl = {};  // no header when empty
};

QByteArray headerContentType(const QByteArray &given)
{
    if (given == "application/json")
        return QByteArrayLiteral("application/json; charset=utf-8");
    return given;
}

// For a 404 the body is {"succeed":false,"status":404,"message":"Not Found"}; the ordered type
// keeps the keys in this order.
QByteArray errorBody(int status, const std::string &message)
{
    nlohmann::ordered_json body;
    body["succeed"] = false;
    body["status"] = status;
    body["message"] = message;
    return QByteArray::fromStdString(body.dump());
}

Reply errorReply(int status, const std::string &message)
{
    return {status, errorBody(status, message), headerContentType("application/json")};
}

Reply toReply(const Answer &answer)
{
    Reply reply{answer.status, answer.rawBody, headerContentType(answer.contentType)};
    // Raw bytes win over JSON. A null JSON value with no raw bytes leaves the body empty instead
    // of writing the text "null".
    if (reply.body.isEmpty() && !answer.json.is_null()) {
        // Invalid UTF-8 from a handler should not take the service down.
        reply.body = QByteArray::fromStdString(
            answer.json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    }
    return reply;
}

void writeReply(QHttpServerResponder &responder, const Reply &reply)
{
    // The responder writes blindly to its socket; a client that left gets nothing.
    QTcpSocket *socket = responder.socket();
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return;

    // Qt only offers fixed header lists, so the answer is written piece by piece.
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(reply.status));
    // Statuses 1xx, 204 and 304 carry no body in HTTP, so the content headers are left out; the
    // empty writeBody() closes the header part.
    const bool bodiless = reply.status / 100 == 1 || reply.status == 204 || reply.status == 304;
    if (bodiless) {
        responder.writeBody(QByteArray());
        return;
    }
    if (!reply.contentType.isEmpty())
        responder.writeHeader(QByteArrayLiteral("Content-Type"), reply.contentType);
    for (const auto &[name, value] : reply.headers)
        responder.writeHeader(name, value);
    if (!reply.cacheControl.isEmpty())
        responder.writeHeader(QByteArrayLiteral("Cache-Control"), reply.cacheControl);
    responder.writeHeader(QByteArrayLiteral("Content-Length"),
                          QByteArray::number(reply.body.size()));
    responder.writeBody(reply.body);
}

QString methodName(QHttpServerRequest::Method method)
{
    // The enum keys are spelled like "Get", so they are upper-cased to match the names kept for
    // routes and scripts. A value without a key gives null.
    const char *key = QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(method));
    return key ? QString::fromLatin1(key).toUpper() : QStringLiteral("UNKNOWN");
}

// Segments of an encoded path, each decoded: "%2F" inside a segment must not split it.
QStringList decodedSegments(const QString &encodedPath)
{
    QStringList segments = encodedPath.split(u'/');
    for (QString &segment : segments)
        segment = QUrl::fromPercentEncoding(segment.toLatin1());
    return segments;
}

// Compares segment by segment; "{}" accepts any one segment and captures it. The pattern
// users/{}/posts matches users/42/posts and captures 42, but does not match users/42, which has
// fewer segments. Captures are written on a full match, so a failed try leaves the caller's list
// alone.
bool matchPattern(const QStringList &pattern, const QStringList &segments, QStringList *captures)
{
    if (pattern.size() != segments.size())
        return false;
    QStringList found;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern.at(i) == QLatin1StringView("{}"))
            found.append(segments.at(i));
        else if (pattern.at(i) != segments.at(i))
            return false;
    }
    if (captures)
        *captures = found;
    return true;
}

// A side that is missing, not a number or not positive falls back to its default, and a large one
// is capped at the limit. With w=0 the default width is used, whatever h says.
QSize pictureSize(const QUrlQuery &query)
{
    const auto side = [&query](const QString &key, int fallback) {
        bool ok = false;
        const int value = query.queryItemValue(key).toInt(&ok);
        if (!ok || value <= 0)
            return fallback;
        return qMin(value, detail::kMaxPictureSide);
    };
    return {side(QStringLiteral("w"), detail::kDefaultPictureSize.width()),
            side(QStringLiteral("h"), detail::kDefaultPictureSize.height())};
}

} // namespace

QString defaultFixturesDir()
{
    return QStringLiteral(VELMORA_FAKE_FIXTURES_DIR);
}

// ---- RecordedRequest ----------------------------------------------------------------------

QUrlQuery RecordedRequest::query() const
{
    return QUrlQuery(QString::fromLatin1(rawQuery));
}

QByteArray RecordedRequest::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

nlohmann::ordered_json RecordedRequest::jsonBody() const
{
    // Parsing without exceptions marks bad input as discarded; callers get null for it, the same
    // as for a body of "null".
    nlohmann::ordered_json json =
        nlohmann::ordered_json::parse(body.begin(), body.end(), nullptr, false);
    return json.is_discarded() ? nlohmann::ordered_json() : json;
}

// ---- Server -------------------------------------------------------------------------------

class FakeService::Server : public QAbstractHttpServer
{
public:
    explicit Server(FakeService *owner) : m_owner(owner) {}

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        handle(request, socket);
        return true;
    }

    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        // handleRequest answers everything; kept because the base class demands it.
        QHttpServerResponder responder = makeResponder(request, socket);
        writeReply(responder, errorReply(404, "Not Found"));
    }

private:
    void handle(const QHttpServerRequest &request, QTcpSocket *socket);
    void answer(const QHttpServerRequest &request, QTcpSocket *socket, const Reply &reply,
                int delayMs);
    void trickle(QTcpSocket *socket, const Reply &reply, int intervalMs);

    FakeService *m_owner;
};

void FakeService::Server::handle(const QHttpServerRequest &request, QTcpSocket *socket)
{
    const QUrl url = request.url();
    RecordedRequest rec;
    rec.method = methodName(request.method());
    rec.rawPath = url.path(QUrl::FullyEncoded);
    rec.rawQuery = url.query(QUrl::FullyEncoded).toLatin1();
    rec.headers = request.headers();
    rec.body = request.body();
    // The number sits on the socket, so further requests on a kept-alive connection find the same
    // one. The first request on a socket assigns the next number and counts the connection as
    // open.
    QVariant connection = socket->property("fakeServiceConnection");
    if (!connection.isValid()) {
        connection = ++m_owner->m_connections;
        socket->setProperty("fakeServiceConnection", connection);
        ++m_owner->m_openConnections;
        QObject::connect(socket, &QObject::destroyed, m_owner, [owner = m_owner] { --owner->m_openConnections; });
    }
    rec.connection = connection.toInt();
    // Checked before the request is recorded, so a dropped one shows up neither in requests() nor
    // through the signal.
    if (rec.connection <= m_owner->m_forgottenUpTo) {
        // The router in between no longer knows this connection: the request never arrives.
        socket->abort();
        return;
    }

    const bool inApi = rec.rawPath.startsWith(kApiPrefix);
    const QString encodedPath = inApi ? rec.rawPath.mid(kApiPrefix.size()) : rec.rawPath;
    // The decoded path serves scripts and requestsTo(); routes get segments split from the encoded
    // one. For /api/v1/files/a%2Fb the path reads files/a/b, while the segments are files and a/b.
    rec.path = QUrl::fromPercentEncoding(encodedPath.toLatin1());

    const QByteArray boundary = detail::formDataBoundary(rec.header("Content-Type"));
    if (!boundary.isEmpty())
        rec.parts = detail::parseFormData(rec.body, boundary);

    m_owner->m_requests.append(rec);
    // A slot may script the answer to this very request, so scripts are read afterwards.
    QPointer<FakeService> owner(m_owner);
    emit m_owner->requestReceived(int(m_owner->m_requests.size() - 1));
    // A slot may delete the service, and this server with it, so no member may be read before this
    // check.
    if (!owner)
        return;

    // Scripts come before pictures and routes, so they can replace either. Paths outside the API
    // are looked up with their leading slash.
    if (const std::optional<ScriptedAnswer> scripted = m_owner->takeScript(rec.method, rec.path)) {
        if (scripted->noAnswer) {
            qCDebug(lcFake) << "holding" << rec.method << rec.rawPath << "without an answer";
            return;
        }
        if (scripted->reset) {
            socket->abort();
            return;
        }
        const Reply reply{scripted->status, scripted->body,
                          headerContentType(scripted->contentType), scripted->headers};
        // Holding wins over trickling, and trickling over a delay; the delay of a held or trickled
        // answer is not used.
        if (scripted->held) {
            // The socket guards the reply, as for a delayed answer.
            auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
            QPointer<FakeService> owner(m_owner);
            // Kept in the service until releaseHeld(). If the socket has been deleted by then,
            // nothing is written or counted.
            m_owner->m_held.push_back([guard = QPointer<QTcpSocket>(socket), responder, reply, owner] {
                if (guard) {
                    writeReply(*responder, reply);
                    if (owner)
                        ++owner->m_answersSent;
                }
            });
            return;
        }
        if (scripted->trickleMs > 0)
            trickle(socket, reply, scripted->trickleMs);
        else
            answer(request, socket, reply, scripted->delayMs);
        return;
    }

    if (!inApi) {
        if (rec.method == QLatin1StringView("GET") && rec.path.startsWith(u"/img/")
            && rec.path.endsWith(u".png")) {
            // 5 is the length of "/img/" and 9 adds the 4 of ".png": /img/cat.png has 12
            // characters, so 12 - 9 = 3 are taken from position 5, giving cat.
            const QString seed = rec.path.mid(5, rec.path.size() - 9);
            // A seed always draws the same picture, so clients may keep it for a day.
            answer(request, socket,
                   {200, detail::drawPlaceholderPng(seed, pictureSize(rec.query())),
                    QByteArrayLiteral("image/png"), {}, QByteArrayLiteral("public, max-age=86400")},
                   0);
            return;
        }
        answer(request, socket, errorReply(404, "Not Found"), 0);
        return;
    }

    answer(request, socket, toReply(m_owner->dispatch(rec, decodedSegments(encodedPath))), 0);
}

// The status line and headers at once, then one byte of the body per tick. The socket owns
// the timer, so a client that gives up ends the trickle.
void FakeService::Server::trickle(QTcpSocket *socket, const Reply &reply, int intervalMs)
{
    // Written straight to the socket, since the body has to follow in single bytes. The reason
    // phrase is a fixed word whatever the status.
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " Status\r\n";
    if (!reply.contentType.isEmpty())
        head += "Content-Type: " + reply.contentType + "\r\n";
    for (const auto &[name, value] : reply.headers)
        head += name + ": " + value + "\r\n";
    head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n\r\n";
    socket->write(head);
    auto *timer = new QTimer(socket);
    auto sent = std::make_shared<qsizetype>(0);
    QPointer<FakeService> owner(m_owner);
    // A 3-byte body is sent at ticks 1, 2 and 3; the third raises the count of answers, and tick 4
    // stops the timer. The shared counter keeps its value between ticks.
    QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, sent, owner, body = reply.body] {
        if (*sent >= body.size() || socket->state() != QAbstractSocket::ConnectedState) {
            timer->stop();
            return;
        }
        socket->write(body.mid((*sent)++, 1));
        if (*sent == body.size() && owner)
            ++owner->m_answersSent;
    });
    timer->start(intervalMs);
}

void FakeService::Server::answer(const QHttpServerRequest &request, QTcpSocket *socket,
                                 const Reply &reply, int delayMs)
{
    if (delayMs <= 0) {
        QHttpServerResponder responder = makeResponder(request, socket);
        writeReply(responder, reply);
        ++m_owner->m_answersSent;
        return;
    }
    // The socket is the timer's context: a connection closed (or a service destroyed) before
    // the delay ends cancels the answer instead of writing to a dead socket.
    auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
    QPointer<FakeService> owner(m_owner);
    QTimer::singleShot(delayMs, socket, [responder, reply, owner]() {
        writeReply(*responder, reply);
        if (owner)
            ++owner->m_answersSent;
    });
}

// ---- FakeService --------------------------------------------------------------------------

FakeService::FakeService(const QString &fixturesDir, QObject *parent)
    : QObject(parent), m_server(std::make_unique<Server>(this)), m_fixturesDir(fixturesDir)
{
    registerAllRoutes(*this);
}

FakeService::~FakeService()
{
    // Closes every connection, held ones included, before the data handlers use goes away.
    m_server.reset();
}

bool FakeService::listen(quint16 port)
{
    // Port 0 lets the system choose a free one, which is why the returned port is kept. A return
    // of 0 means failure.
    m_port = m_server->listen(QHostAddress::LocalHost, port);
    if (m_port == 0)
        qCWarning(lcFake) << "cannot listen on 127.0.0.1 port" << port;
    return m_port != 0;
}

quint16 FakeService::port() const
{
    return m_port;
}

QString FakeService::origin() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

QString FakeService::apiBase() const
{
    // The result ends in a slash, so append paths without a leading one.
    return origin() + kApiPrefix;
}

QString FakeService::fixturesDir() const
{
    return m_fixturesDir;
}

QString FakeService::pictureUrl(const QString &seed, int w, int h) const
{
    return QStringLiteral("%1/img/%2.png?w=%3&h=%4")
        .arg(origin(), QString::fromLatin1(QUrl::toPercentEncoding(seed)))
        .arg(w)
        .arg(h);
}

QList<RecordedRequest> FakeService::requests() const
{
    return m_requests;
}

void FakeService::clearRequests()
{
    m_requests.clear();
}

RecordedRequest FakeService::lastRequest() const
{
    return m_requests.isEmpty() ? RecordedRequest() : m_requests.constLast();
}

qsizetype FakeService::answersSent() const
{
    return m_answersSent;
}


QList<RecordedRequest> FakeService::requestsTo(const QString &path) const
{
    QList<RecordedRequest> found;
    for (const RecordedRequest &rec : m_requests) {
        // Compares the decoded path without the API prefix: users/1 and not /api/v1/users/1.
        if (rec.path == path)
            found.append(rec);
    }
    return found;
}

void FakeService::script(const QString &method, const QString &path,
                         const ScriptedAnswer &answer, int times)
{
    // A negative count sets the standing answer and replaces the one before; a positive count
    // queues the answer behind earlier ones; 0 adds nothing. The method is upper-cased because
    // recorded methods are, and the lookup is exact.
    ScriptQueue &queue = m_scripts[{method.toUpper(), path}];
    if (times < 0)
        queue.standing = std::make_unique<ScriptedAnswer>(answer);
    else if (times > 0)
        queue.finite.emplace_back(answer, times);
}

void FakeService::clearScripts()
{
    m_scripts.clear();
}

int FakeService::heldCount() const
{
    return int(m_held.size());
}

int FakeService::releaseHeld()
{
    std::vector<std::function<void()>> held;
    // The list is emptied before the first send, so an answer held during the walk waits for the
    // next release. The result counts the entries walked, including those whose socket has gone.
    held.swap(m_held);
    for (const auto &send : held)
        send();
    return int(held.size());
}

void FakeService::forgetIdleConnections()
{
    // If numbers up to 3 have been given, later requests on connections 1 to 3 are aborted and the
    // next new one, number 4, is served. A connection gets its number with its first request, so
    // one still silent is not covered.
    m_forgottenUpTo = m_connections;
}

int FakeService::openConnections() const
{
    return m_openConnections;
}

std::optional<ScriptedAnswer> FakeService::takeScript(const QString &method, const QString &path)
{
    const auto it = m_scripts.find({method, path});
    if (it == m_scripts.end())
        return std::nullopt;
    ScriptQueue &queue = it->second;
    // Counted answers go first, oldest first, and the standing one follows: A scripted twice and B
    // standing give A, A, B, B and so on. With neither left the request goes on to the pictures
    // and routes.
    if (!queue.finite.empty()) {
        const ScriptedAnswer answer = queue.finite.front().first;
        if (--queue.finite.front().second == 0)
            queue.finite.erase(queue.finite.begin());
        return answer;
    }
    if (queue.standing)
        return *queue.standing;
    return std::nullopt;
}

void FakeService::route(const QString &method, const QString &pathPattern, Handler h)
{
    // API patterns are written without the prefix and without a leading slash, as in users/{}; a
    // leading slash would add an empty first segment.
    m_routes.push_back({method.toUpper(), pathPattern.split(u'/'), std::move(h)});
}

Answer FakeService::dispatch(const RecordedRequest &req, const QStringList &pathSegments) const
{
    // Separates 405 from 404: a pattern that fits under another method marks the path as known,
    // and the search goes on.
    bool pathKnown = false;
    // Newest first, so a test can override a module's route for one case.
    for (auto it = m_routes.rbegin(); it != m_routes.rend(); ++it) {
        QStringList captures;
        if (!matchPattern(it->segments, pathSegments, &captures))
            continue;
        pathKnown = true;
        if (it->method != req.method)
            continue;
        // A handler's exception, such as the one fixture() throws for a missing file, becomes a
        // 500 with its message in the body.
        try {
            return it->handler(req, captures);
        } catch (const std::exception &e) {
            qCWarning(lcFake) << "handler for" << req.method << req.path << "failed:" << e.what();
            Answer failed;
            failed.status = 500;
            failed.rawBody = errorBody(500, e.what());
            return failed;
        }
    }
    Answer missing;
    missing.status = pathKnown ? 405 : 404;
    missing.rawBody = errorBody(missing.status, pathKnown ? "Method Not Allowed" : "Not Found");
    return missing;
}

nlohmann::ordered_json FakeService::fixture(const QString &name) const
{
    // The caller gets a copy, so changing it does not alter the cache. Failures are not stored, so
    // the next call tries the file again, while a later edit of a cached file is not seen.
    if (const auto it = m_fixtureCache.find(name); it != m_fixtureCache.end())
        return it->second;

    const QString fileName = m_fixturesDir + u'/' + name + QStringLiteral(".json");
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("fixture not found: " + fileName.toStdString());
    const QByteArray text = file.readAll();
    nlohmann::ordered_json json =
        nlohmann::ordered_json::parse(text.begin(), text.end(), nullptr, false);
    if (json.is_discarded())
        throw std::runtime_error("fixture is not valid JSON: " + fileName.toStdString());
    return m_fixtureCache.emplace(name, std::move(json)).first->second;
}

nlohmann::ordered_json &FakeService::state(const QString &key)
{
    // An unused key starts as null. The reference lets a handler change the value in place, and
    // later requests see the change.
    return m_state[key];
}

} // namespace fake
