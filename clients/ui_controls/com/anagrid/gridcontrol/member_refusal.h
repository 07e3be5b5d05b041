// How the grid control's members refuse an argument: every refusal goes through here, so a
// client always reads a sentence of its own that names the argument, with the grid control
// as the error's source, never a bare error code.
#pragma once

#include "com/types.h"
#include "com/variant.h"

#include <string>

namespace gridengine
{
class CMergableGridManager;
}

namespace gridcontrol
{

// Sets the thread's error information to `sentence` and returns `hr` (E_INVALIDARG unless an
// index calls for DISP_E_BADINDEX).
HRESULT RefuseArgument(const std::u16string& sentence, HRESULT hr = E_INVALIDARG);

// A count outside the engine's limits ("rows", "columns"), refused with the range it must lie in.
HRESULT RefuseCount(const char16_t* what, int most);

// A cell the grid does not have, refused with the grid's size.
HRESULT RefuseCell(const gridengine::CMergableGridManager& grid, LONG row, LONG col);

// A column the grid does not have, refused with the grid's column count.
HRESULT RefuseColumn(const gridengine::CMergableGridManager& grid, LONG col);

// An optional argument of the wrong type, refused naming the argument and the kind it takes.
HRESULT RefuseOptional(const char16_t* name, const char16_t* kind, VARTYPE given);

// Optional arguments read as OptionalBool / OptionalLong do, a wrong type refused as above.
HRESULT OptionalBoolArgument(const char16_t* name, const VARIANT& value, bool defaultValue, bool* result);
HRESULT OptionalLongArgument(const char16_t* name, const VARIANT& value, LONG defaultValue, LONG* result);

// A number as text, for the sentences.
std::u16string NumberText(int64_t number);

} // namespace gridcontrol
