#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace velmora {

// The user record of the auth answers. Texts the answer lacks (or gives as null) stay absent.
struct UserModel
{
    qint64 id = 0;
    std::optional<QString> name;
    std::optional<QString> firstName;
    std::optional<QString> lastName;
    std::optional<QString> username;
    bool canChangeUsername = true;
    int cooldownDays = 14;
    int remainingDays = 0;
    std::optional<QString> email;
    std::optional<QString> mobile;
    bool emailVerified = false;
    bool mobileVerified = false;
    std::optional<QString> avatar;
    std::optional<QString> thumbnail;

    // Throws a Type ApiException when a text field holds another JSON kind.
    static UserModel fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;
};

// Data of a code check, a profile update and a profile query.
struct AuthTokenData
{
    QString apiToken;
    std::optional<UserModel> user;

    static AuthTokenData fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;
};

// Data of a code request: where the code went.
struct OtpSendData
{
    QString type = QStringLiteral("mobile");
    QString value;

    static OtpSendData fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;
};

}  // namespace velmora
