/*
 * Holds the single TCommComponent instance, created at start-up. It also holds helpers that set
 * controls by running each control's own setter inside silently. Other helpers look up items in
 * combo boxes, radio groups, list boxes and grids by text or by stored value, with text compared
 * A-Z folded. Combo boxes can be filled from arrays with a default picked by key or text. Grid
 * column and splitter layouts are saved as strings and restored by the matching Set methods, which
 * skip unknown fields and unreadable numbers.
 */
#include "common/uCommComponent.h"

#include "common/DTPEx.h"
#include "common/uCommString.h"
#include "platform/core/Exception.h"
#include "platform/core/StartUp.h"
#include "platform/core/Strings.h"
#include "platform/ui/CheckListBox.h"
#include "platform/ui/ColorBox.h"
#include "platform/ui/ColorValue.h"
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
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <cmath>

// The global instance stays null until startUpCommComponent has run.
TCommComponent *CommComponent = nullptr;

void startUpCommComponent(StartUp &startUp)
{
    // StartUp::create is given the target pointer, the error text and a factory that makes the
    // instance.
    startUp.create(CommComponent,
                   QStringLiteral("TCommComponent.Initialization: Cannot create TCommComponent instance."),
                   [] { return new TCommComponent(); });
}

namespace {

[[noreturn]] void raiseListIndexError(int index)
{
    // Raised with "EListError" as the error's type name.
    throw Exception(QStringLiteral("List index out of bounds (%1)").arg(index), QStringLiteral("EListError"));
}

// The first item whose text equals `text` (A-Z folded); -1 for none.
int indexOfComboText(const QComboBox *cbo, const QString &text)
{
    for (int i = 0; i < cbo->count(); ++i)
        if (sameTextAZ(cbo->itemText(i), text))
            return i;
    return -1;
}

int objectValue(const QComboBox *cbo, int index)
{
    // Reads the item's Qt::UserRole data. QVariant::toInt gives 0 for an item without data.
    return cbo->itemData(index, Qt::UserRole).toInt();
}

} // namespace

// ---- event-free setters ---------------------------------------------------------------------

void TCommComponent::SetCheckedValue(QCheckBox *ctrl, bool val)
{
    silently(ctrl, [&] { ctrl->setChecked(val); });
}

void TCommComponent::SetCheckedValue(QRadioButton *ctrl, bool val)
{
    silently(ctrl, [&] { ctrl->setChecked(val); });
}

void TCommComponent::SetCheckedValue(DateTimePicker *ctrl, bool val)
{
    silently(ctrl, [&] { ctrl->setChecked(val); });
}

void TCommComponent::SetComboIndex(QComboBox *ctrl, int itemIndex)
{
    silently(ctrl, [&] { ctrl->setCurrentIndex(itemIndex); });
}

void TCommComponent::SetTabSetIndex(QTabBar *ctrl, int itemIndex)
{
    silently(ctrl, [&] { ctrl->setCurrentIndex(itemIndex); });
}

void TCommComponent::SetCheckListIndex(CheckListBox *ctrl, int itemIndex, bool _checked)
{
    // An out-of-range index or a mark that already matches returns before silently runs, so
    // nothing changes: with 3 items, index 3 is ignored.
    if (itemIndex < 0 || itemIndex >= ctrl->count() || ctrl->checked(itemIndex) == _checked)
        return;
    silently(ctrl, [&] { ctrl->setChecked(itemIndex, _checked); });
}

void TCommComponent::SetRadioGroupIndex(RadioGroup *ctrl, int itemIndex)
{
    silently(ctrl, [&] { ctrl->setItemIndex(itemIndex); });
}

void TCommComponent::SetPageControlActivePageIndex(QTabWidget *ctrl, int idxActive)
{
    silently(ctrl, [&] { ctrl->setCurrentIndex(idxActive); });
}

void TCommComponent::SetDateTime(DateEdit *ctrl, TDateTime dt)
{
    silently(ctrl, [&] { ctrl->setDate(dt); });
}

