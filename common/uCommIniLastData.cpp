/*
 * Ties form controls and plain keys to the keys of section 0 of an owned TCommIniFile, so a form
 * can restore and save its last-used values. Each AddKey call appends one entry to keyControlList_
 * and registers a key at the same index, so list position and key index stay equal. Read loads the
 * section and hands each stored text to its control through kReadTable, found by the control's
 * kind. Write turns each control's value into text through kWriteTable and saves the file only
 * when the last Read completed. The text formats written here are the ones the readers parse back.
 */
#include "common/uCommIniLastData.h"

#include "common/DTPEx.h"
#include "common/GradRoundBtn.h"
#include "common/uCommComboBoxEx.h"
#include "common/uCommComponent.h"
#include "common/uCommControlKind.h"
#include "common/uCommDate.h"
#include "common/uCommLogger.h"
#include "common/uCommString.h"
#include "common/uCommUtils.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exception.h"
#include "platform/core/NumberParse.h"
#include "platform/core/Strings.h"
#include "platform/ui/ColorBox.h"
#include "platform/ui/CurrencyEdit.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/DirectoryEdit.h"
#include "platform/ui/FileNameEdit.h"
#include "platform/ui/FontComboBox.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/Silently.h"
#include "platform/ui/Splitter.h"
#include "platform/ui/StringGrid.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QWidget>
#include <algorithm>
#include <iterator>

