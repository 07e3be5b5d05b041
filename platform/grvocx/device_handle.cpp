/*
 * Keeps two tables, one for engines and one for plot outputs, each a function-local static. An
 * object's first attach gets the next number counting from 1, and a later attach of the same
 * object returns that number again. Detaching removes the entry, and a lookup answers null for a
 * number it does not hold.
 */
#include "grvocx/device_handle.h"

#include "grvocx/plot_output.h"

#include <map>

namespace grvocx
{

namespace
{
template <class T> struct HandleTable {
    std::map<int32_t, T*> items;
    int32_t next = 1;

    // The scan makes repeated attaches of one object return one number.
    int32_t attach(T& item)
    {
        for (const auto& [handle, i] : items)
            if (i == &item)
                return handle;
        items[next] = &item;
        // next only grows, so a number is never handed out twice, even to an object attached
        // again.
        return next++;
    }
    void detach(const T& item)
    {
        std::erase_if(items, [&](const auto& e) { return e.second == &item; });
    }
    T* find(int32_t handle) const
    {
        auto it = items.find(handle);
        return it == items.end() ? nullptr : it->second;
    }
};

HandleTable<Grvocx>& engines()
{
    static HandleTable<Grvocx> t;
    return t;
}
HandleTable<PlotOutput>& outputs()
{
    static HandleTable<PlotOutput> t;
    return t;
}
} // namespace

int32_t attachDevice(Grvocx& engine)
{
    return engines().attach(engine);
}
void detachDevice(const Grvocx& engine)
{
    engines().detach(engine);
}
Grvocx* deviceFromHandle(int32_t handle)
{
    return engines().find(handle);
}

int32_t registerOutput(PlotOutput& output)
{
    return outputs().attach(output);
}
void unregisterOutput(int32_t handle)
{
    // A number the table does not hold is ignored.
    if (PlotOutput* o = outputs().find(handle))
        outputs().detach(*o);
}
PlotOutput* outputFromHandle(int32_t handle)
{
    return outputs().find(handle);
}

} // namespace grvocx
