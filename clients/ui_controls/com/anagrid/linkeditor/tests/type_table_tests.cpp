// The link editor's type tables against the contract: names, dispatch ids and kinds of every
// member of each interface, the events, and the exported enumerations.
#include "linkeditor/link_editor_tables.h"

#include "com/object.h"
#include "com/ptr.h"
#include "com/utf.h"
#include "linkeditor/vl_collection.h"
#include "test_items.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{
using namespace linkeditor;
using com::dispatch::InterfaceTable;

// One bit per dispatch kind, so a property with get and put has Get | Put, which is 3.
enum Kinds : unsigned { Get = 1, Put = 2, Call = 4, PutRef = 8 };

struct MemberRow {
    const char16_t* name;
    DISPID id;
    unsigned kinds;
};

// Any kind other than the three property kinds counts as Call.
unsigned KindOf(com::dispatch::Kind kind)
{
    switch (kind) {
    case com::dispatch::PropGet:
        return Get;
    case com::dispatch::PropPut:
        return Put;
    case com::dispatch::PropPutRef:
        return PutRef;
    default:
        return Call;
    }
}

// Every row's name resolves to its id with exactly its kinds, and the table has nothing more.
void ExpectMembers(const InterfaceTable& table, const std::vector<MemberRow>& rows)
{
    // Counts the entries the table should hold, one per kind bit. Font, with Get | Put | PutRef,
    // accounts for three.
    size_t entries = 0;
    for (const MemberRow& row : rows) {
        SCOPED_TRACE(com::ToUtf8(row.name));
        LPOLESTR names[] = {const_cast<LPOLESTR>(row.name)};
        DISPID id = DISPID_UNKNOWN;
        // Resolves the member name alone: one name and no argument names.
        EXPECT_EQ(com::dispatch::GetIDsOfNames(table, names, 1, &id), S_OK);
        EXPECT_EQ(id, row.id);
        unsigned kinds = 0;
        // A property's get and put are separate entries with the same id and name, so their kinds
        // are ORed together.
        for (const auto& member : table.members)
            if (member.id == row.id && std::u16string(member.name) == row.name)
                kinds |= KindOf(member.kind);
        EXPECT_EQ(kinds, row.kinds);
        // Walks the bits 1, 2, 4 and 8.
        for (unsigned bit = 1; bit <= PutRef; bit <<= 1)
            entries += (row.kinds & bit) ? 1 : 0;
    }
    // The count is compared with the table's whole size, so an extra entry fails, even a second
    // entry of the same kind.
    EXPECT_EQ(table.members.size(), entries) << "no member beyond the contract's";
}