namespace {

using K = TCommControlKind;

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Empty for a null object; otherwise the Qt class name, used only in error texts.
QString className(const QObject *object)
{
    return object ? QString::fromLatin1(object->metaObject()->className()) : QString();
}

// Null when the object is not a T; the table functions use the result unchecked, so they rely on
// the kind lookup having matched the control's class.
template <typename T>
T *as(QObject *object)
{
    return qobject_cast<T *>(object);
}

// A caption set without signals.
template <typename T>
void setCaption(QObject *ctrl, const QString &text)
{
    T *widget = as<T>(ctrl);
    silently(widget, [&] { widget->setText(text); });
}

// A stored number: its sign, digits and "." only (other characters are dropped), read with "."
// whatever the decimal separator setting, as FloatText and CurrencyText write it; 0 otherwise.
double storedNumber(const QString &v)
{
    // Only these characters survive, so "1,234.5" keeps "1234.5" and reads as 1234.5, while a
    // comma decimal such as "12,5" keeps "125" and reads as 125.
    static constexpr TSysCharSet kNumberChars("+-.0123456789");
    double value = 0;
    const QString kept = KeepCharsInSet(v, kNumberChars);
    // An empty result or a text strToDouble rejects, such as "1.2.3", gives 0.
    return !kept.isEmpty() && strToDouble(kept, u'.', value) ? value : 0;
}

bool useVisible(TCommKeyControlOptions opt)
{
    // True unless the ikcExcludeVisible bit is set in the options.
    return !(opt & ikcExcludeVisible);
}

// ---- reading: a stored text into its control ----

using ReadFn = void (*)(QObject *ctrl, const QString &v, TCommKeyControlOptions opt);

// Pairs a control kind with the function that puts a stored text into a control of that kind.
struct ReadRow
{
    TCommControlKind kind;
    ReadFn read;
};

void readSplitter(QObject *ctrl, const QString &v, TCommKeyControlOptions)
{
    TCommStringArray items;
    SplitStringByCharToArray(v, QLatin1Char(';'), items, true, false);
    // "200;150;0;0" sets 200, 150, 0 and 0; an item that is not a number becomes 0, while three
    // items or fewer leave the splitter as it is.
    if (items.size() < 4)
        return;
    CommComponent->SetSplitterPosition(as<Splitter>(ctrl), CleanStrToIntDef(items[0], 0), CleanStrToIntDef(items[1], 0),
                                       CleanStrToIntDef(items[2], 0), CleanStrToIntDef(items[3], 0));
}

void readCurrency(QObject *ctrl, const QString &v, TCommKeyControlOptions)
{
    Currency amount;
    // An amount outside Currency's range becomes the zero amount instead of raising, so one bad
    // value does not stop the read.
    if (!Currency::tryFromDouble(storedNumber(v), amount))
        amount = Currency{};
    CommComponent->SetCurrencyEdit(as<CurrencyEdit>(ctrl), amount);
}

void readPicker(QObject *ctrl, const QString &v, TCommKeyControlOptions)
{
    // A plain picker cannot show the value 0: it keeps its value, and the keys after this one
    // are still read.
    const TDateTime value = YYYYMMDDhhnnssToDateTimeDef(v, 0);
    // YYYYMMDDhhnnssToDateTimeDef gives 0 for blank or malformed text too, so those also leave the
    // picker unchanged.
    if (value != 0)
        CommComponent->SetDateTimePicker(as<DateTimePicker>(ctrl), value);
}

// One row per kind of control; controls that keep their value the same way share one row.
const ReadRow kReadTable[] = {
    // 1-2 edits
    {K::Edit,
     [](QObject *c, const QString &v, TCommKeyControlOptions) { CommComponent->SetEditText(as<QLineEdit>(c), v); }},
    // 3-4 check boxes
    {K::CheckBox,
     [](QObject *c, const QString &v, TCommKeyControlOptions) {
         // Any text TrueFalseToBoolDef does not recognise unticks the box.
         CommComponent->SetCheckedValue(as<QCheckBox>(c), TrueFalseToBoolDef(v, false));
     }},
    // 5 combo box: the item of that text, else item 0
    {K::ComboBox,
     [](QObject *c, const QString &v, TCommKeyControlOptions) {
         QComboBox *box = as<QComboBox>(c);
         // A text that names no item selects item 0.
         CommComponent->SetComboIndex(box, CommComponent->GetComboIndexByName(box, v, 0));
     }},
    // 6 code list: the item of that code, else item 0
    {K::ComboBoxEx,
     [](QObject *c, const QString &v, TCommKeyControlOptions) { as<TCommComboBoxEx>(c)->SetComboIndex(v, 0); }},
    // 7-8 currency and calculator edits
    {K::CurrencyEdit, readCurrency},
    // 9 gradient round button
    {K::GradRoundBtn, [](QObject *c, const QString &v, TCommKeyControlOptions) { setCaption<TGradRoundBtn>(c, v); }},
    // 10-11 file name edits
    {K::FileNameEdit,
     [](QObject *c, const QString &v, TCommKeyControlOptions) {
         CommComponent->SetFilenameEdit(as<FileNameEdit>(c), v);
     }},
    // 12-13 directory edits
    {K::DirectoryEdit,
     [](QObject *c, const QString &v, TCommKeyControlOptions) {
         CommComponent->SetDirectoryEdit(as<DirectoryEdit>(c), v);
     }},
    // 14 bit button
    {K::Button, [](QObject *c, const QString &v, TCommKeyControlOptions) { setCaption<QPushButton>(c, v); }},
    // 15-16 date edits
    {K::DateEdit,
     [](QObject *c, const QString &v, TCommKeyControlOptions) {
         // Malformed text gives the date 0 rather than an error.
         CommComponent->SetDateTime(as<DateEdit>(c), YYYYMMDDToDateDef(v, 0));
     }},
    // 17-18 integer spin edits
    {K::SpinEdit,
     [](QObject *c, const QString &v, TCommKeyControlOptions) {
         // Non-numeric text sets 0.
         CommComponent->SetSpinEdit(as<QSpinBox>(c), CleanStrToIntDef(v, 0));
     }},
    // 19 floating spin edit
    {K::FloatSpinEdit,
     [](QObject *c, const QString &v, TCommKeyControlOptions) {
         CommComponent->SetSpinEdit(as<QDoubleSpinBox>(c), storedNumber(v));
     }},
    // 20 date-time pickers: the blank-capable one takes date and time, 0 included
    {K::DateTimePicker, readPicker},
    {K::DateTimePickerEx,
     [](QObject *c, const QString &v, TCommKeyControlOptions) {
         // Unlike the plain picker, 0 is applied here, so a blank or malformed value clears the
         // control.
         CommComponent->SetDateTimePicker(as<TDateTimePickerEx>(c), YYYYMMDDhhnnssToDateTimeDef(v, 0));
     }},
    // 21-22 font boxes
    {K::FontComboBox,
     [](QObject *c, const QString &v, TCommKeyControlOptions) {
         CommComponent->SetFontComboBox(as<FontComboBox>(c), v);
     }},
    // 23 radio group
    {K::RadioGroup,
     [](QObject *c, const QString &v, TCommKeyControlOptions) {
         CommComponent->SetRadioGroupIndex(as<RadioGroup>(c), CleanStrToIntDef(v, 0));
     }},
    // 24 page control
    {K::PageControl,
     [](QObject *c, const QString &v, TCommKeyControlOptions) {
         CommComponent->SetPageControlActivePageIndex(as<QTabWidget>(c), CleanStrToIntDef(v, 0));
     }},
    // 25 draw and string grids: column widths
    {K::StringGrid,
     [](QObject *c, const QString &v, TCommKeyControlOptions) {
         CommComponent->SetStringGridFormString(as<StringGrid>(c), v);
     }},
    // 26 data grid: columns, widths and visibility
    {K::DbGrid,
     [](QObject *c, const QString &v, TCommKeyControlOptions opt) {
         // The shrink option is passed only on reading; the writer takes the visibility flag
         // alone.
         CommComponent->SetDBGridFormString(as<DbGrid>(c), v, useVisible(opt), opt & ikcShrinkInitFieldsWidth);
     }},
    // 27 colour box
    {K::ColorBox,
     [](QObject *c, const QString &v, TCommKeyControlOptions) {
         // Read back as a signed integer, matching the signed text the writer produces.
         CommComponent->SetColorBoxColor(as<ColorBox>(c), CleanStrToIntDef(v, 0));
     }},
    // 28-29 splitters: "w1;h1;w2;h2", nothing with fewer items
    {K::Splitter, readSplitter},
    // 30 label
    {K::Label, [](QObject *c, const QString &v, TCommKeyControlOptions) { setCaption<QLabel>(c, v); }},
};

// ---- writing: a control's value as stored text ----

using WriteFn = QString (*)(QObject *ctrl, TCommKeyControlOptions opt);

// Pairs a control kind with the function that turns a control's value into stored text.
struct WriteRow
{
    TCommControlKind kind;
    WriteFn write;
};

QString pickerText(QObject *c, TCommKeyControlOptions)
{
    // Fourteen digits, date then time, the form YYYYMMDDhhnnssToDateTimeDef parses on reading;
    // both picker rows use it.
    return FormatDateTime(QStringLiteral("yyyymmddhhnnss"), as<DateTimePicker>(c)->dateTime());
}

// The read table's order, but the file and directory edits come before the currency edits.
const WriteRow kWriteTable[] = {
    // 1-2 edits
    {K::Edit, [](QObject *c, TCommKeyControlOptions) { return as<QLineEdit>(c)->text(); }},
    // 3-4 check boxes
    {K::CheckBox, [](QObject *c, TCommKeyControlOptions) { return BoolToTrueFalseStr(as<QCheckBox>(c)->isChecked()); }},
    // 5 combo box: the text shown, not the index
    {K::ComboBox, [](QObject *c, TCommKeyControlOptions) { return as<QComboBox>(c)->currentText(); }},
    // 6 code list: the selected code
    {K::ComboBoxEx,
     [](QObject *c, TCommKeyControlOptions) { return as<TCommComboBoxEx>(c)->GetSelectedCode(QString()); }},
    // 7-8 file name edits
    {K::FileNameEdit, [](QObject *c, TCommKeyControlOptions) { return as<FileNameEdit>(c)->fileName(); }},
    // 9-10 directory edits
    {K::DirectoryEdit, [](QObject *c, TCommKeyControlOptions) { return as<DirectoryEdit>(c)->text(); }},
    // 11-12 currency and calculator edits
    {K::CurrencyEdit,
     [](QObject *c, TCommKeyControlOptions) {
         Currency amount;
         // Out-of-range values become zero, and CurrencyText writes "." as separator so
         // storedNumber reads the text back whatever the locale.
         if (!Currency::tryFromDouble(as<CurrencyEdit>(c)->value(), amount))
             amount = Currency{};
         return TCommIniLastData::CurrencyText(amount);
     }},
    // 13 gradient round button
    {K::GradRoundBtn, [](QObject *c, TCommKeyControlOptions) { return as<TGradRoundBtn>(c)->text(); }},
    // 14 bit button
    {K::Button, [](QObject *c, TCommKeyControlOptions) { return as<QPushButton>(c)->text(); }},
    // 15-16 date edits
    {K::DateEdit,
     [](QObject *c, TCommKeyControlOptions) {
         // Date only, in the eight-digit form YYYYMMDDToDateDef parses.
         return FormatDateTime(QStringLiteral("yyyymmdd"), as<DateEdit>(c)->date());
     }},
    // 17-18 integer spin edits
    {K::SpinEdit, [](QObject *c, TCommKeyControlOptions) { return QString::number(as<QSpinBox>(c)->value()); }},
    // 19 floating spin edit
    {K::FloatSpinEdit,
     [](QObject *c, TCommKeyControlOptions) { return TCommIniLastData::FloatText(as<QDoubleSpinBox>(c)->value()); }},
    // 20 date-time pickers
    {K::DateTimePicker, pickerText},
    {K::DateTimePickerEx, pickerText},
    // 21-22 font boxes
    {K::FontComboBox, [](QObject *c, TCommKeyControlOptions) { return as<FontComboBox>(c)->fontName(); }},
    // 23 radio group
    {K::RadioGroup, [](QObject *c, TCommKeyControlOptions) { return QString::number(as<RadioGroup>(c)->itemIndex()); }},
    // 24 page control
    {K::PageControl,
     [](QObject *c, TCommKeyControlOptions) { return QString::number(as<QTabWidget>(c)->currentIndex()); }},
    // 25 draw and string grids
    {K::StringGrid,
     [](QObject *c, TCommKeyControlOptions) { return CommComponent->GetStringGridFormString(as<StringGrid>(c)); }},
    // 26 data grid
    {K::DbGrid,
     [](QObject *c, TCommKeyControlOptions opt) {
         return CommComponent->GetDBGridFormString(as<DbGrid>(c), useVisible(opt));
     }},
    // 27 colour box: signed, so system colours are negative
    {K::ColorBox,
     [](QObject *c, TCommKeyControlOptions) {
         // A selected value above the signed 32-bit maximum is written as a negative number.
         return QString::number(static_cast<std::int32_t>(as<ColorBox>(c)->selected()));
     }},
    // 28-29 splitters
    {K::Splitter,
     [](QObject *c, TCommKeyControlOptions) { return CommComponent->GetSplitterPosition(as<Splitter>(c)); }},
    // 30 label
    {K::Label, [](QObject *c, TCommKeyControlOptions) { return as<QLabel>(c)->text(); }},
};

} // namespace

