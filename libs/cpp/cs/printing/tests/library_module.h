// The process's library module for the printing tests, and a scope without it: a program
// that uses the library's classes without having set up its module keeps no thread error.
#pragma once

namespace printing_test
{
class WithoutModule
{
  public:
    WithoutModule();
    ~WithoutModule();
    WithoutModule(const WithoutModule&) = delete;
    WithoutModule& operator=(const WithoutModule&) = delete;
};
} // namespace printing_test
