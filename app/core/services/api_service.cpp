#include "api_service.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <cstring>

namespace velmora {

ApiException::ApiException(QString message, Kind kind, int status)
    : m_kind(kind), m_status(status)
{
    const QString technical = technicalText(kind);
    if (technical.isEmpty()) {
        m_message = boundedText(message);
    } else {
        m_message = technical;
        m_detail = boundedText(message);
    }
    m_what = toString().toUtf8();
}

ApiException ApiException::withText(Kind kind, QString text, QString detail, int status)
{
    ApiException error(QString(), kind, status);
    error.m_message = boundedText(text);
    error.m_detail = boundedText(detail);
    error.m_what = error.toString().toUtf8();
    return error;
}

QString ApiException::technicalText(Kind kind)
{
    switch (kind) {
    case Kind::NonJson:
    case Kind::Decoding:
        return QStringLiteral("پاسخ سرور قابل خواندن نبود. لطفاً دوباره تلاش کنید.");
    case Kind::Type:
        return QStringLiteral("اطلاعات دریافت‌شده از سرور معتبر نبود. لطفاً دوباره تلاش کنید.");
    case Kind::ErrorPage:
        return QStringLiteral("سرور با خطا روبه‌رو شد. لطفاً کمی بعد دوباره تلاش کنید.");
    case Kind::Format:
        return QStringLiteral("نشانی سرور در تنظیمات برنامه معتبر نیست.");
    case Kind::File:
        return QStringLiteral("فایل انتخاب‌شده خوانده نشد. لطفاً دوباره انتخاب کنید.");
    case Kind::General:
    case Kind::Http:
    case Kind::Transport:  // the REST client names the connection's failure itself (withText)
        break;
    }
    return {};
}

QString boundedText(const QString &text, qsizetype maxLength)
{
    if (text.size() <= maxLength || maxLength < 1)
        return text;
    qsizetype cut = maxLength - 1;
    if (cut > 0 && text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut) + QChar(0x2026);
}

bool jsonNestingWithin(std::string_view text, int maxNesting)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            if (++depth > maxNesting)
                return false;
            break;
        case ']':
        case '}':
            // Unbalanced closers make the text invalid anyway; they must not hide openers.
            if (depth > 0)
                --depth;
            break;
        default:
            break;
        }
    }
    return true;
}

nlohmann::ordered_json parseJsonText(std::string_view text)
{
    if (!jsonNestingWithin(text))
        return nlohmann::ordered_json(nlohmann::ordered_json::value_t::discarded);
    return nlohmann::ordered_json::parse(text.begin(), text.end(), nullptr,
                                         /*allow_exceptions=*/false);
}

namespace {

using nlohmann::ordered_json;

// ---- Answer decoding -----------------------------------------------------------------------

struct ContentType
{
    QByteArray mimeType;  // lower case, without parameters
    QByteArray charset;   // lower case, without quotes; empty when not named
};

ContentType parseContentType(const QByteArray &header)
{
    ContentType result;
    const QList<QByteArray> pieces = header.split(';');
    if (pieces.isEmpty())
        return result;
    result.mimeType = pieces.first().trimmed().toLower();
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const QByteArray piece = pieces.at(i).trimmed();
        const qsizetype eq = piece.indexOf('=');
        if (eq < 0 || piece.left(eq).trimmed().toLower() != "charset")
            continue;
        QByteArray value = piece.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        result.charset = value.toLower();
    }
    return result;
}

