// The object map of Anagrid: its nineteen creatable classes in map order.
#pragma once

#include "com/module.h"

inline constexpr GUID LIBID_Anagrid = com::Guid("{E3B6EC49-022D-4A9A-ADC0-686DDE54050E}");

// The map, ended by a row without class id.
com::ObjectMapRow* AnagridObjectMap();
