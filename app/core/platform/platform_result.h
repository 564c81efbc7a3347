#pragma once

#include <QString>

#include <utility>
#include <variant>

namespace velmora::platform {

// What a platform call handed back: a value when `ok`, else an error code and message.
// Codes are the plug-in's own ("keychain", "refused", ...) plus, from the client side,
// "not_implemented" (nobody handles the call), "bad_reply" (an answer of the wrong shape)
// and "no_messenger" (the platform channels are not set up).
template <typename T>
struct PlatformResult {
    bool ok = false;
    T value{};
    QString errorCode;
    QString errorMessage;

    static PlatformResult success(T value)
    {
        PlatformResult result;
        result.ok = true;
        result.value = std::move(value);
        return result;
    }

    static PlatformResult failure(QString code, QString message)
    {
        PlatformResult result;
        result.errorCode = std::move(code);
        result.errorMessage = std::move(message);
        return result;
    }
};

// For calls that answer nothing but success or failure.
using PlatformStatus = PlatformResult<std::monostate>;

}  // namespace velmora::platform
