/*
 * Percent-encodes a text for a URL query, byte by byte over its UTF-8 form.
 */
#include "ads_query_encoding.h"

namespace velmora::ads {

QString encodeQueryComponent(const QString &text)
{
    static const char kHex[] = "0123456789ABCDEF";
    const QByteArray bytes = text.toUtf8();
    QByteArray encoded;
    // Three output characters per input byte is the worst case.
    encoded.reserve(bytes.size() * 3);
    for (const char byte : bytes) {
        // Unsigned, so the shift below gives an index from 0 to 15 for bytes above 0x7F too: "é"
        // is C3 A9 and becomes "%C3%A9".
        const auto c = static_cast<unsigned char>(byte);
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')
                                || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_'
                                || c == '~';
        if (unreserved) {
            encoded.append(char(c));
        } else if (c == ' ') {
            encoded.append('+');
        } else {
            encoded.append('%');
            encoded.append(kHex[c >> 4]);
            encoded.append(kHex[c & 0x0F]);
        }
    }
    return QString::fromLatin1(encoded);
}

}  // namespace velmora::ads
