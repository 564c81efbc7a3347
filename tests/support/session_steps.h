#pragma once

// Drives the session holder the way the sign-in screens do, against the fake service.

#include "core/auth/auth_controller.h"
#include "support/channel_test_helpers.h"

#include <QObject>
#include <QString>

namespace velmora::testing {

// The code request and the code check with the fake service's demo code; answers whether
// the code check reported a sign-in.
inline bool signInThrough(AuthController &auth, const QString &mobile)
{
    QObject context;
    bool sent = false;
    auth.sendOtp(mobile, &context, [&sent](bool) { sent = true; });
    if (!waitUntil([&sent] { return sent; }))
        return false;
    bool verified = false;
    bool ok = false;
    auth.verifyOtp(mobile, QStringLiteral("1234"), &context, [&](bool result) {
        ok = result;
        verified = true;
    });
    return waitUntil([&verified] { return verified; }) && ok;
}

}  // namespace velmora::testing
