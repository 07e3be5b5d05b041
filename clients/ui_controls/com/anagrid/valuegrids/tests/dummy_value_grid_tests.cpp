// The placeholder value grid: columns made by Construct, cells computed from row and column.
#include "value_grids_fixture.h"

TEST_F(ValueGrids, PlaceholderComputesEveryCell)
{
    auto grid = placeholder(5, 3);
    EXPECT_EQ(header(grid, 0), u"ColumnStr");
    EXPECT_EQ(header(grid, 1), u"Column1");
    EXPECT_EQ(header(grid, 2), u"Column2");
    CComVariant bad;
    // Three columns are fields 0 to 2; a fourth index fails with the field list's bad-index error,
    // which Header passes on unchanged.
    EXPECT_EQ(grid->Header(3, &bad), DISP_E_BADINDEX);
    struct Case {
        LONG row, column;
        VARTYPE type;
        LONG number;
    } cases[] = {{4, 2, VT_I4, 8}, {9, 1, VT_I4, 9}, {4, 0, VT_BSTR, 0}, {2147483647, 2, VT_I4, -2}};
    for (const Case& c : cases) {
        HRESULT hr = E_FAIL;
        CComVariant value = cell(grid, c.row, c.column, &hr);
        EXPECT_EQ(hr, S_OK);
        ASSERT_EQ(value.vt, c.type);
        if (c.type == VT_BSTR)
            EXPECT_EQ(std::u16string(value.bstrVal), u"0");
        else
            EXPECT_EQ(value.lVal, c.number);
    }
    LONG rows = 0;
    VARIANT_BOOL last = VARIANT_FALSE;
    // RowCount reports the count set before Construct, and LastRecordFetched is true whatever was
    // read.
    grid->RowCount(&rows);
    grid->LastRecordFetched(&last);
    EXPECT_EQ(rows, 5);
    EXPECT_EQ(last, VARIANT_TRUE);
    EXPECT_EQ(grid->Refresh(), S_FALSE);
}

TEST_F(ValueGrids, PlaceholderColumnsAndTheirDefaults)
{
    struct Case {
        LONG columns;
        LONG expected;
    } cases[] = {{0, 1}, {1, 1}, {-3, 1}};
    for (const Case& c : cases) {
        LONG count = 0;
        placeholder(1, c.columns)->ColumnCount(&count);
        EXPECT_EQ(count, c.expected) << c.columns;
    }
    // A grid made directly has had no counts set, so the defaults of 500 rows and 10 columns
    // apply.
    auto grid = make<ISAValueGrid>(CLSID_DummyValueGrid);
    LONG rows = 0, columns = -1;
    grid->RowCount(&rows);
    EXPECT_EQ(rows, 500);
    // Before Construct there are no columns to describe.
    EXPECT_EQ(grid->ColumnCount(&columns), E_UNEXPECTED);
    CComVariant text;
    EXPECT_EQ(grid->Header(0, &text), E_UNEXPECTED);
    CComPtr<IQZXRowsetMetaData> none;
    // ColumnInfo succeeds before Construct but hands out null.
    EXPECT_EQ(grid->ColumnInfo(&none), S_OK);
    EXPECT_EQ(none.get(), nullptr);

    CComPtr<IDummyValueGridOptions> options;
    grid.QueryInterface(options);
    ASSERT_EQ(options->Construct(), S_OK);
    grid->ColumnCount(&columns);
    // Ten columns are ColumnStr and Column1 to Column9, so the last header is Column9.
    EXPECT_EQ(columns, 10);
    EXPECT_EQ(header(grid, 9), u"Column9");
    CComPtr<IQZXRowsetMetaData> first, second;
    grid->ColumnInfo(&first);
    ASSERT_EQ(options->Construct(), S_OK);
    grid->ColumnInfo(&second);
    // Construct creates new metadata each time; `first` still holds the old object, so the two
    // pointers cannot be equal.
    EXPECT_NE(first.get(), second.get());
}

TEST_F(ValueGrids, PlaceholderKeepsNoListener)
{
    // The fixed reference counts make the stack object usable as a COM listener; any callback
    // records a failure.
    struct Listener : ISAValueGridListener {
        HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
        ULONG AddRef() override { return 2; }
        ULONG Release() override { return 1; }
        HRESULT OnValueReading() override { return ADD_FAILURE(), S_OK; }
        HRESULT OnValueRead() override { return ADD_FAILURE(), S_OK; }
        HRESULT OnValueRefreshing() override { return ADD_FAILURE(), S_OK; }
        HRESULT OnValueRefreshed() override { return ADD_FAILURE(), S_OK; }
    } listener;
    auto grid = placeholder(3, 2);
    EXPECT_EQ(grid->Advise(&listener), S_OK);
    // A read far past the row count makes no listener call.
    cell(grid, 2147483647, 0);
    EXPECT_EQ(grid->Unadvise(&listener), S_OK);
}

