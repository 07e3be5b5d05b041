/*
 * Turns result codes into readable text, prints failures, and performs one scripted dispatch call.
 * callMember gets a dispid from a number or by asking the object for the name. It then turns the
 * script's words into variants in reverse order, picks the invoke flags from the verb, and prints
 * the result as text. describeValue formats single values, such as event arguments, the same way.
 */
#include "probe_calls.h"

#include "com/error_info.h"
#include "com/ptr.h"

#include <cstdio>
#include <cstdlib>

namespace probe
{

// A code in the table gives its name followed by the hex in brackets; any other code gives only
// the hex string.
std::string describeHResult(HRESULT hr)
{
    struct Name {
        HRESULT hr;
        const char* text;
    };
    static const Name names[] = {{S_OK, "S_OK"},
                                 {S_FALSE, "S_FALSE"},
                                 {E_NOINTERFACE, "E_NOINTERFACE"},
                                 {E_POINTER, "E_POINTER"},
                                 {E_FAIL, "E_FAIL"},
                                 {E_UNEXPECTED, "E_UNEXPECTED"},
                                 {E_INVALIDARG, "E_INVALIDARG"},
                                 {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
                                 {CLASS_E_NOAGGREGATION, "CLASS_E_NOAGGREGATION"},
                                 {CLASS_E_CLASSNOTAVAILABLE, "CLASS_E_CLASSNOTAVAILABLE"},
                                 {REGDB_E_CLASSNOTREG, "REGDB_E_CLASSNOTREG"},
                                 {CO_E_CLASSSTRING, "CO_E_CLASSSTRING"},
                                 {DISP_E_MEMBERNOTFOUND, "DISP_E_MEMBERNOTFOUND"},
                                 {DISP_E_UNKNOWNNAME, "DISP_E_UNKNOWNNAME"},
                                 {DISP_E_TYPEMISMATCH, "DISP_E_TYPEMISMATCH"},
                                 {DISP_E_BADPARAMCOUNT, "DISP_E_BADPARAMCOUNT"},
                                 {DISP_E_PARAMNOTOPTIONAL, "DISP_E_PARAMNOTOPTIONAL"},
                                 {DISP_E_EXCEPTION, "DISP_E_EXCEPTION"}};
    char text[64];
    // The cast to unsigned makes failure codes, which are negative as HRESULTs, print as eight hex
    // digits instead of a signed number.
    std::snprintf(text, sizeof text, "0x%08X", unsigned(hr));
    for (const Name& n : names)
        if (n.hr == hr)
            return std::string(n.text) + " (" + text + ")";
    return text;
}

// Prints a failure with the thread's error information.
int fail(const char* what, HRESULT hr)
{
    std::printf("%s: %s\n", what, describeHResult(hr).c_str());
    CComPtr<IErrorInfo> info;
    // GetErrorInfo answers S_FALSE when the thread has no error object, and it clears the one it
    // hands out, so a later failure does not print the same description again.
    if (GetErrorInfo(0, &info) == S_OK && info) {
        CComBSTR source, description;
        info->GetSource(&source);
        info->GetDescription(&description);
        std::printf("source: %s\ndescription: %s\n", source.utf8().c_str(), description.utf8().c_str());
    }
    return 1;
}

bool isInteger(const std::string& text)
{
    // Needed because strtoll on "" leaves end at the terminator, which would otherwise count as a
    // valid zero.
    if (text.empty())
        return false;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // The whole text must be consumed and fit in 32 bits: "12" passes, "12a" stops at 'a', and
    // "3000000000" is out of range.
    return *end == 0 && value >= INT32_MIN && value <= INT32_MAX;
}

// One call: verb, member and arguments.
int callMember(IDispatch* dispatch, const std::vector<std::string>& args)
{
    HRESULT hr = S_OK;
    int status = 0;
    DISPID id = 0;
    // Callers pass at least a verb and a member. The range check above makes atoi exact here.
    if (isInteger(args[1])) {
        id = DISPID(std::atoi(args[1].c_str()));
    } else {
        CComBSTR member{std::string_view(args[1])};
        LPOLESTR names[] = {member};
        // IID{} is the null interface id that GetIDsOfNames expects; one name is resolved with
        // locale 0.
        if (FAILED(hr = dispatch->GetIDsOfNames(IID{}, names, 1, 0, &id)))
            return fail("member", hr);
    }
    std::vector<CComVariant> values;
    // DISPPARAMS holds arguments last to first, so the script's arguments are walked backwards:
    // "call M a 5" gives values[0] = 5 (LONG) and values[1] = "a". "s:5" sends the text "5".
    for (size_t i = args.size(); i > 2; --i) {
        const std::string& a = args[i - 1];
        if (a.rfind("s:", 0) == 0)
            values.emplace_back(std::u16string_view(com::ToUtf16(a.substr(2))));
        else if (isInteger(a))
            values.emplace_back(LONG(std::atol(a.c_str())));
        else
            values.emplace_back(std::u16string_view(com::ToUtf16(a)));
    }
    std::vector<VARIANT> raw(values.begin(), values.end());
    DISPID putId = DISPID_PROPERTYPUT;
    // Any verb other than get or put is invoked as a method.
    const WORD flags = args[0] == "get"   ? DISPATCH_PROPERTYGET
                       : args[0] == "put" ? DISPATCH_PROPERTYPUT
                                          : DISPATCH_METHOD;
    // For put, the named argument DISPID_PROPERTYPUT marks rgvarg[0], which is the last script
    // argument, as the new value.
    DISPPARAMS params{raw.data(), flags == DISPATCH_PROPERTYPUT ? &putId : nullptr, UINT(raw.size()),
                      flags == DISPATCH_PROPERTYPUT ? 1u : 0u};
    CComVariant result;
    EXCEPINFO exception{};
    UINT argumentError = 0;
    hr = dispatch->Invoke(id, IID{}, 0, flags, &params, &result, &exception, &argumentError);
    if (hr == DISP_E_EXCEPTION) {
        std::printf("invoke: %s\nerror: %s\nsource: %s\ndescription: %s\n", describeHResult(hr).c_str(),
                    describeHResult(exception.scode).c_str(), CComBSTR(exception.bstrSource).utf8().c_str(),
                    CComBSTR(exception.bstrDescription).utf8().c_str());
        // The caller owns the EXCEPINFO strings, so they are freed once printed.
        SysFreeString(exception.bstrSource);
        SysFreeString(exception.bstrDescription);
        SysFreeString(exception.bstrHelpFile);
        status = 1;
    } else if (FAILED(hr)) {
        status = fail("invoke", hr);
    } else {
        CComVariant text;
        // VT_EMPTY means the member returned nothing. VARIANT_ALPHABOOL turns booleans into words
        // rather than -1 or 0, and a value that cannot become text also prints "(none)".
        if (result.vt != VT_EMPTY && SUCCEEDED(VariantChangeType(&text, &result, VARIANT_ALPHABOOL, VT_BSTR)))
            std::printf("result: %s\n", CComBSTR(text.bstrVal).utf8().c_str());
        else
            std::printf("result: (none)\n");
    }
    return status;
}

std::string describeValue(const VARIANT& value)
{
    const VARIANT* v = &value;
    // Only one level of by-reference variant is unwrapped; other by-reference types go to the
    // conversion as they are.
    if (v->vt == (VT_BYREF | VT_VARIANT) && v->pvarVal)
        v = v->pvarVal;
    if (v->vt == VT_EMPTY)
        return "(empty)";
    CComVariant text;
    if (SUCCEEDED(VariantChangeType(&text, v, VARIANT_ALPHABOOL, VT_BSTR)))
        return CComBSTR(text.bstrVal).utf8();
    char type[32];
    // A value that cannot become text is shown by its VARTYPE number, as "(type N)".
    std::snprintf(type, sizeof type, "(type %u)", unsigned(v->vt));
    return type;
}

} // namespace probe
