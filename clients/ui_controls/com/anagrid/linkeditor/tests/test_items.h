// Items a host hands to the link editor, as small test objects.
#pragma once

#include "linkeditor/link_editor_tables.h"

#include "com/object.h"
#include "com/ptr.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace linkeditortest
{
using namespace linkeditor;

// A field that also answers by IVLObjectWithID (its id may differ from its FieldId, or
// be missing: a null id).
class TestField : public com::ObjectRoot,
                  public com::DispatchImpl<IVLField, vlFieldTable>,
                  public IVLObjectWithID
{
  public:
    // Withholding IVLObjectWithID when withObjectId is false lets a test use a field that does not
    // answer to it. IDispatch is reached through IVLField.
    void* FindInterface(REFIID iid)
    {
        if (iid == IVLObjectWithID::iid && !withObjectId)
            return nullptr;
        return com::FindIn<TestField, IVLField, com::Via<IDispatch, IVLField>, IVLObjectWithID>(this, iid);
    }
    HRESULT get_FieldId(BSTR* id) override { return copy(fieldId, id); }
    // FieldName answers with fieldId as well, so a field's name and id always match here.
    HRESULT get_FieldName(BSTR* name) override { return copy(fieldId, name); }
    HRESULT get_id(BSTR* id) override { return copy(objectId, id); }

    // nullopt makes the getter hand out a null string, still with S_OK.
    std::optional<std::u16string> fieldId, objectId;
    bool withObjectId = true;

  private:
    // The caller owns the allocated string.
    static HRESULT copy(const std::optional<std::u16string>& text, BSTR* out)
    {
        *out = text ? SysAllocStringLen(text->data(), UINT(text->size())) : nullptr;
        return S_OK;
    }
};

class TestTable : public com::ObjectRoot, public com::DispatchImpl<IVLTable, vlTableTable>
{
  public:
    void* FindInterface(REFIID iid)
    {
        return com::FindIn<TestTable, IVLTable, com::Via<IDispatch, IVLTable>>(this, iid);
    }
    // The id, or null, is written even when idResult is a failure, so a caller gets both.
    HRESULT get_TableId(BSTR* id) override
    {
        *id = tableId ? SysAllocStringLen(tableId->data(), UINT(tableId->size())) : nullptr;
        return idResult;
    }
    HRESULT get_TableName(BSTR* name) override { return get_TableId(name); }
    HRESULT get_TableFields(IVLCollection** fields) override { return (*fields = nullptr, E_NOTIMPL); }
    HRESULT get_TableDim(BSTR* dim) override { return (*dim = nullptr, S_OK); }
    HRESULT put_TableDim(BSTR) override { return S_OK; }
    std::optional<std::u16string> tableId;
    HRESULT idResult = S_OK;
};

// Returns the IUnknown reference that keeps the object alive. *object is a raw pointer, usable
// only while that reference is held.
template <class T> CComPtr<IUnknown> Make(T** object)
{
    com::Object<T>* made = nullptr;
    EXPECT_EQ(com::Object<T>::Make(&made), S_OK);
    CComPtr<IUnknown> unknown;
    made->QueryInterface(IUnknown::iid, unknown.out());
    *object = made;
    return unknown;
}

} // namespace linkeditortest