// The body as text by the charset its content type names. A JSON answer without a charset
// is UTF-8; no content type, no charset, or a charset we do not know means ISO-8859-1.
// nullopt when the bytes are not valid in the chosen encoding.
std::optional<QString> decodeBody(const QByteArray &contentTypeHeader, const QByteArray &body,
                                  QString *encodingName)
{
    const ContentType type = parseContentType(contentTypeHeader);
    QByteArray charset = type.charset;
    if (charset.isEmpty() && type.mimeType == "application/json")
        charset = "utf-8";

    if (charset == "us-ascii" || charset == "ascii") {
        *encodingName = QStringLiteral("US-ASCII");
        for (const char byte : body) {
            if (static_cast<unsigned char>(byte) > 0x7F)
                return std::nullopt;
        }
        return QString::fromLatin1(body);
    }

    std::optional<QStringConverter::Encoding> encoding;
    if (charset == "utf-8" || charset == "utf8")
        encoding = QStringConverter::Utf8;
    else if (charset == "utf-16" || charset == "utf-16le" || charset == "utf-16be"
             || charset == "utf-32" || charset == "utf-32le" || charset == "utf-32be")
        encoding = QStringConverter::encodingForName(charset.constData());

    if (!encoding) {
        *encodingName = QStringLiteral("ISO-8859-1");
        return QString::fromLatin1(body);
    }
    *encodingName = QString::fromLatin1(QStringConverter::nameForEncoding(*encoding));
    QStringDecoder decoder(*encoding, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(body);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// A status page of a web server or proxy rather than the service's answer: its markup is no
// message for the user.
bool isWebPage(const QByteArray &contentTypeHeader, const QString &text)
{
    const QByteArray mimeType = parseContentType(contentTypeHeader).mimeType;
    if (mimeType == "text/html" || mimeType == "application/xhtml+xml")
        return true;
    for (const QChar ch : text) {
        if (!ch.isSpace())
            return ch == u'<';
    }
    return false;
}

// ---- Transport failures ---------------------------------------------------------------------

// What the user reads when no answer came, one text per kind of failure. Only the kind is
// named: Qt's own error strings carry the request address, which may carry the session token.
QString transportErrorText(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
        return QStringLiteral("اتصال به سرور برقرار نشد. اینترنت را بررسی کنید.");
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ContentReSendError:  // closed before the answer; the body went once
        return QStringLiteral("ارتباط با سرور قطع شد. دوباره تلاش کنید.");
    case QNetworkReply::TimeoutError:
        return QStringLiteral("پاسخ سرور دیر رسید. دوباره تلاش کنید.");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("اتصال امن به سرور برقرار نشد: گواهی سرور پذیرفته نشد.");
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
        return QStringLiteral("سرور درخواست را به نشانی دیگری فرستاد و ادامه داده نشد.");
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError:
        return QStringLiteral("اتصال از راه پراکسی برقرار نشد. تنظیمات شبکه را بررسی کنید.");
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("درخواست لغو شد.");
    default:
        return QStringLiteral("ارتباط با سرور برقرار نشد. دوباره تلاش کنید.");
    }
}

// The user reads the text of the failure's kind; the detail names the error, never the address.
ApiException transportError(QNetworkReply::NetworkError error, const char *detail = nullptr)
{
    if (!detail)
        detail = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error);
    return ApiException::withText(ApiException::Kind::Transport, transportErrorText(error),
                                  QString::fromLatin1(detail));
}

// ---- Address checks -------------------------------------------------------------------------

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// The request address, or the reason it may not be used. Neither text names the address.
std::variant<QUrl, ApiException> requestUrl(const QString &baseUrl, const QString &path)
{
    // Tolerant parsing: characters outside ASCII in the path or query get percent-encoded.
    const QUrl url(baseUrl + path, QUrl::TolerantMode);
    if (!url.isValid() || url.host().isEmpty())
        return ApiException(QStringLiteral("Invalid request address"),
                            ApiException::Kind::Format);
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return url;
    if (scheme == QLatin1String("http") && isLoopbackHost(url.host()))
        return url;
    return ApiException(
        QStringLiteral("Insecure request address refused: only https, or http to this machine"),
        ApiException::Kind::Format);
}

// `idleExpiry`: how long the connection stays pooled after this request. A connection left
// idle past a router's or load balancer's idle limit is forgotten by it, and the next request
// on it is reset.
QNetworkRequest baseRequest(const QUrl &url, std::chrono::seconds idleExpiry)
{
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "application/json");
    request.setAttribute(QNetworkRequest::ConnectionCacheExpiryTimeoutSecondsAttribute,
                         int(std::max<qint64>(0, idleExpiry.count())));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::SameOriginRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    return request;
}

ApiRejectionListener &rejectionListener()
{
    static ApiRejectionListener listener;
    return listener;
}

// The session token a request carries: its "api_token" query item, else the "api_token"
// member of its JSON body or text fields; "" for none.
QString carriedToken(const QUrl &url, const ordered_json *body = nullptr,
                     const ApiService::Fields *fields = nullptr)
{
    const QUrlQuery query(url);
    if (query.hasQueryItem(QStringLiteral("api_token"))) {
        const QString token = query.queryItemValue(QStringLiteral("api_token"), QUrl::FullyDecoded);
        if (!token.isEmpty())
            return token;
    }
    if (body && body->is_object()) {
        const auto it = body->find("api_token");
        if (it != body->end() && it->is_string())
            return QString::fromStdString(it->get<std::string>());
    }
    if (fields) {
        for (const auto &[name, value] : *fields) {
            if (name == QLatin1String("api_token"))
                return value;
        }
    }
    return QString();
}

