#pragma once

#include <QByteArray>
#include <QString>

namespace velmora::ads {

// The ads module's query-component encoder (search text, filter names and values, the
// session token): the text's UTF-8 bytes, with ASCII letters, digits and "-", ".", "_",
// "~" kept, a blank as "+", and every other byte as "%" and two upper-case hex digits.
QString encodeQueryComponent(const QString &text);

}  // namespace velmora::ads
