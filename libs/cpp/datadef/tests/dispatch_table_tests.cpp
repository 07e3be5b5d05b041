// The dispatch identifiers of the data-definition interfaces that clients call late-bound.
#include "datadef/qzx_dispatch.h"
#include "model_helpers.h"

#include <vector>

// Each name is looked up in its interface table through GetIDsOfNames. 0 and -4 are the standard
// DISPID_VALUE and DISPID_NEWENUM that late-bound clients use for the default member and for
// enumeration.
TEST(DataDefinitionTypeTables, NamesGiveTheirDispatchIds)
{
    using datadef::fieldsTable, datadef::fieldTable, datadef::propertyBagTable, datadef::stringsTable,
        datadef::rowsetMetaDataTable;
    // These five tables share Clone, CopyTo, Equals and ClassName under the same ids.
    const std::vector<const com::dispatch::InterfaceTable*> common = {
        &fieldsTable, &fieldTable, &propertyBagTable, &stringsTable, &rowsetMetaDataTable};
    struct Case {
        const com::dispatch::InterfaceTable* table;
        const char16_t* name;
        DISPID id;
    };
    std::vector<Case> cases = {
        {&rowsetMetaDataTable, u"DataFields", 1},
        {&fieldsTable, u"Item", 0},
        {&fieldsTable, u"_NewEnum", -4},
        {&fieldsTable, u"Count", 1010},
        {&fieldsTable, u"Add", 1011},
        {&fieldsTable, u"Remove", 1012},
        {&fieldsTable, u"Insert", 1013},
        {&fieldsTable, u"RemoveAll", 1014},
        {&fieldsTable, u"EnsureCapacity", 1015},
        {&fieldsTable, u"FindIndexOf", 1016},
        {&fieldsTable, u"Find", 15},
        {&fieldsTable, u"FindField", 16},
        {&fieldTable, u"Name", 3},
        {&fieldTable, u"type", 6},
        {&fieldTable, u"Length", 7},
        {&fieldTable, u"Description", 9},
        {&fieldTable, u"IsRecurring", 10},
        {&fieldTable, u"FormulaForm", 11},
        {&fieldTable, u"ShortName", 12},
        {&fieldTable, u"LongName", 13},
        {&fieldTable, u"DisplayName", 14},
        {&fieldTable, u"Kind", 16},
        {&fieldTable, u"HeadingText", 17},
        {&fieldTable, u"Attributes", 18},
        {&propertyBagTable, u"Item", 0},
        {&propertyBagTable, u"Count", 1},
        {&propertyBagTable, u"Add", 4},
        {&propertyBagTable, u"Remove", 5},
        {&propertyBagTable, u"Contains", 6},
        {&propertyBagTable, u"RemoveAll", 9},
        {&propertyBagTable, u"EnsureCapacity", 10},
        {&propertyBagTable, u"ToString", 11},
        {&propertyBagTable, u"FromString", 12},
        {&propertyBagTable, u"PropertyIDs", 13},
        {&propertyBagTable, u"BoolValue", 14},
        {&propertyBagTable, u"LongValue", 15},
        {&propertyBagTable, u"DoubleValue", 16},
        {&propertyBagTable, u"StringValue", 17},
        {&propertyBagTable, u"ObjectValue", 18},
        {&stringsTable, u"Item", 0},
        {&stringsTable, u"_NewEnum", -4},
        {&stringsTable, u"Count", 1},
        {&stringsTable, u"Add", 4},
        {&stringsTable, u"Remove", 5},
        {&stringsTable, u"EnsureCapacity", 6},
        {&stringsTable, u"FindIndexOf", 7},
        {&stringsTable, u"RemoveAll", 8},
    };
    // Adds ids 1001 to 1004 for the four shared members to every table in common.
    for (const auto* table : common)
        for (auto [name, id] :
             {std::pair{u"Clone", 1001}, {u"CopyTo", 1002}, {u"Equals", 1003}, {u"ClassName", 1004}})
            cases.push_back({table, name, id});
    for (const Case& c : cases) {
        // Copied into a writable buffer because GetIDsOfNames takes non-const LPOLESTR names,
        // while c.name points to a literal.
        std::u16string name = c.name;
        LPOLESTR names[] = {name.data()};
        // Preset to -99, which no case expects, so a lookup that writes nothing fails the test.
        DISPID id = -99;
        EXPECT_EQ(com::dispatch::GetIDsOfNames(*c.table, names, 1, &id), S_OK) << com::ToUtf8(c.table->name);
        EXPECT_EQ(id, c.id) << com::ToUtf8(c.table->name) << "." << com::ToUtf8(c.name);
    }
}

// Id 3 is Name and id 14 is DisplayName in the field table, so this sets the name and reads the
// formula form through Invoke alone.
TEST(DataDefinitionTypeTables, AFieldAnswersLateBoundCalls)
{
    auto field = newField();
    CComPtr<IDispatch> late;
    field.QueryInterface(late);
    CComBSTR name(u"Price");
    VARIANT argument;
    argument.vt = VT_BSTR;
    argument.bstrVal = name;
    // A property put must name its single argument DISPID_PROPERTYPUT.
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS putParams{&argument, &put, 1, 1};
    ASSERT_EQ(late->Invoke(3, GUID_NULL, 0, DISPATCH_PROPERTYPUT, &putParams, nullptr, nullptr, nullptr),
              S_OK);
    VARIANT arguments[2];
    arguments[1].vt = VT_I4; // type, last first
    arguments[1].lVal = qzFieldDisplayNameFormula;
    arguments[0].vt = VT_I4;
    arguments[0].lVal = 1024;
    DISPPARAMS getParams{arguments, nullptr, 2, 0};
    CComVariant result;
    ASSERT_EQ(late->Invoke(14, GUID_NULL, 0, DISPATCH_PROPERTYGET, &getParams, &result, nullptr, nullptr),
              S_OK);
    // The formula form wraps "." and the name in braces, matching the direct-call result.
    EXPECT_EQ(text(result.bstrVal), u"{.Price}");
}
