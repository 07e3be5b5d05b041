// The OLE DB rowset over a value grid: rows found out by probing, text bindings that never
// write past their length, columns without a supported type, and the refusals of GetData.
#include "value_grids_fixture.h"

#include "datadef/field_value_types.h"
#include "datadef/simple_model.h"

#include <cstring>

namespace
{
// A value grid of one text column whose rows are the given texts.
class TextGrid : public ISAValueGrid
{
  public:
    explicit TextGrid(std::vector<std::u16string> texts, LONG fieldType = qzFieldValueTypeStringField)
        : texts_(std::move(texts)), fieldType_(fieldType)
    {
    }
    CComPtr<IQZXRowsetMetaData> metaData;
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        *object = iid == IUnknown::iid || iid == ISAValueGrid::iid ? this : nullptr;
        return *object ? S_OK : E_NOINTERFACE;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT RowCount(LONG* rows) override
    {
        *rows = LONG(texts_.size());
        return S_OK;
    }
    HRESULT ColumnCount(LONG* columns) override
    {
        *columns = 1;
        return S_OK;
    }
    HRESULT Header(LONG, VARIANT* header) override
    {
        header->vt = VT_BSTR;
        header->bstrVal = SysAllocString(u"Text");
        return S_OK;
    }
    HRESULT value(LONG row, LONG, VARIANT* cell) override
    {
        VariantInit(cell);
        if (row < 0 || size_t(row) >= texts_.size())
            return S_FALSE;
        cell->vt = VT_BSTR;
        cell->bstrVal = SysAllocStringLen(texts_[row].data(), UINT(texts_[row].size()));
        return S_OK;
    }
    HRESULT LastRecordFetched(VARIANT_BOOL* last) override
    {
        *last = VARIANT_TRUE;
        return S_OK;
    }
    HRESULT ColumnInfo(IQZXRowsetMetaData** out) override
    {
        if (!metaData) {
            metaData = ValueGrids_make<IQZXRowsetMetaData>();
            CComPtr<IQZXFields> fields;
            metaData->get_DataFields(&fields);
            CComPtr<IDispatch> made;
            datadef::CreateSimpleField(&made);
            CComPtr<IQZXField> field;
            made.QueryInterface(field);
            field->put_Name(CComBSTR(u"Text"));
            field->put_type(fieldType_);
            fields->Add(field);
        }
        *out = metaData;
        metaData->AddRef();
        return S_OK;
    }
    HRESULT Refresh() override { return S_FALSE; }
    HRESULT Advise(ISAValueGridListener*) override { return S_FALSE; }
    HRESULT Unadvise(ISAValueGridListener*) override { return S_FALSE; }

  private:
    template <class I> static CComPtr<I> ValueGrids_make()
    {
        CComPtr<I> object;
        CoCreateInstance(CLSID_RowsetMetaData, nullptr, CLSCTX_ALL, I::iid, object.out());
        return object;
    }
    std::vector<std::u16string> texts_;
    LONG fieldType_;
};

std::u16string wide(const ReadCell& cell)
{
    std::u16string text;
    for (size_t i = 0; i + 1 < cell.value.size(); i += 2) {
        char16_t c;
        std::memcpy(&c, &cell.value[i], 2);
        if (!c)
            break;
        text.push_back(c);
    }
    return text;
}
std::string narrow(const ReadCell& cell)
{
    return std::string(reinterpret_cast<const char*>(cell.value.data()),
                       strnlen(reinterpret_cast<const char*>(cell.value.data()), cell.value.size()));
}
} // namespace

