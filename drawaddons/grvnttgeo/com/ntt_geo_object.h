// The automation class of grvNttGeo: IgrvNttGeo over the transforms of grvnttgeo.h. It keeps
// no state; each instance holds the module's lock while it lives.
#pragma once

#include "grvnttgeo_com.h"

// The member table of IgrvNttGeo, for tests that check the dispatch ids.
const com::dispatch::InterfaceTable& IgrvNttGeoTable();
// The object map's creator of the class.
HRESULT CreateNttGeo(IUnknown* outer, REFIID iid, void** object);