// Whether an answer refuses the session: a 401 status, or an answer that says "status" 401
// inside an HTTP success (as some of the service's endpoints do).
bool refusesSession(const ApiResult &result)
{
    if (!result.ok())
        return result.error().status() == 401;
    return answerRefusesSession(result.value());
}

// A refusal of a request that carried a session token is told to the listener, before the
// request's own callback learns of it.
void noteRejection(const QString &token, const ApiResult &result)
{
    if (!token.isEmpty() && rejectionListener() && refusesSession(result))
        rejectionListener()(token);
}

void deliverLater(QObject *context, ApiCallback callback, ApiResult result, QString token = {})
{
    auto run = [callback = std::move(callback), result = std::move(result), token = std::move(token)]() {
        noteRejection(token, result);
        callback(result);
    };
    if (context)
        QTimer::singleShot(0, context, std::move(run));
    else
        QTimer::singleShot(0, std::move(run));
}

// ---- The network clients ---------------------------------------------------------------------

// What the user waits for is what a request must not be sent twice for: a like, a save, a
// submission, an upload (a POST). Such requests have a client of their own, whose pool is
// known at every moment (see OneShotPool); every other request goes through the shared one.
enum class Client { Shared, OneShot };

// One client of each kind per thread (all of ours run on the UI thread), so connections are
// kept alive and reused, and HTTP/2 is used where the service offers it. A client keeps no
// cookies and has no cache; each request brings its own cache, redirect and time-out rules.
// They live as long as the application object.
QNetworkAccessManager *networkClient(Client kind = Client::Shared)
{
    static thread_local QPointer<QNetworkAccessManager> clients[2];
    QPointer<QNetworkAccessManager> &client = clients[kind == Client::Shared ? 0 : 1];
    if (!client) {
        client = new QNetworkAccessManager;
        client->setCookieJar(nullptr);
        QCoreApplication *application = QCoreApplication::instance();
        if (application && application->thread() == QThread::currentThread())
            client->setParent(application);
    }
    return client;
}

// ---- What is known of the one-shot client's connections -------------------------------------

// A device in between (a router, a NAT, a load balancer) may forget an idle connection sooner
// than a pool lets it go, without a word. A request without a body that meets such a
// connection is sent again by the client on a new one, so the shared client keeps its
// connections warm for ApiTimeouts::idleConnection. A request that must not be sent twice
// cannot be sent again (it may have reached the service), so it goes only on a connection
// that has been quiet for less than ApiTimeouts::trustedQuiet: the one-shot client lets its
// connections go by themselves (Qt's own expiry, on its network thread) a margin before that
// quiet ends, and a request after a longer quiet finds none and opens a new one. Nothing is
// torn down on the UI thread, except the one-shot client's pool after a connection was seen
// to die under a request (or when the trust shrank below what its connections were given),
// which is rare.
struct OneShotPool
{
    int running = 0;
    // Since the last request ended; invalid while one runs, or when the pool is known empty.
    QElapsedTimer quiet;
    // The longest idle expiry a connection of the pool may have been given since the pool
    // was last known empty.
    std::chrono::seconds heldFor{0};
    // A connection died under a request (reset or closed before any answer): the others,
    // idle as long, go too once nothing runs on them.
    bool dropWhenQuiet = false;
    // The shortest quiet after which a connection was seen to die.
    std::optional<std::chrono::milliseconds> forgottenAfter;
};

// How long after the idle expiry of a connection Qt is trusted to have let it go.
constexpr std::chrono::milliseconds kLetGoMargin{500};

OneShotPool &oneShotPool()
{
    static thread_local OneShotPool pool;
    return pool;
}

// Ends every idle connection of the one-shot client, so the next request opens a new one.
// Only while no request runs on them (the client's worker stops with them).
void dropIdleConnections(OneShotPool &pool)
{
    pool.dropWhenQuiet = false;
    pool.quiet.invalidate();
    pool.heldFor = std::chrono::seconds(0);
    networkClient(Client::OneShot)->clearConnectionCache();
}

// How a one-shot request goes: how long the pool had been quiet when it may go on one of its
// connections (zero when it goes on a new one or others run), and how long its connection
// may stay idle afterwards.
struct OneShotStart
{
    std::chrono::milliseconds quietAtStart{0};
    std::chrono::seconds idleExpiry{0};
};

