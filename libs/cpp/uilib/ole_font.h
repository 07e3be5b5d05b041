#pragma once
// The font object: a font description kept as properties (IFont, IFontDisp) that lends a
// device-layer font handle made from them.
#include "com/font.h"

#include <QFont>

namespace uilib
{
class CallOut;
}

// Makes a font from the description (cbSizeofstruct must be sizeof(FONTDESC)) and answers
// the interface asked for.
HRESULT OleCreateFontIndirect(const FONTDESC* description, REFIID iid, void** object);

// The face a font object lends (IFont's handle), read once inside the caller's guard: the
// object may be a client's, whose code runs. A control keeps what this gives and draws with
// it, so that no paint calls the client. No font, or one that answers success with no
// interface or lends no handle, gives the application's font.
QFont FontOfDisp(const uilib::CallOut& call, IFontDisp* font);
