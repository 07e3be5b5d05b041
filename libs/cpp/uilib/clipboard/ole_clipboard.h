// The clipboard as data objects: what one component of this process puts there is handed
// back as the same object to any component that asks, while other programs see its
// HGLOBAL formats through the system clipboard (text as UTF-8, other formats under their
// registered names).
#pragma once

#include "com/data_transfer.h"

// Publishes every HGLOBAL format `data` offers for reading and keeps the object (one
// reference) until the clipboard is set again; null empties the clipboard and lets go of
// the object. The clipboard's failure when it cannot be opened, emptied or published.
extern "C" HRESULT OleSetClipboard(IDataObject* data);
// The caller owns a reference: the object set last in this process while the clipboard still
// holds what it published, else a snapshot of the clipboard's current formats (CF_TEXT and
// named formats, as HGLOBAL).
extern "C" HRESULT OleGetClipboard(IDataObject** data);
