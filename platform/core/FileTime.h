#pragma once

#include "platform/core/DateTime.h"

#include <QString>
#include <cstdint>

// A Windows FILETIME (100 ns ticks since 1601-01-01 UTC) as a naive local TDateTime, whole
// milliseconds. False when the local date falls outside the years 1..9999.
bool fileTimeToLocalDateTime(std::uint64_t fileTime, TDateTime &result);

// The file's last-write time as a FILETIME, read with stat() on every call. Raises OsError
// (errno) when the file cannot be examined.
std::uint64_t fileLastWriteFileTime(const QString &path);