TEST(LinkEditorTypeTables, InterfacesHaveTheContractsIdsMembersAndKinds)
{
    const struct {
        const InterfaceTable& table;
        const char* iid;
        std::vector<MemberRow> rows;
    } interfaces[] = {
        {vlCollectionTable,
         "{53B9D5C2-7703-11D3-9075-00A0C9E71419}",
         {{u"Count", 10001, Get},
          {u"Item", 0, Get | Put},
          {u"_NewEnum", -4, Get},
          {u"Add", 10004, Call},
          {u"FindIndexOf", 10005, Call},
          {u"FindIndexOfById", 10006, Call},
          {u"Remove", 10007, Call},
          {u"RemoveAll", 10008, Call},
          {u"Insert", 10009, Call}}},
        {vlFieldTable,
         "{59724DF9-76D2-11D3-9074-00A0C9E71419}",
         {{u"FieldId", 1001, Get}, {u"FieldName", 1002, Get}}},
        {vlTableTable,
         "{59724DFF-76D2-11D3-9074-00A0C9E71419}",
         {{u"TableId", 2001, Get},
          {u"TableName", 2002, Get},
          {u"TableFields", 2003, Get},
          {u"TableDim", 2004, Get | Put}}},
        {vlLinkTable,
         "{59724DFB-76D2-11D3-9074-00A0C9E71419}",
         {{u"FromField", 3001, Get}, {u"ToField", 3002, Get}, {u"ArrowDirection", 3003, Get}}},
        {vlTableLinkTable,
         "{449D84E5-CB7C-41F4-8468-E82352E7A71D}",
         {{u"FromTable", 3004, Get}, {u"ToTable", 3005, Get}, {u"ArrowDirection", 3003, Get}}},
        {linkEditorModelTable,
         "{59724DFD-76D2-11D3-9074-00A0C9E71419}",
         {{u"Options", 4022, Get},
          {u"Tables", 4001, Get},
          {u"Links", 4002, Get},
          {u"QueryAddTable", 4003, Call},
          {u"AddTableObject", 4017, Call},
          {u"QueryRemoveTable", 4005, Call},
          {u"RemoveTable", 4006, Call},
          {u"QueryAddLink", 4007, Call},
          {u"AddLink", 4008, Call},
          {u"QueryRemoveLink", 4009, Call},
          {u"RemoveLink", 4010, Call},
          {u"CreateTableDataObject", 4011, Call},
          {u"CreateFieldDataObject", 4012, Call},
          {u"GetTableIdOfDataObject", 4013, Call},
          {u"GetFieldIdOfDataObject", 4014, Call},
          {u"Cleanup", 4019, Call}}},
        {linkEditorTable,
         "{ADA4C1AF-5ABE-11D3-9057-00A0C9E71419}",
         {{u"Font", -512, Get | Put | PutRef},
          {u"Model", 200, Get | Put},
          {u"UndoManager", 202, Get | Put},
          {u"RemoveTable", 301, Call},
          {u"RemoveLink", 302, Call},
          {u"AutoArrange", 400, Call},
          {u"SmartLinking", 401, Call},
          {u"PromptLocateTable", 410, Call},
          {u"NoModelMsg", 2000, Get | Put},
          {u"NoTableMsg", 2001, Get | Put},
          {u"SelectedTable", 4015, Get},
          {u"SelectedFields", 4016, Get},
          {u"SelectedLink", 4018, Get},
          {u"RefreshNames", 4020, Call},
          {u"SortFields", 4021, Get | Put},
          {u"Renderer", 4023, Get | Put},
          {u"ShowViewOption", 4024, Call},
          {u"Icon", 4025, Put}}},
        {linkEditorEventsTable,
         "{F82E5841-87F1-11D3-9DB1-00902741EE80}",
         {{u"OnContextMenu", 1, Call}, {u"OnSelectionChange", 2, Call}, {u"OnDoubleClick", 3, Call}}},
        {linkEditorModelEventsTable,
         "{A097F07E-7B80-11D3-9176-00902741EE7C}",
         {{u"OnDataChanged", 1, Call},
          {u"OnAddTable", 2, Call},
          {u"OnRemoveTable", 3, Call},
          {u"OnAddLink", 4, Call},
          {u"OnRemoveLink", 5, Call},
          {u"OnModifyLinksBetweenTables", 6, Call}}},
    };
    for (const auto& i : interfaces) {
        SCOPED_TRACE(com::ToUtf8(i.table.name));
        // The contract's IID is given as text, parsed and compared with the table's.
        EXPECT_EQ(i.table.iid, com::Guid(i.iid));
        ExpectMembers(i.table, i.rows);
    }
}

TEST(LinkEditorTypeTables, SmartLinkingsDrivingTableIsOptionalAndEventsTakeTheirArgumentsInOrder)
{
    // Gives the parameters of the first member with that name, or an empty span if there is none,
    // which makes the size checks below fail.
    const auto params = [](const InterfaceTable& table, const char16_t* name) {
        for (const auto& member : table.members)
            if (std::u16string(member.name) == name)
                return member.params;
        return std::span<const com::dispatch::Param>{};
    };
    const auto smart = params(linkEditorTable, u"SmartLinking");
    ASSERT_EQ(smart.size(), 1u);
    // SmartLinking's one parameter must be marked optional and be a VARIANT.
    EXPECT_TRUE(smart[0].flags & com::dispatch::Optional);
    EXPECT_EQ(smart[0].type, VT_VARIANT);

    const struct {
        const InterfaceTable& table;
        const char16_t* name;
        std::vector<VARTYPE> types;
    } events[] = {
        {linkEditorEventsTable, u"OnContextMenu", {VT_I4, VT_I4, VT_I4}},
        {linkEditorEventsTable, u"OnDoubleClick", {VT_I4}},
        {linkEditorModelEventsTable, u"OnAddTable", {VT_DISPATCH}},
        {linkEditorModelEventsTable, u"OnRemoveLink", {VT_UNKNOWN}},
        {linkEditorModelEventsTable, u"OnModifyLinksBetweenTables", {VT_BSTR, VT_BSTR, VT_DISPATCH}},
    };
    for (const auto& e : events) {
        SCOPED_TRACE(com::ToUtf8(e.name));
        const auto found = params(e.table, e.name);
        std::vector<VARTYPE> types;
        // Collects the types in the table's order, to be compared with the contract's order.
        for (const auto& p : found)
            types.push_back(p.type);
        EXPECT_EQ(types, e.types);
    }
}

