/*
 * Blocks a control's signals while a setter runs, and for a radio button also those of every
 * button its check can uncheck. The blockers live in a vector, so they all unblock together when
 * silently returns or when set throws.
 */
#include "platform/ui/Silently.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QSignalBlocker>
#include <vector>

namespace {

// The buttons that uncheck when `button` is checked: its group's, else the auto-exclusive
// radio buttons of the same parent.
std::vector<QObject *> exclusiveSiblings(const QRadioButton *button)
{
    std::vector<QObject *> siblings;
    if (const QButtonGroup *group = button->group()) {
        for (QAbstractButton *b : group->buttons())
            siblings.push_back(b);
        return siblings;
    }
    // A button outside any group that is not auto-exclusive, or has no parent, unchecks nothing
    // else.
    if (!button->autoExclusive() || !button->parent())
        return siblings;
    for (QObject *child : button->parent()->children()) {
        const auto *radio = qobject_cast<QRadioButton *>(child);
        if (radio && radio->autoExclusive() && !radio->group())
            siblings.push_back(child);
    }
    return siblings;
}

} // namespace

void silently(QObject *object, const std::function<void()> &set)
{
    std::vector<QSignalBlocker> blockers;
    blockers.emplace_back(object);
    if (const auto *radio = qobject_cast<QRadioButton *>(object)) {
        // The button itself is already blocked, so it is skipped among its siblings.
        for (QObject *sibling : exclusiveSiblings(radio))
            if (sibling != object)
                blockers.emplace_back(sibling);
    }
    set();
}
