// What every object of one logon shares: the store, who is logged on and the session's
// settings. Calls into the store go one at a time, whatever thread makes them.
#pragma once

#include "repository/store/repository_store.h"

#include "com/types.h"

#include <memory>
#include <mutex>

namespace repository
{

class Connection
{
  public:
    Connection(std::unique_ptr<RepositoryStore> store, Principal who, LCID locale)
        : store_(std::move(store)), who_(std::move(who)), locale_(locale)
    {
    }
    const Principal& Who() const { return who_; }
    LCID Locale() const { return locale_; }

    template <class F> auto Run(F&& work)
    {
        std::lock_guard guard(lock_);
        return work(*store_);
    }

  private:
    std::unique_ptr<RepositoryStore> store_;
    Principal who_;
    LCID locale_;
    std::mutex lock_;
};

} // namespace repository
