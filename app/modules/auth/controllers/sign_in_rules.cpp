/*
 * Holds the input rules and user texts of the sign-in and profile forms as free functions whose
 * results depend on their arguments and fixed rules. The validators return an empty string for
 * valid input and otherwise the text to show, so callers test isEmpty(). Mobile numbers and codes
 * are brought to ASCII digits before their length or form is checked. The failure functions pick
 * one text from what the service answered, preferring its own wording.
 */
#include "sign_in_rules.h"

#include "core/utils/digit_helpers.h"

#include <QRegularExpression>

namespace velmora::auth {

namespace {

constexpr int kMobileLength = 10;
constexpr int kMinNameLength = 3;
constexpr int kMaxNameLength = 191;

// Shared by both completion names; the caller supplies the wording. Both limits are inclusive: 3
// and 191 units pass, 2 and 192 do not. Blanks at the ends do not count, so "  ab " has length 2
// and is too short, and a text of blanks is empty.
QString nameLengthText(const QString &text, const QString &empty, const QString &tooShort,
                       const QString &tooLong)
{
    const qsizetype length = text.trimmed().size();
    if (length == 0)
        return empty;
    if (length < kMinNameLength)
        return tooShort;
    if (length > kMaxNameLength)
        return tooLong;
    return {};
}

QString twoDigits(int value)
{
    // Pads but does not cut: 5 gives "05", while 100 stays "100".
    return QString::number(value).rightJustified(2, u'0');
}

}  // namespace

QString mobileDigits(const QString &text)
{
    return normalizeToAsciiDigits(text);
}

// Called with the whole field text, not just the new key. "+98 912 345 6789" becomes 989123456789
// and then 9123456789. A lone "0" becomes an empty field, while "00" still begins with a zero
// after one is removed and so restores the previous text. "98" without a plus stays, since it may
// be the start of a number.
QString filterMobileEdit(const QString &previous, const QString &edited)
{
    QString digits = mobileDigits(edited);
    // A pasted number in one of its usual written forms loses what "+98 " stands for, as a
    // typed one does: the country code after "+" or "00", or the trunk "0".
    if (edited.trimmed().startsWith(u'+') && digits.startsWith(QLatin1String("98")))
        digits.remove(0, 2);
    else if (digits.startsWith(QLatin1String("0098")))
        digits.remove(0, 4);
    else if (digits.startsWith(u'0'))
        digits.remove(0, 1);
    // Cut after the prefix is gone: "09123456789" has eleven digits, and cutting first would lose
    // the final 9.
    digits.truncate(kMobileLength);
    if (digits.startsWith(u'0'))
        return previous;
    return digits;
}

bool isCompleteMobile(const QString &text)
{
    return mobileDigits(text).size() == kMobileLength;
}

QString mobileValidationText(const QString &text)
{
    const QString digits = mobileDigits(text);
    if (digits.isEmpty())
        return QStringLiteral("شماره موبایل را وارد کنید.");
    if (digits.size() != kMobileLength)
        return QStringLiteral("شماره باید ۱۰ رقم باشد.");
    return {};
}

// 125 gives "02:05". For -5 the C++ division gives 0 and rest -5, which the correction turns into
// -1 and 55, so the text is "-1:55".
QString formatCountdown(int seconds)
{
    // Whole minutes and the seconds left over, as a floor division and a non-negative rest.
    int minutes = seconds / 60;
    int rest = seconds % 60;
    if (rest < 0) {
        rest += 60;
        minutes -= 1;
    }
    return twoDigits(minutes) + u':' + twoDigits(rest);
}

QString codeFromBoxes(const QStringList &boxes)
{
    QString code;
    // Trimming each box keeps stray blanks out of the joined code. An empty box adds nothing, so
    // the code comes out short and isCompleteCode() refuses it.
    for (const QString &box : boxes)
        code += box.trimmed();
    // A Persian keyboard types Persian digits; the service reads ASCII ones.
    return toAsciiDigits(code);
}

bool isCompleteCode(const QString &code)
{
    // Not \d: that would take Persian digits too, which the service does not read.
    static const QRegularExpression rule(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{4}")));
    return rule.match(code).hasMatch();
}

QString codeRequestFailureText(std::optional<int> lastCode, const std::optional<QString> &lastMessage,
                               std::optional<int> waitSeconds)
{
    QString text = lastMessage
        ? *lastMessage
        : QStringLiteral("ارسال کد ورود با مشکل مواجه شد. بعداً دوباره تلاش کنید.");
    // A missing code compares unequal to 1007, so no separate test is needed. The wait must be
    // present and positive before it is formatted: 90 adds a second line with "01:30".
    if (lastCode == 1007 && waitSeconds && *waitSeconds > 0) {
        text += u'\n' + QStringLiteral("(حدود ") + formatCountdown(*waitSeconds)
                + QStringLiteral(" دقیقه دیگه می‌تونی درخواست کد بدی.)");
    }
    return text;
}

// The order decides: the service's refusal text wins, then the absence of a failure means the code
// was refused, and only then is the failure itself examined.
QString codeCheckFailureText(const std::optional<QString> &refusal,
                             const std::optional<ApiException> &failure, Voice voice)
{
    if (refusal)
        return *refusal;
    const QString invalid = voice == Voice::Formal
        ? QStringLiteral("کد تایید معتبر نیست. دوباره تلاش کنید.")
        : QStringLiteral("کد تایید معتبر نیست. دوباره تلاش کن.");
    if (!failure)
        return invalid;
    if (failure->kind() == ApiException::Kind::Http) {
        // 400 to 499 inclusive counts as an invalid code. A 503 gives the error page text instead,
        // so the user is not told that the code was wrong.
        const int status = failure->status();
        return status >= 400 && status <= 499
            ? invalid
            : ApiException::technicalText(ApiException::Kind::ErrorPage);
    }
    return failure->message();
}

QString firstNameValidationText(const QString &text, Voice voice)
{
    return nameLengthText(text,
                          voice == Voice::Formal ? QStringLiteral("نام را وارد کنید.")
                                                 : QStringLiteral("نام را وارد کن."),
                          QStringLiteral("نام باید حداقل ۳ کاراکتر باشد."),
                          QStringLiteral("نام خیلی طولانی است."));
}

QString lastNameValidationText(const QString &text, Voice voice)
{
    return nameLengthText(text,
                          voice == Voice::Formal ? QStringLiteral("نام خانوادگی را وارد کنید.")
                                                 : QStringLiteral("نام خانوادگی را وارد کن."),
                          QStringLiteral("نام خانوادگی باید حداقل ۳ کاراکتر باشد."),
                          QStringLiteral("نام خانوادگی خیلی طولانی است."));
}

// An empty name gets the same text as a short one, unlike in profile completion, where it has a
// text of its own.
QString editorFirstNameValidationText(const QString &text)
{
    return text.trimmed().size() < kMinNameLength ? QStringLiteral("نام باید حداقل ۳ کاراکتر باشد.")
                                                  : QString();
}

QString editorLastNameValidationText(const QString &text)
{
    return text.trimmed().size() < kMinNameLength
        ? QStringLiteral("نام خانوادگی باید حداقل ۳ کاراکتر باشد.")
        : QString();
}

// Expects text that is already trimmed: a blank at either end fails the pattern, as does one
// inside. "a.b-1" passes. The empty test comes first because the pattern would refuse an empty
// name too, with the less fitting text.
QString usernameRuleText(const QString &trimmed)
{
    static const QRegularExpression rule(
        QRegularExpression::anchoredPattern(QStringLiteral("[a-zA-Z0-9\\-\\_\\.]+")));
    if (trimmed.isEmpty())
        return QStringLiteral("نام کاربری نمی‌تواند خالی باشد.");
    if (!rule.match(trimmed).hasMatch())
        return QStringLiteral("فقط حروف انگلیسی، اعداد، نقطه و خط فاصله مجاز است.");
    return {};
}

// The host is joined as it is, so it should come without a trailing slash. The name is trimmed but
// not checked against the user-name rule.
QString publicPageAddress(const QString &webHost, const QString &username)
{
    const QString name = username.trimmed();
    return webHost + QStringLiteral("/page/") + (name.isEmpty() ? QStringLiteral("...") : name);
}

// The first number is the days still to wait, the second the length of the whole period; both are
// written in Latin digits and without a range check.
QString usernameCooldownNotice(int remainingDays, int cooldownDays)
{
    return QStringLiteral("شما تا ") + QString::number(remainingDays)
           + QStringLiteral(" روز دیگر اجازه تغییر نام کاربری را ندارید. (هر ")
           + QString::number(cooldownDays) + QStringLiteral(" روز یک‌بار)");
}

}  // namespace velmora::auth
