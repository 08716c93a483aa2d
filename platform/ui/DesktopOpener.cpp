#include "platform/ui/DesktopOpener.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

std::unique_ptr<DesktopOpener> &current()
{
    static std::unique_ptr<DesktopOpener> opener = std::make_unique<QtDesktopOpener>();
    return opener;
}

} // namespace

DesktopOpener &DesktopOpener::instance()
{
    return *current();
}

std::unique_ptr<DesktopOpener> DesktopOpener::install(std::unique_ptr<DesktopOpener> opener)
{
    std::swap(current(), opener);
    return opener;
}

bool QtDesktopOpener::openFile(const QString &path)
{
    // A file URL goes to the desktop's handler as one argument: nothing in the path is ever
    // read by a shell.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
