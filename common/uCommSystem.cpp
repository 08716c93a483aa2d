#include "common/uCommSystem.h"

#include "common/uCommLogger.h"
#include "platform/core/AppPaths.h"
#include "platform/core/Exception.h"
#include "platform/core/FileTime.h"
#include "platform/ui/Application.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QInputMethod>
#include <QWidget>

void CreateFolderOrLog(const QString &folder)
{
    if (QFileInfo(folder).isDir())
        return;
    // AppPaths::createFolder counts any existing entry as success; a file of that name is no folder.
    if (AppPaths::createFolder(folder) && QFileInfo(folder).isDir())
        return;
    // Reporting must not turn a missing folder into a failure of the caller.
    if (CommLogger)
        CommLogger->logWithoutRaising(logError, QStringLiteral("Cannot create new folder [%s]."), {folder});
}

TDateTime FileTimeToDateTimeLocal(std::uint64_t fileTime, TDateTime defaultValue)
{
    if (fileTime == 0)
        return 0;
    TDateTime result = 0;
    return fileTimeToLocalDateTime(fileTime, result) ? result : defaultValue;
}

TDateTime GetFileLastWriteTime(const QString &fileName)
{
    return FileTimeToDateTimeLocal(fileLastWriteFileTime(fileName), 0);
}

void SetWindowIMEConversion(QWidget *window, TImeMode mode)
{
    if (!window)
        window = Application::mainWindow();
    // A widget that takes no input-method input has no input context to change.
    if (!window || !window->testAttribute(Qt::WA_InputMethodEnabled))
        return;
    const std::optional<int> flags = imeConversionFlags(mode);
    if (!flags)
        return;
    window->setProperty("imeConversion", *flags);
    Qt::InputMethodHints hints = window->inputMethodHints();
    switch (*flags) {
    case 0:
        hints |= Qt::ImhPreferLatin;
        break;
    case 1:
        hints &= ~(Qt::ImhPreferLatin | Qt::ImhLatinOnly);
        break;
    default:
        // Katakana has no hint of its own; the property alone carries it.
        break;
    }
    if (hints != window->inputMethodHints()) {
        window->setInputMethodHints(hints);
        if (window->hasFocus())
            QGuiApplication::inputMethod()->update(Qt::ImHints);
    }
}

void SetControlIMEConversion(QWidget *control, TImeMode mode)
{
    if (control)
        SetWindowIMEConversion(control, mode);
}