void TCommComponent::SetDateEdit(DateEdit *ctrl, TDateTime val)
{
    SetDateTime(ctrl, val);
}

void TCommComponent::SetEditText(QLineEdit *ctrl, const QString &txt)
{
    silently(ctrl, [&] { ctrl->setText(txt); });
}

void TCommComponent::SetEditText(FileNameEdit *ctrl, const QString &txt)
{
    silently(ctrl, [&] { ctrl->setText(txt); });
}

void TCommComponent::SetMemoText(QPlainTextEdit *ctrl, const QString &txt)
{
    silently(ctrl, [&] { ctrl->setPlainText(txt); });
}

void TCommComponent::SetFilenameEdit(FileNameEdit *ctrl, const QString &txt)
{
    silently(ctrl, [&] { ctrl->setFileName(txt); });
}

void TCommComponent::SetDirectoryEdit(DirectoryEdit *ctrl, const QString &txt)
{
    silently(ctrl, [&] { ctrl->setText(txt); });
}

void TCommComponent::SetFlatSpinEditInteger(QSpinBox *ctrl, int val)
{
    SetSpinEdit(ctrl, val);
}

void TCommComponent::SetSpinEdit(QSpinBox *ctrl, int val)
{
    silently(ctrl, [&] { ctrl->setValue(val); });
}

void TCommComponent::SetSpinEdit(QDoubleSpinBox *ctrl, double val)
{
    silently(ctrl, [&] { ctrl->setValue(val); });
}

void TCommComponent::SetCurrencyEdit(CurrencyEdit *ctrl, Currency val)
{
    // The scaled integer is divided by Currency::Scale in double arithmetic, so the edit receives
    // the plain amount.
    silently(ctrl, [&] { ctrl->setValue(static_cast<double>(val.scaled) / Currency::Scale); });
}

void TCommComponent::SetDateTimePicker(DateTimePicker *ctrl, TDateTime val)
{
    silently(ctrl, [&] { ctrl->setDate(val); });
}

void TCommComponent::SetDateTimePicker(TDateTimePickerEx *ctrl, TDateTime val)
{
    silently(ctrl, [&] { ctrl->setDateTime(val); });
}

void TCommComponent::SetFontComboBox(FontComboBox *ctrl, const QString &txt)
{
    silently(ctrl, [&] { ctrl->setFontName(txt); });
}

void TCommComponent::SetColorBoxColor(ColorBox *ctrl, std::int32_t color)
{
    // The int32 is cast bit for bit, so a negative value becomes a top-bit code: -16777201 becomes
    // 0xFF00000F, a system colour in uCommColor.h's terms.
    silently(ctrl, [&] { ctrl->setSelected(static_cast<TColor>(color)); });
}

void TCommComponent::SetColorBoxColor(ColorBox *ctrl, const QString &sColor, TColor defColor)
{
    // The text is read by StrToColorDef, as "$" hexadecimal or a colour name; anything else
    // selects defColor.
    silently(ctrl, [&] { ctrl->setSelected(StrToColorDef(sColor, defColor)); });
}

void TCommComponent::SetSplitterPosition(Splitter *ctrl, int nWidth1, int nHeight1, int nWidth2, int nHeight2)
{
    // The second control takes what the first leaves; the sizes across the axis follow the
    // splitter.
    Q_UNUSED(nWidth2);
    Q_UNUSED(nHeight2);
    silently(ctrl, [&] {
        QWidget *first = ctrl->firstControl();
        if (first && !ctrl->secondControl())
            first->resize(nWidth1, nHeight1); // alone, it shares no room and takes both sizes
        else
            ctrl->setFirstSize(ctrl->orientation() == Qt::Horizontal ? nWidth1 : nHeight1);
    });
}

// ---- list boxes -------------------------------------------------------------------------------

