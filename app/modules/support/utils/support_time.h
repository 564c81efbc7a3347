#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <functional>
#include <optional>

namespace velmora::support {

// The service writes times as wall-clock times of the fixed zone UTC+03:30 with no daylight
// saving ("2024-05-01 14:30" or "2024-05-01 14:30:15"). The system's zone data is not used:
// it had daylight saving in that region until 2022.
QTimeZone serverTimeZone();

// The current time; tests replace the clock with `setClockForTesting` (an empty function
// restores the real one).
QDateTime supportNow();
void setClockForTesting(std::function<QDateTime()> clock);

// The list's reading: trimmed, date with an optional time of day (none means 0:00:00).
std::optional<QDateTime> parseListTime(const QString &text);
// The chat bubble's reading: a date, a blank and a time; anything else is not a time.
std::optional<QDateTime> parseServerDate(const QString &text);

// How long ago, with Persian digits, for the conversation list ("" when unreadable).
QString humanTimeAgo(const QString &serverTime, const QDateTime &now);
// How long ago, with Latin digits, for a chat bubble (the text itself when unreadable).
QString toHumanTime(const QString &serverTime, const QDateTime &now);

}  // namespace velmora::support