// The file is made through Create, so its DoInit runs; it starts with the default file name until
// a name is set.
TCommIniLastData::TCommIniLastData() : iniFile_(TCommIniFile::Create<>()) {}

// Delegates first, so the file exists before the name and section are set on it.
TCommIniLastData::TCommIniLastData(const QString &iniFname, const QWidget *form) : TCommIniLastData()
{
    SetIniFileName(iniFname);
    SetSectionName(form);
}

TCommIniLastData::TCommIniLastData(const QString &iniFname, const QString &sSection) : TCommIniLastData()
{
    SetIniFileName(iniFname);
    SetSectionName(sSection);
}

TCommIniLastData::~TCommIniLastData()
{
    keyControlList_.clear();
}

TCommIniSection *TCommIniLastData::Section() const
{
    // Section(0) makes section 0 on first use, so every accessor here works on that one section.
    return iniFile_->Section(0);
}

QString TCommIniLastData::GetIniFileName() const
{
    return iniFile_->Filename();
}

void TCommIniLastData::SetIniFileName(const QString &name)
{
    iniFile_->SetFilename(name);
}

IniDocument::Encoding TCommIniLastData::GetEncoding() const
{
    return iniFile_->Encoding();
}

void TCommIniLastData::SetEncoding(IniDocument::Encoding encd)
{
    iniFile_->SetEncoding(encd);
}

