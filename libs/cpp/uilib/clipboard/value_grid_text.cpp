#include "clipboard/value_grid_text.h"

#include "clipboard/cell_kinds.h"
#include "clipboard/outgoing_value.h"

#include "uilib/value_grid_row_cells.h"

#include "com/bstr.h"
#include "com/error_info.h"
#include "com/ptr.h"
#include "com/variant.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace
{

// The text written once into the string handed out: it grows in place (a large block moves
// by pages, not by copying), and is cut to its length at the end.
class TextBuffer
{
  public:
    TextBuffer() = default;
    TextBuffer(const TextBuffer&) = delete;
    TextBuffer& operator=(const TextBuffer&) = delete;
    ~TextBuffer() { SysFreeString(text_); }

    // Room for `more` characters; false when the text would pass the string's limit or
    // memory runs out.
    bool Reserve(size_t more)
    {
        if (more <= capacity_ - used_)
            return true;
        constexpr size_t limit = (std::numeric_limits<uint32_t>::max() - 16) / sizeof(OLECHAR);
        if (more > limit - used_)
            return false;
        const size_t wanted = std::max({used_ + more, capacity_ + capacity_ / 2, size_t(4096)});
        const size_t capacity = std::min(wanted, limit);
        if (!text_)
            text_ = SysAllocStringLen(nullptr, UINT(capacity));
        else if (!SysReAllocStringLen(&text_, text_, UINT(capacity)))
            return false;
        if (!text_)
            return false;
        capacity_ = capacity;
        return true;
    }
    // Only after Reserve made room.
    void Put(char16_t c) { text_[used_++] = c; }

    bool Append(std::u16string_view text)
    {
        if (!Reserve(text.size()))
            return false;
        for (char16_t c : text)
            Put(c);
        return true;
    }
    bool AppendAscii(std::string_view text)
    {
        if (!Reserve(text.size()))
            return false;
        for (char c : text)
            Put(char16_t(c));
        return true;
    }

    // The text as a string of its own length; the buffer is empty afterwards.
    BSTR Release()
    {
        if (!Reserve(0) || (used_ < capacity_ && !SysReAllocStringLen(&text_, text_, UINT(used_))))
            return nullptr;
        BSTR text = text_;
        text_ = nullptr;
        used_ = capacity_ = 0;
        return text;
    }

  private:
    BSTR text_ = nullptr;
    size_t used_ = 0;
    size_t capacity_ = 0;
};

// A quote inside a cell is doubled, as readers of the text expect inside a quoted cell, so the
// cell comes back with the quote it holds; carriage returns, line feeds and tabs stay, the quotes
// keep them in the cell. A zero character would end the text for most readers of the clipboard
// (the rest of the cell and every later row lost): it is written as the visible symbol for null,
// as the grid and its field-content window show it. A surrogate without its pair has no UTF-8,
// which the clipboard and the workbook carry: such a text is refused rather than handed on
// changed, naming the cell at `place`.
HRESULT AppendQuotedCell(TextBuffer& out, std::u16string_view text, const clipboard::CellPlace& place)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF)
            ++i;
        else if (c >= 0xD800 && c <= 0xDFFF)
            return clipboard::RefuseOutgoingValue(&place, u"holds a character without its surrogate pair");
    }
    const size_t quotes = size_t(std::count(text.begin(), text.end(), u'"'));
    if (!out.Reserve(text.size() + quotes + 2))
        return E_OUTOFMEMORY;
    out.Put(u'"');
    for (const char16_t c : text) {
        if (c == u'"')
            out.Put(u'"');
        out.Put(c == u'\0' ? kNullMark : c);
    }
    out.Put(u'"');
    return S_OK;
}

// Text known to hold no quote (numbers, dates).
HRESULT AppendQuotedAscii(TextBuffer& out, std::string_view text)
{
    if (!out.Reserve(text.size() + 2))
        return E_OUTOFMEMORY;
    out.Put(u'"');
    for (const char c : text)
        out.Put(char16_t(c));
    out.Put(u'"');
    return S_OK;
}

