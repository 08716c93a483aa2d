#pragma once

#include "common/uCommColor.h"
#include "common/uCommDefines.h"
#include "platform/core/DateTime.h"
#include "platform/db/Currency.h"

#include <QString>
#include <cstdint>

class CheckListBox;
class ColorBox;
class CurrencyEdit;
class DateEdit;
class DateTimePicker;
class DbGrid;
class DirectoryEdit;
class FileNameEdit;
class FontComboBox;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;
class QTabBar;
class QTabWidget;
class RadioGroup;
class Splitter;
class StartUp;
class StringGrid;
class TDateTimePickerEx;
struct DbGridCell;

// Font styles of a cell drawing, combinable.
enum TFontStyle : unsigned { fsBold = 1u << 0, fsItalic = 1u << 1, fsUnderline = 1u << 2, fsStrikeOut = 1u << 3 };
using TFontStyles = unsigned;

// A stateless toolbox for form controls: sets or reads one value of a control, fills it, or
// reads or applies a layout. The program uses the one global CommComponent.
//
// The setters are event-free: the control sends no signal while its value is set (silently()),
// so a form restoring or initialising its controls runs none of its own change handlers; the
// handlers hear the control again afterwards, also when setting raised. Texts compare by
// folding A-Z only, the first match wins. Colours are TColor (0x00BBGGRR).
//
// GUI thread only.
class TCommComponent
{
public:
    TCommComponent() = default;
    TCommComponent(const TCommComponent &) = delete;
    TCommComponent &operator=(const TCommComponent &) = delete;

    // Guards the Hangul compound-consonant split against re-entry; nothing here reads it.
    bool BokZaUmFlag_ = false;

    // ---- event-free setters ----
    void SetCheckedValue(QCheckBox *ctrl, bool val);
    void SetCheckedValue(QRadioButton *ctrl, bool val);
    // The picker's check box.
    void SetCheckedValue(DateTimePicker *ctrl, bool val);
    // No range check: Qt selects nothing for an index outside the items.
    void SetComboIndex(QComboBox *ctrl, int itemIndex);
    void SetTabSetIndex(QTabBar *ctrl, int itemIndex);
    // Only when 0 <= itemIndex < count and the mark differs; otherwise nothing at all.
    void SetCheckListIndex(CheckListBox *ctrl, int itemIndex, bool _checked);
    void SetRadioGroupIndex(RadioGroup *ctrl, int itemIndex);
    void SetPageControlActivePageIndex(QTabWidget *ctrl, int idxActive);
    void SetDateTime(DateEdit *ctrl, TDateTime dt);
    void SetDateEdit(DateEdit *ctrl, TDateTime val);
    void SetEditText(QLineEdit *ctrl, const QString &txt);
    void SetEditText(FileNameEdit *ctrl, const QString &txt);
    void SetMemoText(QPlainTextEdit *ctrl, const QString &txt);
    void SetFilenameEdit(FileNameEdit *ctrl, const QString &txt);
    void SetDirectoryEdit(DirectoryEdit *ctrl, const QString &txt);
    void SetFlatSpinEditInteger(QSpinBox *ctrl, int val);
    void SetSpinEdit(QSpinBox *ctrl, int val);
    void SetSpinEdit(QDoubleSpinBox *ctrl, double val);
    // The amount exactly: the fixed-point integer / 10000.
    void SetCurrencyEdit(CurrencyEdit *ctrl, Currency val);
    // The date part only; the picker keeps its time of day.
    void SetDateTimePicker(DateTimePicker *ctrl, TDateTime val);
    // Date and time.
    void SetDateTimePicker(TDateTimePickerEx *ctrl, TDateTime val);
    void SetFontComboBox(FontComboBox *ctrl, const QString &txt);
    void SetColorBoxColor(ColorBox *ctrl, std::int32_t color);
    void SetColorBoxColor(ColorBox *ctrl, const QString &sColor, TColor defColor);
    // First control nWidth1 x nHeight1, second nWidth2 x nHeight2, each when present. Only the
    // first control's size along the splitter's axis can be set (the second takes the rest);
    // sizes across it follow the splitter.
    void SetSplitterPosition(Splitter *ctrl, int nWidth1, int nHeight1, int nWidth2, int nHeight2);

