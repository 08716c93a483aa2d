#pragma once

class QObject;

// The kinds of control the library handles, one per class family (controls that keep their
// value the same way share one kind).
enum class TCommControlKind {
    Unknown,
    GradRoundBtn,     // TGradRoundBtn
    DateTimePickerEx, // TDateTimePickerEx
    DateTimePicker,
    DateEdit,
    FileNameEdit,
    DirectoryEdit,
    CurrencyEdit,
    ColorBox,
    FontComboBox,
    ComboBox,
    CheckListBox,
    ListBox,
    StringGrid,
    DbGrid,
    Splitter,
    RadioGroup,
    PageControl, // QTabWidget
    TabSet,      // QTabBar
    CheckBox,
    RadioButton,
    Button, // QPushButton
    Label,
    Memo, // QPlainTextEdit
    FloatSpinEdit,
    SpinEdit,
    Edit,       // QLineEdit
    ComboBoxEx, // TCommComboBoxEx, a code list, not a widget
};

// The one dispatch on a control's class: tests run from the most derived class on, so a
// control always gets its closest kind (a TDateTimePickerEx is never taken for a plain picker).
// Unknown for nullptr and every other class; callers name metaObject()->className() in
// their error texts.
TCommControlKind kindOf(const QObject *object);