TEST_F(ValueGrids, GetNextRowsProbesTheGridForItsRowCount)
{
    // The placeholder answers every row, a rowset grid knows where its data ends.
    auto numbers = placeholder(3, 2);
    TextGrid texts({u"a", u"b", u"c", u"d", u"e"});
    auto fiveRows = gridOver(rowsetOver(&texts));
    struct Case {
        ISAValueGrid* grid;
        DBROWCOUNT asked;
        size_t returned;
        HRESULT result;
    } cases[] = {{numbers, 10, 10, S_OK}, {fiveRows, 10, 5, DB_S_ENDOFROWSET}, {fiveRows, 0, 0, S_OK}};
    for (const Case& c : cases) {
        auto rowset = rowsetOver(c.grid);
        HRESULT hr = E_FAIL;
        const auto rows = NextRows(rowset, c.asked, &hr);
        EXPECT_EQ(hr, c.result);
        EXPECT_EQ(rows.size(), c.returned);
        ReleaseAll(rowset, rows);
    }
}

TEST_F(ValueGrids, RowsetOverFiveRowsEndsAfterThem)
{
    TextGrid texts({u"a", u"b", u"c", u"d", u"e"});
    auto grid = gridOver(rowsetOver(&texts));
    auto rowset = rowsetOver(grid);
    HRESULT hr = E_FAIL;
    auto rows = NextRows(rowset, 10, &hr);
    EXPECT_EQ(hr, DB_S_ENDOFROWSET);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(wide(Read(rowset, rows[4], 1, DBTYPE_WSTR, 20)), u"e");
    ReleaseAll(rowset, rows);
    // Forward only: no way back.
    EXPECT_TRUE(NextRows(rowset, 1, &hr, -1).empty());
    EXPECT_EQ(hr, DB_E_CANTSCROLLBACKWARDS);
    EXPECT_TRUE(NextRows(rowset, -1, &hr).empty());
    EXPECT_EQ(hr, DB_E_CANTFETCHBACKWARDS);
    rowset->RestartPosition(DB_NULL_HCHAPTER);
    rows = NextRows(rowset, 2, &hr);
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(wide(Read(rowset, rows[0], 1, DBTYPE_WSTR, 20)), u"a");
    ReleaseAll(rowset, rows);
}

TEST_F(ValueGrids, TextBindingsStopAtTheirLength)
{
    TextGrid texts({u"abcdefgh", u"abc", u"\u00e8\u00e8\u00e8", u"x\U0001F600"});
    auto rowset = rowsetOver(&texts);
    auto rows = NextRows(rowset, 4);
    ASSERT_EQ(rows.size(), 4u);
    struct Case {
        size_t row;
        DBTYPE type;
        DBLENGTH maxLength;
        DBSTATUS status;
        DBLENGTH length;
        std::u16string wideText;
        std::string narrowText;
    } cases[] = {
        {0, DBTYPE_WSTR, 10, DBSTATUS_S_TRUNCATED, 16, u"abcd", ""},
        {1, DBTYPE_WSTR, 100, DBSTATUS_S_OK, 6, u"abc", ""},
        {1, DBTYPE_STR, 100, DBSTATUS_S_OK, 3, u"", "abc"},
        {0, DBTYPE_STR, 4, DBSTATUS_S_TRUNCATED, 8, u"", "abc"},
        {2, DBTYPE_STR, 4, DBSTATUS_S_TRUNCATED, 6, u"", "\xc3\xa8"},
        {3, DBTYPE_WSTR, 6, DBSTATUS_S_TRUNCATED, 6, u"x", ""},
    };
    for (const Case& c : cases) {
        const ReadCell got = Read(rowset, rows[c.row], 1, c.type, c.maxLength);
        EXPECT_EQ(got.result, S_OK);
        EXPECT_EQ(got.status, c.status) << c.row << " " << c.maxLength;
        EXPECT_EQ(got.length, c.length) << c.row << " " << c.maxLength;
        EXPECT_FALSE(got.overrun) << c.row << " " << c.maxLength;
        if (c.type == DBTYPE_WSTR)
            EXPECT_EQ(wide(got), c.wideText);
        else
            EXPECT_EQ(narrow(got), c.narrowText);
    }
    ReleaseAll(rowset, rows);
}

