/*
 * Converts digits between the ASCII, Persian and Arabic-Indic forms and groups them for display.
 * The functions keep no state and return new text, so they can be chained, with grouping working
 * on either form of digit.
 */
#include "digit_helpers.h"

#include <QList>
#include <QStringView>

namespace velmora {

// Dropping the separators joins what they divided: "-12.5" gives "125". Text without digits gives
// an empty string.
QString normalizeToAsciiDigits(const QString &text)
{
    QString result;
    result.reserve(text.size());
    // By code point, so a surrogate pair is looked at (and dropped) as one character.
    for (const uint cp : QStringView(text).toUcs4()) {
        if (cp >= U'0' && cp <= U'9')
            result.append(QChar(char16_t(cp)));
        else if (cp >= 0x0660 && cp <= 0x0669)
            result.append(QChar(char16_t(u'0' + (cp - 0x0660))));
        else if (cp >= 0x06F0 && cp <= 0x06F9)
            result.append(QChar(char16_t(u'0' + (cp - 0x06F0))));
    }
    return result;
}

QString addThousandsSeparator(const QString &text)
{
    if (text.isEmpty())
        return text;
    QString result;
    result.reserve(text.size() + text.size() / 3);
    qsizetype counted = 0;
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        result.prepend(text.at(i));
        ++counted;
        // The test on `i` keeps a comma off the front: "123456" gives "123,456", while "1234567"
        // gives "1,234,567".
        if (counted % 3 == 0 && i > 0)
            result.prepend(QLatin1Char(','));
    }
    return result;
}

QString toPersianDigits(const QString &text)
{
    QString result = text;
    for (QChar &ch : result) {
        const char16_t unit = ch.unicode();
        // The digit's distance from zero carries over: "7" is 7 past U+0030 and becomes U+06F7.
        if (unit >= u'0' && unit <= u'9')
            ch = QChar(char16_t(0x06F0 + (unit - u'0')));
    }
    return result;
}

QString toAsciiDigits(const QString &text)
{
    // Replaced one for one, so length and positions match the input.
    QString result = text;
    for (QChar &ch : result) {
        const char16_t unit = ch.unicode();
        if (unit >= 0x06F0 && unit <= 0x06F9)
            ch = QChar(char16_t(u'0' + (unit - 0x06F0)));
        else if (unit >= 0x0660 && unit <= 0x0669)
            ch = QChar(char16_t(u'0' + (unit - 0x0660)));
    }
    return result;
}

}  // namespace velmora
