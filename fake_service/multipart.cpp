/*
 * Takes a multipart/form-data body apart in memory. formDataBoundary() yields the boundary that
 * parseFormData() needs; the parser then walks from delimiter to delimiter and cuts out a header
 * block and the raw data of a part. One header-value splitter serves both the Content-Type value
 * and a part's Content-Disposition. Nothing is kept between calls, and malformed input shortens
 * the result instead of raising an error.
 */
#include "multipart.h"

#include <QUrl>

namespace fake::detail {
namespace {

struct HeaderValue
{
    QByteArray token; // the part before the first ';', lower case
    QList<QPair<QByteArray, QByteArray>> params; // names lower case, values unquoted
};

// Splits `text/plain; a=1; b="x;\"y"` into its token and parameters, honouring quoted strings
// (a quoted file name may hold ';' and escaped quotes).
HeaderValue parseHeaderValue(const QByteArray &value)
{
    // The first pass cuts at semicolons outside quotes: `form-data; name="a;b"` gives `form-data`
    // and ` name="a;b"`.
    QList<QByteArray> pieces;
    QByteArray current;
    bool quoted = false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char c = value.at(i);
        if (quoted && c == '\\' && i + 1 < value.size()) {
            // The backslash stays in the piece, and the character after it is not looked at, so an
            // escaped quote does not end the string. The second pass removes the backslash.
            current += c;
            current += value.at(++i);
            continue;
        }
        if (c == '"')
            quoted = !quoted;
        if (c == ';' && !quoted) {
            pieces.append(current);
            current.clear();
            continue;
        }
        current += c;
    }
    // No semicolon follows the last piece. Adding it here also leaves takeFirst() at least one
    // piece, even for an empty value.
    pieces.append(current);

    HeaderValue result;
    result.token = pieces.takeFirst().trimmed().toLower();
    for (const QByteArray &piece : std::as_const(pieces)) {
        const qsizetype eq = piece.indexOf('=');
        if (eq < 0)
            continue;
        const QByteArray name = piece.left(eq).trimmed().toLower();
        QByteArray val = piece.mid(eq + 1).trimmed();
        // The length check keeps a lone quote, which both starts and ends the value, from being
        // taken as a pair.
        if (val.size() >= 2 && val.startsWith('"') && val.endsWith('"')) {
            const QByteArray inner = val.mid(1, val.size() - 2);
            val.clear();
            for (qsizetype i = 0; i < inner.size(); ++i) {
                if (inner.at(i) == '\\' && i + 1 < inner.size())
                    ++i;
                val += inner.at(i);
            }
        }
        result.params.append({name, val});
    }
    return result;
}

// The first of several equal names wins. An absent parameter and an empty one look the same to the
// caller.
QByteArray param(const HeaderValue &value, const QByteArray &name)
{
    for (const auto &[key, val] : value.params) {
        if (key == name)
            return val;
    }
    return {};
}

void readPartHeaders(const QByteArray &block, MultipartPart &part)
{
    // Splitting at the line feed leaves a carriage return on the line, which trimmed() removes
    // below.
    for (const QByteArray &line : block.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-type") {
            part.contentType = value;
        } else if (name == "content-disposition") {
            const HeaderValue disposition = parseHeaderValue(value);
            part.name = param(disposition, "name");
            part.fileName = param(disposition, "filename");
            // RFC 5987 form (UTF-8''%D8%A2.jpg) wins over the plain one when both are given.
            const QByteArray extended = param(disposition, "filename*");
            const qsizetype quotes = extended.indexOf("''");
            // In UTF-8''%D8%A2.jpg the two quotes stand at 5, so decoding starts at 7. The charset
            // label before them is not looked at.
            if (quotes >= 0)
                part.fileName = QByteArray::fromPercentEncoding(extended.mid(quotes + 2));
        }
    }
}

} // namespace

QByteArray formDataBoundary(const QByteArray &contentType)
{
    const HeaderValue value = parseHeaderValue(contentType);
    if (value.token != "multipart/form-data")
        return {};
    return param(value, "boundary");
}

QList<MultipartPart> parseFormData(const QByteArray &body, const QByteArray &boundary)
{
    QList<MultipartPart> parts;
    if (boundary.isEmpty())
        return parts;
    const QByteArray delimiter = "--" + boundary;
    // The line break before a delimiter belongs to the delimiter, so searching for both together
    // keeps it out of the part's data.
    const QByteArray nextDelimiter = "\r\n" + delimiter;

    qsizetype pos = body.indexOf(delimiter);
    if (pos < 0)
        return parts;
    pos += delimiter.size();
    // Two dashes right after a delimiter mark the closing one.
    while (pos < body.size() && body.mid(pos, 2) != "--") {
        // Anything after a delimiter up to its line end is padding.
        const qsizetype lineEnd = body.indexOf("\r\n", pos);
        if (lineEnd < 0)
            break;
        const qsizetype headersStart = lineEnd + 2;
        qsizetype dataStart;
        QByteArray headerBlock;
        if (body.mid(headersStart, 2) == "\r\n") {
            dataStart = headersStart + 2; // a part without headers
        } else {
            const qsizetype headersEnd = body.indexOf("\r\n\r\n", headersStart);
            if (headersEnd < 0)
                break;
            headerBlock = body.mid(headersStart, headersEnd - headersStart);
            dataStart = headersEnd + 4;
        }
        const qsizetype dataEnd = body.indexOf(nextDelimiter, dataStart);
        // A part whose end is not found is dropped rather than returned half read.
        if (dataEnd < 0)
            break;

        MultipartPart part;
        readPartHeaders(headerBlock, part);
        part.data = body.mid(dataStart, dataEnd - dataStart);
        parts.append(part);
        pos = dataEnd + nextDelimiter.size();
    }
    return parts;
}

} // namespace fake::detail
