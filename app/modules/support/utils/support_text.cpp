/*
 * Turns failure texts, message markup and conversation fields into what the support screens show.
 * Authorisation failures are reduced to one fixed message, which isAuthError later recognises by
 * its wording, so the two constants must change together. Unknown formats and states are shown as
 * they came.
 */
#include "support_text.h"

#include <QRegularExpression>

namespace velmora::support {

namespace {
const QString kLoginRequired = QStringLiteral("لطفاً ابتدا وارد حساب کاربری شوید.");
// The same sentence without its full stop, so a text that continues or ends differently still
// matches.
const QString kLoginRequiredStem = QStringLiteral("لطفاً ابتدا وارد حساب کاربری شوید");
}  // namespace

QString sanitizeException(const QString &failureText)
{
    QString s = failureText;
    const QString lower = s.toLower();
    if (lower.contains(QLatin1String("status: 401")) || lower.contains(QLatin1String("\"status\": 401"))
        || lower.contains(QLatin1String("401 unauthorized")) || s.contains(kLoginRequiredStem))
        return kLoginRequired;
    // Ten is the length of "Exception:". Stripping comes before the empty check, so "Exception:
    // null" becomes "null" and then the general server message.
    if (s.startsWith(QLatin1String("Exception:")))
        s = s.mid(10).trimmed();
    if (s.isEmpty() || s == QLatin1String("null"))
        return QStringLiteral("خطا در ارتباط با سرور");
    return s;
}

bool isAuthError(const QString &errorText)
{
    return errorText.contains(kLoginRequiredStem);
}

QString stripHtml(const QString &html)
{
    // A "<" with no later ">" is kept, while "a < b > c" loses everything from "<" to ">".
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    QString text = html;
    text.remove(tag);
    // Done before trimming, so a text of nothing but "&nbsp;" ends up empty.
    text.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    return text.trimmed();
}

QString formatLabel(const QString &format)
{
    if (format == QLatin1String("ticket"))
        return QStringLiteral("تیکت");
    if (format == QLatin1String("message"))
        return QStringLiteral("چت");
    return format;
}

QString stateLabel(const QString &state)
{
    if (state == QLatin1String("open"))
        return QStringLiteral("باز");
    if (state == QLatin1String("close") || state == QLatin1String("closed"))
        return QStringLiteral("بسته");
    if (state == QLatin1String("new"))
        return QStringLiteral("جدید");
    return state;
}

QString threadTitle(const std::optional<SupportModel> &support)
{
    if (!support)
        return QStringLiteral("گفتگو");
    if (support->format.toLower() == QLatin1String("ticket"))
        return QStringLiteral("پشتیبانی");
    // A blank contact name counts as none, and the title falls back to the subject, then to the
    // general chat label.
    if (support->contact && !support->contact->name.trimmed().isEmpty())
        return support->contact->name.trimmed();
    if (support->supportable && !support->supportable->name.trimmed().isEmpty())
        return QStringLiteral("گفتگو درباره: ") + support->supportable->name.trimmed();
    return QStringLiteral("چت");
}

}  // namespace velmora::support
