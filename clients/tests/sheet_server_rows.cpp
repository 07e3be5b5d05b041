// Rows of the spreadsheet server's objects, whose arguments may be a client's objects that
// give their value when asked.
#include "module_rows.h"

#include "excelopener/sheetserver/sheet_objects.h"

#include "com/ptr.h"
#include "com/runtime.h"

#include <gtest/gtest.h>

namespace modulerows
{
namespace
{

// An object whose value, asked for by dispatch, is true.
class TrueClient : public clienttable::ObjectClient
{
  public:
    using ObjectClient::ObjectClient;
    // Records every call in the script before checking it, so refused calls are logged too. Any
    // member id other than DISPID_VALUE, or a null result, gets DISP_E_MEMBERNOTFOUND.
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*, UINT*) override
    {
        script_.Inside("Invoke");
        if (id != DISPID_VALUE || !result)
            return DISP_E_MEMBERNOTFOUND;
        // Clears the result before typing it, so no stale fields of the caller's variant remain.
        VariantInit(result);
        result->vt = VT_BOOL;
        result->boolVal = VARIANT_TRUE;
        return S_OK;
    }
};

CComPtr<IUnknown> Application(Clients&)
{
    // Creates the application from CLSID_SheetApplication and hands it back as IUnknown. The
    // clients table is not used.
    return CComPtr<IUnknown>(Made<IDispatch>(sheets::CLSID_SheetApplication).get());
}

DISPID IdOf(IDispatch* object, const char16_t* name)
{
    // Starts as DISPID_UNKNOWN, so that value is returned if the lookup writes nothing. A failed
    // lookup is recorded as a test failure.
    DISPID id = DISPID_UNKNOWN;
    // GetIDsOfNames takes a non-const array of names, though it only reads them.
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    EXPECT_EQ(object->GetIDsOfNames(GUID_NULL, names, 1, 0, &id), S_OK);
    return id;
}

// Puts Visible as `value`.
HRESULT PutVisible(IUnknown* object, VARIANT value)
{
    auto* application = As<IDispatch>(object);
    DISPID named = DISPID_PROPERTYPUT;
    // A property put needs exactly one named argument, DISPID_PROPERTYPUT: one argument and one
    // named id.
    DISPPARAMS params{&value, &named, 1, 1};
    return application->Invoke(IdOf(application, u"Visible"), GUID_NULL, 0, DISPATCH_PROPERTYPUT, &params,
                               nullptr, nullptr, nullptr);
}

// Wraps the object as VT_DISPATCH without adding a reference, so the variant only borrows it and
// must not be cleared.
VARIANT ValueOf(IDispatch* object)
{
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_DISPATCH;
    value.pdispVal = object;
    return value;
}

void ReshapeApplication(IUnknown* object, Clients&)
{
    VARIANT hidden;
    VariantInit(&hidden);
    hidden.vt = VT_BOOL;
    hidden.boolVal = VARIANT_FALSE;
    // The put's result is ignored.
    PutVisible(object, hidden);
}

} // namespace

std::vector<Row> SheetServerRows()
{
    // Both rows put Visible through Invoke. The first row's value is a client object whose value
    // is true. The second row's value is a plain client object.
    return {
        {"SheetServer",
         {"sheets::(anonymous namespace)::Application", "Invoke, a put of an object's value", Application,
          [](IUnknown* o, Clients& c, Kept&) { return PutVisible(o, ValueOf(c.Make<TrueClient>("value"))); },
          ReshapeApplication}},
        {"SheetServer",
         {"sheets::(anonymous namespace)::Application", "Invoke, a put of an object without a value",
          Application, [](IUnknown* o, Clients& c, Kept&) { return PutVisible(o, ValueOf(c.Object())); },
          ReshapeApplication}},
    };
}

} // namespace modulerows
