// Fields of the in-memory model: their initial state, display names, identity and copies,
// and the attribute bag made by the data-definition library.
#include "com/tests/registry_fixture.h"
#include "model_helpers.h"

#include "com/library.h"
#include "com/runtime.h"

// A new field has a null name, the string type, length 255, an unknown kind and is not recurring.
// Its long name "." and formula "{.}" are still produced without a name, while the description
// display name is a null BSTR.
TEST(SimpleField, StartsAsAStringFieldWithoutNames)
{
    auto field = newField();
    CComBSTR name, longName, formula, shown;
    LONG type = 0, length = 0, kind = -1;
    // Each output is preset to a value other than the expected one, so every getter visibly
    // writes.
    VARIANT_BOOL recurring = VARIANT_TRUE;
    EXPECT_EQ(field->get_Name(&name), S_OK);
    EXPECT_EQ(name.get(), nullptr);
    field->get_type(&type);
    field->get_Length(&length);
    field->get_Kind(&kind);
    field->get_IsRecurring(&recurring);
    field->get_LongName(0, &longName);
    field->get_FormulaForm(&formula);
    EXPECT_EQ(field->get_DisplayName(qzFieldDisplayNameDescription, 1024, &shown), S_OK);
    EXPECT_EQ(type, qzFieldValueTypeStringField);
    EXPECT_EQ(length, 255);
    EXPECT_EQ(kind, qzFieldKindUnknownField);
    EXPECT_EQ(recurring, VARIANT_FALSE);
    EXPECT_EQ(text(longName), u".");
    EXPECT_EQ(text(formula), u"{.}");
    EXPECT_EQ(shown.get(), nullptr);
}

// Display type 0 and 1 give the name, 2 prefixes ".", 3 gives the description or else the name,
// and 4 gives "{." name "}". Type 5 gives the heading, else the description, else the name.
// Anything outside 0 to 5 is E_INVALIDARG with an empty result.
TEST(SimpleField, DisplayNameOfEachType)
{
    struct Case {
        const char16_t* description;
        const char16_t* heading;
        LONG type;
        HRESULT result;
        const char16_t* expected;
    } cases[] = {
        {u"", u"", 0, S_OK, u"Price"},
        {u"", u"", 1, S_OK, u"Price"},
        {u"", u"", 2, S_OK, u".Price"},
        {u"Unit price", u"", 3, S_OK, u"Unit price"},
        {u"", u"", 3, S_OK, u"Price"},
        {u"", u"", 4, S_OK, u"{.Price}"},
        {u"Unit price", u"Cost", 5, S_OK, u"Cost"},
        {u"Unit price", u"", 5, S_OK, u"Unit price"},
        {u"", u"", 5, S_OK, u"Price"},
        {u"", u"", 6, E_INVALIDARG, u""},
        {u"", u"", -1, E_INVALIDARG, u""},
    };
    for (const Case& c : cases) {
        auto field = newField(u"Price");
        field->put_Description(CComBSTR(c.description));
        field->put_HeadingText(CComBSTR(c.heading));
        CComBSTR shown;
        EXPECT_EQ(field->get_DisplayName(c.type, 1024, &shown), c.result) << c.type;
        EXPECT_EQ(text(shown), c.expected) << c.type;
    }
    // A null output is refused even with a zero length.
    EXPECT_EQ(newField()->get_DisplayName(1, 0, nullptr), E_POINTER);
}

// Equals is identity, so a field with equal values is not equal, while the same object seen
// through IDispatch is. Copies by CopyTo or Clone take the name, type and length, yet still
// compare unequal to their source.
TEST(SimpleField, EqualsIsIdentityWhileCopiesTakeTheValues)
{
    auto field = newField(u"Price");
    field->put_type(qzFieldValueTypeNumberField);
    field->put_Length(8);
    auto other = newField(u"Price");
    VARIANT_BOOL equal = VARIANT_TRUE;
    EXPECT_EQ(field->Equals(other, &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_FALSE);

    CComPtr<IDispatch> sameObject;
    field.QueryInterface(sameObject);
    EXPECT_EQ(field->Equals(sameObject, &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_TRUE);
    EXPECT_EQ(field->Equals(nullptr, &equal), E_POINTER);

    auto target = newField(u"Other");
    EXPECT_EQ(field->CopyTo(target, VARIANT_FALSE), S_OK);
    CComPtr<IDispatch> clone;
    EXPECT_EQ(field->Clone(VARIANT_FALSE, &clone), S_OK);
    CComPtr<IQZXField> cloned;
    clone.QueryInterface(cloned);
    for (IQZXField* copy : {target.get(), cloned.get()}) {
        CComBSTR name;
        LONG type = 0, length = 0;
        copy->get_Name(&name);
        copy->get_type(&type);
        copy->get_Length(&length);
        EXPECT_EQ(text(name), u"Price");
        EXPECT_EQ(type, qzFieldValueTypeNumberField);
        EXPECT_EQ(length, 8);
        EXPECT_EQ(field->Equals(copy, &equal), S_OK);
        EXPECT_EQ(equal, VARIANT_FALSE);
    }
    CComBSTR className(u"x");
    // The "x" preset shows that the refused call also clears the output to null.
    EXPECT_EQ(field->get_ClassName(&className), E_NOTIMPL);
    EXPECT_EQ(className.get(), nullptr);
}

// Each test gets a fresh registry with COM initialised multithreaded, and TearDown undoes both in
// reverse order.
class FieldAttributes : public FreshRegistry
{
  protected:
    void SetUp() override
    {
        FreshRegistry::SetUp();
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    }
    void TearDown() override
    {
        CoUninitialize();
        FreshRegistry::TearDown();
    }
};

// Before registration, get_Attributes fails with REGDB_E_CLASSNOTREG and keeps no bag. After
// DllRegisterServer the bag is made and the same one comes back on later calls. A metadata object
// made through CoCreateInstance then holds this very field object in its list.
TEST_F(FieldAttributes, BagIsMadeOnceByTheLibraryAndAFailureKeepsNone)
{
    auto field = newField();
    CComPtr<IQZXPropertyBag> bag;
    EXPECT_EQ(field->get_Attributes(&bag), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(bag.get(), nullptr);

    HINSTANCE library = com::LoadModule(DATADEF_MODULE);
    ASSERT_NE(library, nullptr);
    auto registerServer = reinterpret_cast<HRESULT (*)()>(GetProcAddress(library, "DllRegisterServer"));
    ASSERT_EQ(registerServer(), S_OK);
    EXPECT_EQ(field->get_Attributes(&bag), S_OK);
    CComPtr<IQZXPropertyBag> again;
    EXPECT_EQ(field->get_Attributes(&again), S_OK);
    EXPECT_EQ(bag.get(), again.get());

    CComPtr<IQZXRowsetMetaData> metaData;
    ASSERT_EQ(
        CoCreateInstance(CLSID_RowsetMetaData, nullptr, CLSCTX_ALL, IQZXRowsetMetaData::iid, metaData.out()),
        S_OK);
    CComPtr<IQZXFields> fields;
    ASSERT_EQ(metaData->get_DataFields(&fields), S_OK);
    fields->Add(field);
    LONG count = 0;
    fields->get_Count(&count);
    CComPtr<IQZXField> held;
    fields->get_Item(0, &held);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(held.get(), field.get());
}
