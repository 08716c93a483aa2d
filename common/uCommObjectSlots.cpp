/*
 * Defines the global table pointer, the slot clearing, the bounds-checked slot access and the
 * start-up hook that creates the table. Every slot access, const or not, passes through the const
 * slotAt check.
 */
#include "common/uCommObjectSlots.h"

#include "platform/core/Exception.h"
#include "platform/core/StartUp.h"

TCommObjectSlots *CommObjectSlots = nullptr;

void TCommObjectSlots::clear()
{
    // Assigning an empty Slot makes the old unique_ptr run its deleter, so objects are freed one
    // by one in index order.
    for (Slot &slot : slots_)
        slot = Slot();
}

TCommObjectSlots::Slot &TCommObjectSlots::slotAt(int index)
{
    // Delegates to the const overload so the range check lives in one place; the const_cast is
    // sound because *this is non-const here.
    return const_cast<Slot &>(std::as_const(*this).slotAt(index));
}

const TCommObjectSlots::Slot &TCommObjectSlots::slotAt(int index) const
{
    if (index < 0 || index >= SlotCount)
        throw Exception(QStringLiteral("TCommObjectSlots: Invalid index %1").arg(index));
    return slots_[static_cast<std::size_t>(index)];
}

void startUpCommObjectSlots(StartUp &startUp)
{
    startUp.create(CommObjectSlots, QStringLiteral("CommObjectSlots.Initialization: Cannot create the object slots."),
                   [] { return new TCommObjectSlots(); });
}
