#pragma once

#include <QPoint>
#include <QString>
#include <memory>

class QPrinter;
class QWidget;

// Results of a modal dialog, numbered as the stored values and callers expect.
enum ModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
    mrNoToAll = 9,
    mrYesToAll = 10,
    mrClose = 11,
};

enum class MsgDlgType { Warning, Error, Information, Confirmation, Custom };

enum MsgDlgBtn : unsigned {
    mbYes = 1u << 0,
    mbNo = 1u << 1,
    mbOK = 1u << 2,
    mbCancel = 1u << 3,
    mbAbort = 1u << 4,
    mbRetry = 1u << 5,
    mbIgnore = 1u << 6,
    mbAll = 1u << 7,
    mbNoToAll = 1u << 8,
    mbYesToAll = 1u << 9,
    mbClose = 1u << 10,
};
using MsgDlgButtons = unsigned;

// Every message box, question and timed box of the system goes through the installed service:
// the program uses Qt's boxes; tests install a recording one so nothing blocks.
class DialogService
{
public:
    virtual ~DialogService() = default;

    // OK box without icon. An empty caption stays empty.
    virtual void messageBox(const QString &caption, const QString &text) = 0;
    // Message dialog of a kind with the given buttons, its top-left corner at `pos`
    // (screen coordinates); returns the modal result of the button pressed.
    virtual int messageDialog(const QString &text, MsgDlgType type, MsgDlgButtons buttons, MsgDlgBtn defaultButton,
                              const QPoint &pos) = 0;
    // Information box that closes itself after `msecs`.
    virtual void timedBox(const QString &caption, const QString &text, int msecs) = 0;
    // A file to open, starting at `startPath`, offered through a filter in Qt's form
    // ("Firebird Database (*.fdb);;All files (*)"); "" when the user cancels.
    virtual QString chooseFile(const QString &caption, const QString &startPath, const QString &filter) = 0;
    // A folder, starting at `startPath`; "" when the user cancels.
    virtual QString chooseFolder(const QString &caption, const QString &startPath) = 0;
    // A file name to save under, as chooseFile offers it; "" when the user cancels.
    virtual QString chooseSaveFile(const QString &caption, const QString &startPath, const QString &filter) = 0;
    // The printer set-up dialog on `printer` over `parent`; true when confirmed (the printer
    // then holds the choice: a printer, or a PDF file through "Print to File (PDF)").
    virtual bool printerSetup(QPrinter &printer, QWidget *parent) = 0;

    static DialogService &instance();
    // Installs a service and returns the one it replaces.
    static std::unique_ptr<DialogService> install(std::unique_ptr<DialogService> service);
};

// Qt's message boxes, parented to the main window.
class QtDialogService : public DialogService
{
public:
    void messageBox(const QString &caption, const QString &text) override;
    int messageDialog(const QString &text, MsgDlgType type, MsgDlgButtons buttons, MsgDlgBtn defaultButton,
                      const QPoint &pos) override;
    void timedBox(const QString &caption, const QString &text, int msecs) override;
    QString chooseFile(const QString &caption, const QString &startPath, const QString &filter) override;
    QString chooseFolder(const QString &caption, const QString &startPath) override;
    QString chooseSaveFile(const QString &caption, const QString &startPath, const QString &filter) override;
    bool printerSetup(QPrinter &printer, QWidget *parent) override;
};
