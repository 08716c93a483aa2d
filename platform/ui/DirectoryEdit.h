#pragma once

#include "platform/ui/PathEdit.h"

// A folder name with a browse button.
class DirectoryEdit : public PathEdit
{
    Q_OBJECT
public:
    explicit DirectoryEdit(QWidget *parent = nullptr);

protected:
    QString askForPath(const QString &startPath) override;
};
