// A small OLE DB consumer for tests: fetch every row handle, and read one cell through a
// binding of a chosen type and length into a buffer whose bytes past the value are
// watched.
#pragma once

#include "com/oledb.h"
#include "com/ptr.h"
#include "com/task_memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

struct ReadCell {
    HRESULT result = E_FAIL;
    DBSTATUS status = 0xFF;
    DBLENGTH length = 0;
    std::vector<BYTE> value; // the value part, maxLength bytes
    bool overrun = false;    // a byte past the value part was written
};

// Row handles of a GetNextRows call from the current position.
inline std::vector<HROW> NextRows(IRowset* rowset, DBROWCOUNT count, HRESULT* result = nullptr,
                                  DBROWOFFSET offset = 0)
{
    DBCOUNTITEM obtained = 0;
    HROW* handles = nullptr;
    const HRESULT hr = rowset->GetNextRows(DB_NULL_HCHAPTER, offset, count, &obtained, &handles);
    if (result)
        *result = hr;
    std::vector<HROW> rows(handles, handles + obtained);
    CoTaskMemFree(handles);
    return rows;
}

inline void ReleaseAll(IRowset* rowset, const std::vector<HROW>& rows)
{
    if (!rows.empty())
        rowset->ReleaseRows(rows.size(), rows.data(), nullptr, nullptr, nullptr);
}

inline ReadCell Read(IRowset* rowset, HROW row, DBORDINAL ordinal, DBTYPE type, DBLENGTH maxLength)
{
    ReadCell cell;
    CComPtr<IAccessor> accessor;
    EXPECT_EQ(CComPtr<IRowset>(rowset).QueryInterface(accessor), S_OK);
    constexpr size_t guard = 16;
    const DBBYTEOFFSET lengthAt = 0, statusAt = 8, valueAt = 16;
    std::vector<BYTE> buffer(valueAt + maxLength + guard, 0xCC);
    DBBINDING binding{};
    binding.iOrdinal = ordinal;
    binding.obValue = valueAt;
    binding.obLength = lengthAt;
    binding.obStatus = statusAt;
    binding.dwPart = DBPART_VALUE | DBPART_LENGTH | DBPART_STATUS;
    binding.cbMaxLen = maxLength;
    binding.wType = type;
    HACCESSOR handle = 0;
    cell.result = accessor->CreateAccessor(DBACCESSOR_ROWDATA, 1, &binding, 0, &handle, nullptr);
    if (FAILED(cell.result))
        return cell;
    cell.result = rowset->GetData(row, handle, buffer.data());
    accessor->ReleaseAccessor(handle, nullptr);
    std::memcpy(&cell.length, &buffer[lengthAt], sizeof cell.length);
    std::memcpy(&cell.status, &buffer[statusAt], sizeof cell.status);
    cell.value.assign(buffer.begin() + valueAt, buffer.begin() + valueAt + maxLength);
    for (size_t i = valueAt + maxLength; i < buffer.size(); ++i)
        cell.overrun = cell.overrun || buffer[i] != 0xCC;
    return cell;
}