void TCommComponent::SetSelectListBox(QListWidget *ctrl, int itemIndex)
{
    // Only an index that is too large raises: with 5 items, 5 raises, while -1 just clears the
    // selection.
    if (itemIndex >= ctrl->count())
        raiseListIndexError(itemIndex);
    // The selection and the current row are both cleared first, so afterwards only the requested
    // row, if any, is current.
    ctrl->clearSelection();
    ctrl->setCurrentRow(-1);
    if (itemIndex >= 0)
        ctrl->setCurrentRow(itemIndex);
}

void TCommComponent::SetSelectListBox(QListWidget *ctrl, const QString &sStr, const QString &sDef)
{
    const auto search = [ctrl](const QString &text) {
        // Qt::MatchFixedString matches the whole text without regard to case; the first match's
        // row is used.
        const QList<QListWidgetItem *> found = ctrl->findItems(text, Qt::MatchFixedString);
        return found.isEmpty() ? -1 : ctrl->row(found.first());
    };
    // An empty sStr is not searched. When neither text is found, i stays -1 and the selection is
    // cleared.
    int i = sStr.isEmpty() ? -1 : search(sStr);
    if (i < 0 && !sDef.isEmpty())
        i = search(sDef);
    SetSelectListBox(ctrl, i);
}

int TCommComponent::GetSelectedIndexListBox(QListWidget *ctrl)
{
    return ctrl->currentRow();
}

QString TCommComponent::GetSelectedStringListBox(QListWidget *ctrl)
{
    const int i = ctrl->currentRow();
    // Raises when there is no current row (-1), and also for a row past the end.
    if (i < 0 || i >= ctrl->count())
        raiseListIndexError(i);
    return ctrl->item(i)->text();
}

// ---- lookups ----------------------------------------------------------------------------------

int TCommComponent::GetComboIndexByName(QComboBox *cbo, const QString &sName, int defaultIdx)
{
    const int i = indexOfComboText(cbo, sName);
    return i >= 0 ? i : defaultIdx;
}

int TCommComponent::GetComboIndexByObjectValue(QComboBox *cbo, int nValue, int defaultIdx)
{
    // Returns the first match. Items without data read as 0, so nValue 0 matches the first such
    // item.
    for (int i = 0; i < cbo->count(); ++i)
        if (objectValue(cbo, i) == nValue)
            return i;
    return defaultIdx;
}

int TCommComponent::GetComboObjectValueByIndex(QComboBox *cbo, int nIdx, int defaultVal)
{
    return nIdx >= 0 && nIdx < cbo->count() ? objectValue(cbo, nIdx) : defaultVal;
}

int TCommComponent::GetComboObjectValueByName(QComboBox *cbo, const QString &sName, int defaultVal)
{
    const int i = indexOfComboText(cbo, sName);
    return i >= 0 ? objectValue(cbo, i) : defaultVal;
}

int TCommComponent::GetRadioGroupIndexByName(RadioGroup *Radio, const QString &sName, int defaultIdx)
{
    for (int i = 0; i < Radio->count(); ++i)
        if (sameTextAZ(Radio->itemText(i), sName))
            return i;
    return defaultIdx;
}

QString TCommComponent::GetSelectedRadioGroupText(RadioGroup *Radio, const QString &sDefaultText)
{
    // An item index of -1 or one past the end gives sDefaultText.
    const int i = Radio->itemIndex();
    return i >= 0 && i < Radio->count() ? Radio->itemText(i) : sDefaultText;
}

QString TCommComponent::GetDateTimePicker(DateTimePicker *ctrl, const QString &fmt)
{
    // The picker's date and time are formatted with the caller's format string.
    return FormatDateTime(fmt, ctrl->dateTime());
}

int TCommComponent::GetIndexOfFieldName(DbGrid *gr, const QString &sFieldName)
{
    return gr->columnIndexOf(sFieldName);
}

// ---- combo-box filling ------------------------------------------------------------------------

