/*
 * Records each opened path and returns answer. The guard installs the recorder and, on
 * destruction, reinstalls whatever install returned.
 */
#include "tests/support/RecordingDesktopOpener.h"

bool RecordingDesktopOpener::openFile(const QString &path)
{
    opened.append(path);
    return answer;
}

ScopedRecordingOpener::ScopedRecordingOpener()
{
    auto recorder = std::make_unique<RecordingDesktopOpener>();
    // The pointer is taken before the move so the guard can still reach the recorder it no longer
    // owns.
    recorder_ = recorder.get();
    previous_ = DesktopOpener::install(std::move(recorder));
}

ScopedRecordingOpener::~ScopedRecordingOpener()
{
    DesktopOpener::install(std::move(previous_));
}
