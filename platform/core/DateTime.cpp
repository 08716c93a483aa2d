#include "platform/core/DateTime.h"

#include "platform/core/Exception.h"
#include "platform/core/FormatSettings.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr qint64 kMsPerDay = 86400000;

// Julian day number of 1899-12-30, day 0 of TDateTime.
qint64 epochJulianDay()
{
    static const qint64 value = QDate(1899, 12, 30).toJulianDay();
    return value;
}

// Day numbers of 0001-01-01 and 9999-12-31, the range TDateTime dates may take.
qint64 firstDay()
{
    static const qint64 value = QDate(1, 1, 1).toJulianDay() - epochJulianDay();
    return value;
}

qint64 lastDay()
{
    static const qint64 value = QDate(9999, 12, 31).toJulianDay() - epochJulianDay();
    return value;
}

// Joins a day number and a time of day. Before day 0 the time is subtracted: the fraction's
// magnitude is the time of day whatever the sign of the date.
TDateTime combine(qint64 days, qint64 msOfDay)
{
    const double time = static_cast<double>(msOfDay) / static_cast<double>(kMsPerDay);
    return days >= 0 ? static_cast<double>(days) + time : static_cast<double>(days) - time;
}

// Splits a value into its day number and time of day. The value is rounded to the nearest
// millisecond first, so what encode produced decodes to the same parts (and 23:59:59.9996 is
// midnight of the next day). False for values that are no date of the years 1..9999.
bool split(TDateTime value, qint64 &days, qint64 &msOfDay)
{
    if (!std::isfinite(value))
        return false;
    const double total = std::nearbyint(value * static_cast<double>(kMsPerDay));
    // Beyond the year range long before the 64-bit conversion could overflow.
    if (std::fabs(total) > 1.0e15)
        return false;
    const auto ms = static_cast<qint64>(total);
    days = ms / kMsPerDay;
    msOfDay = (ms < 0 ? -ms : ms) % kMsPerDay;
    return days >= firstDay() && days <= lastDay();
}

const std::array<const char *, 12> kShortMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const std::array<const char *, 12> kLongMonthNames{"January",   "February", "March",    "April",
                                                   "May",       "June",     "July",     "August",
                                                   "September", "October",  "November", "December"};