int TCommComponent::AddComboBox(QComboBox *cboBox, const TCommStringArray &aItemArray, int nDefaultIndex)
{
    silently(cboBox, [&] {
        cboBox->clear();
        cboBox->addItems(aItemArray);
        if (!aItemArray.isEmpty())
            cboBox->setCurrentIndex(nDefaultIndex >= 0 && nDefaultIndex < aItemArray.size() ? nDefaultIndex : 0);
    });
    return cboBox->currentIndex();
}

int TCommComponent::AddComboBox(QComboBox *cboBox, const TCommStringArray &aItemArray, const QString &sDefaultValue)
{
    TCommStringPairArray pairs;
    // The keys are left empty, so only sDefaultValue can pick the default.
    for (const QString &item : aItemArray)
        pairs.append({QString(), item});
    return AddComboBox(cboBox, pairs, QString(), sDefaultValue);
}

int TCommComponent::AddComboBox(QComboBox *cboBox, const TCommStringPairArray &aItemArray, const QString &sDefaultKey,
                                const QString &sDefaultValue)
{
    // Works like TCommComboBoxEx::AddComboBox but adds only the texts, without codes. Without a
    // match it returns -1 even though item 0 is selected.
    int result = -1;
    silently(cboBox, [&] {
        cboBox->clear();
        for (int p = 0; p < aItemArray.size(); ++p) {
            const RCommStringPair &pair = aItemArray[p];
            cboBox->addItem(pair.Value);
            if (!sDefaultKey.isEmpty() && sameTextAZ(sDefaultKey, pair.Key))
                result = p;
            else if (!sDefaultValue.isEmpty() && sameTextAZ(sDefaultValue, pair.Value))
                result = p;
        }
        if (result >= 0)
            cboBox->setCurrentIndex(result);
        else if (!aItemArray.isEmpty())
            cboBox->setCurrentIndex(0);
    });
    return result;
}

// ---- grid and splitter layouts ----------------------------------------------------------------

QString TCommComponent::GetDBGridFormString(DbGrid *gr, bool useVisible)
{
    QString form;
    for (const GridColumn &c : gr->columns()) {
        // Each column gives "field,width," plus "1" or "0" when useVisible, then "|". Columns Name
        // 120 visible and Id 40 hidden give "Name,120,1|Id,40,0|".
        form += c.fieldName + QLatin1Char(',') + QString::number(c.width) + QLatin1Char(',');
        if (useVisible)
            form += c.visible ? QLatin1Char('1') : QLatin1Char('0');
        form += QLatin1Char('|');
    }
    return form;
}

void TCommComponent::SetDBGridFormString(DbGrid *gr, const QString &form, bool useVisible, bool shrinkInitFieldWidth)
{
    constexpr int kInitialWidthLimit = 200;
    // Only when there is no saved form are initial columns wider than 200 cut to 200. The loop
    // below then finds no records.
    if (shrinkInitFieldWidth && form.isEmpty()) {
        for (int i = 0; i < gr->columnCount(); ++i)
            if (gr->column(i).width > kInitialWidthLimit)
                gr->setColumnWidth(i, kInitialWidthLimit);
    }
    QStringList records;
    SplitStringByChar(form, QLatin1Char('|'), records, false, false);
    for (const QString &record : records) {
        QStringList parts;
        SplitStringByChar(record, QLatin1Char(','), parts, false, false);
        if (parts.isEmpty())
            continue;
        const int col = GetIndexOfFieldName(gr, parts[0]);
        // Records for fields the grid lacks are skipped. Records only set width and visibility and
        // never reorder the columns.
        if (col < 0)
            continue;
        if (parts.size() >= 2) {
            // The fallback -1 and the test below leave the width unchanged when the text is not a
            // number or is negative.
            const int w = CleanStrToIntDef(parts[1], -1);
            if (w >= 0)
                gr->setColumnWidth(col, w);
        }
        if (useVisible && parts.size() >= 3) {
            // Only an exact "1" or "0" changes visibility, so a record saved without a visibility
            // part leaves the column as it is.
            if (parts[2] == QLatin1String("1"))
                gr->setColumnVisible(col, true);
            else if (parts[2] == QLatin1String("0"))
                gr->setColumnVisible(col, false);
        }
    }
}

