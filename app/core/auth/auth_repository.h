#pragma once

#include "auth_records.h"
#include "core/services/api_envelope.h"
#include "core/services/api_service.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

namespace velmora {

// REST layer of sign-in and profile. Remembers what the last answers delivered (token, user,
// where the last code went, how long to wait before the next) for the session holder.
// Logs nothing.
class AuthRepository : public QObject
{
    Q_OBJECT

public:
    using OtpResult = ApiResultOf<ApiEnvelope<OtpSendData>>;
    using TokenResult = ApiResultOf<ApiEnvelope<AuthTokenData>>;
    template <typename R>
    using Callback = std::function<void(const R &result)>;

    explicit AuthRepository(ApiService api, QObject *parent = nullptr);

    // Results arrive on a later turn, only while `context` is alive. Failures are the
    // REST client's errors and the readers' Type errors; a refusal ("succeed" false) is
    // an envelope, not an error.
    void sendOtp(const QString &mobile, QObject *context, Callback<OtpResult> done);
    void verifyOtp(const QString &mobile, const QString &code, QObject *context,
                   Callback<TokenResult> done);
    // JSON without an avatar; multipart with the part "avatar" otherwise. "username" is sent
    // only when given and not empty. The answer's user is kept only while `current` (when
    // given) says the session it was sent for is still the one signed in.
    void updateProfile(const QString &apiToken, const QString &firstName,
                       const QString &lastName, const std::optional<QString> &avatarPath,
                       const std::optional<QString> &username, QObject *context,
                       Callback<TokenResult> done, std::function<bool()> current = {});
    // The answer's user is kept only while `current` says the session it was asked for is
    // still the one signed in (always, without `current`).
    void fetchMe(const QString &apiToken, QObject *context, Callback<TokenResult> done,
                 std::function<bool()> current = {});
    // The answer as it came; any failure gives {succeed: false, message: "خطا در ارتباط با سرور"}.
    void checkUsername(const QString &apiToken, const QString &username, QObject *context,
                       std::function<void(const nlohmann::ordered_json &answer)> done);

    void clearAuthCache();
    // Drops the token and the user of the last answers, for a session that could not be kept.
    void forgetSession();
    // Takes a session's token and user as a successful answer would (once it is stored).
    void keepSession(const AuthTokenData &data) { applyAuthTokenData(data); }

    const std::optional<UserModel> &currentUser() const { return m_currentUser; }
    const std::optional<QString> &apiToken() const { return m_apiToken; }
    const std::optional<QString> &lastOtpValue() const { return m_lastOtpValue; }
    const std::optional<int> &lastOtpWaitSeconds() const { return m_lastOtpWaitSeconds; }

    const ApiService &api() const { return m_api; }

private:
    // A successful answer's token and user are kept only when `keeps` accepts its envelope
    // (every successful answer without one) and `current`, when given, still holds.
    void postForToken(const QString &path, const nlohmann::ordered_json &body,
                      const std::optional<QString> &avatarPath, QObject *context,
                      Callback<TokenResult> done,
                      bool (*keeps)(const ApiEnvelope<AuthTokenData> &) = nullptr,
                      std::function<bool()> current = {});
    void applyAuthTokenData(const AuthTokenData &data);

    ApiService m_api;
    std::optional<UserModel> m_currentUser;
    std::optional<QString> m_apiToken;
    std::optional<QString> m_lastOtpValue;
    std::optional<int> m_lastOtpWaitSeconds;
};

}  // namespace velmora
