// A field of the in-memory model: names, value type, length, heading text and an
// attribute bag made on first request.
#pragma once

#include "cloneable.h"
#include "out_values.h"
#include "qzx_dispatch.h"

#include "com/callout_lock.h"

#include <string>

namespace datadef
{

// A COM object of the in-memory model that implements IQZXField; FindInterface answers IQZXField,
// and IDispatch by way of IQZXField.
class CSimpleField : public com::ModuleObjectRoot, public Cloneable<CSimpleField, IQZXField, fieldTable>
{
  public:
    // The lookup list for QueryInterface: IQZXField itself, and IDispatch reached through
    // IQZXField.
    void* FindInterface(REFIID iid)
    {
        return com::FindIn<CSimpleField, IQZXField, com::Via<IDispatch, IQZXField>>(this, iid);
    }
    // Copies the stored texts, type and length; the attribute bag stays the target's.
    HRESULT CopyOrCompare(IDispatch* other, bool deep, VARIANT_BOOL* equal, Step step);

    HRESULT get_Name(BSTR* name) override;
    HRESULT put_Name(BSTR name) override;
    // Like the other reserved slots, this does nothing and reports success.
    HRESULT reserved12() override { return S_OK; }
    HRESULT reserved11() override { return S_OK; }
    HRESULT reserved10() override { return S_OK; }
    HRESULT reserved9() override { return S_OK; }
    HRESULT get_type(LONG* type) override;
    HRESULT put_type(LONG type) override;
    HRESULT get_Length(LONG* length) override;
    HRESULT put_Length(LONG length) override;
    HRESULT get_Description(BSTR* text) override;
    HRESULT put_Description(BSTR text) override;
    HRESULT get_IsRecurring(VARIANT_BOOL* recurring) override;
    HRESULT get_FormulaForm(BSTR* text) override;
    HRESULT get_ShortName(LONG locale, BSTR* name) override;
    HRESULT get_LongName(LONG locale, BSTR* name) override;
    HRESULT get_DisplayName(LONG type, LONG locale, BSTR* name) override;
    HRESULT get_Kind(LONG* kind) override;
    HRESULT get_HeadingText(BSTR* text) override;
    HRESULT put_HeadingText(BSTR text) override;
    HRESULT get_Attributes(IQZXPropertyBag** bag) override;
    HRESULT put_Attributes(IQZXPropertyBag* bag) override;
    HRESULT reserved6() override { return S_OK; }
    HRESULT reserved5() override { return S_OK; }
    HRESULT reserved4() override { return S_OK; }
    HRESULT reserved3() override { return S_OK; }
    HRESULT reserved2() override { return S_OK; }
    HRESULT reserved1() override { return S_OK; }

  private:
    std::u16string longName() const;

    // Returned as the short name and as the "name" display name, and used as the last fallback for
    // description and heading.
    std::u16string name_;
    std::u16string description_;
    // Put in front of the name, before the separator, to form the long name.
    std::u16string qualifier_;
    // Placed between the qualifier and the name in the long name.
    std::u16string separator_ = u".";
    // New fields start with the string value type.
    LONG type_ = qzFieldValueTypeStringField;
    // New fields start with a length of 255.
    LONG length_ = 255;
    // When empty, the heading display name falls back to the description, then to the name.
    std::u16string headingText_;
    // Empty until the first get_Attributes or a put_Attributes; CopyOrCompare does not copy it.
    com::SharedRef<IQZXPropertyBag> attributes_;
};

} // namespace datadef
