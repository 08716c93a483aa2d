/*
 * Holds a document as a page count and a source function, and hands out pages on demand: page()
 * keeps the last kCachedPages pages in a most-recent-first list, while recordPage() calls the
 * source afresh. Every change of document goes through replace(), which drops the cache and any
 * recording under way and then emits pagesChanged. BeginDoc, NewPage and EndDoc collect pages in
 * current_ and recorded_. EndDoc then turns them into a shared vector that a source lambda
 * indexes. LoadFromFile builds the same kind of source over a checked file's bytes and page
 * offsets.
 */
#include "platform/ui/PageStore.h"

#include "platform/core/Exception.h"
#include "platform/ui/PageFile.h"

#include <QPainter>
#include <cmath>

namespace {

// 21000 and 29700 units of 0.01 mm give 210 x 297 mm.
constexpr int kShortSide = 21000;
constexpr int kLongSide = 29700;

} // namespace

PageStore::PageStore(QObject *parent) : QObject(parent) {}

PageStore::~PageStore() = default;

void PageStore::setOrientation(Orientation orientation)
{
    // An unchanged orientation emits nothing, so views keep what they drew.
    if (orientation == orientation_)
        return;
    orientation_ = orientation;
    emit pagesChanged();
}

QSize PageStore::PageSize() const
{
    return orientation_ == Portrait ? QSize(kShortSide, kLongSide) : QSize(kLongSide, kShortSide);
}

void PageStore::replace(int total, PageSource source)
{
    canvas_.reset();
    recorded_.clear();
    current_.clear();
    cache_.clear();
    // A null source always yields 0 pages, so page() and recordPage() never call an empty
    // function. A negative total becomes 0.
    total_ = source ? std::max(total, 0) : 0;
    source_ = std::move(source);
    emit pagesChanged();
}

void PageStore::setSource(int total, PageSource source)
{
    replace(total, std::move(source));
}

void PageStore::Clear()
{
    replace(0, nullptr);
}

void PageStore::BeginDoc()
{
    Clear();
    // The canvas is made after Clear(), because Clear() resets canvas_.
    canvas_ = std::make_unique<PageCanvas>(current_);
}

PageCanvas &PageStore::Canvas()
{
    if (!canvas_)
        throw Exception(QStringLiteral("PageStore.Canvas: no document is being recorded."));
    return *canvas_;
}

void PageStore::NewPage()
{
    // NewPage and EndDoc do nothing unless BeginDoc started a recording.
    if (!canvas_)
        return;
    recorded_.push_back(std::move(current_));
    // A moved-from vector is only valid, not guaranteed empty, so it is cleared before the next
    // page starts.
    current_.clear();
    canvas_ = std::make_unique<PageCanvas>(current_);
}

void PageStore::EndDoc()
{
    if (!canvas_)
        return;
    recorded_.push_back(std::move(current_));
    // The vector is held by a shared_ptr so that every copy of the source lambda shares it. p is
    // 1-based, and replace() has limited page() and recordPage() to 1..total.
    auto pages = std::make_shared<const std::vector<Page>>(std::move(recorded_));
    replace(static_cast<int>(pages->size()), [pages](int p) { return (*pages)[static_cast<size_t>(p - 1)]; });
}

std::shared_ptr<const Page> PageStore::page(int p)
{
    if (p < 1 || p > total_)
        return nullptr;
    // A linear search over at most kCachedPages entries; splice moves a hit to the front without
    // copying the page.
    for (auto it = cache_.begin(); it != cache_.end(); ++it) {
        if (it->first == p) {
            cache_.splice(cache_.begin(), cache_, it);
            return cache_.front().second;
        }
    }
    // If the source throws, nothing is cached and the exception passes to the caller.
    auto recorded = std::make_shared<const Page>(source_(p));
    cache_.emplace_front(p, recorded);
    // Drops the page used longest ago: with 1, 2, 3 and 4 cached and 1 the oldest, asking for 5
    // evicts 1.
    if (cache_.size() > static_cast<size_t>(kCachedPages))
        cache_.pop_back();
    return recorded;
}

Page PageStore::recordPage(int p) const
{
    if (p < 1 || p > total_)
        return Page();
    return source_(p);
}

QImage PageStore::renderPage(int p, int dpi)
{
    const QSize units = PageSize();
    // At 300 dpi a portrait page is 21000 x 300 / 2540 = 2480.3, so 2480 px wide, and 29700 gives
    // 3508 px high.
    const double scale = dpi / 2540.0;
    QImage image(static_cast<int>(std::lround(units.width() * scale)),
                 static_cast<int>(std::lround(units.height() * scale)), QImage::Format_RGB32);
    // 300 dpi gives 300 / 0.0254 = 11811 dots per metre.
    const int dotsPerMeter = static_cast<int>(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    // A page outside 1..TotalPages() comes back null and leaves the image blank white.
    if (const auto shown = page(p)) {
        QPainter painter(&image);
        PageCanvas::paint(*shown, painter, scale, scale);
    }
    return image;
}

void PageStore::SaveToFile(const QString &fileName)
{
    // Goes through recordPage(), so saving neither fills nor evicts the view's cache.
    PageFile::save(fileName, orientation_, total_, [this](int p) { return recordPage(p); });
}

void PageStore::LoadFromFile(const QString &fileName)
{
    // load() checks the whole file before anything here changes, so a throw leaves the orientation
    // and pages as they were.
    const PageFile::Loaded loaded = PageFile::load(fileName);
    // Any orientation other than Landscape is taken as Portrait.
    orientation_ = loaded.orientation == Landscape ? Landscape : Portrait;
    const auto data = loaded.data;
    // The source lambda holds the file's bytes and offsets by shared_ptr, which keeps them alive
    // for as long as any copy of the source.
    const auto offsets = std::make_shared<const std::vector<qint64>>(loaded.pageOffsets);
    replace(static_cast<int>(offsets->size()),
            [data, offsets](int p) { return PageFile::readPage(*data, (*offsets)[static_cast<size_t>(p - 1)]); });
}
