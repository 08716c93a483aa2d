#pragma once

#include "platform/core/DateTime.h"
#include "platform/core/ImeMode.h"

#include <QString>
#include <cstdint>

class QWidget;

// Operating-system routines of the library: folders, files and processes.

// Creates `folder` when it does not exist (one level: its parent must exist). A failure is
// logged at error level through CommLogger, when there is one, and never raised: the caller
// checks afterwards whether the folder exists.
void CreateFolderOrLog(const QString &folder);

// A file time (100 ns ticks since 1601, universal time) as a local date-time; 0 for the file time
// 0, the default when the local date falls outside the years 1..9999.
TDateTime FileTimeToDateTimeLocal(std::uint64_t fileTime, TDateTime defaultValue);
// The file's last-write time as a local date-time, read afresh on every call. Raises OsError when
// the file cannot be examined (missing, no access).
TDateTime GetFileLastWriteTime(const QString &fileName);

// Asks the input method of `window` (nullptr: the program's main window) for the conversion mode
// of `mode`: alphanumeric, native characters or katakana; the modes that set nothing leave the
// window alone, as do a missing window and one that takes no input-method input. The mode goes
// to the widget's "imeConversion" property and its input-method hints; nothing outside the
// program changes.
void SetWindowIMEConversion(QWidget *window, TImeMode mode);
// The same for a control; nothing for no control (never the main window).
void SetControlIMEConversion(QWidget *control, TImeMode mode);
