#include "common/uCommDate.h"

#include "common/uCommString.h"

namespace {

constexpr TSysCharSet kDigits("0123456789");

// Characters `from`..`from + count - 1` (1-based) of the digits as a number, 0 when missing.
int part(const QString &digits, int from, int count)
{
    return CleanStrToIntDef(digits.mid(from - 1, count), 0);
}

} // namespace

TDateTime YYYYMMDDToDateDef(const QString &text, TDateTime defaultValue)
{
    const QString digits = KeepCharsInSet(text, kDigits);
    TDateTime date = 0;
    if (!tryEncodeDate(part(digits, 1, 4), part(digits, 5, 2), part(digits, 7, 2), date))
        return defaultValue;
    return date;
}

TDateTime YYYYMMDDhhnnssToDateTimeDef(const QString &text, TDateTime defaultValue)
{
    const QString digits = KeepCharsInSet(text, kDigits);
    TDateTime date = 0;
    TDateTime time = 0;
    if (!tryEncodeDate(part(digits, 1, 4), part(digits, 5, 2), part(digits, 7, 2), date)
        || !tryEncodeTime(part(digits, 9, 2), part(digits, 11, 2), part(digits, 13, 2), 0, time))
        return defaultValue;
    // Built straight from the parts: a local-time conversion would move times that fall into a
    // daylight-saving gap. Before day 0 the time of day counts away from zero.
    return date >= 0 ? date + time : date - time;
}
