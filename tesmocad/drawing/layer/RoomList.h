// The rooms of a layer in the order they came, found by their polygon's entity id at the cost of
// one room, however many the layer holds: a room picked, deleted or divided on a plan of a
// hundred thousand rooms is not looked for through all of them. Ids compare with blanks trimmed
// at both ends; where several rooms share an id (a drawing given up keeps an empty one), the
// first in order is the one found.
#pragma once

#include "drawing/layer/RoomIds.h"
#include "plan/clsLocale.h"

#include <QString>

#include <algorithm>
#include <memory>
#include <vector>

class RoomList
{
  public:
    using Room = std::unique_ptr<clsLocale>;
    using const_iterator = std::vector<Room>::const_iterator;

    size_t size() const { return rooms_.size(); }
    bool empty() const { return rooms_.empty(); }
    const Room& operator[](size_t i) const { return rooms_[i]; }
    const_iterator begin() const { return rooms_.begin(); }
    const_iterator end() const { return rooms_.end(); }

    void push_back(Room room)
    {
        ids_.add(*room);
        rooms_.push_back(std::move(room));
    }

    // Room for n rooms in all: a list read whole is indexed without growing its index again
    // and again.
    void reserve(size_t n)
    {
        rooms_.reserve(n);
        ids_.reserve(n);
    }

    // Adds the room unless one with exactly its id, blanks and all, is held already: a room
    // written twice. False when it was held.
    bool addFirst(Room room)
    {
        const RoomIds::Entry* key = ids_.find(RoomIds::idOf(*room));
        const auto same = [&](const Room& held) { return held->IDGrafico == room->IDGrafico; };
        if (key && (key->first->IDGrafico == room->IDGrafico ||
                    (key->count > 1 && std::any_of(rooms_.begin(), rooms_.end(), same))))
            return false;
        push_back(std::move(room));
        return true;
    }

    // Removes the room; gives the place after it.
    const_iterator erase(const_iterator at)
    {
        const size_t place = static_cast<size_t>(at - rooms_.begin());
        // Held until the index has let go of it: the index reads the id from the room.
        Room gone = std::move(rooms_[place]);
        const auto next = rooms_.erase(rooms_.begin() + static_cast<std::ptrdiff_t>(place));
        ids_.remove(*gone, [&](QStringView id) { return firstWith(id); });
        return next;
    }

    void swap(RoomList& other) noexcept
    {
        rooms_.swap(other.rooms_);
        ids_.swap(other.ids_);
    }

    // The first room whose id is `id`, both trimmed; end() when none is.
    const_iterator find(const QString& id) const
    {
        const RoomIds::Entry* key = ids_.find(QStringView(id).trimmed());
        if (!key)
            return end();
        // Its place is looked for by the address alone: a pass over pointers side by side.
        return std::find_if(begin(), end(), [&](const Room& room) { return room.get() == key->first; });
    }

  private:
    const clsLocale* firstWith(QStringView id) const
    {
        for (const Room& room : rooms_)
            if (RoomIds::idOf(*room) == id)
                return room.get();
        return nullptr;
    }

    std::vector<Room> rooms_;
    RoomIds ids_;
};
