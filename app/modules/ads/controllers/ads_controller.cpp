#include "ads_controller.h"

#include "core/app_config.h"
#include "core/auth/secure_call.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QRegularExpression>

namespace velmora::ads {

using nlohmann::ordered_json;

const QString AdsController::kWholeCountryName = QStringLiteral("همه ایران");
const QString AdsController::kLocationKey = QStringLiteral("ads_location");
const QString AdsController::kLocationIdKey = QStringLiteral("ads_location_id");
const QString AdsController::kLocationNameKey = QStringLiteral("ads_location_name");

namespace {

const QString kInvalidTokenMessage = QStringLiteral("توکن نامعتبر است، لطفاً دوباره وارد شوید.");
// The city's keyring calls: the list does not wait for the user at the keyring's prompt.
const secure_call::Options kWithoutPrompt{/*waitForPrompt=*/false};
constexpr qsizetype kMaxMessageLength = 200;

// An integer paging key of the list answer: absent when the block or the key is missing or
// null; any other kind than a whole number fails the answer.
std::optional<qint64> pagingKey(const std::optional<ordered_json> &pagination, const char *key)
{
    if (!pagination || !pagination->is_object())
        return std::nullopt;
    const auto found = pagination->find(key);
    if (found == pagination->end() || found->is_null())
        return std::nullopt;
    if (!found->is_number_integer())
        throw ApiException(QStringLiteral("\"pagination\".\"") + QLatin1String(key)
                               + QStringLiteral("\" is ") + jsonTextForm(*found)
                               + QStringLiteral(", not an integer"),
                           ApiException::Kind::Type);
    return found->get<qint64>();
}

QVariant optionalId(const std::optional<qint64> &id)
{
    return id ? QVariant::fromValue(*id) : QVariant::fromValue(nullptr);
}

}  // namespace

AdsController::AdsController(QObject *parent)
    : AdsController(new AdsRepository(ApiService(AppConfig::apiBase())), platform::messenger(),
                    parent)
{
}

AdsController::AdsController(AdsRepository *repository, engine::BinaryMessenger *messenger,
                             QObject *parent)
    : QObject(parent), m_repository(repository), m_secureStore(messenger), m_ads(this)
{
    m_repository->setParent(this);
    m_clock = [timer = std::make_shared<QElapsedTimer>()] {
        if (!timer->isValid())
            timer->start();
        return timer->elapsed();
    };
    m_retryTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, [this] { retryAfterBackoff(); });
}

// ---- The list --------------------------------------------------------------------------------

AdsController::Criteria AdsController::currentCriteria() const
{
    Criteria criteria;
    criteria.categoryId = m_categoryId;
    criteria.locationId = m_locationId;
    if (!m_query.isEmpty())
        criteria.query = m_query;
    criteria.userId = m_userId;
    criteria.filters = requestFilters();
    return criteria;
}

std::optional<ordered_json> AdsController::requestFilters() const
{
    // By field name: of two applied filters that share one, the later applied value wins.
    ordered_json filters = ordered_json::object();
    for (const auto &[id, applied] : m_appliedFilters)
        filters[applied.fieldName.toStdString()] = normalizeFilterValue(applied.value);
    if (filters.empty())
        return std::nullopt;
    return filters;
}

void AdsController::fetchAds(bool refresh)
{
    // A further page waits for the running load; a reload replaces it.
    if (m_isLoading && !refresh)
        return;
    // The rows of a failed reload are not extended: their criteria are no longer shown. That
    // reload is asked again instead, from where the next page was asked (the list's end), and
    // it fails there as a further page does.
    const bool retryAtEnd = m_reloadPending && !refresh;
    if (retryAtEnd)
        refresh = true;
    m_retryTimer.stop();
    const bool wasLoading = m_isLoading;
    m_isLoading = true;
    if (!wasLoading)
        Q_EMIT loadingChanged();
    m_isRefreshing = refresh;
    m_retryingAtEnd = retryAtEnd;
    const quint64 serial = ++m_loadSerial;
    // A reload leaves the rows, their paging and their criteria as they are until its first
    // page arrives: a reload that fails keeps what the user was looking at.
    Criteria criteria;
    if (refresh) {
        m_error.reset();
        m_furtherPageFailed = false;
        criteria = currentCriteria();
        m_reloadCriteria = criteria;
        notify();
    } else {
        if (!m_listCriteria)
            m_listCriteria = currentCriteria();
        criteria = *m_listCriteria;
    }

    const int askedPage = refresh ? 1 : m_page;
    auto send = [this, serial, askedPage, refresh, retryAtEnd, criteria] {
        m_repository->fetchAds(askedPage, criteria.categoryId, criteria.locationId, criteria.query,
                               criteria.userId, criteria.filters, this,
                               [this, serial, askedPage, refresh, retryAtEnd, criteria](const ApiResultOf<QList<AdModel>> &result) {
                                   onPage(serial, askedPage, refresh, retryAtEnd, criteria, result);
                               });
    };
    // A load asked while held replaces one held before it (whose answer would not count).
    if (m_holdPageLoads)
        m_heldPageLoad = std::move(send);
    else
        send();
}

