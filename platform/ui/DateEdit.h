#pragma once

#include "platform/core/DateTime.h"

#include <QWidget>

class QDateEdit;

// A date entry with a drop-down calendar that can also be empty: the date 0 (1899-12-30, the
// first day it offers) shows a blank field. Only the date part of a value is kept. changed()
// follows the date, typed, picked or set.
class DateEdit : public QWidget
{
    Q_OBJECT
public:
    explicit DateEdit(QWidget *parent = nullptr);

    // Whole days; 0 while blank.
    TDateTime date() const;
    // The time of day is dropped; dates before 1899-12-30 show blank as well.
    void setDate(TDateTime date);

    QDateEdit *edit() const { return edit_; }

signals:
    void changed();

private:
    QDateEdit *edit_;
};
