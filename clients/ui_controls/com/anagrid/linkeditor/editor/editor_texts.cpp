/*
 * Loads the string with this id for the user's default locale, giving an empty text when loading
 * fails.
 */
#include "editor_texts.h"

#include "ruzo_zedu/lib/res_module.h"

#include "com/locale.h"

namespace linkeditor
{

CComBSTR EditorText(UINT id)
{
    CComBSTR text;
    BSTR loaded = nullptr;
    if (LoadStringToBSTR(LOCALE_USER_DEFAULT, id, &loaded))
        text.Attach(loaded);
    return text;
}

} // namespace linkeditor
