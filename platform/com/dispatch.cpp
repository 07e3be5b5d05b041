#include "com/dispatch.h"

#include "com/error_info.h"
#include "com/ptr.h"
#include "com/safearray.h"
#include "com/variant_reference.h"

#include <vector>

namespace com::dispatch
{

namespace
{

bool sameName(const char16_t* a, const char16_t* b)
{
    if (!a || !b)
        return false;
    for (; *a && *b; ++a, ++b) {
        char16_t x = *a, y = *b;
        if (x >= u'A' && x <= u'Z')
            x = char16_t(x - u'A' + u'a');
        if (y >= u'A' && y <= u'Z')
            y = char16_t(y - u'A' + u'a');
        if (x != y)
            return false;
    }
    return *a == *b;
}

const Member* findMember(const InterfaceTable& table, DISPID id, WORD flags)
{
    const Member* fallback = nullptr;
    for (const Member& m : table.members) {
        if (m.id != id)
            continue;
        if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
            if (m.kind == PropPut && (flags & DISPATCH_PROPERTYPUT))
                return &m;
            if (m.kind == PropPutRef && (flags & DISPATCH_PROPERTYPUTREF))
                fallback = fallback ? fallback : &m;
            continue;
        }
        if ((m.kind == Method && (flags & DISPATCH_METHOD)) ||
            (m.kind == PropGet && (flags & DISPATCH_PROPERTYGET))) {
            // A property read with the method flag also set is the usual late-bound call.
            if (m.kind == PropGet && (flags & DISPATCH_PROPERTYGET))
                return &m;
            fallback = fallback ? fallback : &m;
        }
    }
    return fallback;
}

void fillException(EXCEPINFO* exception, HRESULT hr)
{
    *exception = EXCEPINFO{};
    exception->scode = hr;
    CComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, &info) != S_OK || !info)
        return;
    info->GetSource(&exception->bstrSource);
    info->GetDescription(&exception->bstrDescription);
    info->GetHelpFile(&exception->bstrHelpFile);
    info->GetHelpContext(&exception->dwHelpContext);
}

bool isMissing(const VARIANT* v)
{
    return !v || (v->vt == VT_ERROR && v->scode == DISP_E_PARAMNOTFOUND);
}

// What a failed call left in an out-only argument is freed and cleared: the caller of a
// failed call owns nothing it was handed.
void freeOutArgument(VARIANT& argument)
{
    if (!(argument.vt & VT_BYREF) || !argument.byref)
        return;
    switch (argument.vt & ~VT_BYREF) {
    case VT_BSTR:
        SysFreeString(*argument.pbstrVal);
        *argument.pbstrVal = nullptr;
        break;
    case VT_UNKNOWN:
    case VT_DISPATCH:
        if (IUnknown*& object = *argument.ppunkVal) {
            object->Release();
            object = nullptr;
        }
        break;
    case VT_VARIANT:
        VariantClear(argument.pvarVal);
        break;
    default:
        break;
    }
}

} // namespace

