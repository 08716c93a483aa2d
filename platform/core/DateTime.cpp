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
    // One pattern being read: the position and what the tokens read so far decided.
    struct Scan
    {
        const QString &fmt;
        qsizetype pos = 0;
        QChar lastLetter = u' ';
        bool use12Hour = false;

        // How often `starter`, just read, stands here in a row; the repeats are consumed. Only
        // the very same character repeats ("Mm" is two tokens).
        int repeats(QChar starter)
        {
            int count = 1;
            while (pos < fmt.size() && fmt.at(pos) == starter) {
                ++pos;
                ++count;
            }
            return count;
        }
    };

    void number(int value, int digits) { out_ += QString::number(value).rightJustified(digits, u'0'); }

    void text(const char *value) { out_ += QLatin1String(value); }

    void append(const QString &fmt)
    {
        // Composite patterns expand at most one level deep, as in Delphi: a composite inside a
        // composite adds nothing, so a format setting that names itself cannot expand forever.
        if (fmt.isEmpty() || level_ >= 2)
            return;
        ++level_;
        Scan scan{fmt};
        while (scan.pos < fmt.size()) {
            const QChar starter = fmt.at(scan.pos++);
            const QChar token = tokenFor(scan, starter);
            if (!appendDatePart(scan, token, starter) && !appendTimePart(scan, token, starter)
                && !appendLiteral(scan, starter))
                out_ += starter;
        }
        --level_;
    }

    // The letter a pattern character stands for, in upper case; an "m" right after an hour
    // stands for minutes.
    static QChar tokenFor(Scan &scan, QChar starter)
    {
        QChar token = upper(starter);
        if (token >= u'A' && token <= u'Z') {
            if (token == u'M' && scan.lastLetter == u'H')
                token = u'N';
            scan.lastLetter = token;
        }
        return token;
    }

    // ---- date parts: y, m, d and the day names, with the composites ddddd, dddddd and c

    bool appendDatePart(Scan &scan, QChar token, QChar starter)
    {
        switch (token.unicode()) {
        case u'Y':
            if (scan.repeats(starter) <= 2)
                number(year_ % 100, 2);
            else
                number(year_, 4);
            return true;
        case u'M':
            appendMonth(scan.repeats(starter));
            return true;
        case u'D':
            appendDay(scan.repeats(starter));
            return true;
        case u'A':
            return appendDayName(scan);
        case u'C':
            scan.repeats(starter);
            append(QLatin1String(kShortDateFormat));
            if (hour_ != 0 || minute_ != 0 || second_ != 0) {
                out_ += u' ';
                append(QLatin1String(kLongTimeFormat));
            }
            return true;
        default:
            return false;
        }
    }

    void appendMonth(int count)
    {
        if (count <= 2)
            number(month_, count);
        else if (month_ >= 1)
            text(count == 3 ? kShortMonthNames[month_ - 1] : kLongMonthNames[month_ - 1]);
    }

    void appendDay(int count)
    {
        if (count <= 2)
            number(day_, count);
        else if (count == 3 && dayOfWeek_ >= 1)
            text(kShortDayNames[dayOfWeek_ - 1]);
        else if (count == 4 && dayOfWeek_ >= 1)
            text(kLongDayNames[dayOfWeek_ - 1]);
        else if (count == 5)
            append(QLatin1String(kShortDateFormat));
        else if (count >= 6)
            append(QLatin1String(kLongDateFormat));
    }

    // "aaaa" and "aaa", the day names by another spelling.
    bool appendDayName(Scan &scan)
    {
        const qsizetype p = scan.pos - 1;
        if (startsWithNoCase(scan.fmt, p, "AAAA")) {
            if (dayOfWeek_ >= 1)
                text(kLongDayNames[dayOfWeek_ - 1]);
            scan.pos = p + 4;
        } else if (startsWithNoCase(scan.fmt, p, "AAA")) {
            if (dayOfWeek_ >= 1)
                text(kShortDayNames[dayOfWeek_ - 1]);
            scan.pos = p + 3;
        } else {
            return false;
        }
        return true;
    }

    // ---- time parts: h, n, s, z, the am/pm markers and the composites t and tt

    bool appendTimePart(Scan &scan, QChar token, QChar starter)
    {
        switch (token.unicode()) {
        case u'H':
            appendHour(scan, scan.repeats(starter));
            return true;
        case u'N':
            number(minute_, std::min(scan.repeats(starter), 2));
            return true;
        case u'S':
            number(second_, std::min(scan.repeats(starter), 2));
            return true;
        case u'Z':
            number(msec_, std::min(scan.repeats(starter), 3));
            return true;
        case u'T':
            append(QLatin1String(scan.repeats(starter) == 1 ? kShortTimeFormat : kLongTimeFormat));
            return true;
        case u'A':
            return appendMarker(scan);
        default:
            return false;
        }
    }

    void appendHour(Scan &scan, int count)
    {
        if (markerFollows(scan))
            scan.use12Hour = true;
        int h = hour_;
        if (scan.use12Hour) {
            if (h == 0)
                h = 12;
            else if (h > 12)
                h -= 12;
        }
        number(h, std::min(count, 2));
    }

    // A 12-hour clock is chosen by an am/pm marker later in the pattern, before the next hour
    // token and outside quotes.
    static bool markerFollows(const Scan &scan)
    {
        bool quoted = false;
        for (qsizetype p = scan.pos; p < scan.fmt.size(); ++p) {
            const QChar ch = scan.fmt.at(p);
            if ((ch == u'A' || ch == u'a') && !quoted)
                return startsWithNoCase(scan.fmt, p, "AM/PM") || startsWithNoCase(scan.fmt, p, "A/P")
                    || startsWithNoCase(scan.fmt, p, "AMPM");
            if (ch == u'H' || ch == u'h')
                return false;
            if (ch == u'\'' || ch == u'"')
                quoted = !quoted;
        }
        return false;
    }

    bool appendMarker(Scan &scan)
    {
        const QString &fmt = scan.fmt;
        const qsizetype p = scan.pos - 1;
        if (startsWithNoCase(fmt, p, "AM/PM")) {
            // The marker keeps the pattern's own letter case.
            out_ += fmt.mid(hour_ >= 12 ? p + 3 : p, 2);
            scan.pos = p + 5;
        } else if (startsWithNoCase(fmt, p, "A/P")) {
            out_ += fmt.mid(hour_ >= 12 ? p + 2 : p, 1);
            scan.pos = p + 3;
        } else if (startsWithNoCase(fmt, p, "AMPM")) {
            text(hour_ < 12 ? "AM" : "PM");
            scan.pos = p + 4;
        } else {
            return false;
        }
        scan.use12Hour = true;
        return true;
    }

    // ---- literals: the separators and quoted text (every other character is copied)

    bool appendLiteral(Scan &scan, QChar starter)
    {
        switch (starter.unicode()) {
        case u'/':
            appendSeparator(formatSettings().dateSeparator);
            return true;
        case u':':
            appendSeparator(formatSettings().timeSeparator);
            return true;
        case u'\'':
        case u'"': {
            // A literal runs to the same quote character; an unclosed one to the end.
            const qsizetype close = scan.fmt.indexOf(starter, scan.pos);
            const qsizetype end = close < 0 ? scan.fmt.size() : close;
            out_ += QStringView(scan.fmt).mid(scan.pos, end - scan.pos);
            scan.pos = close < 0 ? end : close + 1;
            return true;
        }
        default:
            return false;
        }
    }

    void appendSeparator(QChar separator)
    {
        if (!separator.isNull())
            out_ += separator;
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
    // An empty format means "c", the short date and the long time.
    return DateTimeFormatter(value).format(format.isEmpty() ? QStringLiteral("c") : format);
}
