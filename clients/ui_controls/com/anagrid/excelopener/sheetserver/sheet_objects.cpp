/*
 * Implements the late-bound objects a spreadsheet client walks: Application, then Workbooks,
 * Workbook, the sheet collection, Worksheet and Range, all over one shared Book. Each object maps
 * names to ids case-insensitively from its own static table. Invoke routes every call through
 * CallingClients to Invoked, which clears the last failure text, checks the arguments, runs the
 * subclass's Call, copies the result, and turns a text set by Fail into DISP_E_EXCEPTION. Each
 * object that Workbooks.Add leads to holds a shared_ptr to the same Book, so the Book outlives
 * every such object that still refers to it.
 */
#include "sheet_objects.h"

#include "sheet_book.h"

#include "excelopener/spreadsheet_dispids.h"

#include "uilib/clipboard/cell_kinds.h"
#include "uilib/clipboard/system_clipboard.h"

#include "com/client_calls.h"
#include "com/dispatch.h"
#include "com/object.h"
#include "com/ptr.h"
#include "com/utf.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace sheets
{

namespace
{

using namespace spreadsheet;

// Names of members are compared without regard to case, as late-bound clients expect.
bool SameName(std::u16string_view a, std::u16string_view b)
{
    // Only ASCII A to Z are folded, so "select" matches "Select", but other letters match only
    // when they are written the same way.
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char16_t x, char16_t y) { return lower(x) == lower(y); });
}

// One entry of a member table: the name that GetIDsOfNames matches and the id that Invoke then
// receives.
struct MemberName {
    const char16_t* name;
    DISPID id;
};

// The arguments of one call, in declared order; a missing optional one is VT_ERROR.
class Arguments
{
  public:
    explicit Arguments(const DISPPARAMS* params) : params_(params) {}
    // Named arguments are not counted, so only positional arguments are counted here.
    std::size_t Count() const { return params_ ? params_->cArgs - params_->cNamedArgs : 0; }
    const VARIANT* At(std::size_t index) const
    {
        if (index >= Count())
            return nullptr;
        // DISPPARAMS stores arguments in reverse order, with any named ones first: with cArgs 3
        // and cNamedArgs 1, At(0) is rgvarg[2] and At(1) is rgvarg[1]. A by-reference variant is
        // followed one level to its value.
        const VARIANT* v = &params_->rgvarg[params_->cArgs - 1 - index];
        return v->vt == (VT_BYREF | VT_VARIANT) ? v->pvarVal : v;
    }
    // The put value of a property put (the named DISPID_PROPERTYPUT argument).
    const VARIANT* PutValue() const
    {
        if (!params_)
            return nullptr;
        // Named arguments fill the first cNamedArgs slots of rgvarg, and rgdispidNamedArgs pairs
        // each slot with its id.
        for (UINT i = 0; i < params_->cNamedArgs; ++i)
            if (params_->rgdispidNamedArgs && params_->rgdispidNamedArgs[i] == DISPID_PROPERTYPUT)
                return &params_->rgvarg[i];
        return nullptr;
    }
    std::optional<std::string> Text(const VARIANT* v) const
    {
        // An absent argument, or an optional one that was left out, gives none. Any other value is
        // converted to a string, so the integer 5 gives "5".
        if (!v || (v->vt == VT_ERROR && v->scode == DISP_E_PARAMNOTFOUND))
            return std::nullopt;
        CComVariant text;
        if (FAILED(VariantChangeType(&text, v, 0, VT_BSTR)))
            return std::nullopt;
        // A null BSTR is read as the empty text.
        return com::ToUtf8({text.bstrVal ? text.bstrVal : u"", SysStringLen(text.bstrVal)});
    }

  private:
    const DISPPARAMS* params_;
};

// IDispatch of the model's objects: names to ids from a small table, calls to `Call`.
class SheetObject : public com::ModuleObjectRoot, public IDispatch
{
  public:
    void* FindInterface(REFIID iid) { return com::FindIn<SheetObject, IDispatch>(this, iid); }

