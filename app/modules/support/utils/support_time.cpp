/*
 * Reads the service's wall-clock times into instants and words their age for the list and the chat
 * bubbles. Both parsers split the text and share one validating step, which attaches the fixed
 * server offset. The age functions take the current time as an argument, so a caller decides which
 * clock applies. Ages are compared as instants, so that time may be in another zone.
 */
#include "support_time.h"

#include "core/utils/digit_helpers.h"

#include <QStringList>

namespace velmora::support {

namespace {

constexpr int kServerOffsetSeconds = 3 * 3600 + 30 * 60;

// Held inside a function so that it is built on first use; an empty function means the real clock.
std::function<QDateTime()> &clockOverride()
{
    static std::function<QDateTime()> clock;
    return clock;
}

std::optional<int> decimal(const QString &part)
{
    bool ok = false;
    const int value = part.toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// The instant of a server wall-clock time, or none when a field is not an integer or the
// fields name no real date and time.
std::optional<QDateTime> instant(const QString &datePart, const QString &timePart)
{
    const QStringList date = datePart.split(u'-');
    const QStringList time = timePart.split(u':');
    if (date.size() < 3 || time.size() < 2)
        return std::nullopt;
    const auto year = decimal(date.at(0)), month = decimal(date.at(1)), day = decimal(date.at(2));
    const auto hour = decimal(time.at(0)), minute = decimal(time.at(1));
    // Missing seconds count as 0, but seconds that are present and unreadable, as in "14:30:xx",
    // reject the whole time.
    const auto second = time.size() > 2 ? decimal(time.at(2)) : std::optional<int>(0);
    if (!year || !month || !day || !hour || !minute || !second)
        return std::nullopt;
    const QDate d(*year, *month, *day);
    const QTime t(*hour, *minute, *second);
    // Catches integers out of range, such as 2024-02-30 or 24:00.
    if (!d.isValid() || !t.isValid())
        return std::nullopt;
    // The offset fixes the instant: "2024-05-01 14:30" is 11:00 UTC.
    return QDateTime(d, t, serverTimeZone());
}

}  // namespace

QTimeZone serverTimeZone()
{
    return QTimeZone(kServerOffsetSeconds);
}

QDateTime supportNow()
{
    return clockOverride() ? clockOverride()() : QDateTime::currentDateTimeUtc();
}

void setClockForTesting(std::function<QDateTime()> clock)
{
    clockOverride() = std::move(clock);
}

std::optional<QDateTime> parseListTime(const QString &text)
{
    // Splitting yields at least one part even for an empty text, so at(0) is in range. Two blanks
    // between date and time give an empty second part, and the reading fails.
    const QStringList parts = text.trimmed().split(u' ');
    return instant(parts.at(0), parts.size() > 1 ? parts.at(1) : QStringLiteral("0:0:0"));
}

std::optional<QDateTime> parseServerDate(const QString &text)
{
    // Not trimmed: a leading blank makes the date part empty, so the text is not read as a time.
    const QStringList parts = text.split(u' ');
    if (parts.size() < 2)
        return std::nullopt;
    return instant(parts.at(0), parts.at(1));
}

QString humanTimeAgo(const QString &serverTime, const QDateTime &now)
{
    const auto then = parseListTime(serverTime);
    if (!then)
        return {};
    // A time ahead of the clock is clamped to 0 and reads as moments ago.
    const qint64 seconds = std::max<qint64>(0, then->secsTo(now));
    const qint64 minutes = seconds / 60, hours = seconds / 3600, days = seconds / 86400;
    const auto number = [](qint64 value) { return toPersianDigits(QString::number(value)); };
    if (seconds < 45)
        return QStringLiteral("لحظاتی قبل");
    if (minutes < 60)
        return number(minutes) + QStringLiteral(" دقیقه قبل");
    if (hours < 24)
        return number(hours) + QStringLiteral(" ساعت قبل");
    // Counts elapsed time, not calendar days: 24 up to just under 48 hours is "yesterday".
    if (days == 1)
        return QStringLiteral("دیروز");
    if (days < 7)
        return number(days) + QStringLiteral(" روز قبل");
    // Weeks run through day 34, so months start at 35 / 30 = 1 and a count of zero months cannot
    // appear.
    if (days / 7 < 5)
        return number(days / 7) + QStringLiteral(" هفته قبل");
    if (days < 365)
        return number(days / 30) + QStringLiteral(" ماه قبل");
    return number(days / 365) + QStringLiteral(" سال قبل");
}

QString toHumanTime(const QString &serverTime, const QDateTime &now)
{
    const auto then = parseServerDate(serverTime);
    // Returning the input keeps an unreadable time visible in the bubble.
    if (!then)
        return serverTime;
    const qint64 seconds = then->secsTo(now);
    // Truncated toward zero, so a time ahead of the clock counts as "just now".
    const qint64 minutes = seconds / 60, hours = seconds / 3600, days = seconds / 86400;
    if (seconds < 60)
        return QStringLiteral("چند ثانیه قبل");
    if (minutes < 60)
        return QString::number(minutes) + QStringLiteral(" دقیقه قبل");
    if (hours < 24)
        return QString::number(hours) + QStringLiteral(" ساعت قبل");
    if (days < 7)
        return QString::number(days) + QStringLiteral(" روز قبل");
    // Weeks stop at day 29, giving 29 / 7 = 4; day 30 is already one month, unlike in the list's
    // wording.
    if (days < 30)
        return QString::number(days / 7) + QStringLiteral(" هفته قبل");
    if (days < 365)
        return QString::number(days / 30) + QStringLiteral(" ماه قبل");
    return QString::number(days / 365) + QStringLiteral(" سال قبل");
}

}  // namespace velmora::support