TEST(LinkEditorTypeTables, EnumerationsExportTheContractsValues)
{
    // Maps enumeration name to constant name to value; a repeated constant keeps the last value.
    std::map<std::u16string, std::map<std::u16string, LONG>> exported;
    for (const EnumTable& table : LinkEditorEnumerations())
        for (const EnumConstant& c : table.constants)
            exported[table.name][c.name] = c.value;
    const struct {
        const char16_t* enumeration;
        const char16_t* name;
        LONG value;
    } rows[] = {
        {u"VLLinkArrowDirection", u"vlArrowOneWay", 0},
        {u"VLLinkArrowDirection", u"vlArrowTwoWay", 1},
        {u"VLLinkArrowDirection", u"vlArrowNone", 2},
        {u"LinkEditorContext", u"LinkEditorContextNone", 0},
        {u"LinkEditorContext", u"LinkEditorContextOnTable", 1},
        {u"LinkEditorContext", u"LinkEditorContextOnFields", 2},
        {u"LinkEditorContext", u"LinkEditorContextOnLink", 3},
        {u"VLLinkViewOption", u"vlViewOption_Minimized", 1},
        {u"VLLinkViewOption", u"vlViewOption_Maximized", 2},
        {u"DISPID_VLC", u"DISPID_VLC_BASE", 10000},
        {u"DISPID_VL", u"DISPID_VL_ADD_TABLE", 300},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(com::ToUtf8(row.name));
        // operator[] adds an empty map for an unknown enumeration, so find fails and ASSERT_NE
        // ends the test.
        const auto& constants = exported[row.enumeration];
        const auto found = constants.find(row.name);
        ASSERT_NE(found, constants.end());
        EXPECT_EQ(found->second, row.value);
    }
    // Every id of the editor's and the collection's tables is an exported constant.
    for (const auto* table : {&linkEditorTable, &vlCollectionTable, &linkEditorModelTable, &vlTableTable}) {
        for (const auto& member : table->members) {
            // The Font member's id is left out of the check rather than looked for among the
            // exported constants.
            if (member.id == DISPID_FONT)
                continue;
            bool exportedId = false;
            // An id counts if either enumeration has a constant with that value, under any name.
            for (const auto* e : {u"DISPID_VL", u"DISPID_VLC"})
                for (const auto& [name, value] : exported[e])
                    exportedId = exportedId || value == member.id;
            EXPECT_TRUE(exportedId) << com::ToUtf8(member.name);
        }
    }
}

