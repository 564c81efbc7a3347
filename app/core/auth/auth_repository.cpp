/*
 * Posts the sign-in and profile requests, turns each answer into a typed envelope or an error, and
 * remembers the token, the user and the last code's details. The code check, profile update and
 * profile query share postForToken, which vets the token, decides whether to keep the data and
 * only then calls back, so a callback already sees the updated state. Those calls and the code
 * request run with the repository as context, which lets the remembered state change even after
 * the caller is gone. The username check remembers nothing.
 */
#include "auth_repository.h"

namespace velmora {

using nlohmann::ordered_json;

namespace {

const QString kSendOtpPath = QStringLiteral("frontend/auth/otp/send");
const QString kVerifyOtpPath = QStringLiteral("frontend/auth/otp/verify");
const QString kUpdateProfilePath = QStringLiteral("frontend/auth/profile/update");
const QString kCheckUsernamePath = QStringLiteral("frontend/auth/profile/check-username");
const QString kMePath = QStringLiteral("frontend/auth/profile/me");

// Wraps `done` so it runs only while the caller's context lives; the repository itself is
// the context of the REST call, so what it remembers is updated either way.
template <typename R>
std::function<void(const R &)> guarded(QObject *context, std::function<void(const R &)> done)
{
    // The pointer alone cannot tell a context that was never given from one destroyed since; only
    // the second suppresses the result.
    return [guard = QPointer<QObject>(context), hasContext = context != nullptr,
            done = std::move(done)](const R &result) {
        if (hasContext && !guard)
            return;
        if (done)
            done(result);
    };
}

template <typename T>
ApiResultOf<ApiEnvelope<T>> readEnvelope(const ApiResult &answer)
{
    if (!answer.ok())
        return answer.error();
    // The readers report a wrong JSON kind by throwing. Caught here, it becomes an error result,
    // so callers handle it just like a failed request.
    try {
        return ApiEnvelope<T>::fromJson(answer.value(), &T::fromJson);
    } catch (const ApiException &error) {
        return error;
    }
}

// "wait" of a code request's data: an integer as it is, else its text as a whole number.
std::optional<int> readWaitSeconds(const ordered_json &answer)
{
    const ordered_json *data = envelope_rules::member(answer, "data");
    if (!data || !data->is_object())
        return std::nullopt;
    const ordered_json *wait = envelope_rules::member(*data, "wait");
    if (!wait || wait->is_null())
        return std::nullopt;
    // Integers are range-checked before narrowing, and one that does not fit an int counts as no
    // wait at all. A text such as " 60 " gives 60, while "60s" gives nothing.
    if (wait->is_number_integer()) {
        const auto value = wait->get<qint64>();
        if (value >= INT_MIN && value <= INT_MAX)
            return int(value);
        return std::nullopt;
    }
    bool ok = false;
    const int value = jsonTextForm(*wait).trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// Longest session token taken from an answer; real ones are well below a hundred characters.
constexpr qsizetype kMaxTokenLength = 4096;

// A session token travels unencoded in query strings and is kept in the keyring: only the
// characters of a bearer token (letters, digits, "-._~+/" and "=" padding) and the "|" and ":"
// separators some services put in theirs, and no more than kMaxTokenLength of them.
bool isUsableToken(const QString &token)
{
    // Checked first, so the loop below never walks an oversized text. An empty token passes;
    // applyAuthTokenData then leaves the stored one alone.
    if (token.size() > kMaxTokenLength)
        return false;
    for (const QChar ch : token) {
        const char16_t c = ch.unicode();
        const bool alphanumeric = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')
                                  || (c >= u'0' && c <= u'9');
        if (!alphanumeric && !QStringView(u"-._~+/=|:").contains(ch))
            return false;
    }
    return true;
}

// Only a code check answered 2004 (a new user) or 2005 (a known one) signs in; any other
// successful answer carries no session, whatever its data holds.
bool signsIn(const ApiEnvelope<AuthTokenData> &envelope)
{
    return envelope.code == 2004 || envelope.code == 2005;
}

}  // namespace

AuthRepository::AuthRepository(ApiService api, QObject *parent)
    : QObject(parent), m_api(std::move(api))
{
}

void AuthRepository::sendOtp(const QString &mobile, QObject *context, Callback<OtpResult> done)
{
    ordered_json body = ordered_json::object();
    body["mobile"] = mobile.toStdString();
    body["country_code"] = "+98";
    m_api.post(kSendOtpPath, body, this,
               [this, done = guarded<OtpResult>(context, std::move(done))](const ApiResult &answer) {
                   // The wait is taken from any answer that arrived, a refusal included, and is
                   // reset when the answer has none. The destination below changes only on
                   // success, so a refused resend keeps the earlier one.
                   if (answer.ok())
                       m_lastOtpWaitSeconds = readWaitSeconds(answer.value());
                   OtpResult result = readEnvelope<OtpSendData>(answer);
                   if (result.ok() && result.value().succeed && result.value().data)
                       m_lastOtpValue = result.value().data->value;
                   done(result);
               });
}

void AuthRepository::verifyOtp(const QString &mobile, const QString &code, QObject *context,
                               Callback<TokenResult> done)
{
    ordered_json body = ordered_json::object();
    // In this request "token" is the code the user typed, not the session token, which travels as
    // "api_token" in the other calls.
    body["token"] = code.toStdString();
    body["mobile"] = mobile.toStdString();
    // The signsIn filter means a successful answer with another code still reaches the caller but
    // leaves the remembered session as it was.
    postForToken(kVerifyOtpPath, body, std::nullopt, context, std::move(done), &signsIn);
}

void AuthRepository::updateProfile(const QString &apiToken, const QString &firstName,
                                   const QString &lastName,
                                   const std::optional<QString> &avatarPath,
                                   const std::optional<QString> &username, QObject *context,
                                   Callback<TokenResult> done, std::function<bool()> current)
{
    ordered_json body = ordered_json::object();
    body["api_token"] = apiToken.toStdString();
    body["first_name"] = firstName.toStdString();
    body["last_name"] = lastName.toStdString();
    if (username && !username->isEmpty())
        body["username"] = username->toStdString();
    // No filter on the envelope's code here: any successful answer is kept as long as `current`
    // agrees.
    postForToken(kUpdateProfilePath, body, avatarPath, context, std::move(done), nullptr,
                 std::move(current));
}

void AuthRepository::fetchMe(const QString &apiToken, QObject *context,
                             Callback<TokenResult> done, std::function<bool()> current)
{
    ordered_json body = ordered_json::object();
    body["api_token"] = apiToken.toStdString();
    postForToken(kMePath, body, std::nullopt, context, std::move(done), nullptr, std::move(current));
}

void AuthRepository::checkUsername(const QString &apiToken, const QString &username,
                                   QObject *context,
                                   std::function<void(const ordered_json &)> done)
{
    // The caller's context goes straight to the REST client, as there is no state here to update.
    // Unlike the guarded callbacks, `done` is called without a check, so it must be set.
    ordered_json body = ordered_json::object();
    body["api_token"] = apiToken.toStdString();
    body["username"] = username.toStdString();
    m_api.post(kCheckUsernamePath, body, context,
               [done = std::move(done)](const ApiResult &answer) {
                   if (answer.ok())
                       return done(answer.value());
                   ordered_json failed = ordered_json::object();
                   failed["succeed"] = false;
                   failed["message"] = "خطا در ارتباط با سرور";
                   done(failed);
               });
}

void AuthRepository::clearAuthCache()
{
    m_currentUser.reset();
    m_apiToken.reset();
    m_lastOtpValue.reset();
    m_lastOtpWaitSeconds.reset();
}

// Leaves the last code's destination and wait in place, which clearAuthCache also drops.
void AuthRepository::forgetSession()
{
    m_currentUser.reset();
    m_apiToken.reset();
}

void AuthRepository::postForToken(const QString &path, const ordered_json &body,
                                  const std::optional<QString> &avatarPath, QObject *context,
                                  Callback<TokenResult> done,
                                  bool (*keeps)(const ApiEnvelope<AuthTokenData> &),
                                  std::function<bool()> current)
{
    auto onAnswer = [this, keeps, current = std::move(current),
                     done = guarded<TokenResult>(context, std::move(done))](const ApiResult &answer) {
        TokenResult result = readEnvelope<AuthTokenData>(answer);
        // Applies to each call that comes through here, not just the code check. A refusal is
        // passed on untouched, whatever token it holds.
        if (result.ok() && result.value().succeed && result.value().data
            && !isUsableToken(result.value().data->apiToken)) {
            // Stored, such a token would break every later request: the sign-in fails instead.
            result = ApiException(QStringLiteral("Unusable session token in the answer"),
                                  ApiException::Kind::Type);
        }
        // Tests ok() again because the block above may have replaced the result with an error.
        // `current` is asked when the answer arrives, not when the request is sent: if the user
        // signs out in between, it can say no and the late answer does not bring the old session
        // back.
        if (result.ok() && result.value().succeed && result.value().data
            && (!keeps || keeps(result.value())) && (!current || current()))
            applyAuthTokenData(*result.value().data);
        // Runs whether or not the data was kept, so a callback cannot take a successful result as
        // proof that the session changed.
        done(result);
    };
    if (!avatarPath) {
        m_api.post(path, body, this, std::move(onAnswer));
        return;
    }
    ApiService::Fields fields;
    // Form fields are plain text, so each body value must be a JSON string; get<std::string>
    // throws on a number, boolean or null. A new non-text field would need converting before it
    // gets here.
    for (auto it = body.begin(); it != body.end(); ++it)
        fields.append({QString::fromStdString(it.key()),
                       QString::fromStdString(it.value().get<std::string>())});
    m_api.postMultipart(path, *avatarPath, QStringLiteral("avatar"), fields, this,
                        std::move(onAnswer));
}

// Merges instead of replacing: an empty token or a missing user leaves the remembered one. A
// profile answer with a user but no token therefore refreshes the user and keeps the session's
// token. Clearing either takes forgetSession or clearAuthCache.
void AuthRepository::applyAuthTokenData(const AuthTokenData &data)
{
    if (!data.apiToken.isEmpty())
        m_apiToken = data.apiToken;
    if (data.user)
        m_currentUser = data.user;
}

}  // namespace velmora
