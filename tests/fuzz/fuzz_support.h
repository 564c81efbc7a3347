#pragma once

// What every fuzz target shares: a Qt application for the event loop, an in-memory secure
// store holding a session token, and the REST client answered by the fuzzer's bytes instead
// of a network, so each repository reads its answers exactly as it reads a service's.
//
// The first byte of an input picks the request (each target makes one per input, so the fuzzer
// learns each reader on its own), the second the status, the third the content type; the rest
// is the body. A seed answer to request n therefore starts with the bytes n, 0, 0 (status
// 200, JSON).

#include "core/services/api_service.h"
#include "engine/binary_messenger.h"
#include "support/fake_channels.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>

namespace fuzzing {

struct Env
{
    velmora::engine::BinaryMessenger *messenger = nullptr;
    velmora::testing::FakeSecureStore *secure = nullptr;
    velmora::ApiAnswer answer;
};

inline Env &env()
{
    static Env instance;
    return instance;
}

inline void start()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
    Env &e = env();
    e.messenger = new velmora::engine::BinaryMessenger;
    e.secure = new velmora::testing::FakeSecureStore(e.messenger);
    e.secure->values.insert(QStringLiteral("auth_api_token"), QStringLiteral("fuzz-token"));
    velmora::setApiAnswerSourceForTesting([](const QByteArray &, const QUrl &) { return env().answer; });
}

// Sets the answer every request gets from now on; answers the request to make, below `count`.
inline int setAnswer(const uint8_t *data, size_t size, int count)
{
    const int request = size > 0 ? data[0] % count : 0;
    if (size > 0) {
        ++data;
        --size;
    }
    static const int statuses[] = {200, 200, 201, 204, 400, 401, 403, 404, 422, 500, 502};
    static const char *const types[] = {"application/json", "application/json; charset=utf-8",
                                        "text/html; charset=utf-8", "", "text/plain; charset=x-unknown",
                                        "application/json; charset=utf-16"};
    velmora::ApiAnswer &answer = env().answer;
    answer.status = size > 0 ? statuses[data[0] % std::size(statuses)] : 200;
    answer.contentType = size > 1 ? types[data[1] % std::size(types)] : types[0];
    answer.body = size > 2 ? QByteArray(reinterpret_cast<const char *>(data) + 2, qsizetype(size) - 2)
                           : QByteArray();
    return request;
}

// Runs the event loop until `pending` has dropped to zero (every callback has run).
inline void settle(const int &pending)
{
    for (int turns = 0; pending > 0 && turns < 100000; ++turns)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (pending > 0)
        qFatal("a request never ended");
    // Outside a running event loop objects handed to deleteLater() wait for an explicit turn.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The in-memory store keeps every call for tests to read; here nobody does.
    env().secure->calls.clear();
}

}  // namespace fuzzing

// Each target that includes this file starts the application and its stores once.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzing::start();
    return 0;
}
