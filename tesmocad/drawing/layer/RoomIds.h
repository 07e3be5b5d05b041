// The rooms of a list by their id, blanks trimmed at both ends: for each id held, the first
// room in order with it and how many rooms have it. One flat table probed in order, no node
// per id and no copy of the id: the tens of thousands of rooms of a layer read whole are
// indexed at the cost of hashing their ids once. An id is read from the first room that has
// it, so a room's id must not change while the room is held.
#pragma once

#include "plan/clsLocale.h"

#include <QStringView>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

class RoomIds
{
  public:
    struct Entry {
        const clsLocale* first = nullptr; // the first room in order with the id; none: a free slot
        uint32_t hash = 0;
        int32_t count = 0; // rooms with the id
    };

    static QStringView idOf(const clsLocale& room) { return QStringView(room.IDGrafico).trimmed(); }

    // Room for `ids` ids without growing the table again.
    void reserve(size_t ids)
    {
        size_t size = 16;
        while (size * 3 < ids * 4)
            size *= 2;
        if (size > slots_.size())
            rehash(size);
    }

    // The entry of the id, trimmed; nullptr when no room has it.
    const Entry* find(QStringView id) const
    {
        if (used_ == 0)
            return nullptr;
        const size_t at = slotOf(id, hashOf(id));
        return slots_[at].first ? &slots_[at] : nullptr;
    }

    // Counts the room under its id; it is the first with it when none was counted before.
    void add(const clsLocale& room)
    {
        if ((used_ + 1) * 4 > slots_.size() * 3)
            rehash(std::max<size_t>(16, slots_.size() * 2));
        const QStringView id = idOf(room);
        const uint32_t hash = hashOf(id);
        Entry& entry = slots_[slotOf(id, hash)];
        if (!entry.first) {
            entry = Entry{&room, hash, 0};
            ++used_;
        }
        ++entry.count;
    }

    // Uncounts `gone`, still alive, under its id; `next` gives the first of the rooms left with
    // that id, asked only when `gone` was the first and others have it.
    template <class NextFirst> void remove(const clsLocale& gone, NextFirst next)
    {
        const QStringView id = idOf(gone);
        if (used_ == 0)
            return;
        size_t at = slotOf(id, hashOf(id));
        Entry& entry = slots_[at];
        if (!entry.first)
            return;
        if (--entry.count > 0) {
            if (entry.first == &gone)
                entry.first = next(id);
            return;
        }
        --used_;
        // Later entries of the probe chain move back over the freed slot, so that every
        // entry stays reachable from its home slot without marks left behind.
        const size_t mask = slots_.size() - 1;
        for (size_t from = (at + 1) & mask; slots_[from].first; from = (from + 1) & mask) {
            const size_t home = slots_[from].hash & mask;
            if (((from - home) & mask) >= ((from - at) & mask)) {
                slots_[at] = slots_[from];
                at = from;
            }
        }
        slots_[at] = Entry{};
    }

    void swap(RoomIds& other) noexcept
    {
        slots_.swap(other.slots_);
        std::swap(used_, other.used_);
    }

  private:
    static uint32_t hashOf(QStringView id)
    {
        const size_t h = std::hash<std::u16string_view>{}(std::u16string_view(id.utf16(), size_t(id.size())));
        return static_cast<uint32_t>(h ^ (h >> 32));
    }
    // The slot holding the id, or the free slot where it would go.
    size_t slotOf(QStringView id, uint32_t hash) const
    {
        const size_t mask = slots_.size() - 1;
        size_t at = hash & mask;
        while (slots_[at].first && (slots_[at].hash != hash || idOf(*slots_[at].first) != id))
            at = (at + 1) & mask;
        return at;
    }
    void rehash(size_t size)
    {
        std::vector<Entry> old(size);
        old.swap(slots_);
        const size_t mask = size - 1;
        for (const Entry& entry : old) {
            if (!entry.first)
                continue;
            size_t at = entry.hash & mask;
            while (slots_[at].first)
                at = (at + 1) & mask;
            slots_[at] = entry;
        }
    }

    std::vector<Entry> slots_; // a power of two of them, at most three quarters used
    size_t used_ = 0;
};
