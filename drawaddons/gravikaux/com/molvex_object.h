// The COM objects of GRAVIKAUX: the split control (CMolvexCtrl behind _Dgravikaux, its events
// to connection-point sinks) and the property page, which has no settings.
#pragma once

#include "gravikaux_com.h"

// The member table of _Dgravikaux, for tests that check the dispatch ids.
const com::dispatch::InterfaceTable& DgravikauxTable();
// The object map's creators.
HRESULT CreateMolvexCtrl(IUnknown* outer, REFIID iid, void** object);
HRESULT CreateMolvexPropPage(IUnknown* outer, REFIID iid, void** object);