    // No type information is offered, so clients must resolve members through GetIDsOfNames.
    HRESULT GetTypeInfoCount(UINT* count) override { return count ? (*count = 0, S_OK) : E_POINTER; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) override
    {
        if (info)
            *info = nullptr;
        return DISP_E_BADINDEX;
    }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        if (!names || !ids || count == 0)
            return E_INVALIDARG;
        // Only names[0], the member, is looked up. The names after it would be named arguments,
        // which no member here takes; they stay DISPID_UNKNOWN, and the result is
        // DISP_E_UNKNOWNNAME even when the member was found.
        for (UINT i = 0; i < count; ++i)
            ids[i] = DISPID_UNKNOWN;
        const std::u16string_view wanted = names[0] ? names[0] : u"";
        for (const MemberName& member : Names())
            if (SameName(member.name, wanted)) {
                ids[0] = member.id;
                return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
            }
        return DISP_E_UNKNOWNNAME;
    }
    // An argument may be a client's object, whose code runs when the argument is read (its
    // value asked for) and may drop this object: the call holds it.
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* exception, UINT* argumentError) override
    {
        return com::CallingClients(static_cast<IDispatch*>(this), [&] {
            return Invoked(id, flags, params, result, exception, argumentError);
        });
    }

  private:
    HRESULT Invoked(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                    UINT* argumentError)
    {
        // The text is cleared so that a failure from an earlier call cannot become this call's
        // exception.
        failure_.clear();
        if (result)
            VariantInit(result);
        // A malformed argument list is refused here, with argumentError set by CheckArguments,
        // before any member runs.
        if (params)
            if (const HRESULT hr = com::dispatch::CheckArguments(*params, argumentError); FAILED(hr))
                return hr;
        CComVariant value;
        HRESULT hr;
        // C++ exceptions must not cross the COM boundary, so an allocation failure, or any other
        // exception from a member, is turned into an HRESULT.
        try {
            hr = Call(id, flags, Arguments(params), value);
        } catch (const std::bad_alloc&) {
            hr = E_OUTOFMEMORY;
        } catch (...) {
            hr = E_UNEXPECTED;
        }
        // The result is written only on success. On failure it stays the empty variant that
        // VariantInit made.
        if (SUCCEEDED(hr) && result)
            VariantCopy(result, &value);
        // A failure the user is to read goes to the caller as an exception with its text.
        if (FAILED(hr) && !failure_.empty() && exception) {
            *exception = EXCEPINFO{};
            exception->scode = hr;
            exception->bstrSource = SysAllocString(u"Workbook");
            exception->bstrDescription = SysAllocStringLen(failure_.data(), UINT(failure_.size()));
            return DISP_E_EXCEPTION;
        }
        return hr;
    }

  protected:
    // A failure with the text that tells the user why.
    HRESULT Fail(HRESULT hr, std::u16string_view why)
    {
        failure_ = why;
        return hr;
    }
    virtual std::span<const MemberName> Names() const = 0;
    virtual HRESULT Call(DISPID id, WORD flags, const Arguments& arguments, CComVariant& result) = 0;

    // Makes a new object of type T from the given constructor arguments and hands it to the caller
    // as an IDispatch inside result.
    template <class T, class... A> static HRESULT Make(CComVariant& result, A&&... arguments)
    {
        com::Object<T>* object = nullptr;
        if (const HRESULT hr = com::Object<T>::Make(&object, std::forward<A>(arguments)...); FAILED(hr))
            return hr;
        CComPtr<IDispatch> dispatch;
        object->QueryInterface(IDispatch::iid, dispatch.out());
        result = CComVariant(dispatch.get());
        return S_OK;
    }

  private:
    std::u16string failure_;
};

// Each test reads one bit. A caller that passes DISPATCH_METHOD together with
// DISPATCH_PROPERTYGET, as late-bound callers often do, therefore matches both the getters and the
// methods.
bool Getting(WORD flags)
{
    return flags & DISPATCH_PROPERTYGET;
}
bool Calling(WORD flags)
{
    return flags & DISPATCH_METHOD;
}
bool Putting(WORD flags)
{
    return flags & DISPATCH_PROPERTYPUT;
}

// Cells from a first cell on, or the columns of a sheet.
class Range : public SheetObject
{
  public:
    // A cell of none makes this range stand for the sheet's columns.
    Range(std::shared_ptr<Book> book, int sheet, std::optional<std::pair<int, int>> cell)
        : book_(std::move(book)), sheet_(sheet), cell_(cell)
    {
    }

  protected:
    std::span<const MemberName> Names() const override
    {
        static constexpr MemberName names[] = {{u"Select", dispidSelect}, {u"AutoFit", dispidAutoFit}};
        return names;
    }
    HRESULT Call(DISPID id, WORD flags, const Arguments&, CComVariant&) override
    {
        // Select works only on a cell range; it moves the sheet's selection, which is where the
        // next Paste lands. AutoFit works only on Columns; it marks the sheet so that its columns
        // are fitted when the file is written.
        if (id == dispidSelect && Calling(flags)) {
            if (!cell_)
                return E_INVALIDARG;
            book_->At(sheet_).selection = *cell_;
            return S_OK;
        }
        if (id == dispidAutoFit && Calling(flags)) {
            if (cell_)
                return E_INVALIDARG;
            book_->At(sheet_).fitColumns = true;
            return S_OK;
        }
        return DISP_E_MEMBERNOTFOUND;
    }

