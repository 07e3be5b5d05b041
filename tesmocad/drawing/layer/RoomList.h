// The rooms of a layer in the order they came, found by their polygon's entity id at the cost of
// one room, however many the layer holds: a room picked, deleted or divided on a plan of a
// hundred thousand rooms is not looked for through all of them. Ids compare with blanks trimmed
// at both ends; where several rooms share an id (a drawing given up keeps an empty one), the
// first in order is the one found.
#pragma once

#include "plan/clsLocale.h"

#include <QHash>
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
        Key& key = keys_[idOf(*room)];
        if (key.count++ == 0)
            key.first = room.get();
        rooms_.push_back(std::move(room));
    }

    // Room for n rooms in all: a list read whole is indexed without growing its index again
    // and again.
    void reserve(size_t n)
    {
        rooms_.reserve(n);
        keys_.reserve(static_cast<qsizetype>(n));
    }

    // Adds the room unless one with exactly its id, blanks and all, is held already: a room
    // written twice. False when it was held.
    bool addFirst(Room room)
    {
        Key& key = keys_[idOf(*room)];
        const auto same = [&](const Room& held) { return held->IDGrafico == room->IDGrafico; };
        if (key.count > 0 && (key.first->IDGrafico == room->IDGrafico ||
                              (key.count > 1 && std::any_of(rooms_.begin(), rooms_.end(), same))))
            return false;
        if (key.count++ == 0)
            key.first = room.get();
        rooms_.push_back(std::move(room));
        return true;
    }

    // Removes the room; gives the place after it.
    const_iterator erase(const_iterator at)
    {
        const clsLocale* gone = at->get();
        const QString id = idOf(*gone);
        const auto next = rooms_.erase(at);
        const auto key = keys_.find(id);
        if (key != keys_.end() && --key->count == 0)
            keys_.erase(key);
        else if (key != keys_.end() && key->first == gone)
            key->first = firstWith(id);
        return next;
    }

    void swap(RoomList& other) noexcept
    {
        rooms_.swap(other.rooms_);
        keys_.swap(other.keys_);
    }

    // The first room whose id is `id`, both trimmed; end() when none is.
    const_iterator find(const QString& id) const
    {
        const auto key = keys_.find(id.trimmed());
        if (key == keys_.end())
            return end();
        // Its place is looked for by the address alone: a pass over pointers side by side.
        return std::find_if(begin(), end(), [&](const Room& room) { return room.get() == key->first; });
    }

  private:
    static QString idOf(const clsLocale& room) { return room.IDGrafico.trimmed(); }
    const clsLocale* firstWith(const QString& id) const
    {
        for (const Room& room : rooms_)
            if (idOf(*room) == id)
                return room.get();
        return nullptr;
    }

    struct Key {
        const clsLocale* first = nullptr; // the first room in order with the id
        int count = 0;                    // rooms with the id
    };
    std::vector<Room> rooms_;
    QHash<QString, Key> keys_; // by the id, trimmed
};
