#pragma once

#include <array>
#include <memory>
#include <typeinfo>

class StartUp;

// A process-wide store of 140 object slots for objects that must live until the program ends.
// The table owns what it holds: at shutdown every occupied slot is emptied and its object
// freed, in index order. The program itself stores nothing here; applications of the library
// may.
class TCommObjectSlots
{
public:
    static constexpr int SlotCount = 140;

    TCommObjectSlots() = default;
    TCommObjectSlots(const TCommObjectSlots &) = delete;
    TCommObjectSlots &operator=(const TCommObjectSlots &) = delete;
    ~TCommObjectSlots() { clear(); }

    // Stores `object` in slot `index`, freeing what the slot held before. An index outside
    // 0..139 raises Exception.
    template <typename T>
    void put(int index, std::unique_ptr<T> object)
    {
        Slot &slot = slotAt(index);
        Slot incoming;
        if (object) {
            incoming.type = &typeid(T);
            incoming.object = Owned(object.release(), [](void *p) { delete static_cast<T *>(p); });
        }
        std::swap(slot, incoming); // the old occupant is freed as `incoming` goes
    }

    // The object in slot `index` when it is a T; nullptr for an empty slot or another type.
    template <typename T>
    T *get(int index) const
    {
        const Slot &slot = slotAt(index);
        if (!slot.object || *slot.type != typeid(T))
            return nullptr;
        return static_cast<T *>(slot.object.get());
    }

    bool isEmpty(int index) const { return !slotAt(index).object; }
    // Empties slot `index` and frees its object.
    void free(int index) { slotAt(index) = Slot(); }
    // Empties every slot, freeing the objects in index order.
    void clear();

private:
    using Owned = std::unique_ptr<void, void (*)(void *)>;
    struct Slot
    {
        const std::type_info *type = nullptr;
        Owned object{nullptr, [](void *) {}};
    };

    Slot &slotAt(int index);
    const Slot &slotAt(int index) const;

    std::array<Slot, SlotCount> slots_;
};

// The one table, made at start-up right after the logger.
extern TCommObjectSlots *CommObjectSlots;

// Makes CommObjectSlots on the program's start-up object (freed with it at shutdown).
void startUpCommObjectSlots(StartUp &startUp);
