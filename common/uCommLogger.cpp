#include "common/uCommLogger.h"

#include "common/uCommSystem.h"
#include "platform/core/AppPaths.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exception.h"
#include "platform/core/RegularFile.h"
#include "platform/core/StartUp.h"
#include "platform/core/TextCodec.h"
#include "platform/ui/Application.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QScreen>
#include <QWidget>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

TCommLogger *CommLogger = nullptr;

namespace {

const QString kContactPrefix = QStringLiteral("\r\n\r\n - Contact Us ");

QString levelTag(ECommLogLevel lvl)
{
    switch (lvl) {
    case logDebug:
        return QStringLiteral("DEBUG|");
    case logInfo:
        return QStringLiteral("INFO|");
    case logWarn:
        return QStringLiteral("WARN|");
    case logError:
        return QStringLiteral("ERROR|");
    case logHalt:
        return QStringLiteral("HALT|");
    case logAny:
        break;
    }
    return QString();
}

QString levelCaptionSuffix(ECommLogLevel lvl)
{
    switch (lvl) {
    case logInfo:
        return QStringLiteral(" - <INFOMATION>");
    case logWarn:
        return QStringLiteral(" - <WARNING>");
    case logError:
        return QStringLiteral(" - <ERROR>");
    case logHalt:
        return QStringLiteral(" - <CRITICAL ERROR>");
    case logDebug:
    case logAny:
        break;
    }
    return QString();
}

bool wantsContact(ECommLogLevel lvl)
{
    return lvl == logError || lvl == logHalt;
}

QString timeStamp()
{
    return FormatDateTime(QStringLiteral("yyyymmdd_hhnnss.zzz"), nowDateTime());
}

// The entry's text; a format that does not fit its arguments leaves it empty.
QString formatted(const QString &format, const FormatArgs &args)
{
    try {
        return Format(format, args);
    } catch (const Exception &) {
        // The entry still marks that something happened; its text is lost.
    }
    return QString();
}

QString notRegular(const QString &where, const QString &fileName)
{
    return QStringLiteral("%1: \"%2\" is not a regular file.").arg(where, fileName);
}

// Writes all of `bytes` to `fd`; false with errno set when the system refuses some.
bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Appends `bytes` to the log file; "" when written, else why not, headed by `where`. The file is
// written only when it is a regular file and not reached through a link: a symbolic link planted
// under its name would send the lines where it points, a FIFO without a reader would hold the
// program at its first line, and a device or folder is no log.
QString appendToLog(const QString &where, const QString &fileName, const QByteArray &bytes)
{
    const RegularFileOpen opened =
        openRegularFile(QFile::encodeName(fileName), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW, 0666);
    if (opened.refused)
        return notRegular(where, fileName);
    if (opened.fd < 0)
        return QStringLiteral("%1: Cannot open file \"%2\". %3").arg(where, fileName, qt_error_string(opened.error));
    const bool written = writeAll(opened.fd, bytes);
    const int writeError = errno;
    const bool closed = ::close(opened.fd) == 0;
    if (!written || !closed)
        return QStringLiteral("%1: Cannot write file \"%2\". %3")
            .arg(where, fileName, qt_error_string(written ? errno : writeError));
    return QString();
}

// An entry the log could not take goes to stderr after its cause; never raises.
void reportLostEntry(const char *cause, ECommLogLevel lvl, const QString &msg) noexcept
{
    try {
        std::fprintf(stderr, "%s\n%s%s\n", cause, qPrintable(levelTag(lvl)), qPrintable(msg));
    } catch (...) {
        std::fprintf(stderr, "%s\n", cause);
    }
}

// One line in the ANSI code page, ended by CR LF.
void writeLine(const QString &where, const QString &fileName, const QString &line)
{
    const QString error = appendToLog(where, fileName, TextCodec::toAnsiLenient(line + QStringLiteral("\r\n")));
    if (!error.isEmpty())
        throw IoError(error);
}

// A form's outer rectangle as the dialog position refers to it: an MDI child's place inside
// its area, a window's frame on the screen, any other widget's place on the screen.
QRect outerRect(const QWidget *w)
{
    if (auto *sub = qobject_cast<const QMdiSubWindow *>(w))
        return sub->geometry();
    if (auto *sub = qobject_cast<const QMdiSubWindow *>(w->parentWidget()))
        return sub->geometry();
    if (w->isWindow())
        return w->frameGeometry();
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

bool isMdiChild(const QWidget *w)
{
    return qobject_cast<const QMdiSubWindow *>(w) || qobject_cast<const QMdiSubWindow *>(w->parentWidget());
}

} // namespace

TCommLogger::TCommLogger() : sExecFilename_(AppPaths::programName())
{
    const QString base = AppPaths::baseDir();
    const QString logDir = AppPaths::findPath(base, QStringLiteral("LOG"));
    if (!QFileInfo(logDir).isDir())
        CreateFolderOrLog(logDir);
    sLogPath_ = QFileInfo(logDir).isDir() ? AppPaths::withSlash(logDir) : base;
    sLogFileBasename_ = sExecFilename_;
}

TCommLogger::~TCommLogger() = default;

void TCommLogger::SetLogPath(const QString &path)
{
    if (!QFileInfo(path).isDir()) {
        // createFolder also reports success for an existing file: only a folder will do.
        if (!AppPaths::createFolder(path) || !QFileInfo(path).isDir())
            throw Exception(QStringLiteral("TKWLogger.SetLogPath(): Cannot create path \"") + path + u'"');
    }
    sLogPath_ = AppPaths::withSlash(path);
}

QString TCommLogger::logFileName(const QString &ending) const
{
    return sLogPath_ + sLogFileBasename_ + u'_' + FormatDateTime(QStringLiteral("yyyymmdd"), nowDateTime()) + ending;
}

QString TCommLogger::log(ECommLogLevel lvl, const QString &msg)
{
    if (lvl < nLogLevel_)
        return QString();
    // Held from before the file name is built until the file is closed, on failure too, so
    // lines of different threads never interleave and no two threads open the file at once.
    std::unique_lock<std::recursive_mutex> guard(aLockObj_, std::defer_lock);
    if (isLock_)
        guard.lock();
    const QString fileName = logFileName(lvl == logDebug ? QStringLiteral(".debug") : QStringLiteral(".log"));
    const QString line = sExecFilename_ + u'|' + QString::number(::getpid()) + u'|' + QString::number(::gettid()) + u'|'
        + timeStamp() + u'|' + levelTag(lvl) + msg;
    writeLine(QStringLiteral("TCommLogger.log()"), fileName, line);
    return msg;
}

QString TCommLogger::log(ECommLogLevel lvl, const QString &format, const FormatArgs &args)
{
    if (lvl < nLogLevel_)
        return QString();
    return log(lvl, formatted(format, args));
}

QString TCommLogger::log(const QString &msg)
{
    return log(logAny, msg);
}

QString TCommLogger::logWithoutRaising(ECommLogLevel lvl, const QString &msg) noexcept
{
    try {
        return log(lvl, msg);
    } catch (const std::exception &e) {
        reportLostEntry(e.what(), lvl, msg);
    } catch (...) {
        reportLostEntry("TCommLogger.log(): Unknown exception.", lvl, msg);
    }
    return QString();
}

QString TCommLogger::logWithoutRaising(ECommLogLevel lvl, const QString &format, const FormatArgs &args) noexcept
{
    if (lvl < nLogLevel_)
        return QString();
    try {
        return logWithoutRaising(lvl, formatted(format, args));
    } catch (...) {
        // Only making the text can fail here (memory).
        reportLostEntry("TCommLogger.log(): Out of memory.", lvl, format);
    }
    return QString();
}

QString TCommLogger::sqllog(const QString &sql)
{
    std::unique_lock<std::recursive_mutex> guard(aLockObj_, std::defer_lock);
    if (isLock_)
        guard.lock();
    const QString fileName = logFileName(QStringLiteral(".dmp"));
    writeLine(QStringLiteral("TCommLogger.sqllog()"), fileName, u'[' + timeStamp() + u']' + sql);
    return sql;
}

QString TCommLogger::GetLevelCaption(ECommLogLevel lvl) const
{
    const QString suffix = levelCaptionSuffix(lvl);
    return suffix.isEmpty() ? QString() : sExecFilename_ + suffix;
}

QString TCommLogger::show(const QString &caption, const QString &text, bool withContact)
{
    const QString shown = (withContact && !sContactUs_.isEmpty()) ? text + kContactPrefix + sContactUs_ : text;
    DialogService::instance().messageBox(caption, shown);
    return text;
}

QString TCommLogger::msg(const QString &sMsg)
{
    return show(QString(), sMsg, true);
}

QString TCommLogger::msg(const QString &sCaption, const QString &sMsg)
{
    return show(sCaption, sMsg, true);
}

QString TCommLogger::msg(const QString &format, const FormatArgs &args)
{
    return show(QString(), Format(format, args), true);
}

QString TCommLogger::msg(const QString &sCaption, const QString &format, const FormatArgs &args)
{
    return show(sCaption, Format(format, args), true);
}

QString TCommLogger::msg(ECommLogLevel lvl, const QString &sMsg)
{
    return msg(lvl, QString(), sMsg);
}

QString TCommLogger::msg(ECommLogLevel lvl, const QString &sCaption, const QString &sMsg)
{
    if (lvl < nMsgLevel_)
        return QString();
    return show(sCaption.isEmpty() ? GetLevelCaption(lvl) : sCaption, sMsg, wantsContact(lvl));
}

QString TCommLogger::msg(ECommLogLevel lvl, const QString &format, const FormatArgs &args)
{
    return msg(lvl, QString(), format, args);
}

QString TCommLogger::msg(ECommLogLevel lvl, const QString &sCaption, const QString &format, const FormatArgs &args)
{
    if (lvl < nMsgLevel_)
        return QString();
    return msg(lvl, sCaption, Format(format, args));
}

void TCommLogger::GetMessagePosition(const QString &Msg, int &xTop, int &xLeft, QWidget *pForm)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    GetMessagePosition(Msg, xTop, xLeft, pForm, screen ? screen->geometry() : QRect());
}

