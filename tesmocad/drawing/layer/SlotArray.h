// A fixed number of numbered slots (1 to Capacity) holding objects packed at the front:
// slots 1 to count() are occupied, every slot above is free. An add takes slot count() + 1,
// a removal shifts the later objects down by one, so the numbering of the objects that stay
// keeps their order. The layer keeps its units and networks in these.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

template <class T, int Capacity> class SlotArray
{
  public:
    static constexpr int capacity = Capacity;

    int16_t count() const { return static_cast<int16_t>(items_.size()); }
    bool full() const { return count() >= Capacity; }
    // First free slot, -1 when every slot is taken.
    int freeSlot() const { return full() ? -1 : count() + 1; }

    // The object in slot k (1 to count()); std::out_of_range for a free slot.
    T& at(int k) const
    {
        if (k < 1 || k > count())
            throw std::out_of_range("slot " + std::to_string(k) + " is free");
        return *items_[static_cast<size_t>(k - 1)];
    }
    // nullptr for a free slot or a number outside 1 to Capacity.
    T* get(int k) const
    {
        return k >= 1 && k <= count() ? items_[static_cast<size_t>(k - 1)].get() : nullptr;
    }

    // Puts the object into the first free slot and returns it; nullptr (the object is dropped)
    // when the array is full.
    T* add(std::unique_ptr<T> item)
    {
        if (full())
            return nullptr;
        items_.push_back(std::move(item));
        return items_.back().get();
    }
    // Frees slot k and moves every later object down one slot.
    void removeAt(int k)
    {
        if (k < 1 || k > count())
            return;
        items_.erase(items_.begin() + (k - 1));
    }
    // Frees the last occupied slot (an add that did not go through).
    void dropLast()
    {
        if (!items_.empty())
            items_.pop_back();
    }
    void reset() { items_.clear(); }
    void swap(SlotArray& other) noexcept { items_.swap(other.items_); }

    // First slot (1-based) whose object satisfies pred; 0 when none.
    template <class Pred> int find(Pred pred) const
    {
        for (size_t i = 0; i < items_.size(); ++i)
            if (pred(*items_[i]))
                return static_cast<int>(i) + 1;
        return 0;
    }

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

  private:
    std::vector<std::unique_ptr<T>> items_;
};