void TCommIniLastData::SetSectionName(const QWidget *form)
{
    // The section takes the form's object name.
    SetSectionName(form->objectName());
}

void TCommIniLastData::SetSectionName(const QString &sName)
{
    Section()->setSectionName(sName);
}

void TCommIniLastData::SetLoaded(bool opt)
{
    // Both flags are kept equal: Write saves only when loaded_ is true, and the section's own
    // Write raises when its flag is false.
    loaded_ = opt;
    Section()->setLoaded(opt);
}

bool TCommIniLastData::NameOf(const QObject *comp, QString &name)
{
    // A widget is known by its object name; a code list by the object name of its Control, or ""
    // when it has none; anything else is rejected.
    if (const auto *widget = qobject_cast<const QWidget *>(comp)) {
        name = widget->objectName();
        return true;
    }
    if (const auto *codes = qobject_cast<const TCommComboBoxEx *>(comp)) {
        name = codes->Control() ? codes->Control()->objectName() : QString();
        return true;
    }
    return false;
}

void TCommIniLastData::AddKey(QObject *comp, const QString &defVal, TCommKeyControlOptions opt)
{
    QString name;
    // Checked before anything is added: a stray entry would stop every later Read and Write.
    if (!NameOf(comp, name))
        throw Exception(QStringLiteral("TCommIniLastData.AddKey() - Invalid component type ")
                        + quoted(className(comp)));
    // Appending and then registering at size - 1 keeps the entry and its key at the same index.
    keyControlList_.push_back({comp, true, opt});
    Section()->Key(static_cast<int>(keyControlList_.size()) - 1, name, defVal, QString());
}

