#pragma once

#include <QString>

namespace velmora::add {

// The posting module's query-component encoder (only the session token goes through it):
// the text's UTF-8 bytes with ASCII letters, digits and "-", ".", "_", "~" kept and every
// other byte, a blank included, written as "%" and two upper-case hex digits. A value can
// thus never end the parameter early or add parameters of its own.
QString encodeQueryValue(const QString &text);

}  // namespace velmora::add
