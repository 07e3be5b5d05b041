#include "com/dispatch.h"

#include "com/error_info.h"
#include "com/ptr.h"
#include "com/safearray.h"
#include "com/variant_reference.h"

#include <cstring>
#include <memory>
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

// EXCEPINFO from the error information the member left (taken before anything else ran).
void fillException(EXCEPINFO* exception, HRESULT hr, IErrorInfo* info)
{
    *exception = EXCEPINFO{};
    exception->scode = hr;
    if (!info)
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

// A by-reference argument as the member sees it: storage of the call's own, holding a copy of
// the caller's value for an in-out parameter and nothing for an out-only one. The caller's
// storage takes what the member wrote only when the member succeeded, its old content released
// then, once; a failed member leaves the caller's argument exactly as it was, whatever it wrote.
class ByReference
{
  public:
    ByReference() { VariantInit(&held_); }
    ByReference(const ByReference&) = delete;
    ByReference& operator=(const ByReference&) = delete;
    ~ByReference() { discard(); }

    // Lends storage for the caller's `reference` (VT_BYREF | `type`, checked by the caller)
    // and points `target` at it.
    HRESULT lend(const VARIANT& reference, VARTYPE type, bool in, VARIANT& target)
    {
        const size_t size = sizeOf(type);
        if (type != VT_VARIANT && size == 0)
            return DISP_E_BADVARTYPE;
        if (in) {
            if (const HRESULT hr = VariantCopy(&held_, callersValue(reference, type)); FAILED(hr))
                return hr;
        } else if (type != VT_VARIANT) {
            held_.vt = type;
        }
        caller_ = reference.byref;
        type_ = type;
        target.vt = VARTYPE(VT_BYREF | type);
        target.byref = value(held_, type);
        return S_OK;
    }

    // The member succeeded: its value replaces the caller's, whose old content is handed to
    // `old` for the caller to release last, once every by-reference argument holds its new
    // value: an old object's Release may free or refill the storage that held it, or another.
    void commit(VARIANT& old)
    {
        if (!caller_)
            return;
        if (type_ == VT_VARIANT) {
            VARIANT* callers = static_cast<VARIANT*>(caller_);
            old = *callers;
            *callers = held_;
        } else {
            if (type_ != VT_DECIMAL) {
                old.vt = type_;
                std::memcpy(value(old, type_), caller_, sizeOf(type_));
            }
            std::memcpy(caller_, value(held_, type_), sizeOf(type_));
        }
        VariantInit(&held_);
        caller_ = nullptr;
    }

    // Releases whatever the member left in the storage of the call's own.
    void discard()
    {
        if (type_ == VT_DECIMAL)
            VariantInit(&held_);
        VariantClear(&held_);
        caller_ = nullptr;
    }

  private:
    // Bytes of a value of `type` as the caller's storage holds it; 0 for one no parameter takes.
    static size_t sizeOf(VARTYPE type)
    {
        if (type & VT_ARRAY)
            return sizeof(SAFEARRAY*);
        switch (type) {
        case VT_BSTR:
        case VT_UNKNOWN:
        case VT_DISPATCH:
            return sizeof(void*);
        case VT_DECIMAL:
            return sizeof(DECIMAL);
        default:
            return PlainElementSize(type);
        }
    }
    static void* value(VARIANT& v, VARTYPE type)
    {
        // A decimal fills the whole VARIANT.
        if (type == VT_VARIANT || type == VT_DECIMAL)
            return &v;
        return &v.llVal;
    }
    // The caller's value seen as a VARIANT (not owned: copied before use).
    const VARIANT* callersValue(const VARIANT& reference, VARTYPE type)
    {
        if (type == VT_VARIANT)
            return reference.pvarVal;
        VariantInit(&view_);
        std::memcpy(value(view_, type), reference.byref, sizeOf(type));
        view_.vt = type;
        return &view_;
    }

    VARIANT held_;
    VARIANT view_{};
    void* caller_ = nullptr;
    VARTYPE type_ = VT_EMPTY;
};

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
    // Storage of the call's own for each by-reference parameter (see ByReference).
    std::unique_ptr<ByReference[]> references(new ByReference[visible]);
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
            if (source->vt != (VT_BYREF | p.type) || !source->byref)
                return mismatch(DISP_E_TYPEMISMATCH);
            if (const HRESULT hr = references[k].lend(*source, p.type, p.flags & In, target); FAILED(hr))
                return mismatch(hr);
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
    // The member's error information is taken before anything of a client's can run: releasing a
    // converted argument or what a failed member wrote may set or clear the thread's error.
    CComPtr<IErrorInfo> error;
    if (FAILED(hr))
        GetErrorInfo(0, &error);
    release();
    std::vector<VARIANT> replaced(visible);
    for (size_t k = 0; k < visible; ++k) {
        VariantInit(&replaced[k]);
        if (FAILED(hr))
            references[k].discard();
        else
            references[k].commit(replaced[k]);
    }
    for (VARIANT& old : replaced)
        VariantClear(&old);
    if (FAILED(hr)) {
        if (hasRetval && resultType != VT_VARIANT)
            value.vt = resultType;
        VariantClear(&value);
        if (!exception) {
            SetErrorInfo(0, error.get());
            return hr;
        }
        fillException(exception, hr, error.get());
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