// Indexed by Delphi's DayOfWeek - 1: Sunday first.
const std::array<const char *, 7> kShortDayNames{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const std::array<const char *, 7> kLongDayNames{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                "Thursday", "Friday", "Saturday"};

// The composite patterns behind c, t, tt, ddddd and dddddd. The format settings carry no such
// patterns, so these fixed ones stand in; "/" and ":" still follow the separators.
const char *const kShortDateFormat = "yyyy/mm/dd";
const char *const kLongDateFormat = "dddd, mmmm d, yyyy";
const char *const kShortTimeFormat = "hh:nn";
const char *const kLongTimeFormat = "hh:nn:ss";

QChar upper(QChar c)
{
    return (c >= u'a' && c <= u'z') ? QChar(c.unicode() - 32) : c;
}

bool startsWithNoCase(const QString &text, qsizetype pos, const char *word)
{
    for (qsizetype i = 0; word[i] != '\0'; ++i) {
        if (pos + i >= text.size() || upper(text.at(pos + i)) != QChar(upper(QChar(word[i]))))
            return false;
    }
    return true;
}

class DateTimeFormatter
{
public:
    explicit DateTimeFormatter(TDateTime value)
    {
        qint64 days = 0;
        qint64 ms = 0;
        if (split(value, days, ms)) {
            const QDate date = QDate::fromJulianDay(epochJulianDay() + days);
            year_ = date.year();
            month_ = date.month();
            day_ = date.day();
            dayOfWeek_ = date.dayOfWeek() % 7 + 1; // Qt: Monday 1 .. Sunday 7; Delphi: Sunday 1
            hour_ = static_cast<int>(ms / 3600000);
            minute_ = static_cast<int>(ms / 60000 % 60);
            second_ = static_cast<int>(ms / 1000 % 60);
            msec_ = static_cast<int>(ms % 1000);
        }
    }

    QString format(const QString &pattern)
    {
        append(pattern);
        return out_;
    }

private:
    void number(int value, int digits) { out_ += QString::number(value).rightJustified(digits, u'0'); }

    void text(const char *value) { out_ += QLatin1String(value); }

    void append(const QString &fmt)
    {
        // Composite patterns expand at most one level deep, as the original formatter does.
        if (fmt.isEmpty() || level_ >= 2)
            return;
        ++level_;
        QChar lastToken = u' ';
        bool use12Hour = false;
        qsizetype i = 0;
        const qsizetype n = fmt.size();
        while (i < n) {
            const QChar starter = fmt.at(i++);
            QChar token = upper(starter);
            if (token >= u'A' && token <= u'Z') {
                if (token == u'M' && lastToken == u'H')
                    token = u'N';
                lastToken = token;
            }
            // Repeats count only with the very same character ("Mm" is two tokens).
            auto count = [&]() {
                int c = 1;
                while (i < n && fmt.at(i) == starter) {
                    ++i;
                    ++c;
                }
                return c;
            };
            switch (token.unicode()) {
            case u'Y': {
                const int c = count();
                if (c <= 2)
                    number(year_ % 100, 2);
                else
                    number(year_, 4);
                break;
            }
            case u'M': {
                const int c = count();
                if (c <= 2)
                    number(month_, c);
                else if (month_ >= 1)
                    text(c == 3 ? kShortMonthNames[month_ - 1] : kLongMonthNames[month_ - 1]);
                break;
            }
            case u'D': {
                const int c = count();
                if (c <= 2)
                    number(day_, c);
                else if (c == 3 && dayOfWeek_ >= 1)
                    text(kShortDayNames[dayOfWeek_ - 1]);
                else if (c == 4 && dayOfWeek_ >= 1)
                    text(kLongDayNames[dayOfWeek_ - 1]);
                else if (c == 5)
                    append(QLatin1String(kShortDateFormat));
                else if (c >= 6)
                    append(QLatin1String(kLongDateFormat));
                break;
            }
            case u'H': {
                const int c = count();
                // A 12-hour clock is chosen by an am/pm marker later in the pattern, before the
                // next hour token and outside quotes.
                bool quoted = false;
                for (qsizetype p = i; p < n; ++p) {
                    const QChar ch = fmt.at(p);
                    if ((ch == u'A' || ch == u'a') && !quoted) {
                        if (startsWithNoCase(fmt, p, "AM/PM") || startsWithNoCase(fmt, p, "A/P")
                            || startsWithNoCase(fmt, p, "AMPM"))
                            use12Hour = true;
                        break;
                    }
                    if (ch == u'H' || ch == u'h')
                        break;
                    if (ch == u'\'' || ch == u'"')
                        quoted = !quoted;
                }
                int h = hour_;
                if (use12Hour) {
                    if (h == 0)
                        h = 12;
                    else if (h > 12)
                        h -= 12;
                }
                number(h, std::min(c, 2));
                break;
            }
            case u'N':
                number(minute_, std::min(count(), 2));
                break;
            case u'S':
                number(second_, std::min(count(), 2));
                break;
            case u'Z':
                number(msec_, std::min(count(), 3));
                break;
            case u'T':
                append(QLatin1String(count() == 1 ? kShortTimeFormat : kLongTimeFormat));
                break;
            case u'C':
                count();
                append(QLatin1String(kShortDateFormat));
                if (hour_ != 0 || minute_ != 0 || second_ != 0) {
                    out_ += u' ';
                    append(QLatin1String(kLongTimeFormat));
                }
                break;
            case u'A': {
                const qsizetype p = i - 1;
                if (startsWithNoCase(fmt, p, "AM/PM")) {
                    // The marker keeps the pattern's own letter case.
                    out_ += fmt.mid(hour_ >= 12 ? p + 3 : p, 2);
                    i = p + 5;
                    use12Hour = true;
                } else if (startsWithNoCase(fmt, p, "A/P")) {
                    out_ += fmt.mid(hour_ >= 12 ? p + 2 : p, 1);
                    i = p + 3;
                    use12Hour = true;
                } else if (startsWithNoCase(fmt, p, "AMPM")) {
                    text(hour_ < 12 ? "AM" : "PM");
                    i = p + 4;
                    use12Hour = true;
                } else if (startsWithNoCase(fmt, p, "AAAA")) {
                    if (dayOfWeek_ >= 1)
                        text(kLongDayNames[dayOfWeek_ - 1]);
                    i = p + 4;
                } else if (startsWithNoCase(fmt, p, "AAA")) {
                    if (dayOfWeek_ >= 1)
                        text(kShortDayNames[dayOfWeek_ - 1]);
                    i = p + 3;
                } else {
                    out_ += starter;
                }
                break;
            }
            case u'/':
                if (!formatSettings().dateSeparator.isNull())
                    out_ += formatSettings().dateSeparator;
                break;
            case u':':
                if (!formatSettings().timeSeparator.isNull())
                    out_ += formatSettings().timeSeparator;
                break;
            case u'\'':
            case u'"': {
                // A literal runs to the same quote character; an unclosed one to the end.
                const qsizetype close = fmt.indexOf(starter, i);
                const qsizetype end = close < 0 ? n : close;
                out_ += QStringView(fmt).mid(i, end - i);
                i = close < 0 ? n : close + 1;
                break;
            }
            default:
                out_ += starter;
                break;
            }
        }
        --level_;
    }

    QString out_;
    int level_ = 0;
    int year_ = 0;
    int month_ = 0;
    int day_ = 0;
    int dayOfWeek_ = 0;
    int hour_ = 0;
    int minute_ = 0;
    int second_ = 0;
    int msec_ = 0;
};

} // namespace

