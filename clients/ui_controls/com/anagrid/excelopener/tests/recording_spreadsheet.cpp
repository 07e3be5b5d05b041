/*
 * Builds dispatch objects that act as a spreadsheet application for tests. Each Recorder has a
 * name, and every Invoke appends "Name.kind id(arguments)" to the shared SpreadsheetScript. The
 * script decides the answer: a recorded call listed in failures fails with its code, ChildOf names
 * the object to return, and a fresh Recorder with that name is handed back unless the call is
 * listed in nothing. The Factory makes an "Application" Recorder for each CreateInstance, so a
 * client's chain of calls from the application down to sheets and ranges lands in calls in order.
 * Every object keeps a reference to the script, so the script must outlive them.
 */
#include "recording_spreadsheet.h"

#include "com/object.h"
#include "com/utf.h"

namespace
{

// A missing optional argument shows as "-", a Boolean as True or False, and a text in quotes.
// Anything else goes through VariantChangeType to text, so VT_I4 3 gives "3", and "?" if that
// conversion fails.
std::string ArgumentText(const VARIANT& v)
{
    if (v.vt == VT_ERROR && v.scode == DISP_E_PARAMNOTFOUND)
        return "-";
    if (v.vt == VT_BOOL)
        return v.boolVal ? "True" : "False";
    if (v.vt == VT_BSTR)
        return "\"" + com::ToUtf8({v.bstrVal ? v.bstrVal : u"", SysStringLen(v.bstrVal)}) + "\"";
    CComVariant text;
    return SUCCEEDED(VariantChangeType(&text, &v, 0, VT_BSTR)) ? com::ToUtf8(text.bstrVal) : "?";
}

const char* KindOf(WORD flags)
{
    // The put bit is tested before get, so flags that carry both record as "put"; flags with
    // neither bit record as "call".
    if (flags & DISPATCH_PROPERTYPUT)
        return "put";
    if (flags & DISPATCH_PROPERTYGET)
        return "get";
    return "call";
}

class Recorder : public com::ObjectRoot, public IDispatch
{
  public:
    Recorder(SpreadsheetScript& script, std::string name) : script_(script), name_(std::move(name)) {}
    void* FindInterface(REFIID iid) { return com::FindIn<Recorder, IDispatch>(this, iid); }

    // Reports no type information and resolves no names, so callers must invoke by dispatch id.
    HRESULT GetTypeInfoCount(UINT* count) override { return *count = 0, S_OK; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* exception, UINT*) override
    {
        std::string arguments;
        // rgvarg holds the arguments last first, so counting down from cArgs lists them left to
        // right; a method 181 on Workbooks with "a" and True records as Workbooks.call
        // 181("a",True).
        for (UINT i = params->cArgs; i > 0; --i)
            arguments += (arguments.empty() ? "" : ",") + ArgumentText(params->rgvarg[i - 1]);
        const std::string call =
            name_ + "." + KindOf(flags) + " " + std::to_string(id) + "(" + arguments + ")";
        script_.calls.push_back(call);
        // The failure key must equal the recorded text exactly, kind and argument formatting
        // included.
        if (const auto failure = script_.failures.find(call); failure != script_.failures.end()) {
            if (exception) {
                *exception = EXCEPINFO{};
                exception->scode = failure->second;
            }
            return DISP_E_EXCEPTION;
        }
        // The result is emptied before the lookup, so every later return leaves it empty unless an
        // object is set.
        if (result)
            VariantInit(result);
        const std::string child = ChildOf(id, flags, params);
        if (child.empty())
            return DISP_E_BADINDEX;
        // "-", a call listed in nothing, or no result pointer all give S_OK with an empty result;
        // Detach hands the new object's reference to the caller.
        if (child != "-" && result && !script_.nothing.count(call)) {
            result->vt = VT_DISPATCH;
            result->pdispVal = MakeRecordingObject(script_, child).Detach();
        }
        return S_OK;
    }

  private:
    // The object a call answers with: "-" for none, empty for a failed lookup.
    std::string ChildOf(DISPID id, WORD flags, DISPPARAMS* params) const
    {
        // A put carries neither get nor method, so it never answers with an object.
        if (!(flags & (DISPATCH_PROPERTYGET | DISPATCH_METHOD)))
            return "-";
        // Some ids answer only on a given object name; 485, 307, 197 and 241 answer on any object.
        if (name_ == "Application" && id == 572)
            return "Workbooks";
        if ((name_ == "Workbooks" || name_ == "Given") && id == 181)
            return "Workbook";
        if (id == 485)
            return "Sheets";
        if (id == 307)
            return "ActiveSheet";
        if (name_ == "Sheets" && id == 170) {
            // The sheet name is the first argument, which is last in rgvarg; a known name "Data"
            // answers with "Sheet[Data]", and an unknown one with empty text.
            const std::string wanted = com::ToUtf8(params->rgvarg[params->cArgs - 1].bstrVal);
            return script_.sheets.count(wanted) ? "Sheet[" + wanted + "]" : "";
        }
        if (name_ == "Sheets" && id == 181)
            return "NewSheet";
        if (id == 197)
            return "Range";
        if (id == 241)
            return "Columns";
        return "-";
    }

    SpreadsheetScript& script_;
    std::string name_;
};

class Factory : public com::ObjectRoot, public IClassFactory
{
  public:
    explicit Factory(SpreadsheetScript& script) : script_(script) {}
    void* FindInterface(REFIID iid) { return com::FindIn<Factory, IClassFactory>(this, iid); }
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override
    {
        // Aggregation is refused.
        if (outer)
            return CLASS_E_NOAGGREGATION;
        return MakeRecordingObject(script_, "Application")->QueryInterface(iid, object);
    }
    HRESULT LockServer(BOOL) override { return S_OK; }

  private:
    SpreadsheetScript& script_;
};

// A new object holding one reference.
template <class T> CComPtr<T> Make(SpreadsheetScript& script, auto&&... arguments)
{
    com::Object<T>* object = nullptr;
    com::Object<T>::Make(&object, script, arguments...);
    return CComPtr<T>(object);
}

} // namespace

CComPtr<IDispatch> MakeRecordingObject(SpreadsheetScript& script, std::string name)
{
    return CComPtr<IDispatch>(Make<Recorder>(script, std::move(name)).get());
}

IClassFactory* MakeRecordingFactory(SpreadsheetScript& script)
{
    // Detach passes the factory's reference to the caller, who must release it.
    return Make<Factory>(script).Detach();
}
