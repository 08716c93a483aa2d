/*
 * Routes the program's modal dialogs through a replaceable service: instance() returns whichever
 * service install() last swapped in, starting with the Qt-backed one. The Qt service parents each
 * box to the application's main window and runs it with exec(), so each call returns only after
 * the user closes it. messageDialog turns button flags into standard buttons through one table,
 * then maps the clicked button back through the same table to a result code.
 */
#include "platform/ui/DialogService.h"

#include "platform/ui/Application.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

namespace {

std::unique_ptr<DialogService> &current()
{
    // Created on first use; install() can replace it before or after that.
    static std::unique_ptr<DialogService> service = std::make_unique<QtDialogService>();
    return service;
}

QWidget *mainWindow()
{
    return Application::mainWindow();
}

struct ButtonMap
{
    MsgDlgBtn button;
    QMessageBox::StandardButton standard;
    int result;
};

// Table order decides the reverse lookup in messageDialog: mbAll and mbYesToAll share YesToAll, so
// a click on it returns mrAll whenever mbAll was requested.
constexpr ButtonMap kButtons[] = {
    {mbYes, QMessageBox::Yes, mrYes},
    {mbNo, QMessageBox::No, mrNo},
    {mbOK, QMessageBox::Ok, mrOk},
    {mbCancel, QMessageBox::Cancel, mrCancel},
    {mbAbort, QMessageBox::Abort, mrAbort},
    {mbRetry, QMessageBox::Retry, mrRetry},
    {mbIgnore, QMessageBox::Ignore, mrIgnore},
    {mbAll, QMessageBox::YesToAll, mrAll},
    {mbNoToAll, QMessageBox::NoToAll, mrNoToAll},
    {mbYesToAll, QMessageBox::YesToAll, mrYesToAll},
    {mbClose, QMessageBox::Close, mrClose},
};

QMessageBox::Icon iconOf(MsgDlgType type)
{
    switch (type) {
    case MsgDlgType::Warning:
        return QMessageBox::Warning;
    case MsgDlgType::Error:
        return QMessageBox::Critical;
    case MsgDlgType::Information:
        return QMessageBox::Information;
    case MsgDlgType::Confirmation:
        return QMessageBox::Question;
    case MsgDlgType::Custom:
        // Custom falls through to no icon.
        break;
    }
    return QMessageBox::NoIcon;
}

QString titleOf(MsgDlgType type)
{
    switch (type) {
    case MsgDlgType::Warning:
        return QStringLiteral("Warning");
    case MsgDlgType::Error:
        return QStringLiteral("Error");
    case MsgDlgType::Information:
        return QStringLiteral("Information");
    case MsgDlgType::Confirmation:
        return QStringLiteral("Confirm");
    case MsgDlgType::Custom:
        break;
    }
    // Custom boxes take the application's name as their title.
    return QApplication::applicationName();
}

} // namespace

DialogService &DialogService::instance()
{
    return *current();
}

std::unique_ptr<DialogService> DialogService::install(std::unique_ptr<DialogService> service)
{
    // The replaced service goes back to the caller, who owns it and can reinstall it later.
    std::swap(current(), service);
    return service;
}

void QtDialogService::messageBox(const QString &caption, const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, mainWindow());
    box.exec();
}

int QtDialogService::messageDialog(const QString &text, MsgDlgType type, MsgDlgButtons buttons, MsgDlgBtn defaultButton,
                                   const QPoint &pos)
{
    QMessageBox box(iconOf(type), titleOf(type), text, QMessageBox::NoButton, mainWindow());
    for (const ButtonMap &b : kButtons) {
        if (buttons & b.button) {
            QAbstractButton *added = box.addButton(b.standard);
            // setDefaultButton takes a QPushButton; the cast gives nullptr for any other button
            // type.
            if (b.button == defaultButton)
                box.setDefaultButton(qobject_cast<QPushButton *>(added));
        }
    }
    // The box opens at pos in screen terms, whatever the main window's placement.
    box.move(pos);
    box.exec();
    const auto clicked = box.standardButton(box.clickedButton());
    for (const ButtonMap &b : kButtons) {
        // A match also needs its flag requested, so the shared YesToAll row can't resolve to an
        // unrequested result.
        if (b.standard == clicked && (buttons & b.button))
            return b.result;
    }
    // A close that matches no requested row, such as NoButton when nothing was clicked, counts as
    // Cancel.
    return mrCancel;
}

void QtDialogService::timedBox(const QString &caption, const QString &text, int msecs)
{
    QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::Ok, mainWindow());
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    // The timer is tied to the box, so accept() ends exec() after msecs, unless the user closes
    // the box first.
    QTimer::singleShot(msecs, &box, &QMessageBox::accept);
    box.exec();
}

QString QtDialogService::chooseFile(const QString &caption, const QString &startPath, const QString &filter)
{
    // Qt returns an empty string when the user cancels.
    return QFileDialog::getOpenFileName(mainWindow(), caption, startPath, filter);
}

QString QtDialogService::chooseFolder(const QString &caption, const QString &startPath)
{
    return QFileDialog::getExistingDirectory(mainWindow(), caption, startPath);
}

QString QtDialogService::chooseSaveFile(const QString &caption, const QString &startPath, const QString &filter)
{
    return QFileDialog::getSaveFileName(mainWindow(), caption, startPath, filter);
}

bool QtDialogService::printerSetup(QPrinter &printer, QWidget *parent)
{
    QPrintDialog dialog(&printer, parent);
    // The dialog edits the printer in place, and the result is true only on Accepted.
    return dialog.exec() == QDialog::Accepted;
}
