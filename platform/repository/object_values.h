// Reading the values clients pass: indexes, object numbers, paths and file sources.
#pragma once

#include "repository/connection.h"

#include "com/interfaces.h"

#include <filesystem>
#include <optional>
#include <string>

namespace repository
{

// The value a by-reference variant points at (one level), else the variant itself.
const VARIANT& Followed(const VARIANT& value);
// A number as a signed 32-bit value; none for anything else.
std::optional<LONG> NumberOf(const VARIANT& value);
// A path given as text; throws InvalidArgument for anything else.
std::filesystem::path PathOf(const VARIANT& value);
// A path or a byte array, taken into the store now.
std::shared_ptr<StagedFile> StageSource(Connection& connection, const VARIANT& source);
std::string Utf8(BSTR text);

} // namespace repository