void AdsController::holdPageLoads(bool hold)
{
    m_holdPageLoads = hold;
    if (hold || !m_heldPageLoad)
        return;
    const std::function<void()> send = std::move(m_heldPageLoad);
    m_heldPageLoad = nullptr;
    send();
}

void AdsController::onPage(quint64 serial, int askedPage, bool refresh, bool retryAtEnd,
                           const Criteria &criteria, const ApiResultOf<QList<AdModel>> &result)
{
    // A newer load has replaced this one: its answer must not touch the list.
    if (serial != m_loadSerial)
        return;

    std::optional<QString> failure;
    if (result.ok()) {
        const QList<AdModel> &items = result.value();
        const std::optional<ordered_json> pagination = m_repository->pagination();
        try {
            // The paging keys are read before the items are taken, so a bad answer leaves the
            // list and its paging as they were.
            const qint64 current = pagingKey(pagination, "current_page").value_or(askedPage);
            const std::optional<qint64> lastGiven = pagingKey(pagination, "last_page");
            // A first page expects more until told otherwise.
            const bool expectedMore = refresh || m_hasMore;
            const qint64 last = lastGiven.value_or(expectedMore ? current + 1 : current);

            m_pagination = pagination;
            int added = 0;
            if (refresh) {
                m_listCriteria = criteria;
                added = m_ads.replaceAll(items);
            } else {
                added = m_ads.append(items);
            }

            // A full page is followed by one more request even when the block names it the
            // last (ads added since may have made another page); its short answer ends it.
            m_hasMore = current < last || items.size() == kFullPage;
            // A page that adds nothing (empty, or only ads already listed) is the end when it
            // is the last or past it, or when there is no last page to go by: a service that
            // answers a page past the last with the last one again is not asked on every
            // scroll.
            if (added == 0 && (!lastGiven || current >= last))
                m_hasMore = false;
            m_page = int(current + 1);
            m_error.reset();
            m_furtherPageFailed = false;
            if (refresh) {
                m_reloadPending = false;
                Q_EMIT rowsReplaced();
            }
        } catch (const ApiException &error) {
            failure = extractMessageFromError(error);
        }
    } else {
        failure = extractMessageFromError(result.error());
    }
    if (failure) {
        m_error = failure;
        // A failed reload leaves the rows of the criteria before it; a failed further page
        // leaves the rows it would have extended, and is asked for again. A reload asked again
        // from the list's end tells there, where the user is.
        if (refresh)
            m_reloadPending = true;
        m_furtherPageFailed = !refresh || retryAtEnd;
        m_failedAt = m_clock();
        // The gesture that led here (if it still goes on) has had its try.
        m_triedGesture = m_gesture;
    }

    m_isLoading = false;
    Q_EMIT loadingChanged();
    m_isRefreshing = false;
    m_retryingAtEnd = false;
    notify();
    if (refresh && !retryAtEnd && m_error)
        Q_EMIT reloadFailed();
    Q_EMIT loadFinished();
}

void AdsController::loadMore()
{
    if ((m_hasMore || m_reloadPending) && !m_isLoading)
        fetchAds(false);
}

void AdsController::scrolledNearEnd()
{
    const qint64 now = m_clock();
    if (m_lastScrollAt < 0 || now - m_lastScrollAt > kGesturePauseMs)
        ++m_gesture;
    m_lastScrollAt = now;
    if (m_isLoading || m_retryTimer.isActive())
        return;
    if (!m_error) {
        loadMore();
        return;
    }
    if (!(m_hasMore || m_reloadPending) || m_gesture == m_triedGesture)
        return;
    m_triedGesture = m_gesture;
    const qint64 wait = m_failedAt + kRetryBackoffMs - now;
    if (wait <= 0)
        loadMore();
    else
        m_retryTimer.start(int(wait));
}

