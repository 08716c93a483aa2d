#pragma once

#include <QListWidget>

// A list whose items carry a check mark each. clickCheck(row) reports a mark the user changed
// with the mouse or the keyboard; marks set by the program (setChecked, setCheckState) report
// nothing, so handlers never run for the program's own changes.
class CheckListBox : public QListWidget
{
    Q_OBJECT
public:
    explicit CheckListBox(QWidget *parent = nullptr);

    // Appends an item with a check mark (unchecked); returns its row.
    int addCheckItem(const QString &text, bool checked = false);
    // False for a row outside the list.
    bool checked(int row) const;
    // Nothing for a row outside the list.
    void setChecked(int row, bool checked);
    int checkedCount() const;

signals:
    void clickCheck(int row);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Runs a user event and reports the row whose mark it changed.
    template <typename Handle>
    void reportMarkChange(int row, Handle handle);
};
