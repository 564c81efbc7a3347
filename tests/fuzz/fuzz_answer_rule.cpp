// The REST client's answer rule and the auth module's envelope over any bytes: decoding,
// the depth and size bounds, the text form inside error messages, the envelope readers.
#include "core/auth/auth_records.h"
#include "core/services/api_envelope.h"
#include "core/services/api_service.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <iterator>

using namespace velmora;

// Feeds one input straight to processApiResponse(), with no client or event loop: byte 0 picks the
// status, byte 1 the content type, the rest is the body. A failed result ends the run once its
// message length is checked against the limit. An accepted one goes on to the text form and both
// envelope readers.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const int statuses[] = {200, 204, 401, 422, 500};
    static const char *const types[] = {"application/json", "text/html", "", "text/plain; charset=utf-16le",
                                        "application/json; charset=us-ascii"};
    // The remainder keeps every byte inside the table: 7 % 5 = 2 gives 401.
    const int status = size > 0 ? statuses[data[0] % std::size(statuses)] : 200;
    const QByteArray type = size > 1 ? types[data[1] % std::size(types)] : types[0];
    const QByteArray body = size > 2 ? QByteArray(reinterpret_cast<const char *>(data) + 2, qsizetype(size) - 2)
                                     : QByteArray();

    const ApiResult result = processApiResponse(status, type, body);
    if (!result.ok()) {
        const ApiException &error = result.error();
        if (error.message().size() > ApiLimits::maxMessageLength)
            __builtin_trap();
        return 0;
    }
    (void)jsonTextForm(result.value());
    // Separate try blocks let the second reader run after the first throws; an exception of
    // another type escapes and ends the process.
    try {
        (void)ApiEnvelope<AuthTokenData>::fromJson(result.value(), &AuthTokenData::fromJson);
    } catch (const ApiException &) {
    }
    try {
        (void)ApiEnvelope<OtpSendData>::fromJson(result.value(), &OtpSendData::fromJson);
    } catch (const ApiException &) {
    }
    return 0;
}
