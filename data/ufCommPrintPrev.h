#pragma once

#include "data/uCommPrintLayout.h"
#include "data/uCommPrintPreview.h"

#include <QDialog>
#include <QSize>
#include <memory>

class PageView;
class QTimer;

namespace Ui {
class TfPrintPrev;
}

// The full-size print preview ("미리보기"): the print-setting form fills its public fields,
// shows it modally and frees it. On show it lays the document out on FilePreview (the pages
// themselves are drawn as they are shown); the user pages through it, zooms, prints all pages
// or the current one, picks another printer, and saves the pages to a ".prn" file or loads
// such a file back into the view.
class TfPrintPrev : public QDialog
{
    Q_OBJECT

public:
    // The file dialogs' filter.
    static const QString kPrnFilter;

    explicit TfPrintPrev(QWidget *parent = nullptr);
    ~TfPrintPrev() override;

    // Filled by the setting form before the show.
    bool BackPrint = false; // cleared on create and close, never read
    bool OnePaper = false;  // cleared on create and close, never read
    bool PrinterIni = false;
    double valFontItem = 0; // text scale factor, from Options.idxFontSize
    PrintOptions Options;
    TCommPrintPreviewColumns *ColsInfo = nullptr;
    TCommPrintPreviewGrid dgList;

    PageView *FilePreview() const;
    QTimer *tmPrint() const { return tmPrint_; }
    QTimer *tmExit() const { return tmExit_; }

    // Lays the document out on FilePreview from the fields.
    void BuildPreview();

    // The name a confirmed file dialog's choice is saved or loaded under: ".prn" appended when
    // the file name itself (not its folder) holds no ".".
    static QString WithPrnExtension(const QString &fileName);
    // Zoom percentages worked out from a preview's size in pixels; 0 when it is too small.
    static int ZoomPageFactor(QSize preview, bool landscape);
    static int ZoomPageWidthFactor(QSize preview, bool landscape);

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void FirstPageClick();
    void PriorPageClick();
    void NextPageClick();
    void LastPageClick();
    void ZoomInClick();
    void ZoomOutClick();
    void Zoom100Click();
    void FilePreviewZoomChange();
    void PrintAllPageClick();
    void PrintOnePageClick();
    void SaveToFileClick();
    void LoadFromFileClick();
    void btnSetupPrinterClick();
    void PrintCloseClick();
    void tmPrintTimer();
    void tmExitTimer();

    std::unique_ptr<Ui::TfPrintPrev> ui_;
    QTimer *tmPrint_;
    QTimer *tmExit_;
};
