#pragma once

#include <QString>

class QDateTime;

// Days since 1899-12-30 with the time of day as the fraction: a naive local date and time,
// never shifted by time zones or daylight saving.
using TDateTime = double;

// The current local date and time, to the millisecond.
TDateTime nowDateTime();

// Validated encoding: years 1..9999, real dates, hour < 24, minute and second < 60, ms < 1000.
bool tryEncodeDate(int year, int month, int day, TDateTime &result);
bool tryEncodeTime(int hour, int minute, int second, int msec, TDateTime &result);
// As above, raising ConvertError on an invalid part.
TDateTime encodeDate(int year, int month, int day);
TDateTime encodeTime(int hour, int minute, int second, int msec);
TDateTime encodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec);

// Both round to the nearest millisecond first. Before day 0 the fraction's magnitude is the
// time of day (-1.25 is 1899-12-29 06:00). Values outside the years 1..9999 (and NaN) give zeros.
void decodeDate(TDateTime value, int &year, int &month, int &day);
void decodeTime(TDateTime value, int &hour, int &minute, int &second, int &msec);

// Naive conversions to and from Qt (the QDateTime is local time, taken as it reads).
TDateTime fromQDateTime(const QDateTime &value);
QDateTime toQDateTime(TDateTime value);

// Delphi-compatible FormatDateTime: y yy yyyy, m mm mmm mmmm (n nn minutes after h), d dd
// ddd dddd, h hh, n nn, s ss, z zzz, am/pm a/p ampm, "/" and ":" as the date and time
// separators of formatSettings(), quoted literals; other characters are copied. English month
// and day names. c, t, tt, ddddd and dddddd expand fixed patterns ("yyyy/mm/dd", "hh:nn",
// "hh:nn:ss", "dddd, mmmm d, yyyy"); c leaves the time out at exactly midnight. An empty
// format means c.
QString FormatDateTime(const QString &format, TDateTime value);