void AdsController::retryAfterBackoff()
{
    // Only while the failure still stands: a reload of the user's since has replaced it.
    if (m_error && !m_isLoading)
        loadMore();
}

void AdsController::searchAds(const QString &text)
{
    m_query = text;
    fetchAds(true);
}

void AdsController::selectCategory(const QVariant &categoryId, bool fetch)
{
    bool ok = false;
    const qint64 id = categoryId.isNull() ? 0 : categoryId.toLongLong(&ok);
    m_categoryId = ok ? std::optional<qint64>(id) : std::nullopt;
    if (fetch)
        fetchAds(true);
    else
        notify();
}

// ---- The city --------------------------------------------------------------------------------

namespace {

// The stored city entry: its id and name, none when it does not read as one.
std::optional<std::pair<qint64, QString>> parseLocation(const QString &text)
{
    const ordered_json json = ordered_json::parse(text.toStdString(), nullptr, /*allow_exceptions=*/false);
    if (!json.is_object())
        return std::nullopt;
    const auto id = json.find("id");
    const auto name = json.find("name");
    if (id == json.end() || !id->is_number_integer() || name == json.end() || !name->is_string())
        return std::nullopt;
    return std::make_pair(id->get<qint64>(), QString::fromStdString(name->get<std::string>()));
}

QString locationEntry(qint64 id, const QString &name)
{
    ordered_json json = ordered_json::object();
    json["id"] = id;
    json["name"] = name.toStdString();
    return QString::fromStdString(json.dump(-1, ' ', false, ordered_json::error_handler_t::replace));
}

}  // namespace

void AdsController::initLocationAndFetchAds()
{
    if (m_locationRestored)
        return;
    m_locationRestored = true;

    // The keyring may never answer, or wait on its unlock prompt: the read is bounded like
    // every keyring call, without waiting for the user at the prompt, and the whole country
    // stands in for this run; the city the keyring hands over later is taken then, unless the
    // user has chosen one meanwhile.
    auto restored = [this](const std::optional<QString> &entry) {
        const auto city = entry ? parseLocation(*entry) : std::nullopt;
        if (!city)
            return showLocation(kWholeCountryId, kWholeCountryName);
        const QString name = city->second.trimmed();
        showLocation(city->first, name.isEmpty() ? kWholeCountryName : name);
    };
    secure_call::read(
        m_secureStore, kLocationKey, this,
        [this, restored](const secure_call::Read &stored) {
            if (!stored.ok)
                return showLocation(kWholeCountryId, kWholeCountryName);
            if (!stored.value)
                return restoreOlderLocation();
            restored(stored.value);
        },
        kWithoutPrompt,
        [this, restored](const secure_call::Read &late) {
            if (!late.ok || !late.value || m_locationChosen)
                return;
            const auto city = parseLocation(*late.value);
            if (!city || (city->first == m_locationId && city->second.trimmed() == m_locationName))
                return;
            restored(late.value);
        });
}

void AdsController::restoreOlderLocation()
{
    secure_call::read(
        m_secureStore, kLocationIdKey, this,
        [this](const secure_call::Read &storedId) {
            if (!storedId.ok || !storedId.value)
                return showLocation(kWholeCountryId, kWholeCountryName);
            secure_call::read(
                m_secureStore, kLocationNameKey, this,
                [this, storedId](const secure_call::Read &storedName) {
                    if (!storedName.ok)
                        return showLocation(kWholeCountryId, kWholeCountryName);
                    bool ok = false;
                    const qint64 id = storedId.value->toLongLong(&ok);
                    const QString name = storedName.value ? storedName.value->trimmed() : QString();
                    const qint64 shownId = ok ? id : kWholeCountryId;
                    const QString shownName = name.isEmpty() ? kWholeCountryName : name;
                    showLocation(shownId, shownName);
                    // The user's earlier choice, read whole: kept in the one entry from now on.
                    if (!ok || name.isEmpty())
                        return;
                    secure_call::write(
                        m_secureStore, kLocationKey, locationEntry(id, name), this,
                        [this](const secure_call::Status &written) {
                            if (!written.ok)
                                return;
                            m_secureStore.remove(kLocationIdKey, this);
                            m_secureStore.remove(kLocationNameKey, this);
                        },
                        kWithoutPrompt);
                },
                kWithoutPrompt);
        },
        kWithoutPrompt);
}

