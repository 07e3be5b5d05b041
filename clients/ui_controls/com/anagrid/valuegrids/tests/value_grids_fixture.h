// Anagrid, the data-definition library and the SQLite rowset server registered in a fresh
// registry; objects made by class identifier as clients make them.
#pragma once

#include "com/tests/registered_module.h"
#include "com/tests/registry_fixture.h"
#include "com/tests/rowset_consumer.h"

#include "valuegrids/dummy_value_grid.h"
#include "valuegrids/rowset_on_value_grid.h"

#include "ruzo_zedu/valuegridimpl/value_grid_on_irowset.h"

#include "com/runtime.h"

// Fixture for value-grid tests: a registry isolated per test, COM started for the whole process in
// multithreaded mode, and the needed servers loaded, so tests create objects by class identifier.
class ValueGrids : public FreshRegistry
{
  protected:
    // The fresh registry is set up before COM starts and the modules load, so each module
    // registers into it. A module that fails to load stops SetUp through the ASSERT, and the test
    // does not run.
    void SetUp() override
    {
        FreshRegistry::SetUp();
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        for (const char* path : {ANAGRID_MODULE, DATADEF_MODULE, SQLITE_ROWSET_MODULE})
            ASSERT_NE(LoadRegisteredModule(path), nullptr);
    }
    // Teardown runs in the reverse order of SetUp: COM closes first, then the registry goes away.
    void TearDown() override
    {
        CoUninitialize();
        FreshRegistry::TearDown();
    }
    template <class I> static CComPtr<I> make(REFCLSID clsid)
    {
        CComPtr<I> object;
        EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, I::iid, object.out()), S_OK);
        return object;
    }
    // A placeholder grid of these dimensions, its columns made.
    static CComPtr<ISAValueGrid> placeholder(LONG rows, LONG columns)
    {
        // Row and column counts must be set through the options interface before Construct, which
        // builds the columns from them.
        auto grid = make<ISAValueGrid>(CLSID_DummyValueGrid);
        CComPtr<IDummyValueGridOptions> options;
        grid.QueryInterface(options);
        options->SetRowCount(rows);
        options->SetColumnCount(columns);
        EXPECT_EQ(options->Construct(), S_OK);
        return grid;
    }
    // The rowset over `grid`.
    static CComPtr<IRowset> rowsetOver(ISAValueGrid* grid)
    {
        // The owner object is given the grid first; the IRowset returned is obtained by querying
        // that same owner object.
        auto owner = make<IRowsetOnValueGrid>(CLSID_CIRowsetOnValueGrid);
        EXPECT_EQ(owner->put_ValueGrid(grid), S_OK);
        CComPtr<IRowset> rowset;
        owner.QueryInterface(rowset);
        return rowset;
    }
    // A value grid over `rowset`.
    static CComPtr<ISAValueGrid> gridOver(IUnknown* rowset)
    {
        // Mirrors rowsetOver: the rowset is attached before the grid interface is queried from the
        // owner object.
        auto owner = make<ISAValueGridOnIRowset>(CLSID_ValueGridOnIRowset);
        EXPECT_EQ(owner->put_Rowset(rowset), S_OK);
        CComPtr<ISAValueGrid> grid;
        owner.QueryInterface(grid);
        return grid;
    }
    // Returns whatever the grid wrote, even on failure, and passes the HRESULT back only when the
    // caller asks for it.
    static CComVariant cell(ISAValueGrid* grid, LONG row, LONG column, HRESULT* result = nullptr)
    {
        CComVariant value;
        const HRESULT hr = grid->value(row, column, &value);
        if (result)
            *result = hr;
        return value;
    }
    // Any header that is not a non-null BSTR, including one from a failed call, comes back as an
    // empty string.
    static std::u16string header(ISAValueGrid* grid, LONG column)
    {
        CComVariant text;
        grid->Header(column, &text);
        return text.vt == VT_BSTR && text.bstrVal ? std::u16string(text.bstrVal) : std::u16string();
    }
};
