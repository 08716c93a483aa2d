#pragma once

#include "platform/core/DateTime.h"

#include <QString>

// Compact date readers. Only the digits of the text count ("2017-06-28" reads as 20170628), at
// fixed positions: year 1-4, month 5-6, day 7-8, hour 9-10, minute 11-12, second 13-14; a missing
// part reads as 0. An invalid date or time gives the default.
TDateTime YYYYMMDDToDateDef(const QString &text, TDateTime defaultValue);
TDateTime YYYYMMDDhhnnssToDateTimeDef(const QString &text, TDateTime defaultValue);
