#pragma once

#include <QString>

namespace velmora::ads {

// The ads module's search-text normaliser (location menu search, and the posting
// category picker): trimmed; Persian and Arabic-Indic digits read as ASCII ones; Arabic yeh
// and kaf turned into their Persian forms; every zero-width non-joiner into a blank; runs of
// white space collapsed to one blank; lower-cased, in that order. Matching then ignores how
// a name was typed.
QString normalize(const QString &text);

}  // namespace velmora::ads