QString TCommComponent::GetStringGridFormString(StringGrid *gr)
{
    QString form;
    for (int c = 0; c < gr->columnCount(); ++c)
        form += QString::number(gr->columnWidth(c)) + QLatin1Char('|');
    return form;
}

void TCommComponent::SetStringGridFormString(StringGrid *gr, const QString &form)
{
    QStringList pieces;
    SplitStringByChar(form, QLatin1Char('|'), pieces, false, false);
    // Pieces beyond the grid's columns are ignored, and columns beyond the pieces keep their
    // width.
    const int n = std::min(static_cast<int>(pieces.size()), gr->columnCount());
    for (int i = 0; i < n; ++i) {
        const int w = CleanStrToIntDef(pieces[i], -1);
        if (w >= 0)
            gr->setColumnWidth(i, w);
    }
}

QString TCommComponent::GetSplitterPosition(Splitter *ctrl)
{
    const QSize first = Splitter::controlSize(ctrl->firstControl());
    const QSize second = Splitter::controlSize(ctrl->secondControl());
    // Gives "w1;h1;w2;h2" for the first and second controls.
    return QStringLiteral("%1;%2;%3;%4")
        .arg(first.width())
        .arg(first.height())
        .arg(second.width())
        .arg(second.height());
}

void TCommComponent::SetGridColumnTitle(DbGrid *grid, const QString &sFieldName, const QString &sTitle, bool replaceAll)
{
    for (int i = 0; i < grid->columnCount(); ++i) {
        // Field names are compared A-Z folded. Without replaceAll, only the first matching column
        // is retitled.
        if (!sameTextAZ(grid->column(i).fieldName, sFieldName))
            continue;
        grid->setColumnTitle(i, sTitle);
        if (!replaceAll)
            return;
    }
}

void TCommComponent::SetDBGridFieldVisible(DbGrid *dg, const QString &sFielsName, bool visible)
{
    const int i = dg->columnIndexOf(sFielsName);
    // An unknown field name is ignored.
    if (i >= 0)
        dg->setColumnVisible(i, visible);
}

void TCommComponent::ClearStringGrid(StringGrid *gr)
{
    // Every cell is emptied before the row count is set to 0.
    for (int r = 0; r < gr->rowCount(); ++r)
        for (int c = 0; c < gr->columnCount(); ++c)
            gr->setCell(c, r, QString());
    gr->setRowCount(0);
}

// ---- cell drawing -----------------------------------------------------------------------------

void TCommComponent::DBGridDrawColumnCell(DbGrid *grid, const DbGridCell &cell, TColor backColor, TColor fontColor)
{
    grid->drawCellDefault(cell, {colorToQColor(backColor), colorToQColor(fontColor), std::nullopt});
}

void TCommComponent::DBGridDrawColumnCellFontColor(DbGrid *grid, const DbGridCell &cell, TColor fontColor)
{
    // Passes an invalid QColor in place of a background colour, and only the font colour is given.
    grid->drawCellDefault(cell, {QColor(), colorToQColor(fontColor), std::nullopt});
}

void TCommComponent::DBGridDrawColumnCellStyle(DbGrid *grid, const DbGridCell &cell, TColor backColor, TColor fontColor,
                                               TFontStyles myFontStyle)
{
    QFont font = grid->font();
    // Works on a copy of the grid's font with each style set from its bit, so a bold grid font is
    // drawn non-bold unless fsBold is given.
    font.setBold(myFontStyle & fsBold);
    font.setItalic(myFontStyle & fsItalic);
    font.setUnderline(myFontStyle & fsUnderline);
    font.setStrikeOut(myFontStyle & fsStrikeOut);
    grid->drawCellDefault(cell, {colorToQColor(backColor), colorToQColor(fontColor), font});
}
