/*
 * Lets the inherited browse button pick a folder through the installed dialog service.
 */
#include "platform/ui/DirectoryEdit.h"

#include "platform/ui/DialogService.h"

DirectoryEdit::DirectoryEdit(QWidget *parent) : PathEdit(parent) {}

QString DirectoryEdit::askForPath(const QString &startPath)
{
    return DialogService::instance().chooseFolder(dialogTitle(), startPath);
}
