#pragma once

#include <QString>

namespace velmora::settings {

// The settings module's query-component encoder: the text's UTF-8 bytes, with ASCII letters,
// digits and - _ . ! ~ * ' ( ) kept, and every other byte (a blank too) as "%" and two
// upper-case hex digits ("%20" for a blank). This is the service's URI-component form; the
// ads module encodes differently and keeps its own helper.
QString encodeUriComponent(const QString &text);

}  // namespace velmora::settings
