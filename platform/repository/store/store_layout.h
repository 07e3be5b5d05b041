// Where the embedded store keeps what in its folder (inside the store only).
#pragma once

namespace repository
{

inline constexpr const char* databaseName = "repository.sqlite";
inline constexpr const char* filesFolder = "files";
inline constexpr const char* incomingFolder = "incoming";

} // namespace repository