template <class Integer> HRESULT AppendQuotedNumber(TextBuffer& out, Integer number)
{
    char digits[24];
    const char* end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    return AppendQuotedAscii(out, {digits, size_t(end - digits)});
}

// What a spreadsheet is to take a cell for: a text stays text however it looks, numbers are
// numbers.
char KindOf(VARTYPE type)
{
    switch (type) {
    case VT_BSTR:
        return clipboard::kTextCell;
    case VT_I1:
    case VT_UI1:
    case VT_I2:
    case VT_UI2:
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_I8:
    case VT_UI8:
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_DECIMAL:
        return clipboard::kNumberCell;
    default:
        return clipboard::kOtherCell;
    }
}

// The cells' kinds, noted only when the caller asked for them.
class KindNotes
{
  public:
    explicit KindNotes(std::string* kinds) : kinds_(kinds)
    {
        if (kinds_)
            kinds_->clear();
    }
    void Cell(char kind)
    {
        if (kinds_)
            kinds_->push_back(kind);
    }
    void EndLine() { Cell('\n'); }

  private:
    std::string* kinds_;
};

// The text of the commonest values is written straight into the buffer, as VariantChangeType
// gives it (reals with the fewest digits that read back as the same number, as every other
// text a value leaves the grid by; Booleans as -1 and 0); a value without a whole text (an
// error, bytes, a date past the years 100 to 9999) is refused, naming the cell at `place`;
// any other value goes through that conversion.
HRESULT AppendValue(TextBuffer& out, const VARIANT& value, const clipboard::CellPlace& place)
{
    if (const HRESULT hr = clipboard::CheckOutgoingValue(value, clipboard::Carrier::Text, &place); FAILED(hr))
        return hr;
    com::NumberChars chars;
    switch (value.vt) {
    case VT_EMPTY:
        return S_OK;
    case VT_BSTR:
        return AppendQuotedCell(out, {value.bstrVal ? value.bstrVal : u"", SysStringLen(value.bstrVal)},
                                place);
    case VT_I1:
        return AppendQuotedNumber(out, int(value.cVal));
    case VT_UI1:
        return AppendQuotedNumber(out, unsigned(value.bVal));
    case VT_I2:
        return AppendQuotedNumber(out, value.iVal);
    case VT_UI2:
        return AppendQuotedNumber(out, value.uiVal);
    case VT_I4:
        return AppendQuotedNumber(out, value.lVal);
    case VT_UI4:
        return AppendQuotedNumber(out, value.ulVal);
    case VT_INT:
        return AppendQuotedNumber(out, value.intVal);
    case VT_UINT:
        return AppendQuotedNumber(out, value.uintVal);
    case VT_I8:
        return AppendQuotedNumber(out, value.llVal);
    case VT_UI8:
        return AppendQuotedNumber(out, value.ullVal);
    case VT_BOOL:
        return AppendQuotedNumber(out, value.boolVal ? -1 : 0);
    case VT_R4:
        return AppendQuotedAscii(out, com::RealChars(value.fltVal, true, chars));
    case VT_R8:
        return AppendQuotedAscii(out, com::RealChars(value.dblVal, true, chars));
    case VT_CY:
        return AppendQuotedAscii(out, com::CurrencyChars(value.cyVal.int64, chars));
    case VT_DATE: {
        // A date without text was refused above.
        const std::optional<std::string_view> date = com::DateChars(value.date, chars);
        return date ? AppendQuotedAscii(out, *date) : E_UNEXPECTED;
    }
    default:
        break;
    }
    // A value without a text form (null, an object) still keeps its place as an empty
    // quoted cell, so the columns of the row stay aligned.
    CComVariant text;
    if (FAILED(VariantChangeType(&text, &value, 0, VT_BSTR)))
        return out.AppendAscii("\"\"") ? S_OK : E_OUTOFMEMORY;
    return AppendQuotedCell(out, {text.bstrVal ? text.bstrVal : u"", SysStringLen(text.bstrVal)}, place);
}

} // namespace

