#pragma once

#include <QComboBox>
#include <QListWidget>
#include <QPointer>
#include <QString>
#include <QStringList>

// An ordered list of texts that belongs to someone else (a control's items), each text with one
// integer slot: what a code list writes its descriptions into. A list whose control is gone
// reads as empty and ignores changes.
class StringsRef
{
public:
    virtual ~StringsRef() = default;

    virtual int count() const = 0;
    virtual QString text(int index) const = 0;
    virtual void setText(int index, const QString &text) = 0;
    // The item's slot; -1 for an item that has none.
    virtual int slot(int index) const = 0;
    // Appends an item; returns the index the list gave it.
    virtual int add(const QString &text, int slot) = 0;
    virtual void clear() = 0;
    // Repainting off and on; calls nest.
    virtual void beginUpdate() {}
    virtual void endUpdate() {}
};

// A combo box's items; the slot is the item's Qt::UserRole integer. Adding and clearing keep
// the selection as it was and send no signal.
class ComboBoxStrings : public StringsRef
{
public:
    explicit ComboBoxStrings(QComboBox *combo) : combo_(combo) {}

    int count() const override;
    QString text(int index) const override;
    void setText(int index, const QString &text) override;
    int slot(int index) const override;
    int add(const QString &text, int slot) override;
    void clear() override;
    void beginUpdate() override;
    void endUpdate() override;

private:
    QPointer<QComboBox> combo_;
    int updates_ = 0;
};

// A list widget's items (a CheckListBox's get a check mark, unchecked); the slot is the
// item's Qt::UserRole integer.
class ListWidgetStrings : public StringsRef
{
public:
    explicit ListWidgetStrings(QListWidget *list) : list_(list) {}

    int count() const override;
    QString text(int index) const override;
    void setText(int index, const QString &text) override;
    int slot(int index) const override;
    int add(const QString &text, int slot) override;
    void clear() override;
    void beginUpdate() override;
    void endUpdate() override;

private:
    QPointer<QListWidget> list_;
    int updates_ = 0;
};

// A plain list of texts kept here, for code lists bound to no control.
class StringListStrings : public StringsRef
{
public:
    int count() const override { return static_cast<int>(texts_.size()); }
    QString text(int index) const override;
    void setText(int index, const QString &text) override;
    int slot(int index) const override;
    int add(const QString &text, int slot) override;
    void clear() override;

private:
    QStringList texts_;
    QList<int> slots_;
};
