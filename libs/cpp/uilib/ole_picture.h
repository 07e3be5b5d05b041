#pragma once
// The picture object: an icon or bitmap handle of the device layer behind IPicture and
// IPictureDisp, which a page hands to the file dialog for its places-bar button.
#include "com/picture.h"

// Makes a picture of the described icon or bitmap (cbSizeofstruct must be
// sizeof(PICTDESC); PICTYPE_NONE makes an empty picture) and answers the interface asked
// for. With `own` the picture destroys its handle when it goes.
HRESULT OleCreatePictureIndirect(const PICTDESC* description, REFIID iid, BOOL own, void** object);