TDateTime nowDateTime()
{
    return fromQDateTime(QDateTime::currentDateTime());
}

bool tryEncodeDate(int year, int month, int day, TDateTime &result)
{
    if (year < 1 || year > 9999 || !QDate::isValid(year, month, day))
        return false;
    result = static_cast<double>(QDate(year, month, day).toJulianDay() - epochJulianDay());
    return true;
}

bool tryEncodeTime(int hour, int minute, int second, int msec, TDateTime &result)
{
    if (hour < 0 || hour >= 24 || minute < 0 || minute >= 60 || second < 0 || second >= 60 || msec < 0 || msec >= 1000)
        return false;
    const qint64 ms = ((hour * 60LL + minute) * 60 + second) * 1000 + msec;
    result = static_cast<double>(ms) / static_cast<double>(kMsPerDay);
    return true;
}

TDateTime encodeDate(int year, int month, int day)
{
    TDateTime result = 0;
    if (!tryEncodeDate(year, month, day, result))
        throw ConvertError(QStringLiteral("Invalid argument to date encode"));
    return result;
}

TDateTime encodeTime(int hour, int minute, int second, int msec)
{
    TDateTime result = 0;
    if (!tryEncodeTime(hour, minute, second, msec, result))
        throw ConvertError(QStringLiteral("Invalid argument to time encode"));
    return result;
}

TDateTime encodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec)
{
    const TDateTime date = encodeDate(year, month, day);
    const TDateTime time = encodeTime(hour, minute, second, msec);
    return date >= 0 ? date + time : date - time;
}

void decodeDate(TDateTime value, int &year, int &month, int &day)
{
    qint64 days = 0;
    qint64 ms = 0;
    if (!split(value, days, ms)) {
        year = month = day = 0;
        return;
    }
    QDate::fromJulianDay(epochJulianDay() + days).getDate(&year, &month, &day);
}

void decodeTime(TDateTime value, int &hour, int &minute, int &second, int &msec)
{
    qint64 days = 0;
    qint64 ms = 0;
    if (!split(value, days, ms)) {
        hour = minute = second = msec = 0;
        return;
    }
    hour = static_cast<int>(ms / 3600000);
    minute = static_cast<int>(ms / 60000 % 60);
    second = static_cast<int>(ms / 1000 % 60);
    msec = static_cast<int>(ms % 1000);
}

TDateTime fromQDateTime(const QDateTime &value)
{
    if (!value.isValid())
        return 0;
    // Date and time as the value reads them; no conversion through UTC, so no DST shift.
    return combine(value.date().toJulianDay() - epochJulianDay(), value.time().msecsSinceStartOfDay());
}

QDateTime toQDateTime(TDateTime value)
{
    qint64 days = 0;
    qint64 ms = 0;
    if (!split(value, days, ms))
        return {};
    return QDateTime(QDate::fromJulianDay(epochJulianDay() + days),
                     QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}

QString FormatDateTime(const QString &format, TDateTime value)
{
    return DateTimeFormatter(value).format(format);
}
