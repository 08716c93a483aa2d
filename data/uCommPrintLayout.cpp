/*
 * Draws the pages of a print job for a record table, lazily, through a page store. PaintGrid picks
 * the orientation, clears the store and hands it a page source that holds a shared
 * TCommPrintLayout. Once built, the layout has fixed the geometry, the record range and the page
 * total. Each page request seeks the column model to that page's first record and draws the
 * header, title row, data rows, separators and grid lines. Geometry is in millimetres, and the
 * drawing primitives turn it into page units at 100 per millimetre.
 */
#include "data/uCommPrintLayout.h"

#include "platform/core/NumberParse.h"
#include "platform/core/Strings.h"
#include "platform/ui/PageCanvas.h"
#include "platform/ui/PageStore.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace {

constexpr QRgb kSilver = qRgb(192, 192, 192);

// Halves to the even neighbour; beyond the int range it stays at the range's end.
int Round(double value)
{
    const double rounded = std::nearbyint(value);
    // The negated comparison also catches NaN, which fails every comparison and so maps to the int
    // minimum.
    if (!(rounded >= std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (rounded > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    return static_cast<int>(rounded);
}

// Millimetres to page units.
double c(double mm)
{
    return 100 * mm;
}

// The height measure of a font on a scratch canvas.
double scaledHeightOf(const QString &fontName, int points)
{
    Page scratch;
    PageCanvas canvas(scratch);
    canvas.setFontName(fontName);
    canvas.setFontSize(points);
    return ScaledTextHeight(canvas);
}

} // namespace

TCommPrintGeometry TCommPrintGeometry::Of(const PrintOptions &options, double F, QSize pageSizeUnits,
                                          const std::vector<int> &widths, double h, double hFoot)
{
    TCommPrintGeometry g;
    g.F = F;
    g.W = F * 28 + F;
    g.L = options.LeftMarg;
    g.T = options.TopMarg;
    g.s = options.LineSpc;
    // Page units are hundredths of a millimetre, and the integer division drops the remainder:
    // 29700 units gives 297 mm.
    g.H = pageSizeUnits.height() / 100;
    g.R = TCommPrintLayout::RowsPerPage(g.H, options.TopMarg, options.BotMarg, options.LineSpc);
    g.Y0 = g.T + 20;
    // Yb lies R + 1 spacings below Y0: the title row plus R data rows. With T 15 and s 5, Y0 is
    // 35; with R 47, Yb is 35 + 48 × 5 = 275.
    g.Yb = g.Y0;
    for (int j = 0; j <= g.R; ++j)
        g.Yb += g.s;
    g.h = h;
    g.hFoot = hFoot;
    // Cells sit side by side with a 1 mm gap. With L 10 and widths 25 and 35, the lefts are 10 and
    // 36, and Xe is 72.
    double x = g.L;
    for (const int w : widths) {
        g.cellLeft.push_back(x);
        g.cellWidth.push_back(w);
        x += w + 1;
    }
    g.Xe = x;
    g.Right = Round(g.Xe);
    g.Bottom = Round(g.Yb);
    // Integer division: with L 10 and Right 72, xc is 41.
    g.xc = g.L + (g.Right - g.L) / 2;
    // Example: MainTitFsize 18 and TextFsize 10 give 18 × 10 / 10 = 18 points.
    g.mainTitleSize = Round(options.MainTitFsize * options.TextFsize / 10.0);
    g.subTitleSize = Round(options.SubTitFsize * options.SubTitFsize / 10.0);
    return g;
}

double TCommPrintLayout::ScaleFactor(int idxFontSize, double previous)
{
    static constexpr double kFactors[] = {0.18, 0.23, 0.2975, 0.35};
    // An index outside 0..3 returns previous unchanged, so the caller keeps its last factor.
    return idxFontSize >= 0 && idxFontSize < 4 ? kFactors[idxFontSize] : previous;
}

int TCommPrintLayout::RowsPerPage(int H, int T, int B, int s)
{
    // The guard keeps a zero or negative spacing from reaching the division.
    if (s <= 0)
        return 1;
    // Example: H 297, T 15, B 25, s 5 gives (297 − 60) / 5 = 47.4, which rounds to 47.
    return std::max(Round(static_cast<double>(H - (T + 20 + B)) / s), 1);
}

int TCommPrintLayout::PageTotal(int n, int R)
{
    // Ceiling division: 95 rows at R 47 gives 1 + 94 / 47 = 3 pages, and 94 rows gives 2.
    return n <= 0 ? 1 : 1 + (n - 1) / R;
}

void TCommPrintLayout::PaintGrid(PageStore &store, const PrintOptions &options, double F,
                                 TCommPrintPreviewColumns &cols, TCommPrintPreviewGrid grid, const QDateTime &printTime)
{
    const double W = F * 28 + F;
    // The orientation is set before the store is cleared and before PageSize is read again. This
    // way the layout gets the size of the chosen orientation. PrintOrient 2 always turns to
    // landscape, and 1 stays portrait. With 0, the page turns only when its width in millimetres
    // is at most LeftMarg + 29 F.
    store.setOrientation(PageStore::Portrait);
    if (options.PrintOrient == 2
        || (options.PrintOrient != 1 && store.PageSize().width() / 100 <= options.LeftMarg + W))
        store.setOrientation(PageStore::Landscape);
    store.Clear();
    auto layout = std::make_shared<TCommPrintLayout>(options, F, cols, grid, printTime, store.PageSize());
    // The lambda owns a copy of the shared pointer, so the layout lives as long as the store keeps
    // the source and can still draw later pages.
    store.setSource(layout->TotalPages(), [layout](int p) {
        Page page;
        PageCanvas canvas(page);
        layout->PaintPage(p, canvas);
        return page;
    });
}

TCommPrintLayout::TCommPrintLayout(const PrintOptions &options, double F, TCommPrintPreviewColumns &cols,
                                   TCommPrintPreviewGrid grid, const QDateTime &printTime, QSize pageSizeUnits)
    : o_(options), cols_(cols), grid_(grid), withForm_(options.FormPnt == 0)
{
    const QDate day = printTime.date();
    const QTime time = printTime.time();
    // Numbers are not zero-padded, so a minute of 5 prints as "5".
    printTime_ = QStringLiteral("%1/%2/%3 %4:%5")
                     .arg(day.year())
                     .arg(day.month())
                     .arg(day.day())
                     .arg(time.hour())
                     .arg(time.minute());
    std::vector<int> widths;
    for (const PrintColumnChoice &choice : o_.Columns) {
        // Only checked columns get a width, in Columns order. That order is also the indexing that
        // PaintTitleRow, PaintRow and PaintTableLines use with their running n.
        if (choice.checked)
            widths.push_back(widthOf(choice) + 5);
    }
    // The footer height is measured in a font two points smaller than the text.
    g_ = TCommPrintGeometry::Of(o_, F, pageSizeUnits, widths, scaledHeightOf(o_.FontName, o_.TextFsize),
                                scaledHeightOf(o_.FontName, o_.TextFsize - 2));
    // Example: stLine 1, fiLine 100 and 95 records give a range of 1..95. If finish ends up below
    // start, PageTotal still reports one page.
    start_ = std::max(o_.stLine, 1);
    finish_ = std::min(o_.fiLine, cols_.RecordCount(grid_));
    total_ = PageTotal(finish_ - start_ + 1, g_.R);
}

int TCommPrintLayout::ColumnWidth(const QString &widthText, int defaultWidth)
{
    std::int32_t value = 0;
    // The parsed value must convert and lie in 0..999. Otherwise the default is used, itself
    // clamped, so "1200" falls back to the default.
    if (delphiStrToInt32(widthText, value) && value >= kMinColumnWidth && value <= kMaxColumnWidth)
        return value;
    return std::clamp(defaultWidth, kMinColumnWidth, kMaxColumnWidth);
}

int TCommPrintLayout::widthOf(const PrintColumnChoice &choice) const
{
    return ColumnWidth(choice.widthText, cols_.LengthOf(choice.modelIndex));
}

void TCommPrintLayout::PaintPage(int p, PageCanvas &canvas)
{
    pageNo_ = p;
    // Example: start 1 and R 47 make page 2 begin at record 48. Each page seeks on its own, so
    // pages can be asked for in any order.
    const int first = start_ + (p - 1) * g_.R;
    if (first <= finish_) {
        cols_.Seek(grid_, first - 1);
        PaintTitleRow(canvas);
        // Each row's text is placed from rowPosition. The position one spacing lower is passed to
        // the separator so that its mark falls under the row.
        double y = g_.RowPosition(1);
        const int last = std::min(finish_, first + g_.R - 1);
        for (int line = first, k = 1; line <= last; ++line, ++k) {
            const double rowPosition = y;
            y += g_.s;
            PaintSeparator(canvas, k, y);
            PaintRow(canvas, rowPosition);
            cols_.Next(grid_);
        }
    }
    // Grid lines are drawn on every page, even a page past the range that gets no header or rows.
    PaintTableLines(canvas);
}

void TCommPrintLayout::resetPenAndBrush(PageCanvas &c) const
{
    // Only the form path changes pen and brush through FillPixel. So this restores a 1-wide black
    // solid pen and a white solid brush after each title cell.
    if (!withForm_)
        return;
    c.pen() = PagePen{1, qRgb(0, 0, 0), Qt::SolidLine};
    c.brush() = PageBrush{qRgb(255, 255, 255), true};
}

void TCommPrintLayout::PaintTitleRow(PageCanvas &c)
{
    c.setFontName(o_.FontName);
    c.setFontSize(o_.TextFsize);
    size_t n = 0;
    for (const PrintColumnChoice &choice : o_.Columns) {
        if (!choice.checked)
            continue;
        const double x = g_.cellLeft[n];
        const int w = g_.cellWidth[n++];
        if (withForm_)
            FillPixel(c, x, g_.Y0, x + w + 1, g_.Y0 + g_.s, 0, kSilver);
        // The title is centred across the cell width and placed vertically at half the spacing
        // minus half the text height.
        TextOutCenter(c, x + w / 2.0, g_.Y0 + g_.s / 2.0 - g_.h / 2, choice.title);
        resetPenAndBrush(c);
    }
    PaintPageHeader(c);
}

void TCommPrintLayout::PaintPageHeader(PageCanvas &c)
{
    c.setFontName(o_.FontName);
    c.setFontSize(g_.mainTitleSize);
    TextOutCenter(c, g_.xc, g_.T + 1, o_.MainTit);
    c.setFontSize(g_.subTitleSize);
    if (!o_.SubTit.isEmpty())
        TextOutCenter(c, g_.xc, g_.T + 8, QLatin1Char('[') + o_.SubTit + QLatin1Char(']'));

    c.setFontSize(o_.TextFsize);
    const double Yh = g_.T + 18 - g_.h;
    double top = Yh;
    // Extra header lines stack upwards from Yh, 4 mm apart, so the last entry is the lowest.
    for (qsizetype i = o_.SubScp.size() - 1; i >= 0; --i, top -= 4)
        TextOutLeft(c, g_.L - 0.5, top, o_.SubScp[i]);
    TextOutRight(c, g_.Right + 0.5, Yh, QStringLiteral("# %1/ %2").arg(pageNo_).arg(total_));
    TextOutLeft(c, g_.L - 0.5, Yh, printTime_);

    c.setFontSize(o_.TextFsize - 2);
    // The footer line sits just above the table's rounded bottom, shifted by the footer font's
    // height.
    const double Yf = g_.Bottom - g_.hFoot + 4;
    TextOutLeft(c, g_.L - 0.5, Yf, o_.ProgName);
    TextOutRight(c, g_.Right + 1, Yf, o_.BotTitle);
    c.setFontSize(o_.TextFsize);
}

void TCommPrintLayout::PaintSeparator(PageCanvas &c, int k, double nextRowPosition)
{
    const int N = o_.ParLine;
    // With ParLine 5, marks follow rows k = 4, 9, 14 of each page, drawn W long from the left
    // margin, and only without the form.
    if (withForm_ || !o_.ParLineChk || N <= 0 || k % N != N - 1)
        return;
    DrawLine(c, g_.L, nextRowPosition + 1, g_.L + g_.W, nextRowPosition + 1, 0);
}

void TCommPrintLayout::PaintRow(PageCanvas &c, double rowPosition)
{
    size_t n = 0;
    double x = g_.L;
    for (const PrintColumnChoice &choice : o_.Columns) {
        if (!choice.checked)
            continue;
        const int w = g_.cellWidth[n++];
        const QString fieldName = cols_.FieldNameOf(choice.modelIndex);
        if (fieldName.isEmpty())
            continue; // no such entry: its cell stays empty and takes no room
        const QString text = trimText(cols_.AsString(grid_, fieldName));
        c.setFontName(o_.FontName);
        c.setFontSize(o_.TextFsize);
        const TAlignment alignment = cols_.AlignOf(choice.modelIndex);
        // AlignOffset gives the anchor inside the cell, and the switch then picks the matching
        // text output so the text ends, centres or starts there.
        const double anchor = x + AlignOffset(w, alignment);
        const double top = rowPosition - g_.h;
        switch (alignment) {
        case taRightJustify:
            TextOutRight(c, anchor, top, text);
            break;
        case taCenter:
            TextOutCenter(c, anchor, top, text);
            break;
        case taLeftJustify:
            TextOutLeft(c, anchor, top, text);
            break;
        }
        resetPenAndBrush(c);
        x += w + 1;
    }
}

void TCommPrintLayout::PaintTableLines(PageCanvas &c)
{
    c.setFontName(o_.FontName);
    c.setFontSize(o_.TextFsize);
    const double Y0 = g_.Y0;
    const double Yb = g_.Yb;
    if (withForm_)
        DrawLine(c, g_.L, Y0, g_.L, Yb, 2);
    size_t n = 0;
    for (size_t i = 0; i < o_.Columns.size(); ++i) {
        if (!o_.Columns[i].checked)
            continue;
        const double x = g_.cellLeft[n++];
        if (withForm_ && i >= 1)
            DrawLine(c, x, Y0, x, Yb, 0);
    }
    if (withForm_)
        DrawLine(c, g_.Xe, Y0, g_.Xe, Yb, 2);
    // Row j's top line lies at Y0 + (j − 1) s. The top line is always thick. With the form, every
    // row line is thin. Without it, only the line under the title row (j = 2) is drawn, and thick.
    for (int j = 1; j <= g_.R + 1; ++j) {
        const double y = Y0 + (j - 1) * g_.s;
        if (j == 1)
            DrawLine(c, g_.L, y, g_.Xe, y, 2);
        else if (withForm_)
            DrawLine(c, g_.L, y, g_.Xe, y, 0);
        else if (j == 2)
            DrawLine(c, g_.L, y, g_.Xe, y, 2);
    }
    DrawLine(c, g_.L, Yb, g_.Xe, Yb, 2);
}

void TCommPrintLayout::TextOutLeft(PageCanvas &PreviewCanvas, double x1, double y1, const QString &Str)
{
    PreviewCanvas.TextOut(Round(c(x1)), Round(c(y1)), Str);
}

void TCommPrintLayout::TextOutCenter(PageCanvas &PreviewCanvas, double x1, double y1, const QString &Str)
{
    // The text width is measured in page units on the canvas's current font and subtracted after
    // the conversion, so it is halved for centring.
    PreviewCanvas.TextOut(Round(c(x1) - PreviewCanvas.TextWidth(Str) / 2), Round(c(y1)), Str);
}

void TCommPrintLayout::TextOutRight(PageCanvas &PreviewCanvas, double x1, double y1, const QString &Str)
{
    PreviewCanvas.TextOut(Round(c(x1) - PreviewCanvas.TextWidth(Str)), Round(c(y1)), Str);
}

void TCommPrintLayout::DrawLine(PageCanvas &PreviewCanvas, double x1, double y1, double x2, double y2, int Option)
{
    // Option 1 is 0.2 mm and Option 2 is 0.4 mm, drawn as two strokes d/2 either side. Option 2 at
    // x 10 mm strokes at 980 and 1020 units. Any other option draws one stroke twice. Only
    // vertical or horizontal lines are drawn.
    const double d = Option == 1 ? c(0.2) : Option == 2 ? c(0.4) : 0;
    const double cx1 = c(x1), cy1 = c(y1), cx2 = c(x2), cy2 = c(y2);
    if (cx1 == cx2) {
        for (const double offset : {-d / 2, d / 2}) {
            PreviewCanvas.MoveTo(Round(cx1 + offset), Round(cy1));
            PreviewCanvas.LineTo(Round(cx2 + offset), Round(cy2));
        }
    } else if (cy1 == cy2) {
        for (const double offset : {-d / 2, d / 2}) {
            PreviewCanvas.MoveTo(Round(cx1), Round(cy1 + offset));
            PreviewCanvas.LineTo(Round(cx2), Round(cy2 + offset));
        }
    }
}

void TCommPrintLayout::FillPixel(PageCanvas &PreviewCanvas, double x1, double y1, double x2, double y2, int,
                                 QRgb pColor)
{
    PreviewCanvas.pen().color = qRgb(0, 0, 0);
    PreviewCanvas.pen().style = Qt::NoPen;
    PreviewCanvas.brush().color = pColor;
    PreviewCanvas.brush().solid = true;
    // The rectangle is drawn without a pen and with a solid brush of pColor. Its corners are
    // shifted 20 units (0.2 mm) right and down.
    PreviewCanvas.Rectangle(Round(c(x1) + 20), Round(c(y1) + 20), Round(c(x2) + 20), Round(c(y2) + 20));
}
