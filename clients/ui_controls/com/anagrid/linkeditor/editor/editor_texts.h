#pragma once
// The link editor's texts, from the string table of the library's resources (the user's
// language when a satellite has it).
#include "com/ptr.h"

namespace linkeditor
{

inline constexpr UINT IDS_REMOVE_TABLE_UNDO = 401;   // "Remove Table."
inline constexpr UINT IDS_MODEL_NOT_INSTALLED = 450; // "Model not installed."
inline constexpr UINT IDS_LINK_CYCLE = 451;          // "Link cycle will be created."
inline constexpr UINT IDS_EDITOR_CAPTION = 502;      // the caption of the editor's message boxes
inline constexpr UINT IDS_LOCATE_TABLE = 520;        // "Locate Table", the dialog's title
inline constexpr UINT IDS_LOCATE_TABLE_DONE = 521;   // "Done", the dialog's button

// The string, or an empty text when the resources have none.
CComBSTR EditorText(UINT id);

} // namespace linkeditor