  private:
    std::shared_ptr<Book> book_;
    int sheet_;
    std::optional<std::pair<int, int>> cell_; // none: the columns
};

class Worksheet : public SheetObject
{
  public:
    Worksheet(std::shared_ptr<Book> book, int sheet) : book_(std::move(book)), sheet_(sheet) {}

  protected:
    std::span<const MemberName> Names() const override
    {
        static constexpr MemberName names[] = {{u"Name", dispidName},
                                               {u"Range", dispidRange},
                                               {u"Paste", dispidPaste},
                                               {u"Columns", dispidColumns},
                                               {u"Activate", dispidActivate}};
        return names;
    }
    HRESULT Call(DISPID id, WORD flags, const Arguments& arguments, CComVariant& result) override
    {
        switch (id) {
        case dispidName:
            if (Putting(flags)) {
                // The put value is read as text. An empty name, a name that is too long, one with
                // a forbidden character, or one already taken is refused by Rename, which gives
                // E_INVALIDARG.
                const std::optional<std::string> name = arguments.Text(arguments.PutValue());
                return name && book_->Rename(sheet_, *name) ? S_OK : E_INVALIDARG;
            }
            if (Getting(flags)) {
                result = CComVariant(std::u16string_view(com::ToUtf16(book_->At(sheet_).name)));
                return S_OK;
            }
            break;
        case dispidActivate:
            if (Calling(flags)) {
                book_->Activate(sheet_);
                return S_OK;
            }
            break;
        case dispidRange:
            if (Getting(flags)) {
                // Range("B3") gives a range at (2, 1), and "B3:D5" gives the same first cell. A
                // missing or unreadable reference gives E_INVALIDARG.
                const std::optional<std::string> reference = arguments.Text(arguments.At(0));
                const auto cell = reference ? ParseCellReference(*reference) : std::nullopt;
                if (!cell)
                    return E_INVALIDARG;
                return Make<Range>(result, book_, sheet_, cell);
            }
            break;
        case dispidColumns:
            if (Getting(flags))
                return Make<Range>(result, book_, sheet_, std::nullopt);
            break;
        case dispidPaste:
            if (Calling(flags))
                return Paste();
            break;
        }
        return DISP_E_MEMBERNOTFOUND;
    }

  private:
    // The clipboard's plain text at the selection; nothing there is an error, as for any
    // spreadsheet asked to paste an empty clipboard.
    HRESULT Paste()
    {
        // Only the text format is required. The cell-kinds format is optional and is passed as an
        // empty view when it is absent.
        const clipboard::FormatSet formats = clipboard::SystemClipboard::Instance().CurrentStore()->Read();
        const auto text = formats.find(clipboard::textFormat);
        if (text == formats.end())
            return E_FAIL;
        const std::string_view bytes = clipboard::StoredText(text->second);
        const auto kinds = formats.find(clipboard::cellKindsFormat);
        // Each refusal sets a text through Fail, so the client receives it as an exception it can
        // show. Book::Paste leaves the sheet as it was in each of these cases.
        switch (book_->Paste(sheet_, bytes, kinds != formats.end() ? std::string_view(kinds->second) : "")) {
        case Book::Pasted::cells:
            return S_OK;
        case Book::Pasted::cellTooLong:
            return Fail(E_INVALIDARG,
                        u"A value to paste holds more than 32,767 characters, more than a worksheet "
                        u"cell holds: nothing was pasted.");
        case Book::Pasted::pastTheEdge:
            return Fail(E_INVALIDARG,
                        u"The data to paste reach past the worksheet's last row (1,048,576) or last "
                        u"column (XFD) from the cell chosen: nothing was pasted.");
        case Book::Pasted::noFile:
            return Fail(E_ACCESSDENIED, u"The workbook cannot be saved in the temporary folder: nothing "
                                        u"was pasted.");
        // This branch also takes `nothing`, when the clipboard text holds nothing to paste.
        default:
            return E_FAIL;
        }
    }

    std::shared_ptr<Book> book_;
    int sheet_;
};

class SheetCollection : public SheetObject
{
  public:
    explicit SheetCollection(std::shared_ptr<Book> book) : book_(std::move(book)) {}

