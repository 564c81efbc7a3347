// The multipart writer's field encoding: a part's Content-Disposition stays one header line
// whatever the field and file names hold, and reads back as the names sent (line breaks and
// NUL percent-encoded).
#include "core/services/api_service.h"
#include "multipart.h"

#include <cstddef>
#include <cstdint>

namespace {

QByteArray expected(const QString &text)
{
    QByteArray out;
    for (const char c : text.toUtf8()) {
        if (c == '\r')
            out += "%0D";
        else if (c == '\n')
            out += "%0A";
        else if (c == '\0')
            out += "%00";
        else
            out += c;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The name, then after the first 0xFF byte the file name (none without one).
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype split = bytes.indexOf('\xFF');
    const QString name = QString::fromUtf8(split < 0 ? bytes : bytes.left(split));
    const std::optional<QString> fileName =
        split < 0 ? std::nullopt : std::optional<QString>(QString::fromUtf8(bytes.mid(split + 1)));

    // Real boundaries are random; this fixed one must not be in the names.
    if (bytes.contains("b0undary"))
        return 0;
    const QByteArray header = velmora::formDataDisposition(name, fileName);
    if (header.contains('\r') || header.contains('\n') || header.contains('\0'))
        __builtin_trap();

    const QByteArray body = "--b0undary\r\nContent-Disposition: " + header
                            + "\r\n\r\nvalue\r\n--b0undary--\r\n";
    const QList<fake::MultipartPart> parts = fake::detail::parseFormData(body, "b0undary");
    if (parts.size() != 1 || parts.first().name != expected(name)
        || parts.first().fileName != (fileName ? expected(*fileName) : QByteArray())
        || parts.first().data != "value")
        __builtin_trap();
    return 0;
}
