#pragma once

// What the ads controller and view tests share: the fake service with its ads, an in-memory
// secure store on its own messenger, and a controller made over them.

#include "core/services/api_service.h"
#include "engine/binary_messenger.h"
#include "fake_service.h"
#include "modules/ads/controllers/ads_controller.h"
#include "support/channel_test_helpers.h"
#include "support/fake_channels.h"

#include <QTest>

#include <memory>

namespace adstest {

inline const QString kIndex = QStringLiteral("frontend/ads/index");

struct Env
{
    Env()
        : service(std::make_unique<fake::FakeService>()),
          messenger(std::make_unique<velmora::engine::BinaryMessenger>()),
          secure(std::make_unique<velmora::testing::FakeSecureStore>(messenger.get()))
    {
        QVERIFY(service->listen());
        secure->values.insert(QStringLiteral("auth_api_token"), QStringLiteral("tok-1"));
    }

    std::unique_ptr<velmora::ads::AdsController> controller(const QString &apiBase = {}) const
    {
        auto *repository = new velmora::ads::AdsRepository(
            velmora::ApiService(apiBase.isEmpty() ? service->apiBase() : apiBase), messenger.get());
        return std::make_unique<velmora::ads::AdsController>(repository, messenger.get());
    }

    QList<fake::RecordedRequest> indexRequests() const { return service->requestsTo(kIndex); }
    QString lastIndexParam(const QString &name) const
    {
        const auto requests = indexRequests();
        return requests.isEmpty() ? QStringLiteral("<no request>")
                                  : requests.last().query().queryItemValue(name, QUrl::FullyDecoded);
    }

    std::unique_ptr<fake::FakeService> service;
    std::unique_ptr<velmora::engine::BinaryMessenger> messenger;
    std::unique_ptr<velmora::testing::FakeSecureStore> secure;
};

inline fake::ScriptedAnswer answer(int status, const QByteArray &body, int delayMs = 0,
                                   const QByteArray &contentType = "application/json")
{
    fake::ScriptedAnswer a;
    a.status = status;
    a.body = body;
    a.delayMs = delayMs;
    a.contentType = contentType;
    return a;
}

// A list answer of `count` made-up ads named "<prefix> n" with the ids from `firstId` on,
// with `pagination` (JSON text of the block, or "" for none).
inline QByteArray listAnswer(int count, const QString &pagination, const QString &prefix = QStringLiteral("آگهی"),
                             int firstId = 1)
{
    QStringList items;
    for (int i = firstId; i < firstId + count; ++i)
        items.append(QStringLiteral(R"({"id":%1,"name":"%2 %1","price":["%1 تومان"]})").arg(i).arg(prefix));
    QString body = QStringLiteral(R"({"succeed":true,"data":[)") + items.join(u',') + u']';
    if (!pagination.isEmpty())
        body += QStringLiteral(R"(,"pagination":)") + pagination;
    body += u'}';
    return body.toUtf8();
}

}  // namespace adstest
