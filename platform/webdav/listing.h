// How the responses of a listing become the entries of its folder.
#pragma once

#include "address.h"
#include "multistatus.h"
#include "webdav.h"

namespace webdav::detail
{
// The folder's address with a trailing "/", against which the answer's references are
// read; none for an address the client does not speak to.
std::optional<Address> FolderAddress(const std::string& address);
// The responses that name something directly inside `folder`, as entries.
std::vector<Entry> ChildEntries(const Address& folder, const std::vector<Response>& responses);
} // namespace webdav::detail