// Before a request that must not be sent twice is handed to the one-shot client.
OneShotStart requestStarts(const ApiTimeouts &timeouts)
{
    using std::chrono::milliseconds;
    using std::chrono::seconds;
    OneShotPool &pool = oneShotPool();
    milliseconds trusted = timeouts.trustedQuiet;
    if (pool.forgottenAfter)
        trusted = std::min(trusted, std::max(milliseconds(50), *pool.forgottenAfter / 2));
    // Whole seconds (Qt's unit), let go a margin before the trust ends.
    const seconds expiry = std::clamp(std::chrono::floor<seconds>(trusted - kLetGoMargin), seconds(0),
                                      std::max(seconds(0), timeouts.idleConnection));

    OneShotStart start;
    if (pool.running == 0 && pool.quiet.isValid()) {
        const milliseconds quietFor(pool.quiet.elapsed());
        if (pool.heldFor > seconds(0) && quietFor >= pool.heldFor + kLetGoMargin) {
            // Every connection it had is gone: this one opens a new one. Not counted on when
            // they were to go at once (the trust is shorter than the margin, after a connection
            // was seen forgotten): a busy network thread may not have let them go yet, and the
            // pool is cleared instead.
            pool.heldFor = seconds(0);
            pool.dropWhenQuiet = false;
        } else if (pool.dropWhenQuiet || quietFor >= trusted) {
            dropIdleConnections(pool);
        } else {
            start.quietAtStart = quietFor;
        }
    }
    ++pool.running;
    pool.quiet.invalidate();
    pool.heldFor = std::max(pool.heldFor, expiry);
    start.idleExpiry = expiry;
    return start;
}

// After a one-shot request ended (or was abandoned). `connectionDied`: reset or closed before
// any answer; `quietAtStart`: what requestStarts answered for it.
void requestEnds(bool connectionDied, std::chrono::milliseconds quietAtStart)
{
    OneShotPool &pool = oneShotPool();
    pool.running = std::max(0, pool.running - 1);
    if (connectionDied) {
        pool.dropWhenQuiet = true;
        if (quietAtStart.count() > 0)
            pool.forgottenAfter = std::min(pool.forgottenAfter.value_or(quietAtStart), quietAtStart);
    }
    if (pool.running > 0)
        return;
    pool.quiet.start();
    if (pool.dropWhenQuiet) {
        // On a later turn: the reply that just ended still belongs to the client's worker.
        QTimer::singleShot(0, networkClient(Client::OneShot), [] {
            OneShotPool &pool = oneShotPool();
            if (pool.running == 0 && pool.dropWhenQuiet)
                dropIdleConnections(pool);
        });
    }
}

// ---- One request ----------------------------------------------------------------------------

// A request body that goes out once. The network client sends a request again on its own
// when the connection closes before the answer, a POST too: the service may have acted on
// the first (stored an ad), and would then act twice. Such a body cannot be rewound once
// read, so the request ends with ContentReSendError instead, and the caller learns the
// outcome is unknown. Subclasses read from `m_offset` and set `m_read` once they gave bytes.
class ForwardOnlyBody : public QIODevice
{
public:
    bool isSequential() const override { return false; }
    bool seek(qint64 position) override
    {
        // Forward only once reading began: going back would send bytes a second time.
        if (position < 0 || position > size() || (m_read && position < m_offset))
            return false;
        if (!QIODevice::seek(position))
            return false;
        m_offset = position;
        return true;
    }

protected:
    explicit ForwardOnlyBody(QObject *parent = nullptr) : QIODevice(parent) {}
    void openForReading() { open(QIODevice::ReadOnly | QIODevice::Unbuffered); }
    qint64 writeData(const char *, qint64) override { return -1; }

    qint64 m_offset = 0;
    bool m_read = false;
};

// Bytes held in memory (a JSON post).
class OneShotBody : public ForwardOnlyBody
{
public:
    OneShotBody(QByteArray data, QObject *parent) : ForwardOnlyBody(parent), m_data(std::move(data))
    {
        openForReading();
    }

    qint64 size() const override { return m_data.size(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 count = std::min(maxSize, m_data.size() - m_offset);
        if (count <= 0)
            return m_offset >= m_data.size() ? -1 : 0;
        std::memcpy(data, m_data.constData() + m_offset, size_t(count));
        m_offset += count;
        m_read = true;
        return count;
    }

private:
    QByteArray m_data;
};

// A multipart/form-data body that goes out once: the text fields and the file part's head as
// bytes, the file streamed from disk, then the closing boundary. The toolkit's own multipart
// body rewinds, and the network client then sends an upload again when the connection closes
// after the body left: the service would store a picture or a profile twice.
class MultipartBody : public ForwardOnlyBody
{
public:
    MultipartBody(QByteArray head, std::unique_ptr<QFile> file, QByteArray tail)
        : m_head(std::move(head)), m_file(std::move(file)), m_fileSize(m_file->size()),
          m_tail(std::move(tail))
    {
        openForReading();
    }