HRESULT ValueGridToText(ISAValueGrid* grid, BSTR* text, std::string* cellKinds)
{
    if (!grid || !text)
        return E_POINTER;
    *text = nullptr;
    try {
        KindNotes kinds(cellKinds);
        LONG rows = 0;
        LONG columns = 0;
        HRESULT hr = grid->RowCount(&rows);
        if (FAILED(hr))
            return hr;
        hr = grid->ColumnCount(&columns);
        if (FAILED(hr))
            return hr;

        TextBuffer out;
        // The headers name a refused cell's column.
        std::vector<std::u16string> headers(size_t(std::max<LONG>(columns, 0)));
        for (LONG c = 0; c < columns; ++c) {
            CComVariant header;
            hr = grid->Header(c, &header);
            if (FAILED(hr))
                return hr;
            if (header.vt == VT_BSTR) {
                std::u16string& name = headers[size_t(c)];
                name.assign(header.bstrVal ? header.bstrVal : u"", SysStringLen(header.bstrVal));
                if (hr = AppendQuotedCell(out, name, {0, c + 1, {}}); FAILED(hr))
                    return hr;
            }
            kinds.Cell(header.vt == VT_BSTR ? clipboard::kTextCell : clipboard::kOtherCell);
            if (!out.AppendAscii("\t"))
                return E_OUTOFMEMORY;
        }
        if (!out.AppendAscii("\n"))
            return E_OUTOFMEMORY;
        kinds.EndLine();

        // A grid that holds its rows lends each row's cells at once; rows it does not lend
        // are read cell by cell.
        CComPtr<ISAValueGridRowCells> lender;
        std::vector<LONG> allColumns;
        std::vector<VARIANT> lent;
        if (rows > 0 && columns > 0 &&
            SUCCEEDED(grid->QueryInterface(ISAValueGridRowCells::iid, lender.out())) && lender) {
            allColumns.resize(size_t(columns));
            for (LONG c = 0; c < columns; ++c)
                allColumns[size_t(c)] = c;
            lent.resize(size_t(columns));
        }

        // One cell variable for the whole grid: each read replaces what the last one left.
        CComVariant cell;
        for (LONG r = 0; r < rows; ++r) {
            if (lender) {
                hr = lender->LendRowCells(r, columns, allColumns.data(), lent.data());
                if (FAILED(hr))
                    return hr;
                if (hr == S_OK) {
                    for (LONG c = 0; c < columns; ++c) {
                        const VARIANT& value = lent[size_t(c)];
                        if (hr = AppendValue(out, value, {r + 1, c + 1, headers[size_t(c)]}); FAILED(hr))
                            return hr;
                        if (!out.AppendAscii("\t"))
                            return E_OUTOFMEMORY;
                        kinds.Cell(KindOf(value.vt));
                    }
                    if (!out.AppendAscii("\n"))
                        return E_OUTOFMEMORY;
                    kinds.EndLine();
                    continue;
                }
            }
            for (LONG c = 0; c < columns; ++c) {
                cell.Clear();
                hr = grid->value(r, c, &cell);
                if (FAILED(hr))
                    return hr;
                if (hr = AppendValue(out, cell, {r + 1, c + 1, headers[size_t(c)]}); FAILED(hr))
                    return hr;
                if (!out.AppendAscii("\t"))
                    return E_OUTOFMEMORY;
                kinds.Cell(KindOf(cell.vt));
            }
            if (!out.AppendAscii("\n"))
                return E_OUTOFMEMORY;
            kinds.EndLine();
        }

        *text = out.Release();
        return *text ? S_OK : E_OUTOFMEMORY;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (const std::length_error&) {
        return E_OUTOFMEMORY;
    }
}
