#pragma once

#include "data/uCommPrintLayout.h"
#include "data/uCommPrintPreview.h"

#include <QDialog>
#include <QStringList>
#include <exception>
#include <memory>

class DataSet;
class DbGrid;
class ImageList;
class PageView;
class QSpinBox;
class QTimer;
class StringGrid;
class TCommIniLastData;

namespace Ui {
class TfCommPrintSetting;
}

// The print dialog: a caller hands it a grid, and the user chooses the range, titles, font and
// size, orientation, form, margins, spacing, separator lines and the columns with their widths,
// watching a small live preview; then previews in full (TfPrintPrev) or prints. The chosen
// columns and widths are kept per caller in INI/Print.ini (one key per column title), the font
// in the form's own section there.
class TfCommPrintSetting : public QDialog
{
    Q_OBJECT

public:
    // Prints a data grid on its dataset. Nothing to print: a warning box, no dialog. A failure
    // is logged and shown here; the dataset is always put back on its record.
    static void PrintPreview(QObject *Sender, DbGrid *_dgList, bool skipFirstLine, const QString &sTitle,
                             const QString &sSubTitle, const QString &sBottomTitle, const QString &sIniSectionName);
    // The same for a string grid; a failure goes on to the caller.
    static void PrintPreview(QObject *Sender, StringGrid *_sgList, bool skipFirstLine, const QString &sTitle,
                             const QString &sSubTitle, const QString &sBottomTitle, const QString &sIniSectionName);

    explicit TfCommPrintSetting(QWidget *parent = nullptr);
    ~TfCommPrintSetting() override;

    // Set before the show: the grid, its column model and the extra header lines.
    TCommPrintPreviewGrid dgList;
    TCommPrintPreviewColumns *ColsInfo = nullptr;
    QStringList SubScript;

    // Titles and the Print.ini section (the title when empty).
    void SetTitles(const QString &sTitle, const QString &sSubTitle, const QString &sBottomTitle,
                   const QString &sIniSectionName);
    QString IniSectionName() const { return sIniSectionName_; }
    // The column settings are saved when the dialog closes (set on a show with records).
    bool SaveOnClose() const { return bSave; }
    PageView *TempPreview() const;
    ImageList &Images() const { return *ilImages_; }
    QTimer *tmRetry() const { return tmRetry_; }

    // Every option of the print job as the controls give it now.
    PrintOptions Options() const;
    // The Print.ini path: INI/Print.ini beside the executable, found without regard to case.
    static QString PrintIniPath();

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Shows the dialog modally, centred over `owner` (the window holding the caller's grid, not
    // whichever window happens to be active), and saves the column settings again once it has
    // finished.
    static void Run(QWidget *owner, TCommPrintPreviewGrid grid, TCommPrintPreviewColumns &cols, const QString &sTitle,
                    const QString &sSubTitle, const QString &sBottomTitle, const QString &sIniSectionName);

    void FormCreate();
    void FormShow();
    void FormClose();
    void FormDestroy();
    void SetCaptions();
    void ShowRememberedFont();
    void LoadColumnSettings();
    void SaveColumnSettings();
    void UpdatePreviewPage();
    void RefreshPreview();
    void btnPreviewClick();
    void btnPrintClick();
    void btnCloseClick();
    void cbFontClick();
    void OnPrintRangeChange(QSpinBox *spin);
    void chkListClickCheck(int row);
    void tmRetryTimer();
    void connectHandlers();
    int DefaultWidth(int row) const;

    std::unique_ptr<Ui::TfCommPrintSetting> ui_;
    std::unique_ptr<TCommIniLastData> lastData_; // the remembered font
    std::unique_ptr<ImageList> ilImages_;
    QTimer *tmRetry_;
    bool bSave = false;
    bool lastBtnIsPreview_ = false;
    QString sIniSectionName_;
    double F_ = 0; // the text scale factor of the last rendering
    // The range boxes have been typed into: their range check no longer runs.
    bool startEdited_ = false;
    bool finishEdited_ = false;
    // What made the show fail; the entry raises it once the dialog has closed.
    std::exception_ptr showFailure_;
};
