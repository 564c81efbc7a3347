#pragma once

// What the follows tests share: the fake service with its routes, in-memory stores on one
// messenger, a signed-in session the fake service knows, and a way to wait for a call.

#include "core/services/api_service.h"
#include "engine/binary_messenger.h"
#include "fake_service.h"
#include "support/channel_test_helpers.h"
#include "support/fake_channels.h"

#include <QTest>

#include <memory>
#include <optional>

namespace followstest {

struct Env
{
    Env()
        : service(std::make_unique<fake::FakeService>()),
          messenger(std::make_unique<velmora::engine::BinaryMessenger>()),
          secure(std::make_unique<velmora::testing::FakeSecureStore>(messenger.get())),
          prefs(std::make_unique<velmora::testing::FakePreferences>(messenger.get()))
    {
        QVERIFY(service->listen());
    }

    velmora::ApiService api() const { return velmora::ApiService(service->apiBase()); }

    // Signs in through the fake service's code routes and stores the session token as the
    // session holder does. Answers the token ("" on failure).
    QString signIn(const QString &mobile = QStringLiteral("9121234567"))
    {
        const velmora::ApiService client = api();
        QObject context;
        bool sent = false;
        client.post(QStringLiteral("frontend/auth/otp/send"), {{"mobile", mobile.toStdString()}}, &context,
                    [&](const velmora::ApiResult &) { sent = true; });
        velmora::testing::waitUntil([&] { return sent; });
        QString token;
        bool verified = false;
        client.post(QStringLiteral("frontend/auth/otp/verify"),
                    {{"mobile", mobile.toStdString()}, {"token", "1234"}}, &context,
                    [&](const velmora::ApiResult &result) {
                        verified = true;
                        if (result.ok())
                            token = QString::fromStdString(
                                result.value().at("data").at("api_token").get<std::string>());
                    });
        velmora::testing::waitUntil([&] { return verified; });
        secure->values.insert(QStringLiteral("auth_api_token"), token);
        return token;
    }

    std::unique_ptr<fake::FakeService> service;
    std::unique_ptr<velmora::engine::BinaryMessenger> messenger;
    std::unique_ptr<velmora::testing::FakeSecureStore> secure;
    std::unique_ptr<velmora::testing::FakePreferences> prefs;
};

// Starts a call with a callback and waits for its result.
template <typename T, typename Start>
std::optional<velmora::ApiResultOf<T>> await(Start start, int timeoutMs = velmora::testing::kWaitTimeoutMs)
{
    std::optional<velmora::ApiResultOf<T>> result;
    start([&result](const velmora::ApiResultOf<T> &r) { result.emplace(r); });
    velmora::testing::waitUntil([&] { return result.has_value(); }, timeoutMs);
    return result;
}

inline fake::ScriptedAnswer answer(int status, const QByteArray &body, int delayMs = 0)
{
    fake::ScriptedAnswer a;
    a.status = status;
    a.body = body;
    a.delayMs = delayMs;
    return a;
}

}  // namespace followstest
