#include "api_service.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>
#include <QUrl>

namespace velmora {

ApiException::ApiException(QString message, Kind kind, int status)
    : m_message(std::move(message)), m_kind(kind), m_status(status),
      m_what(toString().toUtf8())
{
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

ApiException transportError(const QString &text)
{
    return ApiException(text, ApiException::Kind::Transport);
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

QNetworkRequest baseRequest(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "application/json");
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::SameOriginRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    return request;
}

void deliverLater(QObject *context, ApiCallback callback, ApiResult result)
{
    auto run = [callback = std::move(callback), result = std::move(result)]() {
        callback(result);
    };
    if (context)
        QTimer::singleShot(0, context, std::move(run));
    else
        QTimer::singleShot(0, std::move(run));
}

// ---- The network client ---------------------------------------------------------------------

// One client for every request made on this thread (all of ours run on the UI thread), so
// connections are kept alive and reused, and HTTP/2 is used where the service offers it. It
// keeps no cookies and has no cache; each request brings its own cache, redirect and time-out
// rules. It lives as long as the application object.
QNetworkAccessManager *networkClient()
{
    static thread_local QPointer<QNetworkAccessManager> client;
    if (!client) {
        client = new QNetworkAccessManager;
        client->setCookieJar(nullptr);
        QCoreApplication *application = QCoreApplication::instance();
        if (application && application->thread() == QThread::currentThread())
            client->setParent(application);
    }
    return client;
}

// ---- One request ----------------------------------------------------------------------------

// Watches the reply of one request. A child of the caller's context, so the request is
// aborted when the context goes; detaches itself before the callback runs so a callback that
// destroys the context cannot destroy the job under its own feet.
class RequestJob : public QObject
{
public:
    RequestJob(QObject *context, ApiCallback callback, std::chrono::milliseconds timeout)
        : QObject(context), m_context(context), m_hasContext(context != nullptr),
          m_callback(std::move(callback))
    {
        m_timer.setSingleShot(true);
        m_timer.setInterval(timeout);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            m_timedOut = true;
            if (m_reply)
                m_reply->abort();
        });
    }

    ~RequestJob() override
    {
        m_timer.stop();
        if (m_reply) {
            QObject::disconnect(m_reply, nullptr, this, nullptr);
            m_reply->abort();
            m_reply->deleteLater();
        }
    }

    void watch(QNetworkReply *reply)
    {
        m_reply = reply;
        // Time runs out only without progress, so a slow but moving upload still completes.
        auto restart = [this](qint64, qint64) { m_timer.start(); };
        QObject::connect(reply, &QNetworkReply::uploadProgress, this, restart);
        QObject::connect(reply, &QNetworkReply::downloadProgress, this, restart);
        QObject::connect(reply, &QNetworkReply::finished, this, [this] { onFinished(); });
        m_timer.start();
    }

private:
    void onFinished()
    {
        m_timer.stop();
        QNetworkReply *reply = m_reply;
        m_reply = nullptr;
        reply->deleteLater();

        std::optional<ApiResult> result;
        const QNetworkReply::NetworkError error = reply->error();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (m_timedOut) {
            result.emplace(transportError(transportErrorText(QNetworkReply::TimeoutError)));
        } else if (error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied) {
            // Network and redirect failures (below 200); a refused redirect also has a status,
            // but its answer is not the service's answer.
            result.emplace(transportError(transportErrorText(error)));
        } else if (!status.isValid()) {
            result.emplace(transportError(transportErrorText(error)));
        } else {
            result.emplace(processApiResponse(status.toInt(), reply->rawHeader("Content-Type"),
                                              reply->readAll()));
        }

        const QPointer<QObject> context = m_context;
        ApiCallback callback = std::move(m_callback);
        setParent(nullptr);
        deleteLater();
        if (m_hasContext && !context)
            return;
        callback(*result);
    }

    QPointer<QObject> m_context;
    bool m_hasContext;
    ApiCallback m_callback;
    QPointer<QNetworkReply> m_reply;
    QTimer m_timer;
    bool m_timedOut = false;
};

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
    QString encodingName;
    const std::optional<QString> text = decodeBody(contentType, body, &encodingName);
    if (!text) {
        return ApiException(QStringLiteral("Answer is not valid ") + encodingName
                                + QStringLiteral(" text"),
                            ApiException::Kind::Decoding, status);
    }

    ordered_json decoded;
    if (!text->isEmpty())
        decoded = ordered_json::parse(text->toStdString(), nullptr, /*allow_exceptions=*/false);
    const bool isObject = decoded.is_object();

    if (status < 200 || status > 299) {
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

// ---- ApiService -----------------------------------------------------------------------------

ApiService::ApiService(QString baseUrl, ApiTimeouts timeouts)
    : m_baseUrl(std::move(baseUrl)), m_timeouts(timeouts)
{
}

void ApiService::get(const QString &path, QObject *context, ApiCallback callback) const
{
    auto url = requestUrl(m_baseUrl, path);
    if (auto *error = std::get_if<ApiException>(&url))
        return deliverLater(context, std::move(callback), *error);

    auto *job = new RequestJob(context, std::move(callback), m_timeouts.transfer);
    job->watch(networkClient()->get(baseRequest(std::get<QUrl>(url))));
}

void ApiService::post(const QString &path, const ordered_json &body, QObject *context,
                      ApiCallback callback) const
{
    auto url = requestUrl(m_baseUrl, path);
    if (auto *error = std::get_if<ApiException>(&url))
        return deliverLater(context, std::move(callback), *error);

    QNetworkRequest request = baseRequest(std::get<QUrl>(url));
    request.setRawHeader("Content-Type", "application/json");
    const QByteArray data = QByteArray::fromStdString(
        body.dump(-1, ' ', false, ordered_json::error_handler_t::replace));

    auto *job = new RequestJob(context, std::move(callback), m_timeouts.transfer);
    job->watch(networkClient()->post(request, data));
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

    auto *multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    auto quoted = [](const QString &text) {
        QByteArray bytes = text.toUtf8();
        bytes.replace('\\', "\\\\").replace('"', "\\\"");
        return '"' + bytes + '"';
    };
    for (const auto &[name, value] : fields) {
        QHttpPart part;
        part.setRawHeader("Content-Disposition", "form-data; name=" + quoted(name));
        part.setBody(value.toUtf8());
        multiPart->append(part);
    }
    QHttpPart filePart;
    filePart.setRawHeader("Content-Disposition", "form-data; name=" + quoted(fieldName)
                                                     + "; filename=" + quoted(fileNameOf(filePath)));
    filePart.setRawHeader("Content-Type", "application/octet-stream");
    filePart.setBodyDevice(file.get());
    file.release()->setParent(multiPart);
    multiPart->append(filePart);

    auto *job = new RequestJob(context, std::move(callback), m_timeouts.multipart);
    QNetworkReply *reply = networkClient()->post(baseRequest(std::get<QUrl>(url)), multiPart);
    multiPart->setParent(reply);
    job->watch(reply);
}

}  // namespace velmora
