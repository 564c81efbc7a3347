/*
 * Percent-encodes a text over its UTF-8 bytes, so one non-ASCII character yields several escapes:
 * "é" is C3 A9 and becomes "%C3%A9".
 */
#include "add_query_encoding.h"

namespace velmora::add {

QString encodeQueryValue(const QString &text)
{
    static const char kHex[] = "0123456789ABCDEF";
    QString encoded;
    for (const char byte : text.toUtf8()) {
        // Where char is signed, bytes from 0x80 up are negative and would index kHex out of range.
        const auto c = static_cast<unsigned char>(byte);
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')
                                || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_'
                                || c == '~';
        if (unreserved) {
            encoded += QLatin1Char(char(c));
        } else {
            encoded += QLatin1Char('%');
            encoded += QLatin1Char(kHex[c >> 4]);
            encoded += QLatin1Char(kHex[c & 0x0F]);
        }
    }
    return encoded;
}

}  // namespace velmora::add
