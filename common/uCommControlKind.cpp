/*
 * Classifies a Qt object as a TCommControlKind by testing it against each known widget class in
 * turn with qobject_cast and returning the first match. When an object matches several classes,
 * the order of the tests decides which kind it gets. A null pointer, or an object that matches
 * none of the classes, yields Unknown.
 */
#include "common/uCommControlKind.h"

#include "common/DTPEx.h"
#include "common/GradRoundBtn.h"
#include "common/uCommComboBoxEx.h"
#include "platform/ui/CheckListBox.h"
#include "platform/ui/ColorBox.h"
#include "platform/ui/CurrencyEdit.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/DirectoryEdit.h"
#include "platform/ui/FileNameEdit.h"
#include "platform/ui/FontComboBox.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/Splitter.h"
#include "platform/ui/StringGrid.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>

namespace {

// qobject_cast uses Qt's meta-object data, so T must be a QObject subclass declared with Q_OBJECT
// for this test to be reliable.
template <typename T>
bool is(const QObject *object)
{
    return qobject_cast<const T *>(object) != nullptr;
}

} // namespace

TCommControlKind kindOf(const QObject *object)
{
    using K = TCommControlKind;
    // qobject_cast would also return null here, so this early return only skips the chain.
    if (!object)
        return K::Unknown;
    // Most derived first: each class comes before every class it derives from.
    if (is<TGradRoundBtn>(object))
        return K::GradRoundBtn;
    if (is<TDateTimePickerEx>(object))
        return K::DateTimePickerEx;
    if (is<DateTimePicker>(object))
        return K::DateTimePicker;
    if (is<DateEdit>(object))
        return K::DateEdit;
    if (is<FileNameEdit>(object))
        return K::FileNameEdit;
    if (is<DirectoryEdit>(object))
        return K::DirectoryEdit;
    if (is<CurrencyEdit>(object))
        return K::CurrencyEdit;
    if (is<ColorBox>(object))
        return K::ColorBox;
    if (is<FontComboBox>(object))
        return K::FontComboBox;
    if (is<QComboBox>(object))
        return K::ComboBox;
    if (is<CheckListBox>(object))
        return K::CheckListBox;
    if (is<QListWidget>(object))
        return K::ListBox;
    if (is<StringGrid>(object))
        return K::StringGrid;
    if (is<DbGrid>(object))
        return K::DbGrid;
    if (is<Splitter>(object))
        return K::Splitter;
    if (is<RadioGroup>(object))
        return K::RadioGroup;
    if (is<QTabWidget>(object))
        return K::PageControl;
    if (is<QTabBar>(object))
        return K::TabSet;
    // QCheckBox, QRadioButton and QPushButton are sibling QAbstractButton subclasses, so their
    // order among themselves does not change the result.
    if (is<QCheckBox>(object))
        return K::CheckBox;
    if (is<QRadioButton>(object))
        return K::RadioButton;
    if (is<QPushButton>(object))
        return K::Button;
    if (is<QLabel>(object))
        return K::Label;
    if (is<QPlainTextEdit>(object))
        return K::Memo;
    // QDoubleSpinBox and QSpinBox do not derive from one another, so either order gives the same
    // kind.
    if (is<QDoubleSpinBox>(object))
        return K::FloatSpinEdit;
    if (is<QSpinBox>(object))
        return K::SpinEdit;
    if (is<QLineEdit>(object))
        return K::Edit;
    if (is<TCommComboBoxEx>(object))
        return K::ComboBoxEx;
    // Reached by an object of any class not listed above, for example a plain QWidget.
    return K::Unknown;
}