void TCommIniLastData::AddKey(QObject *comp, int defVal, TCommKeyControlOptions opt)
{
    AddKey(comp, QString::number(defVal), opt);
}

void TCommIniLastData::AddKey(const QString &sKey, const QString &defVal, TCommKeyControlOptions opt)
{
    // A plain key has no control, so Read and Write skip it, but its value is still read and saved
    // with the section.
    keyControlList_.push_back({nullptr, false, opt});
    Section()->Key(static_cast<int>(keyControlList_.size()) - 1, sKey, defVal, QString());
}

void TCommIniLastData::AddKey(const QString &sKey, int defVal, TCommKeyControlOptions opt)
{
    AddKey(sKey, QString::number(defVal), opt);
}

int TCommIniLastData::IndexOf(const QObject *comp) const
{
    QString name;
    if (!NameOf(comp, name))
        return -1;
    // Only entries of the same sort (widget or not) are compared, so a code list and a widget of
    // the same name do not match each other.
    const bool isWidget = qobject_cast<const QWidget *>(comp) != nullptr;
    for (size_t i = 0; i < keyControlList_.size(); ++i) {
        const QObject *ctrl = keyControlList_[i].ctrl;
        QString ctrlName;
        if (!ctrl || !NameOf(ctrl, ctrlName) || (qobject_cast<const QWidget *>(ctrl) != nullptr) != isWidget)
            continue;
        // Names compare folding A to Z, and the first match wins, so of "edtName" and "EDTNAME"
        // the earlier entry is returned.
        if (sameTextAZ(ctrlName, name))
            return static_cast<int>(i);
    }
    return -1;
}

int TCommIniLastData::IndexOf(const QString &sKey) const
{
    // Looks up the section's key table, where control names and plain keys are both registered, so
    // this finds either.
    return Section()->IndexOfKey(sKey);
}

QString TCommIniLastData::Key(const QObject *comp) const
{
    QString name;
    // "" when the control is not registered, even though NameOf would find a name.
    return IndexOf(comp) >= 0 && NameOf(comp, name) ? name : QString();
}

QString TCommIniLastData::Value(const QString &sKey) const
{
    const int index = IndexOf(sKey);
    // An unknown key gives ""; a known one passes through the file's DoGetValue hook.
    return index >= 0 ? Section()->Value(index) : QString();
}

QString TCommIniLastData::Value(const QObject *comp) const
{
    QString name;
    // Looks the control up by name only, so an unregistered control gives "" rather than raising.
    if (!NameOf(comp, name))
        throw Exception(QStringLiteral("TCommIniLastData.Value() - Invalid component type ") + quoted(className(comp)));
    return Value(name);
}

void TCommIniLastData::Value(const QString &sKey, const QString &sVal)
{
    const int index = IndexOf(sKey);
    // Unlike reading, an unknown key raises, since there is no entry to hold the value.
    if (index < 0)
        throw Exception(QStringLiteral("TCommIniLastData.Value() - KEY ") + quoted(sKey)
                        + QStringLiteral(" is not exist!"));
    Section()->Value(index, sVal);
}

QObject *TCommIniLastData::liveControl(int i, const char *method) const
{
    // The section can hold more keys than the list has entries; those have no control.
    if (i >= static_cast<int>(keyControlList_.size()))
        return nullptr;
    const RCommKeyControl &entry = keyControlList_[static_cast<size_t>(i)];
    // Plain keys are skipped without a log entry.
    if (!entry.hasCtrl)
        return nullptr;
    // An entry marked with a control whose pointer is now null is logged as a warning and skipped,
    // so one gone control does not stop the others.
    if (!entry.ctrl) {
        if (CommLogger)
            CommLogger->log(logWarn,
                            QStringLiteral("TCommIniLastData.%1(): the control of key %2 no longer exists.")
                                .arg(QLatin1String(method), quoted(Section()->Key(i))));
        return nullptr;
    }
    return entry.ctrl;
}

