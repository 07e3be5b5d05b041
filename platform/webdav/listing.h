// How the responses of a listing become the entries of its folder.
#pragma once

#include "address.h"
#include "multistatus.h"
#include "webdav.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace webdav::detail
{
// The folder's address with a trailing "/", against which the answer's references are
// read; none for an address the client does not speak to.
std::optional<Address> FolderAddress(const std::string& address);

// Picks, response by response, what names something directly inside one folder.
class FolderChildren
{
  public:
    explicit FolderChildren(Address folder);
    // The response as an entry of the folder; none for the folder itself, anything outside
    // it or below a child, a name that is no name ("", ".", "..", a "/" inside), a response
    // not found or not intact, and an href with a query or fragment (which would name
    // another document than the one listed).
    std::optional<Entry> EntryOf(const Response& response) const;

  private:
    std::optional<std::string> fastAddress(std::string_view href) const;

    Address folder_;
    std::vector<std::string> segments_;
    std::string origin_; // the folder's address up to its path
};

// A getcontentlength value: decimal digits, with white space around them at most, that
// fit a file's size (below 2^63); none for anything else.
std::optional<uint64_t> ContentLength(std::string_view text);
} // namespace webdav::detail
