/*
 * Brings typed text and names to one common spelling, so that they can be compared as plain
 * strings.
 */
#include "ads_search_text.h"

#include "core/utils/digit_helpers.h"

namespace velmora::ads {

QString normalize(const QString &text)
{
    QString result = toAsciiDigits(text.trimmed());
    result.replace(QChar(0x064A), QChar(0x06CC));  // Arabic yeh → Persian yeh
    result.replace(QChar(0x0643), QChar(0x06A9));  // Arabic kaf → Persian kaf
    // Must come before the collapsing loop: a non-joiner beside a blank then ends up as one blank,
    // not two.
    result.replace(QChar(0x200C), QLatin1Char(' '));
    QString collapsed;
    collapsed.reserve(result.size());
    bool inSpace = false;
    for (const QChar ch : std::as_const(result)) {
        if (ch.isSpace()) {
            if (!inSpace)
                collapsed.append(QLatin1Char(' '));
            inSpace = true;
        } else {
            collapsed.append(ch);
            inSpace = false;
        }
    }
    return collapsed.toLower();
}

}  // namespace velmora::ads
