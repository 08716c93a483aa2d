#pragma once

#include "data/uCommPrintPreview.h"

#include <QDateTime>
#include <QRgb>
#include <QSize>
#include <QString>
#include <QStringList>
#include <vector>

class PageCanvas;
class PageStore;

// One column of the print job as the setting form's check list and width list give it.
struct PrintColumnChoice
{
    QString title;
    bool checked = true;
    QString widthText;   // millimetres as a whole number (TCommPrintLayout::ColumnWidth)
    int modelIndex = -1; // the column model's entry the item was made from
};

// Every option of a print job. Both print forms fill one, so both draw the same pages; the
// setting form hands its column choices over with it.
struct PrintOptions
{
    int idxFontSize = 2; // 0..3: the text size choice, selects the scale factor F
    int TextFsize = 10;  // points: title row, rows, header lines
    QString FontName = QStringLiteral("Tahoma");
    QString MainTit;
    int MainTitFsize = 18;
    QString SubTit;
    int SubTitFsize = 11;
    QStringList SubScp; // extra header lines
    QString BotTitle;   // footer, right
    QString ProgName;   // footer, left
    int stLine = 1;     // print range, record numbers from 1
    int fiLine = 1;
    int FormPnt = 0;         // 0 with the table's form (frame and lines), 1 without
    int PrintOrient = 0;     // 0 automatic, 1 portrait, 2 landscape
    bool NumPrintChk = true; // always on
    bool ColPrintChk = true; // always on
    bool OnePapChk = false;  // carried, never read
    bool BakPapChk = false;  // carried, never read
    bool ParLineChk = false; // a separator mark after every ParLine rows (without form)
    int ParLine = 5;
    int TopMarg = 15; // millimetres
    int LeftMarg = 10;
    int BotMarg = 25;
    int LineSpc = 5;
    std::vector<PrintColumnChoice> Columns;
};

// Where things go on a page, in millimetres, worked out once per rendering.
struct TCommPrintGeometry
{
    double F = 0;                 // text scale factor
    double W = 0;                 // length of separator marks (29 F)
    int L = 0;                    // left margin
    int T = 0;                    // top margin
    int s = 1;                    // line spacing: the height of a table row
    int H = 0;                    // page height in whole millimetres
    int R = 1;                    // rows per page, at least 1
    double Y0 = 0;                // the table's top (the title row's top)
    double Yb = 0;                // the table's bottom
    double h = 0;                 // 80 % of the text font's height
    double hFoot = 0;             // the same in the footer's font
    std::vector<double> cellLeft; // per checked column
    std::vector<int> cellWidth;
    double Xe = 0; // the table's right end
    int Right = 0;
    int Bottom = 0;
    int xc = 0; // the titles' centre
    int mainTitleSize = 0;
    int subTitleSize = 0;

    // widths: the cell width w (width value + 5) of each checked column, in order.
    static TCommPrintGeometry Of(const PrintOptions &options, double F, QSize pageSizeUnits,
                                 const std::vector<int> &widths, double h, double hFoot);
    // The reference position of data row k (1-based) on its page; its text's top lies h above.
    double RowPosition(int k) const { return Y0 + s + s / 2.0 + h / 2.0 + (k - 1) * s; }
};

// The printed page layout: a header with titles, print time and page number, the table with a
// title row, one row per record, grid lines with or without the form and separator marks, and
// a footer. A rendering computes the rows per page and the page total and draws nothing; page
// p is drawn when it is asked for, from record Start + (p - 1) R, so drawing pages 1..n in turn
// gives the pages of one pass over the records.
class TCommPrintLayout
{
public:
    // Prepares a rendering into `store`: orientation, no pages, then a lazy document whose pages
    // this layout draws. The column model and its grid must outlive the store's pages.
    static void PaintGrid(PageStore &store, const PrintOptions &options, double F, TCommPrintPreviewColumns &cols,
                          TCommPrintPreviewGrid grid, const QDateTime &printTime);

    // The scale factor of a size index (0.18, 0.23, 0.2975, 0.35); another index keeps previous.
    static double ScaleFactor(int idxFontSize, double previous);
    // Rows per page: halves to even, at least 1.
    static int RowsPerPage(int H, int T, int B, int s);
    // The page total of n rows at R rows per page; 1 when there are none.
    static int PageTotal(int n, int R);

    // Column width values, in millimetres: 0 to 999, three digits, as wide as three landscape
    // pages, which no printed column needs; larger values would only run the table's geometry
    // out of range.
    static constexpr int kMinColumnWidth = 0;
    static constexpr int kMaxColumnWidth = 999;
    // A column's width value read as the platform reads integers (leading blanks, sign, "$" hex);
    // text that is no whole number or lies outside the range gives the column's default width
    // (itself kept within the range).
    static int ColumnWidth(const QString &widthText, int defaultWidth);

    TCommPrintLayout(const PrintOptions &options, double F, TCommPrintPreviewColumns &cols, TCommPrintPreviewGrid grid,
                     const QDateTime &printTime, QSize pageSizeUnits);

    const TCommPrintGeometry &Geometry() const { return g_; }
    int Start() const { return start_; }
    int Finish() const { return finish_; }
    int TotalPages() const { return total_; }

    // Draws page p (1-based) on a fresh page canvas.
    void PaintPage(int p, PageCanvas &canvas);

    // The drawing primitives; coordinates in millimetres.
    static void TextOutLeft(PageCanvas &PreviewCanvas, double x1, double y1, const QString &Str);
    static void TextOutCenter(PageCanvas &PreviewCanvas, double x1, double y1, const QString &Str);
    static void TextOutRight(PageCanvas &PreviewCanvas, double x1, double y1, const QString &Str);
    static void DrawLine(PageCanvas &PreviewCanvas, double x1, double y1, double x2, double y2, int Option);
    static void FillPixel(PageCanvas &PreviewCanvas, double x1, double y1, double x2, double y2, int Option,
                          QRgb pColor);

private:
    void PaintTitleRow(PageCanvas &c);
    void PaintPageHeader(PageCanvas &c);
    void PaintTableLines(PageCanvas &c);
    void PaintRow(PageCanvas &c, double rowPosition);
    void PaintSeparator(PageCanvas &c, int k, double nextRowPosition);
    void resetPenAndBrush(PageCanvas &c) const;
    int widthOf(const PrintColumnChoice &choice) const;

    PrintOptions o_;
    TCommPrintPreviewColumns &cols_;
    TCommPrintPreviewGrid grid_;
    QString printTime_;
    bool withForm_;
    int start_;
    int finish_;
    int total_;
    TCommPrintGeometry g_;
    int pageNo_ = 1;
};
