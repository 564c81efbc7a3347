#pragma once

// What the support tests share: the fake service with the support routes, in-memory stores
// on one messenger, and a way to wait for a repository call.

#include "core/services/api_service.h"
#include "engine/binary_messenger.h"
#include "fake_service.h"
#include "support/channel_test_helpers.h"
#include "support/fake_channels.h"

#include <QCborValue>
#include <QTest>

#include <memory>
#include <optional>

namespace supporttest {

struct Env
{
    Env()
        : service(std::make_unique<fake::FakeService>()),
          messenger(std::make_unique<velmora::engine::BinaryMessenger>()),
          secure(std::make_unique<velmora::testing::FakeSecureStore>(messenger.get())),
          prefs(std::make_unique<velmora::testing::FakePreferences>(messenger.get()))
    {
        QVERIFY(service->listen());
        secure->values.insert(QStringLiteral("auth_api_token"), QStringLiteral("tok-1"));
    }

    velmora::ApiService api() const { return velmora::ApiService(service->apiBase()); }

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

}  // namespace supporttest
