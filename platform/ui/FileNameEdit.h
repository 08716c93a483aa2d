#pragma once

#include "platform/ui/PathEdit.h"

// A file name with a browse button. The filter is given as the platform's file dialogs take
// it, "description|patterns|description|patterns" with patterns separated by ";"
// ("Firebird Database (*.fdb)|*.fdb|All files (*.*)|*.*").
class FileNameEdit : public PathEdit
{
    Q_OBJECT
public:
    explicit FileNameEdit(QWidget *parent = nullptr);

    QString fileName() const { return text(); }
    void setFileName(const QString &name) { setText(name); }
    QString filter() const { return filter_; }
    void setFilter(const QString &filter) { filter_ = filter; }

    // The filter in Qt's form: "Firebird Database (*.fdb);;All files (*)". A pattern "*.*"
    // becomes "*" (on Linux "*.*" would match only names with a dot); a description that
    // already ends in its patterns in brackets keeps them once.
    static QString qtFilter(const QString &filter);

protected:
    QString askForPath(const QString &startPath) override;

private:
    QString filter_;
};
