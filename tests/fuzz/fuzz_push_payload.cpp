// The notification payload as a tap hands it over: JSON, query-string pairs with their
// percent-decoding, or plain text.
#include "core/services/push_navigation_service.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const nlohmann::ordered_json map = velmora::services::PushNavigationService::parseArbitraryPayload(text);
    if (!map.is_object())
        __builtin_trap();
    return 0;
}
