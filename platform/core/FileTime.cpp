#include "platform/core/FileTime.h"

#include "platform/core/Exception.h"

#include <QDateTime>
#include <QFile>

#include <cerrno>
#include <sys/stat.h>

namespace {

// 100 ns ticks from 1601-01-01 to 1970-01-01.
constexpr std::uint64_t kUnixEpochTicks = 116444736000000000ULL;
constexpr std::int64_t kTicksPerSecond = 10000000;
constexpr std::int64_t kTicksPerMs = 10000;

} // namespace

bool fileTimeToLocalDateTime(std::uint64_t fileTime, TDateTime &result)
{
    // Milliseconds since 1970, rounded down as Windows truncates ticks to whole milliseconds.
    // The largest FILETIME is some 58,000 years on, well inside the range of 64-bit ms.
    std::int64_t ms = 0;
    if (fileTime >= kUnixEpochTicks)
        ms = static_cast<std::int64_t>((fileTime - kUnixEpochTicks) / kTicksPerMs);
    else
        ms = -static_cast<std::int64_t>((kUnixEpochTicks - fileTime + kTicksPerMs - 1) / kTicksPerMs);

    const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toLocalTime();
    if (!local.isValid())
        return false;
    const QDate date = local.date();
    if (date.year() < 1 || date.year() > 9999)
        return false;
    // The local wall-clock reading, kept as it reads.
    result = fromQDateTime(local);
    return true;
}

std::uint64_t fileLastWriteFileTime(const QString &path)
{
    struct stat st
    {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        throw OsError(errno);
    // Times before 1601 have no FILETIME and read as its zero; times beyond its range (some
    // 58,000 years on) as its largest value.
    const std::int64_t epochSeconds = static_cast<std::int64_t>(kUnixEpochTicks) / kTicksPerSecond;
    const std::int64_t seconds = static_cast<std::int64_t>(st.st_mtim.tv_sec);
    if (seconds < -epochSeconds)
        return 0;
    const auto sinceEpoch = static_cast<std::uint64_t>(seconds + epochSeconds);
    if (sinceEpoch >= UINT64_MAX / static_cast<std::uint64_t>(kTicksPerSecond))
        return UINT64_MAX;
    return sinceEpoch * static_cast<std::uint64_t>(kTicksPerSecond)
        + static_cast<std::uint64_t>(st.st_mtim.tv_nsec) / 100;
}