TEST_F(ValueGrids, AColumnWithoutASupportedTypeReadsAsNull)
{
    TextGrid blobs({u"bytes"}, qzFieldValueTypeBlobField);
    auto rowset = rowsetOver(&blobs);
    CComPtr<IColumnsInfo> columns;
    rowset.QueryInterface(columns);
    DBORDINAL count = 0;
    DBCOLUMNINFO* info = nullptr;
    OLECHAR* names = nullptr;
    ASSERT_EQ(columns->GetColumnInfo(&count, &info, &names), S_OK);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(info[0].wType, DBTYPE_ERROR);
    EXPECT_EQ(info[0].iOrdinal, 1u);
    EXPECT_EQ(std::u16string(info[0].pwszName), u"Text");
    CoTaskMemFree(info);
    CoTaskMemFree(names);
    auto rows = NextRows(rowset, 1);
    const ReadCell got = Read(rowset, rows.at(0), 1, DBTYPE_WSTR, 20);
    EXPECT_EQ(got.status, DBSTATUS_S_ISNULL);
    EXPECT_EQ(got.length, 0u);
    ReleaseAll(rowset, rows);
}

TEST_F(ValueGrids, ReplacingTheGridDescribesItsColumns)
{
    auto owner = make<IRowsetOnValueGrid>(CLSID_CIRowsetOnValueGrid);
    owner->put_ValueGrid(placeholder(2, 3));
    CComPtr<IColumnsInfo> columns;
    owner.QueryInterface(columns);
    auto countColumns = [&] {
        DBORDINAL count = 0;
        DBCOLUMNINFO* info = nullptr;
        OLECHAR* names = nullptr;
        columns->GetColumnInfo(&count, &info, &names);
        CoTaskMemFree(info);
        CoTaskMemFree(names);
        return count;
    };
    EXPECT_EQ(countColumns(), 3u);
    owner->put_ValueGrid(placeholder(2, 6));
    EXPECT_EQ(countColumns(), 6u);
    CComPtr<ISAValueGrid> held;
    owner->get_ValueGrid(&held);
    EXPECT_NE(held.get(), nullptr);
    owner->put_ValueGrid(nullptr);
    EXPECT_EQ(countColumns(), 0u);
    owner->get_ValueGrid(&held);
    EXPECT_EQ(held.get(), nullptr);
}

TEST_F(ValueGrids, GetDataRefusesWhatItCannotRead)
{
    auto rowset = rowsetOver(placeholder(3, 2));
    auto rows = NextRows(rowset, 1);
    ASSERT_EQ(rows.size(), 1u);
    CComPtr<IAccessor> accessor;
    rowset.QueryInterface(accessor);
    DBBINDING binding{};
    binding.iOrdinal = 1;
    binding.dwPart = DBPART_VALUE;
    binding.cbMaxLen = 4;
    binding.wType = DBTYPE_I4;
    HACCESSOR handle = 0;
    ASSERT_EQ(accessor->CreateAccessor(DBACCESSOR_ROWDATA, 1, &binding, 0, &handle, nullptr), S_OK);
    LONG number = 0;
    EXPECT_EQ(rowset->GetData(rows[0], handle, nullptr), E_INVALIDARG);
    EXPECT_EQ(rowset->GetData(rows[0] + 7, handle, &number), DB_E_BADROWHANDLE);
    EXPECT_EQ(rowset->GetData(rows[0], handle + 9, &number), DB_E_BADACCESSORHANDLE);
    EXPECT_EQ(rowset->GetData(rows[0], handle, &number), S_OK); // "0" of the text column, as a number
    binding.iOrdinal = 3;
    HACCESSOR beyond = 0;
    ASSERT_EQ(accessor->CreateAccessor(DBACCESSOR_ROWDATA, 1, &binding, 0, &beyond, nullptr), S_OK);
    EXPECT_EQ(rowset->GetData(rows[0], beyond, &number), DB_E_BADORDINAL);
    accessor->ReleaseAccessor(handle, nullptr);
    accessor->ReleaseAccessor(beyond, nullptr);
    ReleaseAll(rowset, rows);
    EXPECT_EQ(rowset->GetData(rows[0], handle, &number), DB_E_BADROWHANDLE);
}
