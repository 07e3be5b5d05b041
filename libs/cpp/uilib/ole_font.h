#pragma once
// The font object: a font description kept as properties (IFont, IFontDisp) that lends a
// device-layer font handle made from them.
#include "com/font.h"

// Makes a font from the description (cbSizeofstruct must be sizeof(FONTDESC)) and answers
// the interface asked for.
HRESULT OleCreateFontIndirect(const FONTDESC* description, REFIID iid, void** object);
