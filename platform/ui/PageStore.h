#pragma once

#include "platform/ui/PageCanvas.h"
#include "platform/ui/PageItem.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <functional>
#include <list>
#include <memory>
#include <utility>

class QPainter;

// A document of pages in units of 0.01 mm on a 210 x 297 mm page. Pages are laid out only when
// needed: a lazy document is a page count and a source that records page p on demand (when a
// view shows it, when it is printed or saved). A small cache keeps the pages shown last, never
// every page. A document may also be recorded whole, page after page, through Canvas().
class PageStore : public QObject
{
    Q_OBJECT
public:
    enum Orientation { Portrait = 0, Landscape = 1 };
    // Records page p (1-based) of the document.
    using PageSource = std::function<Page(int page)>;

    // How many recorded pages page() keeps.
    static constexpr int kCachedPages = 4;

    explicit PageStore(QObject *parent = nullptr);
    ~PageStore() override;

    Orientation orientation() const { return orientation_; }
    void setOrientation(Orientation orientation);
    // The page's width and height in units for the orientation: 21000 x 29700 upright.
    QSize PageSize() const;

    int TotalPages() const { return total_; }

    // A lazy document: `total` pages, each recorded by `source` when it is needed. The source
    // may be called any number of times for a page and must give the same page each time.
    void setSource(int total, PageSource source);
    // Drops every page (and a recording under way).
    void Clear();

    // Recording a whole document: BeginDoc drops the pages and starts page 1 on Canvas(),
    // NewPage closes it and starts the next, EndDoc makes the pages the document.
    void BeginDoc();
    PageCanvas &Canvas();
    void NewPage();
    void EndDoc();

    // Page p (1-based) for showing, from the cache or recorded into it; nullptr outside
    // 1..TotalPages().
    std::shared_ptr<const Page> page(int p);
    // Page p recorded afresh and not cached, for a walk over every page (an empty page outside
    // 1..TotalPages()).
    Page recordPage(int p) const;

    // Page p drawn on a white image of the page's size at `dpi`.
    QImage renderPage(int p, int dpi);

    // Saves every page, recorded in turn, to our own ".prn" format (written whole or not at
    // all). Raises IoError "Cannot save pages to "<file>": <error>.".
    void SaveToFile(const QString &fileName);
    // Replaces the document and the orientation with a saved one. The file is checked whole
    // first; a bad one raises IoError "Cannot load pages from "<file>": ..." and the current
    // pages stay.
    void LoadFromFile(const QString &fileName);

signals:
    // The pages or the orientation changed: views drop what they drew.
    void pagesChanged();

private:
    void replace(int total, PageSource source);

    Orientation orientation_ = Portrait;
    int total_ = 0;
    PageSource source_;
    std::list<std::pair<int, std::shared_ptr<const Page>>> cache_; // most recent first
    // Recording through Canvas().
    std::vector<Page> recorded_;
    Page current_;
    std::unique_ptr<PageCanvas> canvas_;
};