void TCommLogger::GetMessagePosition(const QString &Msg, int &xTop, int &xLeft, QWidget *pForm, const QRect &screen)
{
    xTop = 0;
    xLeft = 0;
    QRect reference(0, 0, screen.width(), screen.height());
    QWidget *mainForm = Application::mainWindow();
    if (pForm) {
        // An MDI child's place is inside the main form's area: move by the main form roughly.
        if (isMdiChild(pForm) && pForm != mainForm && mainForm) {
            const QRect main = outerRect(mainForm);
            xTop += main.top() + 50;
            xLeft += main.left() + 120;
        }
        reference = outerRect(pForm);
    } else if (mainForm) {
        reference = outerRect(mainForm);
    }

    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = Msg.split(lineBreak);
    qsizetype longest = 0;
    for (const QString &line : lines)
        longest = std::max(longest, line.size());
    const int lineCount = std::max(int(lines.size()), 2);
    const int charCount = std::max(int(longest), 5);

    const int dialogHeight = (lineCount - 2) * 12 + 118;
    const int dialogWidth = (charCount - 5) * 6 + 120;
    xTop += reference.height() / 2 + reference.top() - dialogHeight / 2;
    xLeft += reference.width() / 2 + reference.left() - dialogWidth / 2;
    xTop = std::max(xTop, 1);
    xLeft = std::max(xLeft, 1);
}

