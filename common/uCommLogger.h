#pragma once

#include "platform/core/Format.h"
#include "platform/ui/DialogService.h"

#include <QRect>
#include <QString>
#include <initializer_list>
#include <mutex>

class QWidget;
class StartUp;

// Levels of log entries and message boxes; filters compare the ordinal values.
enum ECommLogLevel : int {
    logDebug = 0, // ".debug" file, "DEBUG|", no caption
    logInfo = 1,  // "INFO|", " - <INFOMATION>"
    logWarn = 2,  // "WARN|", " - <WARNING>"
    logError = 3, // "ERROR|", " - <ERROR>"
    logHalt = 4,  // "HALT|", " - <CRITICAL ERROR>"
    logAny = 5,   // no tag, no caption; never filtered out
};

// The program's one logger (CommLogger): appends one line per entry to the day's file in the
// LOG folder, writes SQL statements to the day's dump file and shows message boxes whose caption
// and contact trailer follow the entry's level.
//
// Each entry opens, appends to and closes its file, so a line is on disk when log() returns and
// no file is held open between entries. Message boxes are never logged: callers that want both
// log first and pass the result to msg().
class TCommLogger
{
public:
    TCommLogger();
    ~TCommLogger();
    TCommLogger(const TCommLogger &) = delete;
    TCommLogger &operator=(const TCommLogger &) = delete;

    // The log folder, always ending in "/". Setting a folder that does not exist creates it (one
    // level); when that fails Exception is raised and the old folder stays.
    const QString &LogPath() const { return sLogPath_; }
    void SetLogPath(const QString &path);

    // First part of every log and dump file name; the program name to start with.
    const QString &LogFileBaseName() const { return sLogFileBasename_; }
    void SetLogFileBaseName(const QString &name) { sLogFileBasename_ = name; }

    // Entries below this level are not written.
    ECommLogLevel LogLevel() const { return nLogLevel_; }
    void SetLogLevel(ECommLogLevel level) { nLogLevel_ = level; }

    // Boxes shown by level below this level are not shown.
    ECommLogLevel MsgLevel() const { return nMsgLevel_; }
    void SetMsgLevel(ECommLogLevel level) { nMsgLevel_ = level; }

    // Serialises file writes of several threads through the logger's own re-entrant lock.
    bool IsLock() const { return isLock_; }
    void SetIsLock(bool isLock) { isLock_ = isLock; }

    // Contact text appended to boxes as "\r\n\r\n - Contact Us <text>" when not empty.
    const QString &ContactUs() const { return sContactUs_; }
    void SetContactUs(const QString &contact) { sContactUs_ = contact; }

    // Writes one entry and returns `msg`; a filtered entry returns "". The text is written as
    // given (never read as a format). A file that cannot be written raises IoError, and so does
    // one that is no regular file ("TCommLogger.log(): \"<file>\" is not a regular file."): a
    // symbolic link is not followed, a FIFO is not waited for, a device or folder not used.
    QString log(ECommLogLevel lvl, const QString &msg);
    // Formats only when the entry passes the level filter. A format that does not fit its
    // arguments writes the entry with an empty text and returns "": logging never fails a caller
    // over its own message.
    QString log(ECommLogLevel lvl, const QString &format, const FormatArgs &args);
    QString log(ECommLogLevel lvl, const QString &format, std::initializer_list<FormatArg> args)
    {
        return log(lvl, format, FormatArgs(args));
    }
    // An entry of level logAny (no tag).
    QString log(const QString &msg);

    // As log(), for where no exception may leave (the way out of the program, destructors,
    // start-up, code that reports another failure): an entry that cannot be written goes to
    // stderr with the cause, and "" is returned.
    QString logWithoutRaising(ECommLogLevel lvl, const QString &msg) noexcept;
    QString logWithoutRaising(ECommLogLevel lvl, const QString &format, const FormatArgs &args) noexcept;

    // Writes a statement, unchanged and unfiltered, to the day's ".dmp" file; returns `sql`.
    QString sqllog(const QString &sql);

    // OK boxes without icon. Each returns the text shown, without the contact trailer. The level
    // forms show nothing below MsgLevel() and then return "" without formatting; they take the
    // level's caption when the caller gives none. The format forms let a format failure reach the
    // caller, with no box shown.
    QString msg(const QString &sMsg);
    QString msg(const QString &sCaption, const QString &sMsg);
    QString msg(const QString &format, const FormatArgs &args);
    QString msg(const QString &sCaption, const QString &format, const FormatArgs &args);
    QString msg(ECommLogLevel lvl, const QString &sMsg);
    QString msg(ECommLogLevel lvl, const QString &sCaption, const QString &sMsg);
    QString msg(ECommLogLevel lvl, const QString &format, const FormatArgs &args);
    QString msg(ECommLogLevel lvl, const QString &sCaption, const QString &format, const FormatArgs &args);

    // Braced argument lists pick the format forms ({"x"} could otherwise also make a QString).
    QString msg(const QString &format, std::initializer_list<FormatArg> args) { return msg(format, FormatArgs(args)); }
    QString msg(const QString &sCaption, const QString &format, std::initializer_list<FormatArg> args)
    {
        return msg(sCaption, format, FormatArgs(args));
    }
    QString msg(ECommLogLevel lvl, const QString &format, std::initializer_list<FormatArg> args)
    {
        return msg(lvl, format, FormatArgs(args));
    }
    QString msg(ECommLogLevel lvl, const QString &sCaption, const QString &format,
                std::initializer_list<FormatArg> args)
    {
        return msg(lvl, sCaption, format, FormatArgs(args));
    }

    // Where a dialog showing `Msg` goes (screen coordinates of its top-left corner): centred on
    // `pForm`, else on the main window, else on the primary screen; never below 1.
    static void GetMessagePosition(const QString &Msg, int &xTop, int &xLeft, QWidget *pForm);
    // The same with the screen's geometry given.
    static void GetMessagePosition(const QString &Msg, int &xTop, int &xLeft, QWidget *pForm, const QRect &screen);
    // Warning dialog with the single button OK at that position; true when closed with OK.
    static bool WarningMessage(const QString &Msg, QWidget *pForm);
    // Confirmation dialog with the caller's buttons at that position; the modal result.
    static int ConfirmMessage(const QString &Msg, MsgDlgButtons UserButtons, MsgDlgBtn DefaultButton, QWidget *pForm);

private:
    QString show(const QString &caption, const QString &text, bool withContact);
    QString GetLevelCaption(ECommLogLevel lvl) const;
    QString logFileName(const QString &ending) const;

    QString sExecFilename_;
    QString sLogPath_;
    QString sLogFileBasename_;
    ECommLogLevel nLogLevel_ = logDebug;
    ECommLogLevel nMsgLevel_ = logDebug;
    bool isLock_ = false;
    QString sContactUs_;
    std::recursive_mutex aLockObj_; // taken only while IsLock is set
};

// The one logger, made first at start-up.
extern TCommLogger *CommLogger;

// Makes CommLogger on the program's start-up object (freed with it at shutdown).
void startUpCommLogger(StartUp &startUp);

// The dialog operations as plain routines.
void GetMessagePosition(const QString &Msg, int &xTop, int &xLeft, QWidget *pForm);
bool WarningMessage(const QString &Msg, QWidget *pForm);
int ConfirmMessage(const QString &Msg, MsgDlgButtons UserButtons, MsgDlgBtn DefaultButton, QWidget *pForm);