// A model that notes which table a late-bound QueryRemoveTable reached it with.
class NotingModel : public com::ObjectRoot, public com::DispatchImpl<ILinkEditorModel, linkEditorModelTable>
{
  public:
    // IDispatch is reached through ILinkEditorModel, so Invoke dispatches by linkEditorModelTable.
    void* FindInterface(REFIID iid)
    {
        return com::FindIn<NotingModel, ILinkEditorModel, com::Via<IDispatch, ILinkEditorModel>>(this, iid);
    }
    // Every member except QueryRemoveTable fails with E_NOTIMPL; the test calls only that one.
    HRESULT get_Options(LONG*) override { return E_NOTIMPL; }
    HRESULT get_Tables(IVLCollection**) override { return E_NOTIMPL; }
    HRESULT get_Links(IVLCollection**) override { return E_NOTIMPL; }
    HRESULT QueryAddTable(IDataObject*, BSTR*) override { return E_NOTIMPL; }
    HRESULT AddTableObject(IDataObject*) override { return E_NOTIMPL; }
    // Notes the table pointer it was reached with and answers S_FALSE with the message "kept",
    // which the caller frees.
    HRESULT QueryRemoveTable(IVLTable* table, BSTR* message) override
    {
        reached = true;
        asked = table;
        *message = SysAllocString(u"kept");
        return S_FALSE;
    }
    HRESULT RemoveTable(IVLTable*) override { return E_NOTIMPL; }
    HRESULT QueryAddLink(IUnknown*, IUnknown*, BSTR*) override { return E_NOTIMPL; }
    HRESULT AddLink(IUnknown*, IUnknown*) override { return E_NOTIMPL; }
    HRESULT QueryRemoveLink(IUnknown*, BSTR*) override { return E_NOTIMPL; }
    HRESULT RemoveLink(IUnknown*) override { return E_NOTIMPL; }
    HRESULT CreateTableDataObject(BSTR, IDataObject**) override { return E_NOTIMPL; }
    HRESULT CreateFieldDataObject(IVLCollection*, IDataObject**) override { return E_NOTIMPL; }
    HRESULT GetTableIdOfDataObject(IDataObject*, BSTR*) override { return E_NOTIMPL; }
    HRESULT GetFieldIdOfDataObject(IDataObject*, BSTR*, BSTR*) override { return E_NOTIMPL; }
    HRESULT Cleanup() override { return E_NOTIMPL; }

    bool reached = false;
    IVLTable* asked = nullptr;
};

TEST(LinkEditorTypeTables, LateBoundObjectArgumentsArriveAsTheMembersInterface)
{
    linkeditortest::TestTable* table = nullptr;
    const auto keep = linkeditortest::Make(&table);
    // A field collection answers to IDispatch but is not a table, which makes the mismatch case.
    CComPtr<IVLCollection> notATable;
    ASSERT_EQ(MakeFieldCollection(&notATable), S_OK);
    const struct {
        const char* what;
        IUnknown* argument;
        HRESULT result;
        bool reached;
        IVLTable* asked;
    } cases[] = {
        {"a table", keep, S_FALSE, true, table},
        {"no object", nullptr, S_FALSE, true, nullptr},
        {"an object that is no table", notATable, DISP_E_TYPEMISMATCH, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        com::Object<NotingModel> model;
        model.AddRef();
        // Dispatch arguments are stored in reverse order: index 0 holds the last parameter, the
        // message out pointer, and index 1 holds the table.
        VARIANT arguments[2];
        CComBSTR message;
        VariantInit(&arguments[0]);
        arguments[0].vt = VT_BYREF | VT_BSTR; // pMsg, last in reading order
        arguments[0].pbstrVal = &message;
        VariantInit(&arguments[1]);
        arguments[1].vt = VT_DISPATCH;
        arguments[1].pdispVal = nullptr;
        // QueryInterface adds a reference to the argument, which VariantClear releases at the end
        // of the loop.
        if (c.argument)
            c.argument->QueryInterface(IDispatch::iid, reinterpret_cast<void**>(&arguments[1].pdispVal));
        // Two positional arguments and no named ones.
        DISPPARAMS params{arguments, nullptr, 2, 0};
        // Invoked late-bound by DISPID. A non-table object must fail with DISP_E_TYPEMISMATCH
        // before the model is reached.
        EXPECT_EQ(model.Invoke(DISPID_VL_QUERYREMOVETABLE, GUID_NULL, 0, DISPATCH_METHOD, &params, nullptr,
                               nullptr, nullptr),
                  c.result);
        EXPECT_EQ(model.reached, c.reached);
        EXPECT_EQ(model.asked, c.asked);
        // When the model is not reached, the message stays empty.
        EXPECT_EQ(message.view(), c.reached ? u"kept" : u"");
        // Releases the dispatch reference. The by-reference message is left alone and freed by its
        // CComBSTR.
        VariantClear(&arguments[1]);
    }
}

} // namespace
