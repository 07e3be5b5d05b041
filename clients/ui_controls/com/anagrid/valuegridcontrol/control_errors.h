// How the value-grid control refuses a call: the HRESULT of the interface facility with
// the string's id as code (533 "The control is busy." gives 0x80040215), the string as
// description ("Unknown Error" when it is missing) and the control's ProgID as source.
#pragma once

#include "com/types.h"

namespace valuegridcontrol
{

constexpr HRESULT ControlErrorOf(UINT stringId)
{
    return HRESULT(0x80040000u + stringId);
}
// Sets the thread's error information and returns the HRESULT.
HRESULT ReportControlError(UINT stringId);

} // namespace valuegridcontrol
