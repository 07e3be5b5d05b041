// The program's windows are single instances created on first reference, as the windows
// of the original program were. They are released together, before the application
// object goes away (at the end of the program, and between tests).
#pragma once

#include "forms/form.h"

#include <map>
#include <memory>
#include <typeindex>

class Windows
{
  public:
    // The one instance of window F, created (not loaded) on first reference.
    template <class F> static F& Get()
    {
        auto& slot = registry()[std::type_index(typeid(F))];
        if (!slot)
            slot = std::make_unique<F>();
        return static_cast<F&>(*slot);
    }
    // The instance when it exists, nullptr otherwise; never creates it.
    template <class F> static F* Existing()
    {
        auto it = registry().find(std::type_index(typeid(F)));
        return it == registry().end() ? nullptr : static_cast<F*>(it->second.get());
    }
    static void ReleaseAll() { registry().clear(); }

  private:
    static std::map<std::type_index, std::unique_ptr<forms::Form>>& registry()
    {
        static std::map<std::type_index, std::unique_ptr<forms::Form>> windows;
        return windows;
    }
};