void AdsController::showLocation(qint64 id, const QString &name)
{
    m_locationId = id;
    m_locationName = name;
    notify();
    fetchAds(true);
}

void AdsController::setLocation(qint64 id, const QString &name)
{
    m_locationChosen = true;
    m_locationId = id;
    m_locationName = name;
    notify();
    storeLocation(id, name, [this] { fetchAds(true); });
}

void AdsController::storeLocation(qint64 id, const QString &name, std::function<void()> then)
{
    // One entry, so id and name never part. A failed write, or one past its bound, is not
    // worth a message: the choice holds for this run all the same, and the list does not wait
    // on the keyring's prompt for it.
    secure_call::write(
        m_secureStore, kLocationKey, locationEntry(id, name), this,
        [then](const secure_call::Status &) { then(); }, kWithoutPrompt);
}

// ---- Error texts -----------------------------------------------------------------------------

QString AdsController::extractMessageFromError(const ApiException &error)
{
    // An error status whose answer is plain text (a proxy or gateway refusing in English, not
    // the service's JSON) speaks to the user as a web page of the same kind does, unless it
    // names the token the service refused.
    if (error.kind() == ApiException::Kind::Http) {
        const QString &message = error.message();
        const qsizetype dash = message.indexOf(QLatin1String(" - "));
        const QString body = dash < 0 ? QString() : message.mid(dash + 3);
        // An object answer stands written out ("{message: ...}"); any other JSON as sent.
        if (!body.startsWith(u'{') && parseJsonText(body.toStdString()).is_discarded()
            && !(body.contains(QStringLiteral("توکن")) && body.contains(QStringLiteral("نامعتبر"))))
            return ApiException::technicalText(ApiException::Kind::ErrorPage);
    }
    return extractMessageFromErrorText(error.toString());
}

QString AdsController::extractMessageFromErrorText(const QString &textForm)
{
    QString raw = textForm;
    if (raw.startsWith(QLatin1String("Exception:")))
        raw = raw.mid(10).trimmed();

    QString text = raw.trimmed();
    const qsizetype brace = text.indexOf(u'{');
    const qsizetype bracket = text.indexOf(u'[');
    const qsizetype start = brace < 0 ? bracket : (bracket < 0 ? brace : std::min(brace, bracket));
    if (start >= 0)
        text = text.mid(start).trimmed();

    QString message;
    bool readObject = false;
    if (text.startsWith(u'{') || text.startsWith(u'[')) {
        const ordered_json decoded = parseJsonText(text.toStdString());
        if (!decoded.is_discarded() && decoded.is_object()) {
            readObject = true;
            const auto found = decoded.find("message");
            if (found != decoded.end() && !found->is_null())
                message = jsonTextForm(*found);
            if (message.isEmpty()) {
                const auto data = decoded.find("data");
                if (data != decoded.end() && data->is_object()) {
                    const auto inner = data->find("message");
                    if (inner != data->end() && !inner->is_null())
                        message = jsonTextForm(*inner);
                }
            }
        }
    }
    // A decoded answer written out as a map ({message: ..., succeed: false}) is no JSON.
    if (!readObject && text.startsWith(u'{')) {
        static const QRegularExpression pattern(QStringLiteral("message\\s*:\\s*([^,}]+)"));
        const QRegularExpressionMatch match = pattern.match(text);
        if (match.hasMatch())
            message = match.captured(1).trimmed();
    }
    if (!message.isEmpty())
        return message;

    if (raw.contains(QStringLiteral("توکن")) && raw.contains(QStringLiteral("نامعتبر")))
        return kInvalidTokenMessage;
    if (raw.size() <= kMaxMessageLength)
        return raw;
    return raw.left(kMaxMessageLength) + QStringLiteral(" ...");
}

// ---- QML values ------------------------------------------------------------------------------

QVariant AdsController::categoryIdValue() const
{
    return optionalId(m_categoryId);
}

QVariant AdsController::userIdValue() const
{
    return optionalId(m_userId);
}

QVariant AdsController::paginationValue() const
{
    if (!m_pagination)
        return QVariant::fromValue(nullptr);
    return QJsonDocument::fromJson(QByteArray::fromStdString(m_pagination->dump())).toVariant();
}

}  // namespace velmora::ads