HRESULT GetIDsOfNames(const InterfaceTable& table, LPOLESTR* names, UINT count, DISPID* ids)
{
    if (!names || !ids || count == 0)
        return E_INVALIDARG;
    for (UINT i = 0; i < count; ++i)
        ids[i] = DISPID_UNKNOWN;
    const Member* member = nullptr;
    for (const Member& m : table.members)
        if (sameName(m.name, names[0])) {
            member = &m;
            break;
        }
    if (!member)
        return DISP_E_UNKNOWNNAME;
    ids[0] = member->id;
    HRESULT hr = S_OK;
    for (UINT i = 1; i < count; ++i) {
        for (size_t k = 0; k < member->params.size(); ++k)
            if (sameName(member->params[k].name, names[i]))
                ids[i] = DISPID(k);
        if (ids[i] == DISPID_UNKNOWN)
            hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

HRESULT CheckArguments(const DISPPARAMS& params, UINT* argumentError)
{
    if ((params.cArgs != 0 && !params.rgvarg) || params.cNamedArgs > params.cArgs)
        return E_INVALIDARG;
    for (UINT i = 0; i < params.cArgs; ++i)
        if (const HRESULT hr = com::CheckVariantArray(params.rgvarg[i]); FAILED(hr)) {
            if (argumentError)
                *argumentError = i;
            return hr;
        }
    return S_OK;
}

HRESULT Invoke(const InterfaceTable& table, void* self, DISPID id, WORD flags, DISPPARAMS* params,
               VARIANT* result, EXCEPINFO* exception, UINT* argumentError)
{
    if (!params)
        return E_INVALIDARG;
    if (result)
        VariantInit(result);
    // Before any argument is converted, copied or handed to the member.
    if (const HRESULT hr = CheckArguments(*params, argumentError); FAILED(hr))
        return hr;
    const Member* member = findMember(table, id, flags);
    if (!member)
        return DISP_E_MEMBERNOTFOUND;
    const bool put = member->kind == PropPut || member->kind == PropPutRef;
    const size_t total = member->params.size();
    const bool hasRetval = total > 0 && (member->params[total - 1].flags & Retval);
    const size_t visible = hasRetval ? total - 1 : total;
    if (params->cArgs > visible)
        return DISP_E_BADPARAMCOUNT;
    if (params->cNamedArgs > params->cArgs)
        return E_INVALIDARG;

    // Which argument of rgvarg fills each declared parameter.
    std::vector<const VARIANT*> slots(visible, nullptr);
    std::vector<UINT> slotIndex(visible, 0);
    const UINT positional = params->cArgs - params->cNamedArgs;
    for (UINT k = 0; k < positional; ++k) {
        slots[k] = &params->rgvarg[params->cArgs - 1 - k];
        slotIndex[k] = params->cArgs - 1 - k;
    }
    for (UINT i = 0; i < params->cNamedArgs; ++i) {
        const DISPID named = params->rgdispidNamedArgs ? params->rgdispidNamedArgs[i] : DISPID_UNKNOWN;
        const DISPID position = named == DISPID_PROPERTYPUT && put ? DISPID(visible) - 1 : named;
        if (position < 0 || size_t(position) >= visible || slots[size_t(position)]) {
            if (argumentError)
                *argumentError = i;
            return DISP_E_PARAMNOTFOUND;
        }
        slots[size_t(position)] = &params->rgvarg[i];
        slotIndex[size_t(position)] = i;
    }

    // One VARIANT per declared parameter, in declared order; conversions are owned here.
    std::vector<VARIANT> arguments(total);
    std::vector<bool> owned(total, false);
    for (VARIANT& v : arguments)
        VariantInit(&v);
    auto release = [&] {
        for (size_t k = 0; k < total; ++k)
            if (owned[k])
                VariantClear(&arguments[k]);
    };
    VARIANT value{};
    VariantInit(&value);
    for (size_t k = 0; k < visible; ++k) {
        const Param& p = member->params[k];
        const VARIANT* source = slots[k];
        VARIANT& target = arguments[k];
        auto mismatch = [&](HRESULT hr) {
            if (argumentError && source)
                *argumentError = slotIndex[k];
            release();
            return hr;
        };
        if (isMissing(source)) {
            if (!(p.flags & Optional))
                return mismatch(DISP_E_PARAMNOTOPTIONAL);
            if (p.flags & Out) {
                // A missing out-parameter arrives without a reference: nothing to write to.
                target.vt = VT_EMPTY;
                continue;
            }
            if (p.type == VT_VARIANT) {
                target.vt = VT_ERROR;
                target.scode = DISP_E_PARAMNOTFOUND;
            } else {
                VARIANT empty;
                VariantInit(&empty);
                if (FAILED(VariantChangeType(&target, &empty, 0, p.type)))
                    return mismatch(DISP_E_PARAMNOTOPTIONAL);
                owned[k] = true;
            }
            continue;
        }
        if (p.flags & Out) {
            // By-reference parameters need the caller's storage of the declared type.
            if (source->vt == (VT_BYREF | p.type) && source->byref) {
                target.vt = source->vt;
                target.byref = source->byref;
            } else if (p.type == VT_VARIANT && source->vt == (VT_BYREF | VT_VARIANT)) {
                target.vt = source->vt;
                target.byref = source->pvarVal;
            } else {
                return mismatch(DISP_E_TYPEMISMATCH);
            }
            continue;
        }
        if (p.type == VT_VARIANT) {
            // One level of reference is followed; a reference to a reference is refused.
            const VARIANT* referenced = com::FollowVariantReference(source);
            if (!referenced && source->pvarVal)
                return mismatch(E_INVALIDARG);
            target = referenced ? *referenced : *source;
            continue;
        }
        if (const HRESULT hr = VariantChangeType(&target, source, 0, p.type); FAILED(hr))
            return mismatch(hr == DISP_E_OVERFLOW || hr == E_INVALIDARG ? hr : DISP_E_TYPEMISMATCH);
        owned[k] = true;
    }
    const VARTYPE resultType = hasRetval ? member->params[total - 1].type : VARTYPE(VT_EMPTY);
    if (hasRetval) {
        arguments[total - 1].vt = VT_BYREF | resultType;
        arguments[total - 1].byref =
            resultType == VT_VARIANT ? static_cast<void*>(&value) : static_cast<void*>(&value.llVal);
    }

    HRESULT hr;
    try {
        hr = member->call(self, arguments.data());
    } catch (...) {
        hr = E_UNEXPECTED;
    }
    release();
    if (FAILED(hr)) {
        for (size_t k = 0; k < visible; ++k)
            if ((member->params[k].flags & Out) && !(member->params[k].flags & In))
                freeOutArgument(arguments[k]);
        if (hasRetval && resultType != VT_VARIANT)
            value.vt = resultType;
        VariantClear(&value);
        if (!exception)
            return hr;
        fillException(exception, hr);
        return DISP_E_EXCEPTION;
    }
    if (hasRetval && resultType != VT_VARIANT)
        value.vt = resultType;
    if (result)
        *result = value;
    else
        VariantClear(&value);
    return hr;
}

} // namespace com::dispatch
