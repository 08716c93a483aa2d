#pragma once

#include "common/uCommColor.h"
#include "common/uCommDefines.h"
#include "platform/core/Currency.h"
#include "platform/core/DateTime.h"
#include "platform/core/ImeMode.h"
#include "platform/db/Field.h"

#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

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
class QFrame;
class QLineEdit;
class QListWidget;
class QObject;
class QPixmap;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;
class QTabBar;
class QTabWidget;
class RadioGroup;
class Splitter;
class StartUp;
class StringGrid;
class TCommComboBoxEx;
class TDateTimePickerEx;
class QWidget;
struct DbGridCell;

// Font styles of a cell drawing, combinable.
enum TFontStyle : unsigned { fsBold = 1u << 0, fsItalic = 1u << 1, fsUnderline = 1u << 2, fsStrikeOut = 1u << 3 };
using TFontStyles = unsigned;

// A form's border style, kept as a value beside the window flags (see HideCaption).
enum TFormBorderStyle : std::uint8_t { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };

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

    // Set while SplitBokZaUm runs, so that a call from the edit's own change handler meanwhile
    // returns at once.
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
    // First control nWidth1 x nHeight1, second nWidth2 x nHeight2, each when present. A first
    // control alone takes both its sizes (until the splitter lays it out again); with a second
    // one only the first control's size along the axis can be set (the second takes the rest)
    // and sizes across it follow the splitter.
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

    // ==== forms, focus and input-method helpers ====

    // ---- focus, colours and fields ----
    // Focuses a control that is visible, enabled and has a visible parent widget; False when a
    // check fails or focusing fails. A control without parent is never focused.
    bool SetFocus(QWidget *ctrl);
    // The same checks, then the pending events, then the focus; with forceIME the control's
    // input-method mode (GetIMEMode) goes to its input method too.
    bool SetFocusAfterProcessMessages(QWidget *ctrl, bool forceIME);
    // A plain line edit or a CurrencyEdit gets the entry colour $FFF7F7 (pale blue); a plain
    // combo box opens its list. Anything else is left alone.
    void SetEnterColor(QObject *Sender);
    // The style's window colour back; a plain combo box closes its list.
    void SetExitColor(QObject *Sender);
    // The first plain line edit under Sender (depth-first, in creation order; a control is a
    // leaf) whose text is longer than its typing limit (setMaxInputLength, above 0).
    QLineEdit *CheckMaxLengthOfChildren(QWidget *Sender);
    // Returns the field's text-setting handler and clears it.
    Field::SetTextHandler DisableFieldSetTextEvent(Field *fld);
    void EnableFieldSetTextEvent(Field *fld, Field::SetTextHandler event);

    // ---- text files (the ANSI code page, lines ending in CR LF) ----
    // Replaces List with the file's lines, with Wnd's painting off meanwhile. On IoError (also
    // "TCommComponent.TextToTStrings: \"<file>\" is not a regular file." for a FIFO, a folder or
    // a device) or EncodingError List stays as it was.
    void TextToTStrings(QWidget *Wnd, QStringList &List, const QString &FileName);
    // With askIfExist, an existing file is overwritten only when the user confirms. Characters
    // the code page lacks become "?". Raises IoError when the file cannot be written.
    void TStringsToText(const QStringList &List, const QString &FileName, bool askIfExist);

    // ---- borderless forms and captions ----
    // From a mouse press: lets the window manager move Sender's window as by its caption.
    void MoveForm(QWidget *Sender);
    // A normal window without title-bar buttons or frame (border style bsNone).
    void MakeResizableBorderNone_Form(QWidget *form);
    // The window-style words of such a form: edges and caption off, sizing frame, system menu and
    // the minimise and maximise boxes on.
    static void MakeResizableBorderNone_Params(std::uint32_t &style, std::uint32_t &exStyle);
    // The hit-test code of a point near the sizing border of a borderless W x H form: lParam holds
    // the screen point as two signed 16-bit words (x low), clientOrigin the form's client origin
    // on the screen; 10 to 17 (left, right, top, top-left, top-right, bottom, bottom-left,
    // bottom-right) within 4 pixels of an edge, `previous` elsewhere.
    static int ResizeBorderNoneForm(std::uint32_t lParam, const QPoint &clientOrigin, int W, int H, int previous);
    // From a borderless form's mouse press at globalPos: the window manager sizes the form from
    // the edge hit; false when the press is not near one.
    bool ResizeBorderNoneForm(QWidget *form, const QPoint &globalPos);

    // A form's window style after hiding or showing its caption, and whether anything happened
    // (the window's outer height then changes by the caption bar). Only the whole caption style
    // counts.
    struct CaptionChange
    {
        std::uint32_t style;
        bool changed;
    };
    static CaptionChange HideCaptionStyle(TFormBorderStyle borderStyle, std::uint32_t style);
    static CaptionChange ShowCaptionStyle(TFormBorderStyle borderStyle, std::uint32_t style);
    // Forms keep their border style and style word in the properties "borderStyle" (default
    // bsSizeable) and "windowStyle" (default: caption, system menu, sizing frame, both boxes); the
    // title bar follows as Qt::WindowTitleHint. The client area keeps its size, so the window
    // shrinks or grows by the caption bar.
    void HideCaption(QWidget *form);
    void ShowCaption(QWidget *form);
    // The extent of the panel's "caption" property on one line in the panel's font.
    QSize GetPanelCaptionSize(QFrame *panel);
    // The point size of this program's menu font.
    int GetMenuFontSize();
    // This program's menus only: the desktop's menu font stays.
    void SetMenuFontSize(int nFontSize);

    // ---- copying and duplicating controls ----
    // Copies, in name order, every readable, writable, stored property of ObjFrom that ObjTo has
    // with the same type: integers up to 32 bits, Booleans, enumerations and flags, characters,
    // floating point, text, object references, pictures, colours, palettes, fonts, rectangles,
    // sizes and points. Never the name. Visibility and enabled state are the control's own.
    void CopyObject(QObject *ObjFrom, QObject *ObjTo);
    // The same copy; Dest keeps its name.
    void CloneProperties(QWidget *Source, QWidget *Dest);
    // Raises "TCommComponent.CloneEvents: Not supported.": Qt connections cannot be listed.
    void CloneEvents(QWidget *Source, QWidget *Dest);
    // A copy of every direct child widget, last first, named after it with "_" and parented to
    // ParentSource. A copy can be made of the Qt and platform controls the helpers know and of
    // any class whose constructor taking the parent widget is Q_INVOKABLE (the library's own
    // controls). Raises ComponentError "A component named <name>_ already exists.", for a class
    // that cannot be made "TCommComponent.DuplicateChildren: Cannot create a <class>.", or for
    // WithEvents the CloneEvents error, before making anything.
    void DuplicateChildren(QWidget *ParentSource, bool WithEvents);

    // ---- input-method modes and enabling ----
    // Codes 1 to 12 in the order of TImeMode; 0 for a mode outside it.
    static int IMEMode2Code(TImeMode _mode);
    static TImeMode IMECode2ModeOrRaise(int _code);
    static TImeMode IMECode2ModeDef(int _code, TImeMode _mode);
    static QString IMEMode2Desc(TImeMode _mode);
    // Plain line edits, currency and date edits, plain combo boxes and data grids keep a mode
    // (property "imeMode", imDontCare unless set) and an input-method name ("imeName"); other
    // controls give _modeDef and are left alone.
    TImeMode GetIMEMode(QWidget *Sender, TImeMode _modeDef);
    // "*" keeps the name. The control's input-method hints follow the mode.
    void SetIMEMode(QWidget *Sender, TImeMode _mode, const QString &_name);
    // Sender, then each child control; a child with controls of its own is set once more as it
    // is walked.
    void SetIMEModeOfChildren(QWidget *Sender, TImeMode _mode, const QString &_name);
    // The controls inside first, nested ones included, then Sender.
    void SetEnabledOfChildren(QWidget *Sender, bool enable);

    // ---- find-by combo boxes ----
    // The search kinds all, code, name and alias (keys "9", "1", "2", "3") through the code
    // list's AddComboBox; its result.
    int AddFindByComboBox(TCommComboBoxEx *cboBoxEx, const QString &sDefaultKey, const QString &sDefaultValue);

    // ---- Hangul input and check-box pictures ----
    // The keys (virtual-key codes) that split the compound final consonant before the caret
    // into its two consonants; none when there is no such consonant.
    static QList<int> SplitBokZaUmKeys(const QString &text, int caret);
    // For an edit's textChanged: the compound consonant before the caret becomes its two single
    // consonants, caret after them, the edit focused. A call while one runs returns at once.
    void SplitBokZaUm(QLineEdit *c);
    // The style's unchecked and checked box pictures; what the references held is freed first.
    void CreateCheckboxBitmap(std::unique_ptr<QPixmap> &FCheck, std::unique_ptr<QPixmap> &FNoCheck);
    void FreeCheckboxBitmap(std::unique_ptr<QPixmap> &FCheck, std::unique_ptr<QPixmap> &FNoCheck);

private:
    static bool canFocus(const QWidget *ctrl);
};

// The one form-control helper, made at start-up after the messages.
extern TCommComponent *CommComponent;

// Makes CommComponent on the program's start-up object (freed with it at shutdown).
void startUpCommComponent(StartUp &startUp);
