#pragma once

#include <QString>
#include <QWidget>

class QLineEdit;
class QToolButton;

// A line edit with a browse button beside it; the button asks the dialogs service for a path
// and puts the choice into the edit. changed() follows the text, typed, chosen or set.
// FileNameEdit and DirectoryEdit differ only in what they ask for.
class PathEdit : public QWidget
{
    Q_OBJECT
public:
    QString text() const;
    void setText(const QString &text);

    // Caption of the browse dialog.
    QString dialogTitle() const { return dialogTitle_; }
    void setDialogTitle(const QString &title) { dialogTitle_ = title; }
    // Where browsing starts when the edit is empty.
    QString initialDir() const { return initialDir_; }
    void setInitialDir(const QString &dir) { initialDir_ = dir; }

    QLineEdit *lineEdit() const { return edit_; }
    QToolButton *browseButton() const { return button_; }

    // Runs the browse button's dialog; an empty answer changes nothing.
    void browse();

signals:
    void changed();

protected:
    explicit PathEdit(QWidget *parent);
    // The path the user chose starting at `startPath`; "" when cancelled.
    virtual QString askForPath(const QString &startPath) = 0;

private:
    QLineEdit *edit_;
    QToolButton *button_;
    QString dialogTitle_;
    QString initialDir_;
};
