#include "settings_query_encoding.h"

#include <QByteArray>

namespace velmora::settings {

QString encodeUriComponent(const QString &text)
{
    // QByteArray::toPercentEncoding keeps letters, digits and - . _ ~; the other five marks
    // are kept by the URI-component rule as well.
    return QString::fromLatin1(text.toUtf8().toPercentEncoding(QByteArrayLiteral("!*'()")));
}

}  // namespace velmora::settings
