// How the repository store reports a failure: a kind the COM layer turns into its HRESULT
// and a message for people. Messages never hold a password.
#pragma once

#include <stdexcept>
#include <string>

namespace repository
{

enum class Failure {
    InvalidArgument, // a query, name or id that is not allowed
    NotFound,        // no such object, file or user folder
    AccessDenied,    // the logged-on user lacks the right
    NameExists,      // a sibling of that name (ignoring case) exists
    LogonFailed,     // unknown user or wrong password, told apart by nothing
    Io,              // the disk or the database failed
    DiskFull,        // the disk (or the process's file size limit) has no room for what is written
};

class StoreError : public std::runtime_error
{
  public:
    StoreError(Failure failure, const std::string& message) : std::runtime_error(message), failure_(failure)
    {
    }
    Failure failure() const { return failure_; }

  private:
    Failure failure_;
};

} // namespace repository
