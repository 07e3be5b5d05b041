/*
 * Implements a field of the in-memory model. Callers set the name, description, heading text, type
 * and length through the put methods and read them back through the get methods. The long name,
 * formula form and display names are not stored; they are built from the stored texts each time
 * they are asked for. CopyOrCompare writes the stored values into another field through that
 * field's own interface. The attribute bag is made on the first get, replaced by a put, and both
 * calls run under Calling.
 */
#include "simple_field.h"

#include "simple_model.h"

#include "com/runtime.h"

namespace datadef
{

namespace
{
// A null BSTR gives an empty string. The length comes from SysStringLen, so embedded nulls are
// kept.
std::u16string textOf(BSTR text)
{
    return text ? std::u16string(text, SysStringLen(text)) : std::u16string();
}
} // namespace

HRESULT CreateSimpleField(IDispatch** object)
{
    return MakeObject<CSimpleField>(object);
}

// The deep flag is ignored. After a Compare step, or a failed LeafStep, nothing is written. Writes
// stop at the first failing put, and the puts already made stay in the target.
HRESULT CSimpleField::CopyOrCompare(IDispatch* other, bool, VARIANT_BOOL* equal, Step step)
{
    if (const HRESULT hr = LeafStep(other, equal, step); FAILED(hr) || step == Step::Compare)
        return hr;
    CComPtr<IQZXField> target;
    if (FAILED(other->QueryInterface(IQZXField::iid, target.out())))
        return E_INVALIDARG;
    // The BSTRs are built before the first put runs, so the target's code cannot change what is
    // being copied.
    const CComBSTR name(name_), description(description_), heading(headingText_);
    HRESULT hr = target->put_Name(name);
    if (SUCCEEDED(hr))
        hr = target->put_Description(description);
    if (SUCCEEDED(hr))
        hr = target->put_type(type_);
    if (SUCCEEDED(hr))
        hr = target->put_Length(length_);
    if (SUCCEEDED(hr))
        hr = target->put_HeadingText(heading);
    return hr;
}

HRESULT CSimpleField::get_Name(BSTR* name)
{
    return OutText(name_, name);
}
HRESULT CSimpleField::put_Name(BSTR name)
{
    name_ = textOf(name);
    return S_OK;
}
HRESULT CSimpleField::get_type(LONG* type)
{
    return OutValue(type_, type);
}
HRESULT CSimpleField::put_type(LONG type)
{
    type_ = type;
    return S_OK;
}
HRESULT CSimpleField::get_Length(LONG* length)
{
    return OutValue(length_, length);
}
HRESULT CSimpleField::put_Length(LONG length)
{
    length_ = length;
    return S_OK;
}
HRESULT CSimpleField::get_Description(BSTR* text)
{
    return OutText(description_, text);
}
HRESULT CSimpleField::put_Description(BSTR text)
{
    description_ = textOf(text);
    return S_OK;
}
HRESULT CSimpleField::get_IsRecurring(VARIANT_BOOL* recurring)
{
    // Always reports false.
    return OutValue(VARIANT_FALSE, recurring);
}

// With an empty qualifier and name "Amount" this gives ".Amount"; with qualifier "Orders" it gives
// "Orders.Amount".
std::u16string CSimpleField::longName() const
{
    return qualifier_ + separator_ + name_;
}

HRESULT CSimpleField::get_FormulaForm(BSTR* text)
{
    // With qualifier "Orders" this turns "Orders.Amount" into "{Orders.Amount}".
    return OutText(u"{" + longName() + u"}", text);
}
// The locale is ignored here and in get_LongName.
HRESULT CSimpleField::get_ShortName(LONG, BSTR* name)
{
    return OutText(name_, name);
}
HRESULT CSimpleField::get_LongName(LONG, BSTR* name)
{
    return OutText(longName(), name);
}

// The locale is ignored. The out pointer is cleared first, so an unknown type returns E_INVALIDARG
// with a null name.
HRESULT CSimpleField::get_DisplayName(LONG type, LONG, BSTR* name)
{
    if (!name)
        return E_POINTER;
    *name = nullptr;
    switch (type) {
    case qzFieldDisplayNameName:
    case qzFieldDisplayNameShort:
        return OutText(name_, name);
    case qzFieldDisplayNameLong:
        return OutText(longName(), name);
    case qzFieldDisplayNameDescription:
        // An empty description falls back to the name.
        return OutText(description_.empty() ? name_ : description_, name);
    case qzFieldDisplayNameFormula:
        return get_FormulaForm(name);
    case qzFieldDisplayNameHeadingText:
        // Each empty text falls back to the next one: heading, then description, then name. With
        // an empty heading and description "Total", this returns "Total".
        return OutText(!headingText_.empty()  ? headingText_
                       : description_.empty() ? name_
                                              : description_,
                       name);
    default:
        return E_INVALIDARG;
    }
}

HRESULT CSimpleField::get_Kind(LONG* kind)
{
    // Always reports the unknown-field kind.
    return OutValue(qzFieldKindUnknownField, kind);
}
HRESULT CSimpleField::get_HeadingText(BSTR* text)
{
    return OutText(headingText_, text);
}
HRESULT CSimpleField::put_HeadingText(BSTR text)
{
    headingText_ = textOf(text);
    return S_OK;
}

HRESULT CSimpleField::get_Attributes(IQZXPropertyBag** bag)
{
    if (!bag)
        return E_POINTER;
    *bag = nullptr;
    // The bag may be a client's (put, or made by a class a client registered): its code runs
    // on a reference this call holds, with the field held.
    return Calling([&] {
        // A local reference keeps the bag alive and handed out, even if its code or a put swaps
        // attributes_ during the call.
        com::SharedRef<IQZXPropertyBag> held = attributes_;
        if (!held) {
            CComPtr<IQZXPropertyBag> made;
            if (const HRESULT hr = CoCreateInstance(CLSID_QZXPropertyBag, nullptr, CLSCTX_ALL,
                                                    IQZXPropertyBag::iid, made.out());
                FAILED(hr))
                return hr;
            // The new bag is stored in the field and kept in the local reference. If creation
            // fails, the HRESULT is returned and *bag stays null.
            held = attributes_ = com::SharedRef<IQZXPropertyBag>(std::move(made));
        }
        *bag = held.Counted().Detach();
        return S_OK;
    });
}

HRESULT CSimpleField::put_Attributes(IQZXPropertyBag* bag)
{
    return Calling([&] {
        // After the swap, taken holds the old bag; it is released when taken goes out of scope at
        // the end of the lambda.
        com::SharedRef<IQZXPropertyBag> taken(bag);
        // The bag replaced is let go once the field holds the new one.
        std::swap(attributes_, taken);
        return S_OK;
    });
}

} // namespace datadef
