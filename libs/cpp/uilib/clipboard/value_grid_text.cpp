#include "clipboard/value_grid_text.h"

#include "com/bstr.h"
#include "com/ptr.h"

#include <new>
#include <stdexcept>
#include <string>

namespace
{

// Quotes inside a cell would end it early for the reader: they become single quotes.
// Carriage returns become blanks; line feeds and tabs stay, the quotes keep them in the cell.
void AppendQuotedCell(std::u16string& out, const OLECHAR* text, UINT length)
{
    out.push_back(u'"');
    for (UINT i = 0; i < length; ++i) {
        const char16_t c = text[i];
        out.push_back(c == u'"' ? u'\'' : c == u'\r' ? u' ' : c);
    }
    out.push_back(u'"');
}

void AppendValue(std::u16string& out, CComVariant& value)
{
    if (value.vt == VT_EMPTY)
        return;
    // A value without a text form (null, an object) still keeps its place as an empty
    // quoted cell, so the columns of the row stay aligned.
    if (value.vt != VT_BSTR && FAILED(value.ChangeType(VT_BSTR))) {
        out.append(u"\"\"");
        return;
    }
    AppendQuotedCell(out, value.bstrVal, SysStringLen(value.bstrVal));
}

} // namespace

HRESULT ValueGridToText(ISAValueGrid* grid, BSTR* text)
{
    if (!grid || !text)
        return E_POINTER;
    *text = nullptr;
    try {
        LONG rows = 0;
        LONG columns = 0;
        HRESULT hr = grid->RowCount(&rows);
        if (FAILED(hr))
            return hr;
        hr = grid->ColumnCount(&columns);
        if (FAILED(hr))
            return hr;

        std::u16string out;
        out.reserve(4096);
        for (LONG c = 0; c < columns; ++c) {
            CComVariant header;
            hr = grid->Header(c, &header);
            if (FAILED(hr))
                return hr;
            if (header.vt == VT_BSTR)
                AppendQuotedCell(out, header.bstrVal, SysStringLen(header.bstrVal));
            out.push_back(u'\t');
        }
        out.push_back(u'\n');

        for (LONG r = 0; r < rows; ++r) {
            for (LONG c = 0; c < columns; ++c) {
                CComVariant cell;
                hr = grid->value(r, c, &cell);
                if (FAILED(hr))
                    return hr;
                AppendValue(out, cell);
                out.push_back(u'\t');
            }
            out.push_back(u'\n');
        }

        *text = SysAllocStringLen(out.data(), static_cast<UINT>(out.size()));
        return *text ? S_OK : E_OUTOFMEMORY;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (const std::length_error&) {
        return E_OUTOFMEMORY;
    }
}
