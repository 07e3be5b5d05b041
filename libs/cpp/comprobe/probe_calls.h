// What the probe prints and how it calls members by dispatch id, shared by its plain and
// its host mode.
#pragma once

#include "com/interfaces.h"

#include <string>
#include <vector>

namespace probe
{
// A result's name and number, e.g. "E_FAIL (0x80004005)".
std::string describeHResult(HRESULT hr);
// Prints a failure with the thread's error information; returns 1.
int fail(const char* what, HRESULT hr);
bool isInteger(const std::string& text);
// One call: verb (call, get, put), member (dispid or name) and arguments; prints the result.
// 0 on success.
int callMember(IDispatch* dispatch, const std::vector<std::string>& args);
// A value as the probe prints it.
std::string describeValue(const VARIANT& value);
} // namespace probe
