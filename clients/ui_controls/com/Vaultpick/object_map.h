// The object map of Vaultpick: its seven creatable classes in map order.
#pragma once

#include "com/module.h"

inline constexpr GUID LIBID_Vaultpick = com::Guid("{575ABC6E-2936-44B0-BE57-3FAA5DE0FFF0}");

// The map, ended by a row without class id.
com::ObjectMapRow* VaultpickObjectMap();