    // A boundary no picture or text holds by chance.
    static QByteArray newBoundary()
    {
        QByteArray random(24, Qt::Uninitialized);
        for (char &byte : random)
            byte = char(QRandomGenerator::system()->bounded(256));
        return "boundary_.oOo._"
               + random.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    }

    qint64 size() const override { return m_head.size() + m_fileSize + m_tail.size(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        qint64 done = 0;
        while (done < maxSize && m_offset < size()) {
            const qint64 fileStart = m_head.size();
            const qint64 tailStart = fileStart + m_fileSize;
            qint64 count = 0;
            if (m_offset < fileStart) {
                count = std::min(maxSize - done, fileStart - m_offset);
                std::memcpy(data + done, m_head.constData() + m_offset, size_t(count));
            } else if (m_offset < tailStart) {
                const qint64 inFile = m_offset - fileStart;
                if (m_file->pos() != inFile && !m_file->seek(inFile))
                    return -1;
                count = m_file->read(data + done, std::min(maxSize - done, tailStart - m_offset));
                // A file cut short meanwhile: the body would never be whole.
                if (count <= 0)
                    return -1;
            } else {
                count = std::min(maxSize - done, size() - m_offset);
                std::memcpy(data + done, m_tail.constData() + (m_offset - tailStart), size_t(count));
            }
            m_offset += count;
            done += count;
        }
        if (done > 0)
            m_read = true;
        return done == 0 && maxSize > 0 ? -1 : done;
    }

private:
    QByteArray m_head;
    std::unique_ptr<QFile> m_file;
    qint64 m_fileSize;
    QByteArray m_tail;
};

// Watches the reply of one request. A child of the caller's context, so the request is
// aborted when the context goes; detaches itself before the callback runs so a callback that
// destroys the context cannot destroy the job under its own feet.
class RequestJob : public QObject
{
public:
    RequestJob(QObject *context, ApiCallback callback, std::chrono::milliseconds timeout,
               QString token)
        : QObject(context), m_context(context), m_hasContext(context != nullptr),
          m_callback(std::move(callback)), m_token(std::move(token))
    {
        m_timer.setSingleShot(true);
        m_timer.setInterval(timeout);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { stop(Stop::TimedOut); });
        m_deadline.setSingleShot(true);
        QObject::connect(&m_deadline, &QTimer::timeout, this, [this] { stop(Stop::TimedOut); });
    }

    ~RequestJob() override
    {
        m_timer.stop();
        m_deadline.stop();
        if (m_reply) {
            QObject::disconnect(m_reply, nullptr, this, nullptr);
            m_reply->abort();
            m_reply->deleteLater();
        }
        ended(false);
    }

    // The request was counted among those running on the pool (requestStarts).
    void counted(std::chrono::milliseconds quietAtStart)
    {
        m_counted = true;
        m_quietAtStart = quietAtStart;
    }

    // `deadline` runs from now for a JSON request; an upload starts it once its last byte
    // is sent (or its answer begins), so only the sending may take long.
    void watch(QNetworkReply *reply, std::chrono::milliseconds deadline, bool upload)
    {
        m_reply = reply;
        reply->setParent(this);
        m_deadline.setInterval(deadline);
        // The idle limit restarts on progress, so a slow but moving upload still completes.
        QObject::connect(reply, &QNetworkReply::uploadProgress, this,
                         [this](qint64 sent, qint64 total) {
                             m_timer.start();
                             if (sent > 0)
                                 m_bodySent = true;
                             if (total > 0 && sent >= total)
                                 startDeadline();
                         });
        QObject::connect(reply, &QNetworkReply::downloadProgress, this,
                         [this](qint64 received, qint64 total) {
                             m_timer.start();
                             startDeadline();
                             if (received > ApiLimits::maxAnswerBytes
                                 || total > ApiLimits::maxAnswerBytes)
                                 stop(Stop::TooLarge);
                         });
        // Progress signals are spaced out; every chunk is not: a fast answer is stopped as
        // soon as it passes the bound, not once it is all in memory.
        QObject::connect(reply, &QNetworkReply::readyRead, this, [this] {
            if (m_reply && m_reply->bytesAvailable() > ApiLimits::maxAnswerBytes)
                stop(Stop::TooLarge);
        });
        QObject::connect(reply, &QNetworkReply::finished, this, [this] { onFinished(); });
        m_timer.start();
        if (!upload)
            startDeadline();
    }

private:
    enum class Stop { No, TimedOut, TooLarge };