    // ---- list-box selection (signals are not held back) ----
    // Deselects every item, then selects itemIndex when >= 0; an index past the items raises
    // EListError "List index out of bounds (<n>)".
    void SetSelectListBox(QListWidget *ctrl, int itemIndex);
    // The item found by the list's own search (case-insensitive) for sStr, else for sDef.
    void SetSelectListBox(QListWidget *ctrl, const QString &sStr, const QString &sDef);
    int GetSelectedIndexListBox(QListWidget *ctrl);
    // Raises EListError "List index out of bounds (-1)" with nothing selected.
    QString GetSelectedStringListBox(QListWidget *ctrl);

    // ---- lookups (an item's object value is its Qt::UserRole integer) ----
    int GetComboIndexByName(QComboBox *cbo, const QString &sName, int defaultIdx);
    int GetComboIndexByObjectValue(QComboBox *cbo, int nValue, int defaultIdx);
    int GetComboObjectValueByIndex(QComboBox *cbo, int nIdx, int defaultVal);
    int GetComboObjectValueByName(QComboBox *cbo, const QString &sName, int defaultVal);
    int GetRadioGroupIndexByName(RadioGroup *Radio, const QString &sName, int defaultIdx);
    QString GetSelectedRadioGroupText(RadioGroup *Radio, const QString &sDefaultText);
    // The value through FormatDateTime with `fmt`.
    QString GetDateTimePicker(DateTimePicker *ctrl, const QString &fmt);
    int GetIndexOfFieldName(DbGrid *gr, const QString &sFieldName);

    // ---- combo-box filling (selections through SetComboIndex) ----
    // Selects nDefaultIndex when it is an index of the array, else item 0; the item index
    // afterwards (-1 for an empty array).
    int AddComboBox(QComboBox *cboBox, const TCommStringArray &aItemArray, int nDefaultIndex);
    // The position of the last string equal to sDefaultValue (never for ""), else -1, which
    // still selects item 0 of a non-empty array.
    int AddComboBox(QComboBox *cboBox, const TCommStringArray &aItemArray, const QString &sDefaultValue);
    // Shows the values; a pair matches by its key (sDefaultKey not empty), else by its value.
    int AddComboBox(QComboBox *cboBox, const TCommStringPairArray &aItemArray, const QString &sDefaultKey,
                    const QString &sDefaultValue);

    // ---- grid and splitter layouts ----
    // "CODE,80,1|NAME,200,0|": field name, width, visibility ("" without useVisible) per column.
    // No escaping: a name holding "," or "|" does not survive.
    QString GetDBGridFormString(DbGrid *gr, bool useVisible);
    void SetDBGridFormString(DbGrid *gr, const QString &form, bool useVisible, bool shrinkInitFieldWidth);
    // "64|120|80|": every column's width.
    QString GetStringGridFormString(StringGrid *gr);
    void SetStringGridFormString(StringGrid *gr, const QString &form);
    // "w1;h1;w2;h2" of the first and second control, "0;0" for a missing one.
    QString GetSplitterPosition(Splitter *ctrl);
    void SetGridColumnTitle(DbGrid *grid, const QString &sFieldName, const QString &sTitle, bool replaceAll);
    static void SetDBGridFieldVisible(DbGrid *dg, const QString &sFielsName, bool visible);
    // Every cell emptied, fixed ones too, then 0 rows.
    void ClearStringGrid(StringGrid *gr);

    // ---- cell drawing, from a grid's cell-drawing hook: colours (and style), then the
    // grid's default drawing of the cell over what was drawn before ----
    void DBGridDrawColumnCell(DbGrid *grid, const DbGridCell &cell, TColor backColor, TColor fontColor);
    void DBGridDrawColumnCellFontColor(DbGrid *grid, const DbGridCell &cell, TColor fontColor);
    void DBGridDrawColumnCellStyle(DbGrid *grid, const DbGridCell &cell, TColor backColor, TColor fontColor,
                                   TFontStyles myFontStyle);
};

// The one form-control helper, made at start-up after the messages.
extern TCommComponent *CommComponent;

// Makes CommComponent on the program's start-up object (freed with it at shutdown).
void startUpCommComponent(StartUp &startUp);