bool TCommLogger::WarningMessage(const QString &Msg, QWidget *pForm)
{
    int top = 0;
    int left = 0;
    GetMessagePosition(Msg, top, left, pForm);
    return DialogService::instance().messageDialog(Msg, MsgDlgType::Warning, mbOK, mbOK, QPoint(left, top)) == mrOk;
}

int TCommLogger::ConfirmMessage(const QString &Msg, MsgDlgButtons UserButtons, MsgDlgBtn DefaultButton, QWidget *pForm)
{
    int top = 0;
    int left = 0;
    GetMessagePosition(Msg, top, left, pForm);
    return DialogService::instance().messageDialog(Msg, MsgDlgType::Confirmation, UserButtons, DefaultButton,
                                                   QPoint(left, top));
}

void startUpCommLogger(StartUp &startUp)
{
    startUp.create(CommLogger, QStringLiteral("TCommLogger.Initialization: Cannot create TCommLogger instance."),
                   [] { return new TCommLogger(); });
}

void GetMessagePosition(const QString &Msg, int &xTop, int &xLeft, QWidget *pForm)
{
    TCommLogger::GetMessagePosition(Msg, xTop, xLeft, pForm);
}

bool WarningMessage(const QString &Msg, QWidget *pForm)
{
    return TCommLogger::WarningMessage(Msg, pForm);
}

int ConfirmMessage(const QString &Msg, MsgDlgButtons UserButtons, MsgDlgBtn DefaultButton, QWidget *pForm)
{
    return TCommLogger::ConfirmMessage(Msg, UserButtons, DefaultButton, pForm);
}