    void startDeadline()
    {
        if (!m_deadlineStarted) {
            m_deadlineStarted = true;
            m_deadline.start();
        }
    }

    void stop(Stop why)
    {
        if (m_stop == Stop::No)
            m_stop = why;
        if (m_reply)
            m_reply->abort();
    }

    void ended(bool connectionDied)
    {
        if (!m_counted)
            return;
        m_counted = false;
        requestEnds(connectionDied, m_quietAtStart);
    }

    // A failure without an answer, which may have come after the service had the request.
    ApiException lostAnswer(ApiException error) const
    {
        error.setMayHaveArrived(m_bodySent);
        return error;
    }

    void onFinished()
    {
        m_timer.stop();
        m_deadline.stop();
        QNetworkReply *reply = m_reply;
        m_reply = nullptr;
        reply->deleteLater();

        std::optional<ApiResult> result;
        const QNetworkReply::NetworkError error = reply->error();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (m_stop == Stop::No && reply->bytesAvailable() > ApiLimits::maxAnswerBytes)
            m_stop = Stop::TooLarge;
        if (m_stop == Stop::TooLarge) {
            result.emplace(ApiException(QStringLiteral("Answer larger than %1 bytes")
                                            .arg(ApiLimits::maxAnswerBytes),
                                        ApiException::Kind::NonJson, status.toInt()));
        } else if (m_stop == Stop::TimedOut) {
            result.emplace(lostAnswer(transportError(QNetworkReply::TimeoutError, "Request timed out")));
        } else if (error == QNetworkReply::InsecureRedirectError
                   || error == QNetworkReply::TooManyRedirectsError) {
            // The service answered with a redirect: its answer is not the service's answer,
            // but an answer came.
            result.emplace(transportError(error));
        } else if (error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied) {
            // Network failures (below 200).
            result.emplace(lostAnswer(transportError(error)));
        } else if (!status.isValid()) {
            result.emplace(lostAnswer(transportError(error)));
        } else {
            result.emplace(processApiResponse(status.toInt(), reply->rawHeader("Content-Type"),
                                              reply->readAll()));
        }
        // Reset or closed before any answer: the connection is gone, and the pool's other
        // idle ones may be forgotten as well.
        ended(m_stop == Stop::No && !status.isValid()
              && (error == QNetworkReply::RemoteHostClosedError
                  || error == QNetworkReply::ContentReSendError));

        const QPointer<QObject> context = m_context;
        ApiCallback callback = std::move(m_callback);
        setParent(nullptr);
        deleteLater();
        noteRejection(m_token, *result);
        if (m_hasContext && !context)
            return;
        callback(*result);
    }

    QPointer<QObject> m_context;
    bool m_hasContext;
    ApiCallback m_callback;
    QString m_token;
    QPointer<QNetworkReply> m_reply;
    QTimer m_timer;
    QTimer m_deadline;
    bool m_deadlineStarted = false;
    // Some of the request's body has left.
    bool m_bodySent = false;
    Stop m_stop = Stop::No;
    bool m_counted = false;
    std::chrono::milliseconds m_quietAtStart{0};
};

ApiAnswerSource &answerSource()
{
    static ApiAnswerSource source;
    return source;
}

QString fileNameOf(const QString &filePath)
{
    return QFileInfo(filePath).fileName();
}

}  // namespace

// ---- Text form ------------------------------------------------------------------------------