void TCommIniLastData::Read()
{
    // Cleared first, so a failure part way through leaves it false and a later Write keeps the
    // file as it is.
    loaded_ = false;
    try {
        // A failed load is already reported by the file before it reaches the handlers below.
        iniFile_->Read(0);
        TCommIniSection *section = Section();
        for (int i = 0; i < section->Count(); ++i) {
            QObject *ctrl = liveControl(i, "Read");
            if (!ctrl)
                continue;
            const TCommControlKind kind = kindOf(ctrl);
            const auto row = std::find_if(std::begin(kReadTable), std::end(kReadTable),
                                          [kind](const ReadRow &r) { return r.kind == kind; });
            // A kind with no row raises, which ends the loop: later controls keep what they show,
            // and loaded_ stays false.
            if (row == std::end(kReadTable))
                throw Exception(QStringLiteral("TCommIniLastData.Read(): Class ") + quoted(className(ctrl))
                                + QStringLiteral(" is not defined!!"));
            // Value applies the default for an empty value and the DoGetValue hook before the
            // control sees it.
            row->read(ctrl, section->Value(i), keyControlList_[static_cast<size_t>(i)].opt);
        }
        // Reached only when every key was handled without raising.
        loaded_ = true;
    } catch (const Exception &e) {
        // Not raised on: the form opens with what it could restore, and a later Write leaves the
        // file alone.
        loaded_ = false;
        if (CommLogger)
            CommLogger->logWithoutRaising(logWarn, e.message());
    } catch (const std::exception &e) {
        loaded_ = false;
        if (CommLogger)
            CommLogger->logWithoutRaising(logWarn, QString::fromLocal8Bit(e.what()));
    }
}

void TCommIniLastData::Write()
{
    TCommIniSection *section = Section();
    for (int i = 0; i < section->Count(); ++i) {
        QObject *ctrl = liveControl(i, "Write");
        if (!ctrl)
            continue;
        // Unlike Read, a missing row's failure is not caught here and goes to the caller, with
        // earlier keys already updated in the section.
        const TCommControlKind kind = kindOf(ctrl);
        const auto row = std::find_if(std::begin(kWriteTable), std::end(kWriteTable),
                                      [kind](const WriteRow &r) { return r.kind == kind; });
        if (row == std::end(kWriteTable))
            throw Exception(QStringLiteral("TCommIniLastData.Write(): Class ") + quoted(className(ctrl))
                            + QStringLiteral(" is not defined!!"));
        section->Value(i, row->write(ctrl, keyControlList_[static_cast<size_t>(i)].opt));
    }
    // After a failed or absent Read the values change in the section only; the file on disk keeps
    // its previous contents.
    if (loaded_)
        iniFile_->Write(0);
}

QString TCommIniLastData::FloatText(double value)
{
    // C locale with the shortest text that reads back exactly: 3.0 gives "3", 0.1 gives "0.1",
    // always with "." and never a thousands separator.
    return QLocale::c().toString(value, 'f', QLocale::FloatingPointShortest);
}

QString TCommIniLastData::CurrencyText(Currency value)
{
    const std::int64_t scaled = value.scaled;
    // The magnitude as unsigned, so the smallest amount has one too.
    const std::uint64_t magnitude = scaled < 0 ? 0 - static_cast<std::uint64_t>(scaled) : scaled;
    QString text = QString::number(magnitude / Currency::Scale);
    // The remainder is padded to four digits and trailing zeros trimmed, so a remainder of 500
    // becomes "0500" and then "05".
    QString decimals = QStringLiteral("%1").arg(magnitude % Currency::Scale, 4, 10, QLatin1Char('0'));
    while (decimals.endsWith(QLatin1Char('0')))
        decimals.chop(1);
    if (!decimals.isEmpty())
        text += QLatin1Char('.') + decimals;
    // The sign is added last because the whole part of an amount between -1 and 0 is 0 and would
    // otherwise lose it.
    return scaled < 0 ? QLatin1Char('-') + text : text;
}
