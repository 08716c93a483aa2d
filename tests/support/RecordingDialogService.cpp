/*
 * Each DialogService call appends one Entry of its Kind. Calls that return something take their
 * answer from the front of a queue, so a test queues answers in the order the code under test will
 * ask for them. The scope guard installs the service and reinstalls the previous one when it is
 * destroyed.
 */
#include "tests/support/RecordingDialogService.h"

#include <QPrinter>

void RecordingDialogService::messageBox(const QString &caption, const QString &text)
{
    // Fields this kind does not use get neutral values: Custom type, no buttons, a null point, 0
    // ms and no filter.
    entries.append({Kind::MessageBox, caption, text, MsgDlgType::Custom, 0, QPoint(), 0, QString()});
}

int RecordingDialogService::messageDialog(const QString &text, MsgDlgType type, MsgDlgButtons buttons, MsgDlgBtn,
                                          const QPoint &pos)
{
    entries.append({Kind::MessageDialog, QString(), text, type, buttons, pos, 0, QString()});
    // The default button is not recorded. With answers {mrYes, mrNo}, three calls return mrYes,
    // mrNo, then mrOk.
    return answers.isEmpty() ? int(mrOk) : answers.takeFirst();
}

void RecordingDialogService::timedBox(const QString &caption, const QString &text, int msecs)
{
    entries.append({Kind::TimedBox, caption, text, MsgDlgType::Information, 0, QPoint(), msecs, QString()});
}

QString RecordingDialogService::chooseFile(const QString &caption, const QString &startPath, const QString &filter)
{
    // The start path is recorded in text, and the filter in its own field.
    entries.append({Kind::FileChoice, caption, startPath, MsgDlgType::Custom, 0, QPoint(), 0, filter});
    // chooseFile, chooseFolder and chooseSaveFile share the paths queue, so a test must queue
    // paths in the order of those calls across all three.
    return paths.isEmpty() ? QString() : paths.takeFirst();
}

QString RecordingDialogService::chooseFolder(const QString &caption, const QString &startPath)
{
    entries.append({Kind::FolderChoice, caption, startPath, MsgDlgType::Custom, 0, QPoint(), 0, QString()});
    return paths.isEmpty() ? QString() : paths.takeFirst();
}

QString RecordingDialogService::chooseSaveFile(const QString &caption, const QString &startPath, const QString &filter)
{
    entries.append({Kind::SaveFileChoice, caption, startPath, MsgDlgType::Custom, 0, QPoint(), 0, filter});
    return paths.isEmpty() ? QString() : paths.takeFirst();
}

bool RecordingDialogService::printerSetup(QPrinter &printer, QWidget *)
{
    entries.append({Kind::PrinterSetup, QString(), QString(), MsgDlgType::Custom, 0, QPoint(), 0, QString()});
    // An empty queue reports a cancelled setup and leaves the printer untouched.
    if (printerChoices.isEmpty())
        return false;
    const PrinterChoice choice = printerChoices.takeFirst();
    if (!choice.pdfFile.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(choice.pdfFile);
    } else {
        // The output file name is cleared so that a file name left from an earlier PDF choice does
        // not send output to a file instead of the named printer.
        printer.setOutputFileName(QString());
        printer.setPrinterName(choice.printerName);
    }
    return true;
}

ScopedRecordingDialogs::ScopedRecordingDialogs()
{
    auto recorder = std::make_unique<RecordingDialogService>();
    recorder_ = recorder.get();
    previous_ = DialogService::install(std::move(recorder));
}

ScopedRecordingDialogs::~ScopedRecordingDialogs()
{
    DialogService::install(std::move(previous_));
}