QString jsonTextForm(const ordered_json &value)
{
    switch (value.type()) {
    case ordered_json::value_t::null:
    case ordered_json::value_t::discarded:
        return QStringLiteral("null");
    case ordered_json::value_t::boolean:
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case ordered_json::value_t::string:
        return QString::fromStdString(value.get_ref<const std::string &>());
    case ordered_json::value_t::number_integer:
        return QString::number(value.get<std::int64_t>());
    case ordered_json::value_t::number_unsigned:
        return QString::number(value.get<std::uint64_t>());
    case ordered_json::value_t::number_float:
        // nlohmann writes the shortest round-trip form and keeps ".0" on whole values.
        return QString::fromStdString(value.dump());
    case ordered_json::value_t::array: {
        QStringList items;
        for (const auto &item : value)
            items.append(jsonTextForm(item));
        return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    case ordered_json::value_t::object: {
        QStringList entries;
        for (auto it = value.begin(); it != value.end(); ++it)
            entries.append(QString::fromStdString(it.key()) + QStringLiteral(": ")
                           + jsonTextForm(it.value()));
        return QLatin1Char('{') + entries.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    case ordered_json::value_t::binary:
        return QString();
    }
    return QString();
}

ApiResult processApiResponse(int status, const QByteArray &contentType, const QByteArray &body)
{
    // A redirect the client did not follow (no address, another origin, not modified): the
    // service's answer never came, whatever the body says.
    if (status >= 300 && status <= 399) {
        return ApiException::withText(ApiException::Kind::Transport,
                                      transportErrorText(QNetworkReply::InsecureRedirectError),
                                      QStringLiteral("Redirect not followed (status %1)").arg(status),
                                      status);
    }
    if (body.size() > ApiLimits::maxAnswerBytes) {
        return ApiException(QStringLiteral("Answer larger than %1 bytes").arg(ApiLimits::maxAnswerBytes),
                            ApiException::Kind::NonJson, status);
    }
    QString encodingName;
    const std::optional<QString> text = decodeBody(contentType, body, &encodingName);
    if (!text) {
        return ApiException(QStringLiteral("Answer is not valid ") + encodingName
                                + QStringLiteral(" text"),
                            ApiException::Kind::Decoding, status);
    }

    const std::string utf8 = text->toStdString();
    if (!jsonNestingWithin(utf8)) {
        return ApiException(QStringLiteral("Answer nested deeper than %1 levels").arg(ApiLimits::maxNesting),
                            ApiException::Kind::NonJson, status);
    }
    ordered_json decoded;
    if (!text->isEmpty())
        decoded = parseJsonText(utf8);
    const bool isObject = decoded.is_object();

    if (status < 200 || status > 299) {
        if (!isObject && isWebPage(contentType, *text)) {
            return ApiException(QStringLiteral("API Error: ") + QString::number(status)
                                    + QStringLiteral(" - a web page"),
                                ApiException::Kind::ErrorPage, status);
        }
        return ApiException(QStringLiteral("API Error: ") + QString::number(status)
                                + QStringLiteral(" - ")
                                + (isObject ? jsonTextForm(decoded) : *text),
                            ApiException::Kind::Http, status);
    }
    if (!isObject) {
        return ApiException(QStringLiteral("API Success but non-JSON body (len=")
                                + QString::number(text->size()) + QStringLiteral(")."),
                            ApiException::Kind::NonJson, status);
    }
    return ApiResult(std::move(decoded));
}

QByteArray formDataDisposition(const QString &name, const std::optional<QString> &fileName)
{
    // A quoted string with its quote and backslash escaped. A line break or NUL would end the
    // header and start another (a file on disk may be named so): they travel percent-encoded,
    // as browsers send them.
    auto quoted = [](const QString &text) {
        QByteArray out = "\"";
        for (const char c : text.toUtf8()) {
            switch (c) {
            case '\\': out += "\\\\"; break;
            case '"': out += "\\\""; break;
            case '\r': out += "%0D"; break;
            case '\n': out += "%0A"; break;
            case '\0': out += "%00"; break;
            default: out += c; break;
            }
        }
        return out + '"';
    };
    QByteArray header = "form-data; name=" + quoted(name);
    if (fileName)
        header += "; filename=" + quoted(*fileName);
    return header;
}

bool answerRefusesSession(const ordered_json &answer)
{
    if (!answer.is_object())
        return false;
    const auto status = answer.find("status");
    if (status == answer.end())
        return false;
    if (status->is_number_integer() || status->is_number_unsigned())
        return status->get<long long>() == 401;
    return status->is_string() && status->get<std::string>() == "401";
}

void setApiRejectionListener(ApiRejectionListener listener)
{
    rejectionListener() = std::move(listener);
}

void setApiAnswerSourceForTesting(ApiAnswerSource source)
{
    answerSource() = std::move(source);
}

// ---- ApiService -----------------------------------------------------------------------------

ApiTimeouts &ApiTimeouts::current()
{
    static ApiTimeouts timeouts;
    return timeouts;
}

ApiService::ApiService(QString baseUrl, ApiTimeouts timeouts)
    : m_baseUrl(std::move(baseUrl)), m_timeouts(timeouts)
{
}

void ApiService::get(const QString &path, QObject *context, ApiCallback callback) const
{
    auto url = requestUrl(m_baseUrl, path);
    if (auto *error = std::get_if<ApiException>(&url))
        return deliverLater(context, std::move(callback), *error);

    const QString token = carriedToken(std::get<QUrl>(url));
    if (const ApiAnswerSource &source = answerSource()) {
        const ApiAnswer answer = source("GET", std::get<QUrl>(url));
        return deliverLater(context, std::move(callback),
                            processApiResponse(answer.status, answer.contentType, answer.body), token);
    }

    auto *job = new RequestJob(context, std::move(callback), m_timeouts.transfer, token);
    // Sent again by the client itself when its connection closes before the answer.
    job->watch(networkClient()->get(baseRequest(std::get<QUrl>(url), m_timeouts.idleConnection)),
               m_timeouts.deadline, /*upload=*/false);
}

void ApiService::post(const QString &path, const ordered_json &body, QObject *context,
                      ApiCallback callback) const
{
    auto url = requestUrl(m_baseUrl, path);
    if (auto *error = std::get_if<ApiException>(&url))
        return deliverLater(context, std::move(callback), *error);

    const QString token = carriedToken(std::get<QUrl>(url), &body);
    if (const ApiAnswerSource &source = answerSource()) {
        const ApiAnswer answer = source("POST", std::get<QUrl>(url));
        return deliverLater(context, std::move(callback),
                            processApiResponse(answer.status, answer.contentType, answer.body), token);
    }

    const OneShotStart start = requestStarts(m_timeouts);
    QNetworkRequest request = baseRequest(std::get<QUrl>(url), start.idleExpiry);
    request.setRawHeader("Content-Type", "application/json");
    const QByteArray data = QByteArray::fromStdString(
        body.dump(-1, ' ', false, ordered_json::error_handler_t::replace));

    request.setHeader(QNetworkRequest::ContentLengthHeader, data.size());

    auto *job = new RequestJob(context, std::move(callback), m_timeouts.transfer, token);
    job->counted(start.quietAtStart);
    auto *once = new OneShotBody(data, nullptr);
    QNetworkReply *reply = networkClient(Client::OneShot)->post(request, once);
    once->setParent(reply);
    job->watch(reply, m_timeouts.deadline, /*upload=*/false);
}

void ApiService::postMultipart(const QString &path, const QString &filePath,
                               const QString &fieldName, const Fields &fields, QObject *context,
                               ApiCallback callback) const
{
    auto url = requestUrl(m_baseUrl, path);
    if (auto *error = std::get_if<ApiException>(&url))
        return deliverLater(context, std::move(callback), *error);

    auto file = std::make_unique<QFile>(filePath);
    if (!file->open(QIODevice::ReadOnly)) {
        return deliverLater(context, std::move(callback),
                            ApiException(QStringLiteral("Cannot read the file to upload"),
                                         ApiException::Kind::File));
    }

    const QString token = carriedToken(std::get<QUrl>(url), nullptr, &fields);
    if (const ApiAnswerSource &source = answerSource()) {
        const ApiAnswer answer = source("POST", std::get<QUrl>(url));
        return deliverLater(context, std::move(callback),
                            processApiResponse(answer.status, answer.contentType, answer.body), token);
    }

    // The parts as the toolkit's multipart body lays them out: each part opens with the
    // boundary line and its headers, the text fields first, the file last.
    const QByteArray boundary = MultipartBody::newBoundary();
    QByteArray head;
    for (const auto &[name, value] : fields) {
        head += "--" + boundary + "\r\nContent-Disposition: " + formDataDisposition(name) + "\r\n\r\n"
                + value.toUtf8() + "\r\n";
    }
    head += "--" + boundary + "\r\nContent-Disposition: "
            + formDataDisposition(fieldName, fileNameOf(filePath))
            + "\r\nContent-Type: application/octet-stream\r\n\r\n";
    auto *body = new MultipartBody(std::move(head), std::move(file), "\r\n--" + boundary + "--\r\n");

    const OneShotStart start = requestStarts(m_timeouts);
    QNetworkRequest request = baseRequest(std::get<QUrl>(url), start.idleExpiry);
    request.setRawHeader("Content-Type", "multipart/form-data; boundary=\"" + boundary + '"');
    request.setRawHeader("MIME-Version", "1.0");
    request.setHeader(QNetworkRequest::ContentLengthHeader, body->size());

    auto *job = new RequestJob(context, std::move(callback), m_timeouts.multipart, token);
    job->counted(start.quietAtStart);
    QNetworkReply *reply = networkClient(Client::OneShot)->post(request, body);
    body->setParent(reply);
    job->watch(reply, m_timeouts.deadline, /*upload=*/true);
}

}  // namespace velmora