TEST_F(ValueGrids, PlaceholderConstructNeedsTheDataDefinitionLibrary)
{
    auto grid = make<ISAValueGrid>(CLSID_DummyValueGrid);
    CComPtr<IDummyValueGridOptions> options;
    grid.QueryInterface(options);
    // The library goes from the registry; the class can no longer be found.
    HINSTANCE library = com::LoadModule(DATADEF_MODULE);
    auto unregister = reinterpret_cast<HRESULT (*)()>(GetProcAddress(library, "DllUnregisterServer"));
    ASSERT_EQ(unregister(), S_OK);
    // Construct cannot create the metadata, the creation error comes back as it is, and the grid
    // has no columns afterwards.
    EXPECT_EQ(options->Construct(), REGDB_E_CLASSNOTREG);
    LONG columns = 0;
    EXPECT_EQ(grid->ColumnCount(&columns), E_UNEXPECTED);
}

TEST_F(ValueGrids, TheThreeClassesAreServedByProgIdWithTheirInterfaces)
{
    // A stand-alone controlling unknown with fixed counts for the aggregation check below.
    struct Outer final : IUnknown {
        HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
        ULONG AddRef() override { return 2; }
        ULONG Release() override { return 1; }
    } outer;
    struct Case {
        const char16_t* progId;
        std::vector<IID> interfaces;
    } cases[] = {
        {u"QuarzelReports10.CommonControl.ValueGridOnIRowset.1",
         {ISAValueGridOnIRowset::iid, IDispatch::iid, ISAValueGrid::iid, ISupportErrorInfo::iid}},
        {u"QuarzelReports10.CommonControl.CIRowsetOnValueGrid.1",
         {IRowsetOnValueGrid::iid, IDispatch::iid, IRowset::iid, IAccessor::iid, IRowsetInfo::iid,
          IColumnsInfo::iid, IConvertType::iid, ISupportErrorInfo::iid}},
        {u"QuarzelReports10.CommonControl.DummyValueGrid.1",
         {ISAValueGrid::iid, IDummyValueGridOptions::iid}},
    };
    for (const Case& c : cases) {
        CLSID clsid{};
        // Each ProgID must resolve to a registered class that answers every interface listed for
        // it.
        ASSERT_EQ(CLSIDFromProgID(c.progId, &clsid), S_OK) << com::ToUtf8(c.progId);
        CComPtr<IUnknown> object, inner;
        ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IUnknown::iid, object.out()), S_OK);
        for (const IID& iid : c.interfaces) {
            CComPtr<IUnknown> face;
            EXPECT_EQ(object->QueryInterface(iid, face.out()), S_OK) << com::ToUtf8(c.progId);
        }
        // Created inside an outer object and asked for IUnknown, as aggregation requires, each
        // class must still be created.
        EXPECT_EQ(CoCreateInstance(clsid, &outer, CLSCTX_INPROC_SERVER, IUnknown::iid, inner.out()), S_OK);
    }
}

TEST_F(ValueGrids, DualInterfacesAnswerByDispatchId)
{
    struct Case {
        const com::dispatch::InterfaceTable* table;
        const char16_t* name;
        DISPID id;
    } cases[] = {{&valuegrid::valueGridOnIRowsetTable, u"Rowset", 1},
                 {&valuegrid::rowsetOnValueGridTable, u"ValueGrid", 1}};
    for (const Case& c : cases) {
        std::u16string name = c.name;
        LPOLESTR names[] = {name.data()};
        DISPID id = -9;
        // Both tables map their property name to dispatch ID 1.
        EXPECT_EQ(com::dispatch::GetIDsOfNames(*c.table, names, 1, &id), S_OK);
        EXPECT_EQ(id, c.id);
    }
    // A late-bound client hands a rowset to the value grid and reads it back.
    auto owner = make<ISAValueGridOnIRowset>(CLSID_ValueGridOnIRowset);
    auto rowset = rowsetOver(placeholder(2, 2));
    VARIANT argument;
    argument.vt = VT_UNKNOWN;
    argument.punkVal = rowset;
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS params{&argument, &put, 1, 1};
    // The property put passes the rowset as the single argument, named DISPID_PROPERTYPUT, to
    // dispatch ID 1.
    ASSERT_EQ(owner->Invoke(1, GUID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr), S_OK);
    CComPtr<ISAValueGrid> grid;
    owner.QueryInterface(grid);
    LONG columns = 0;
    grid->ColumnCount(&columns);
    // The grid over the rowset reports the placeholder's 2 columns, so the rowset reached it
    // through the late-bound call.
    EXPECT_EQ(columns, 2);
}
