#pragma once

#include "platform/ui/DialogService.h"

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <memory>

// Records every box and answers questions from a queue (mrOk when it is empty); file and
// folder choices take the next of `paths` ("" when it is empty, as a cancelled dialog), printer
// set-ups the next of `printerChoices` (cancelled when it is empty).
class RecordingDialogService : public DialogService
{
public:
    enum class Kind { MessageBox, MessageDialog, TimedBox, FileChoice, FolderChoice, SaveFileChoice, PrinterSetup };
    // A printer by name, or a PDF file as "Print to File (PDF)" chooses it.
    struct PrinterChoice
    {
        QString printerName;
        QString pdfFile;
    };
    struct Entry
    {
        Kind kind;
        QString caption;
        QString text;
        MsgDlgType type = MsgDlgType::Custom;
        MsgDlgButtons buttons = 0;
        QPoint pos;
        int msecs = 0;
        QString filter; // file choices: the filter offered; `text` holds the start path
    };

    void messageBox(const QString &caption, const QString &text) override;
    int messageDialog(const QString &text, MsgDlgType type, MsgDlgButtons buttons, MsgDlgBtn defaultButton,
                      const QPoint &pos) override;
    void timedBox(const QString &caption, const QString &text, int msecs) override;
    QString chooseFile(const QString &caption, const QString &startPath, const QString &filter) override;
    QString chooseFolder(const QString &caption, const QString &startPath) override;
    QString chooseSaveFile(const QString &caption, const QString &startPath, const QString &filter) override;
    bool printerSetup(QPrinter &printer, QWidget *parent) override;

    QList<Entry> entries;
    QList<int> answers;
    QStringList paths;
    QList<PrinterChoice> printerChoices;
};

// Installs a recording service for a scope and puts the previous one back afterwards.
class ScopedRecordingDialogs
{
public:
    ScopedRecordingDialogs();
    ~ScopedRecordingDialogs();
    RecordingDialogService &operator*() const { return *recorder_; }
    RecordingDialogService *operator->() const { return recorder_; }

private:
    RecordingDialogService *recorder_;
    std::unique_ptr<DialogService> previous_;
};