  protected:
    std::span<const MemberName> Names() const override
    {
        static constexpr MemberName names[] = {{u"Item", dispidItem}, {u"Add", dispidAdd}};
        return names;
    }
    HRESULT Call(DISPID id, WORD flags, const Arguments& arguments, CComVariant& result) override
    {
        if (id == dispidItem && Getting(flags)) {
            const VARIANT* key = arguments.At(0);
            std::optional<int> sheet;
            // An integer key is a position counted from 1: Item(2) is sheet index 1, and 0 or a
            // number past the count is refused. Any other key is converted to text and looked up
            // by name in any case. Both failures give DISP_E_BADINDEX.
            if (key && (key->vt == VT_I4 || key->vt == VT_I2)) {
                const int index = key->vt == VT_I4 ? key->lVal : key->iVal;
                if (index >= 1 && std::size_t(index) <= book_->Sheets().size())
                    sheet = index - 1;
            } else if (const std::optional<std::string> name = arguments.Text(key)) {
                sheet = book_->FindSheet(*name);
            }
            if (!sheet)
                return DISP_E_BADINDEX;
            return Make<Worksheet>(result, book_, *sheet);
        }
        if (id == dispidAdd && Calling(flags))
            return Make<Worksheet>(result, book_, book_->AddSheet());
        return DISP_E_MEMBERNOTFOUND;
    }

  private:
    std::shared_ptr<Book> book_;
};

class Workbook : public SheetObject
{
  public:
    explicit Workbook(std::shared_ptr<Book> book) : book_(std::move(book)) {}

  protected:
    std::span<const MemberName> Names() const override
    {
        static constexpr MemberName names[] = {{u"Worksheets", dispidWorksheets},
                                               {u"ActiveSheet", dispidActiveSheet}};
        return names;
    }
    HRESULT Call(DISPID id, WORD flags, const Arguments&, CComVariant& result) override
    {
        if (id == dispidWorksheets && Getting(flags))
            return Make<SheetCollection>(result, book_);
        // The Worksheet holds the sheet's index at this moment. A later Activate does not change
        // which sheet it refers to.
        if (id == dispidActiveSheet && Getting(flags))
            return Make<Worksheet>(result, book_, book_->Active());
        return DISP_E_MEMBERNOTFOUND;
    }

  private:
    std::shared_ptr<Book> book_;
};

// Numbers the books made by Workbooks.Add in this process, giving "Book1", "Book2" and so on. The
// increment is atomic, so two Adds never receive the same number.
std::atomic<int> booksMade{0};

class Workbooks : public SheetObject
{
  protected:
    std::span<const MemberName> Names() const override
    {
        static constexpr MemberName names[] = {{u"Add", dispidAdd}};
        return names;
    }
    HRESULT Call(DISPID id, WORD flags, const Arguments&, CComVariant& result) override
    {
        // Each Add makes a fresh Book. The Workbook and every object it hands out share that Book
        // through their shared_ptr.
        if (id == dispidAdd && Calling(flags))
            return Make<Workbook>(result, std::make_shared<Book>("Book" + std::to_string(++booksMade)));
        return DISP_E_MEMBERNOTFOUND;
    }
};

class Application : public SheetObject
{
  protected:
    std::span<const MemberName> Names() const override
    {
        static constexpr MemberName names[] = {{u"Visible", dispidVisible}, {u"Workbooks", dispidWorkbooks}};
        return names;
    }
    HRESULT Call(DISPID id, WORD flags, const Arguments& arguments, CComVariant& result) override
    {
        if (id == dispidVisible && Putting(flags)) {
            // Pasted workbooks are always shown; the flag is kept for the caller to read.
            CComVariant shown;
            // The put value is converted to VT_BOOL, so numbers and convertible strings are
            // accepted. A missing or unconvertible value gives DISP_E_TYPEMISMATCH.
            if (const VARIANT* value = arguments.PutValue();
                !value || FAILED(VariantChangeType(&shown, value, 0, VT_BOOL)))
                return DISP_E_TYPEMISMATCH;
            visible_ = shown.boolVal != VARIANT_FALSE;
            return S_OK;
        }
        if (id == dispidVisible && Getting(flags)) {
            result = CComVariant(visible_);
            return S_OK;
        }
        if (id == dispidWorkbooks && Getting(flags))
            return Make<Workbooks>(result);
        return DISP_E_MEMBERNOTFOUND;
    }

  private:
    bool visible_ = false;
};

} // namespace

// The class factory's entry point, which makes an Application and refuses to make one inside an
// aggregating outer object.
HRESULT CreateApplication(IUnknown* outer, REFIID iid, void** object)
{
    return com::CreateNotAggregatable<Application>(outer, iid, object);
}

} // namespace sheets
