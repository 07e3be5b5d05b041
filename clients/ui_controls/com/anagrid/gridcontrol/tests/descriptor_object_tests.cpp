// FontDesc and FormatDesc as clients use them by dispatch id: owned objects change, views
// of pooled descriptors refuse every put and stay valid while they live, fonts move between
// the two through the in-process handshake.
#include "dispatch_calls.h"
#include "gridcontrol/cell_format_members.h"
#include "gridcontrol/descriptor_objects.h"

#include "com/bstr.h"
#include "com/error_info.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace gridcontrol;
using gridengine::CFontDescriptor;
using gridengine::CFormatDescriptor;
using gridengine::FontPool;
using gridengine::FormatPool;

// Creates an object through a factory function without an outer object and asks for interface I. A
// failing factory is reported by the EXPECT, and the pointer comes back empty.
template <class I> CComPtr<I> Make(HRESULT (*creator)(IUnknown*, REFIID, void**))
{
    CComPtr<I> object;
    EXPECT_EQ(creator(nullptr, I::iid, object.out()), S_OK);
    return object;
}

// Reads a property late-bound, as a script client would, and fails the test with the dispatch id
// if the get does not succeed.
CComVariant Get(IDispatch* object, DISPID id, std::vector<VARIANT> arguments = {})
{
    CComVariant value;
    EXPECT_EQ(InvokeByDispid(object, id, DISPATCH_PROPERTYGET, arguments, &value), S_OK) << id;
    return value;
}

// Writes a property late-bound and returns the HRESULT, so callers can expect refusals as well as
// success.
HRESULT Put(IDispatch* object, DISPID id, VARIANT value)
{
    return InvokeByDispid(object, id, DISPATCH_PROPERTYPUT, {value});
}

// A font object of another implementation: its handshake answers what it is told to.
class ForeignFont final : public IFontDesc
{
  public:
    explicit ForeignFont(HRESULT answer) : answer_(answer) {}
    // Answers only IUnknown, IDispatch and IFontDesc, handing out itself without counting. Any
    // other interface is refused with a null out pointer.
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (iid != IUnknown::iid && iid != IDispatch::iid && iid != IFontDesc::iid)
            return *object = nullptr, E_NOINTERFACE;
        *object = this;
        return S_OK;
    }
    // Fixed counts: the object lives on the test's stack, and nothing here ever deletes it.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }
    HRESULT get_Name(BSTR*) override { return E_NOTIMPL; }
    HRESULT put_Name(BSTR) override { return E_NOTIMPL; }
    HRESULT get_Size(LONG*) override { return E_NOTIMPL; }
    HRESULT put_Size(LONG) override { return E_NOTIMPL; }
    HRESULT get_Italic(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT put_Italic(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT get_Bold(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT put_Bold(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT Duplicate(IFontDesc**) override { return E_NOTIMPL; }
    // A number this process's table never handed out.
    HRESULT ZZZ(LONG* pop, LONG) override { return *pop = 0x7FFFFFF0, answer_; }

  private:
    // What ZZZ returns. Its out number is always 0x7FFFFFF0, so with S_OK the format receives a
    // number it cannot find.
    HRESULT answer_;
};

TEST(FontDesc, PropertiesByDispatchId)
{
    auto font = Make<IFontDesc>(CreateFontDesc);
    // A name longer than the font keeps. The expected value is its first 31 characters, "A face
    // name of more than thirty".
    CComBSTR longName(u"A face name of more than thirty-one characters");
    struct Case {
        DISPID id;
        VARIANT put;
        VARIANT expected;
    } cases[] = {
        {DISPID_QGFTD_NAME, Text(longName), Text(const_cast<BSTR>(u"A face name of more than thirty"))},
        {DISPID_QGFTD_SIZE, Long(10), Long(10)},
        {DISPID_QGFTD_ITALIC, Bool(true), Bool(true)},
        {DISPID_QGFTD_ITALIC, Bool(false), Bool(false)},
        {DIPSID_QGFTD_BOLD, Long(1), Bool(true)},
        {DIPSID_QGFTD_BOLD, Long(0), Bool(false)},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Put(font, c.id, c.put), S_OK) << c.id;
        const CComVariant value = Get(font, c.id);
        ASSERT_EQ(value.vt, c.expected.vt) << c.id;
        // Texts compare as strings. Other values compare by their low 16 bits, where boolVal sits,
        // so the Long(1) put to bold can match the VT_BOOL VARIANT_TRUE that is read back.
        if (value.vt == VT_BSTR)
            EXPECT_EQ(std::u16string_view(value.bstrVal), std::u16string_view(c.expected.bstrVal));
        else
            EXPECT_EQ(value.lVal & 0xFFFF, c.expected.lVal & 0xFFFF) << c.id;
    }
    // What the descriptor holds: sizes in twentieths of a point, the weight of bold.
    CFontDesc* implementation = nullptr;
    ASSERT_EQ(ImplementationOf(font.get(), &implementation), S_OK);
    // Size 10 from the cases is stored as -200: 10 points times 20 twentieths, negative.
    EXPECT_EQ(implementation->Descriptor().LogFont.lfHeight, -200);
    ASSERT_EQ(font->put_Bold(1), S_OK);
    // Bold maps to weight 700, and not bold to 400.
    EXPECT_EQ(implementation->Descriptor().LogFont.lfWeight, 700);
    ASSERT_EQ(font->put_Bold(0), S_OK);
    EXPECT_EQ(implementation->Descriptor().LogFont.lfWeight, 400);

    CFontDescriptor odd;
    // 250 twentieths is 12.5 points. The Size property reports whole points, so 12 is expected.
    odd.LogFont.lfHeight = -250;
    CComPtr<IFontDesc> copy;
    ASSERT_EQ(CFontDesc::NewOwning(odd, &copy), S_OK);
    EXPECT_EQ(Get(copy, DISPID_QGFTD_SIZE).lVal, 12) << "whole points";
}

TEST(FormatDesc, PropertiesByDispatchIdAndDuplicatesStandApart)
{
    // Each colour and the format code must read back exactly as put. The system colour 0x80000008
    // keeps its high bit and is not turned into an RGB value.
    auto format = Make<IFormatDesc>(CreateFormatDesc);
    struct Case {
        DISPID id;
        VARIANT value;
    } cases[] = {
        {DISPID_QGFMD_BACKGROUND_COLOR, Long(0x00336699)},
        {DISPID_QGFMD_FOREGROUND_COLOR, Long(LONG(0x80000008))}, // a system colour, kept as it is
        {DISPID_QGFMD_SELECTED_BACK_COLOR, Long(0x00FF0000)},
        {DISPID_QGFMD_SELECTED_FORE_COLOR, Long(0)},
        {DISPID_QGFMD_FORMAT_CODE, Long(qgfc_HRightAlign | qgfc_VCenterAlign | qgfc_3DSunkenFrame)},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Put(format, c.id, c.value), S_OK) << c.id;
        EXPECT_EQ(Get(format, c.id).lVal, c.value.lVal) << c.id;
    }
    CComBSTR pattern(u"#,##0.00");
    ASSERT_EQ(Put(format, DISPID_QGFMD_FORMAT_STRING, Text(pattern)), S_OK);
    EXPECT_EQ(std::u16string_view(Get(format, DISPID_QGFMD_FORMAT_STRING).bstrVal), u"#,##0.00");

    // Duplicate hands out a separate writable object. Changing its colour and text must leave the
    // original's 0x00336699 and "#,##0.00".
    CComVariant duplicate;
    ASSERT_EQ(InvokeByDispid(format, DISPID_QGFMD_DUPLICATE, DISPATCH_METHOD, {}, &duplicate), S_OK);
    ASSERT_EQ(duplicate.vt, VT_DISPATCH);
    ASSERT_EQ(Put(duplicate.pdispVal, DISPID_QGFMD_BACKGROUND_COLOR, Long(0x0000FF)), S_OK);
    CComBSTR empty(u"");
    ASSERT_EQ(Put(duplicate.pdispVal, DISPID_QGFMD_FORMAT_STRING, Text(empty)), S_OK);
    // The copy carries the format code taken from cases[4].
    EXPECT_EQ(Get(duplicate.pdispVal, DISPID_QGFMD_FORMAT_CODE).lVal, cases[4].value.lVal);
    EXPECT_EQ(Get(format, DISPID_QGFMD_BACKGROUND_COLOR).lVal, 0x00336699) << "the original is apart";
    EXPECT_EQ(std::u16string_view(Get(format, DISPID_QGFMD_FORMAT_STRING).bstrVal), u"#,##0.00");
    // Putting an empty string gives back a zero-length BSTR rather than a null one.
    const CComVariant none = Get(duplicate.pdispVal, DISPID_QGFMD_FORMAT_STRING);
    ASSERT_EQ(none.vt, VT_BSTR);
    ASSERT_NE(none.bstrVal, nullptr) << "an empty text, not none";
    EXPECT_EQ(SysStringLen(none.bstrVal), 0u);
}

// A format of a cell, as the grid control hands it out without Duplicate.
TEST(FormatDesc, AViewOfAPooledFormatRefusesEveryPutAndOutlivesItsCells)
{
    CFormatDescriptor look;
    look.BackgroundColor = 0x00ABCDEF;
    // The pool hands out a nonzero handle for the look, and the view is built on that handle.
    const gridengine::DescriptorHandle cellsHandle = FormatPool().Acquire(look);
    ASSERT_NE(cellsHandle, 0);
    CComPtr<IFormatDesc> view;
    ASSERT_EQ(CFormatDesc::NewView(cellsHandle, &view), S_OK);
    // The last cell lets go of the look: the view still shows it.
    FormatPool().Release(cellsHandle);
    // After the pool's Release, the view still reads 0x00ABCDEF.
    EXPECT_EQ(Get(view, DISPID_QGFMD_BACKGROUND_COLOR).lVal, 0x00ABCDEF);

    auto font = Make<IFontDesc>(CreateFontDesc);
    CComBSTR text(u"0.0");
    struct Case {
        DISPID id;
        WORD kind;
        VARIANT argument;
    } cases[] = {
        {DISPID_QGFMD_BACKGROUND_COLOR, DISPATCH_PROPERTYPUT, Long(1)},
        {DISPID_QGFMD_FOREGROUND_COLOR, DISPATCH_PROPERTYPUT, Long(1)},
        {DISPID_QGFMD_SELECTED_BACK_COLOR, DISPATCH_PROPERTYPUT, Long(1)},
        {DISPID_QGFMD_SELECTED_FORE_COLOR, DISPATCH_PROPERTYPUT, Long(1)},
        {DISPID_QGFMD_FORMAT_CODE, DISPATCH_PROPERTYPUT, Long(2)},
        {DISPID_QGFMD_FORMAT_STRING, DISPATCH_PROPERTYPUT, Text(text)},
        {DISPID_QGFMD_SET_FONT, DISPATCH_METHOD, Object(font)},
    };
    // Every put and SetFont on a view fails with E_ACCESSDENIED. The colour read afterwards shows
    // that none of them wrote through.
    for (const Case& c : cases)
        EXPECT_EQ(InvokeByDispid(view, c.id, c.kind, {c.argument}), E_ACCESSDENIED) << c.id;
    EXPECT_EQ(Get(view, DISPID_QGFMD_BACKGROUND_COLOR).lVal, 0x00ABCDEF) << "nothing changed";

    CComVariant duplicate;
    // Duplicating a view gives a writable copy. Writing it leaves the view's colour unchanged.
    ASSERT_EQ(InvokeByDispid(view, DISPID_QGFMD_DUPLICATE, DISPATCH_METHOD, {}, &duplicate), S_OK);
    EXPECT_EQ(Put(duplicate.pdispVal, DISPID_QGFMD_BACKGROUND_COLOR, Long(1)), S_OK);
    EXPECT_EQ(Get(view, DISPID_QGFMD_BACKGROUND_COLOR).lVal, 0x00ABCDEF);
}

TEST(FormatDesc, FontsComeOutAsViewsOrCopiesAndGoInThroughTheHandshake)
{
    auto format = Make<IFormatDesc>(CreateFormatDesc);
    auto font = Make<IFontDesc>(CreateFontDesc);
    CComBSTR face(u"DejaVu Serif");
    ASSERT_EQ(Put(font, DISPID_QGFTD_NAME, Text(face)), S_OK);
    ASSERT_EQ(Put(font, DISPID_QGFTD_SIZE, Long(14)), S_OK);
    ASSERT_EQ(Put(font, DIPSID_QGFTD_BOLD, Bool(true)), S_OK);
    // SetFont stores the font's values, so the later size of 30 must not appear. Each font handed
    // out below reads 14.
    ASSERT_EQ(InvokeByDispid(format, DISPID_QGFMD_SET_FONT, DISPATCH_METHOD, {Object(font)}), S_OK);
    // Changing the font object afterwards leaves the format's font alone.
    ASSERT_EQ(Put(font, DISPID_QGFTD_SIZE, Long(30)), S_OK);

    // GetFont's optional Duplicate argument decides the result. Missing or false gives a view
    // whose Size put is refused. True gives a writable copy. An integer is rejected outright, so
    // its put column is never checked.
    struct Case {
        const char* what;
        VARIANT duplicate; // VT_EMPTY: left out
        HRESULT result;
        HRESULT put; // of Size on the font object handed out
    } cases[] = {
        {"missing", VARIANT{}, S_OK, E_ACCESSDENIED},
        {"false", Bool(false), S_OK, E_ACCESSDENIED},
        {"true", Bool(true), S_OK, S_OK},
        {"an integer where a boolean belongs", Long(1), E_INVALIDARG, S_OK},
    };
    for (const Case& c : cases) {
        CComVariant out;
        std::vector<VARIANT> arguments;
        // The missing case passes no argument at all rather than an empty VARIANT.
        if (c.duplicate.vt != VT_EMPTY)
            arguments.push_back(c.duplicate);
        ASSERT_EQ(InvokeByDispid(format, DISPID_QGFMD_GET_FONT, DISPATCH_METHOD, arguments, &out), c.result)
            << c.what;
        if (FAILED(c.result))
            continue;
        ASSERT_EQ(out.vt, VT_DISPATCH) << c.what;
        EXPECT_EQ(std::u16string_view(Get(out.pdispVal, DISPID_QGFTD_NAME).bstrVal), u"DejaVu Serif")
            << c.what;
        EXPECT_EQ(Get(out.pdispVal, DISPID_QGFTD_SIZE).lVal, 14) << c.what;
        EXPECT_EQ(Get(out.pdispVal, DIPSID_QGFTD_BOLD).boolVal, VARIANT_TRUE) << c.what;
        EXPECT_EQ(Put(out.pdispVal, DISPID_QGFTD_SIZE, Long(9)), c.put) << c.what;
    }

    // Two ways SetFont can fail the handshake with a foreign font. The first is a ZZZ that itself
    // returns E_FAIL. The second is one that returns S_OK with 0x7FFFFFF0, a number not found. A
    // null font is E_INVALIDARG instead.
    ForeignFont refusing(E_FAIL), unknown(S_OK);
    EXPECT_EQ(format->SetFont(&refusing), E_FAIL) << "the handshake's own failure";
    EXPECT_EQ(format->SetFont(&unknown), E_FAIL) << "a number this process never gave";
    EXPECT_EQ(format->SetFont(nullptr), E_INVALIDARG);
    CComPtr<IFontDesc> still;
    // An empty VARIANT leaves Duplicate out. The size of 14 shows the three failed SetFont calls
    // left the stored font unchanged.
    ASSERT_EQ(format->GetFont(VARIANT{}, &still), S_OK);
    EXPECT_EQ(Get(still, DISPID_QGFTD_SIZE).lVal, 14) << "failed calls changed nothing";
}

TEST(DescriptorHandshake, AnswersOnlyThisProcessAndNeverGivesAnAddress)
{
    auto font = Make<IFontDesc>(CreateFontDesc);
    auto format = Make<IFormatDesc>(CreateFormatDesc);
    LONG number = 0, other = 0;
    // ZZZ refuses any process id but the current one, including zero.
    EXPECT_EQ(font->ZZZ(&number, CurrentProcessId() + 1), E_FAIL);
    EXPECT_EQ(font->ZZZ(&number, 0), E_FAIL);
    // By dispatch id, as the contract passes it.
    LONG byDispatch = 0;
    // The out number travels as a VT_BYREF | VT_I4 argument pointing at byDispatch, and the
    // process id follows it.
    VARIANT out{};
    out.vt = VT_BYREF | VT_I4;
    out.plVal = &byDispatch;
    ASSERT_EQ(InvokeByDispid(font, kDispidHandshake, DISPATCH_METHOD, {out, Long(CurrentProcessId())}), S_OK);
    ASSERT_EQ(format->ZZZ(&other, CurrentProcessId()), S_OK);
    // The font and the format receive different numbers.
    EXPECT_NE(byDispatch, other);
    // A number finds its object only when asked with the object's own type. The font's number
    // gives back the CFontDesc's address. The format's number gives null for CFontDesc.
    EXPECT_EQ(FindHandshakeObject(byDispatch, typeid(CFontDesc)),
              static_cast<void*>(static_cast<CFontDesc*>(font.get())));
    EXPECT_EQ(FindHandshakeObject(other, typeid(CFontDesc)), nullptr) << "a format is no font";
    // Dropping the test's font reference ends the object, and its number then finds nothing.
    font.Release();
    EXPECT_EQ(FindHandshakeObject(byDispatch, typeid(CFontDesc)), nullptr)
        << "an ended object's number finds nothing";
}

// Every refusal of a font or format object reaches a late-bound client with its reason, as the
// other members' refusals do: a put on a view, a size past the limit, a wrong Duplicate, a font
// that is none or not of this process, a handshake from another process.
TEST(DescriptorObjects, EveryRefusalSaysWhy)
{
    auto format = Make<IFormatDesc>(CreateFormatDesc);
    auto font = Make<IFontDesc>(CreateFontDesc);
    CComPtr<IFormatDesc> formatView;
    // Views to refuse with: a format view over the pool's default handle, and a font view from
    // GetFont without Duplicate.
    ASSERT_EQ(CFormatDesc::NewView(FormatPool().DefaultHandle(), &formatView), S_OK);
    CComPtr<IFontDesc> fontView;
    ASSERT_EQ(format->GetFont(VARIANT{}, &fontView), S_OK);
    ForeignFont foreign(E_FAIL);
    CComBSTR face(u"Serif");
    LONG number = 0;
    VARIANT numberOut{};
    numberOut.vt = VT_BYREF | VT_I4;
    numberOut.plVal = &number;
    const struct {
        const char* what;
        IDispatch* object;
        DISPID id;
        WORD kind;
        std::vector<VARIANT> arguments;
        HRESULT expected;
    } cases[] = {
        {"a font view's name",
         fontView,
         DISPID_QGFTD_NAME,
         DISPATCH_PROPERTYPUT,
         {Text(face)},
         E_ACCESSDENIED},
        {"a font view's size", fontView, DISPID_QGFTD_SIZE, DISPATCH_PROPERTYPUT, {Long(10)}, E_ACCESSDENIED},
        {"a font view's italic",
         fontView,
         DISPID_QGFTD_ITALIC,
         DISPATCH_PROPERTYPUT,
         {Bool(true)},
         E_ACCESSDENIED},
        {"a font view's bold",
         fontView,
         DIPSID_QGFTD_BOLD,
         DISPATCH_PROPERTYPUT,
         {Bool(true)},
         E_ACCESSDENIED},
        {"a size past the limit",
         font,
         DISPID_QGFTD_SIZE,
         DISPATCH_PROPERTYPUT,
         {Long(2000000)},
         E_INVALIDARG},
        {"a negative size", font, DISPID_QGFTD_SIZE, DISPATCH_PROPERTYPUT, {Long(-1)}, E_INVALIDARG},
        {"a font's handshake from another process",
         font,
         kDispidHandshake,
         DISPATCH_METHOD,
         {numberOut, Long(CurrentProcessId() + 1)},
         E_FAIL},
        {"a format view's colour",
         formatView,
         DISPID_QGFMD_BACKGROUND_COLOR,
         DISPATCH_PROPERTYPUT,
         {Long(1)},
         E_ACCESSDENIED},
        {"a format view's code",
         formatView,
         DISPID_QGFMD_FORMAT_CODE,
         DISPATCH_PROPERTYPUT,
         {Long(1)},
         E_ACCESSDENIED},
        {"a format view's text",
         formatView,
         DISPID_QGFMD_FORMAT_STRING,
         DISPATCH_PROPERTYPUT,
         {Text(face)},
         E_ACCESSDENIED},
        {"a format view's font",
         formatView,
         DISPID_QGFMD_SET_FONT,
         DISPATCH_METHOD,
         {Object(font)},
         E_ACCESSDENIED},
        {"an integer as Duplicate", format, DISPID_QGFMD_GET_FONT, DISPATCH_METHOD, {Long(1)}, E_INVALIDARG},
        {"no font", format, DISPID_QGFMD_SET_FONT, DISPATCH_METHOD, {Object(nullptr)}, E_INVALIDARG},
        {"a font of another implementation",
         format,
         DISPID_QGFMD_SET_FONT,
         DISPATCH_METHOD,
         {Object(&foreign)},
         E_FAIL},
        {"a format's handshake from another process",
         format,
         kDispidHandshake,
         DISPATCH_METHOD,
         {numberOut, Long(0)},
         E_FAIL},
    };
    for (const auto& c : cases) {
        // DISPPARAMS holds arguments last first, so the list is reversed. A put also needs the
        // single named argument DISPID_PROPERTYPUT.
        std::vector<VARIANT> reversed(c.arguments.rbegin(), c.arguments.rend());
        DISPID named = DISPID_PROPERTYPUT;
        const bool put = c.kind == DISPATCH_PROPERTYPUT;
        DISPPARAMS params{reversed.data(), put ? &named : nullptr, UINT(reversed.size()), put ? 1u : 0u};
        CComVariant result;
        EXCEPINFO exception{};
        // Clears the thread's error info, so each case's description can only come from its own
        // call.
        SetErrorInfo(0, nullptr);
        // Refusals reach a late-bound caller as DISP_E_EXCEPTION. The real HRESULT is in scode,
        // and the description must be non-empty.
        EXPECT_EQ(c.object->Invoke(c.id, GUID_NULL, 0, c.kind, &params, &result, &exception, nullptr),
                  DISP_E_EXCEPTION)
            << c.what;
        EXPECT_EQ(exception.scode, c.expected) << c.what;
        EXPECT_GT(SysStringLen(exception.bstrDescription), 0u) << c.what;
        // The EXCEPINFO strings belong to the caller, so each case frees them.
        SysFreeString(exception.bstrSource);
        SysFreeString(exception.bstrDescription);
        SysFreeString(exception.bstrHelpFile);
    }
}

// The grid control's format members on a grid of the engine.
TEST(CellFormats, ABlockTakesTheFormatAndCellsHandItOutAsViewsOrCopies)
{
    gridengine::CMergableGridManager grid;
    ASSERT_TRUE(grid.SetGridSize(3, 3, 0, 0, false));
    // A copy of an untouched cell's format, kept before the block changes it, as the reference for
    // cells outside.
    const CFormatDescriptor before(grid.GetCell(1, 1, false)->Format());
    auto format = Make<IFormatDesc>(CreateFormatDesc);
    auto font = Make<IFontDesc>(CreateFontDesc);
    ASSERT_EQ(font->put_Bold(VARIANT_TRUE), S_OK);
    ASSERT_EQ(format->SetFont(font), S_OK);
    ASSERT_EQ(format->put_BackgroundColor(0x000000FF), S_OK);
    ASSERT_EQ(format->put_SelectedBackColor(0x0000FF00), S_OK);
    ASSERT_EQ(format->put_FormatCode(qgfc_HRightAlign | qgfc_3DRaisedFrame), S_OK);

    EXPECT_EQ(SetGridCellBlockFormat(grid, 1, 1, 5, 5, nullptr), E_INVALIDARG);
    // The block from 1,1 to 5,5 is clipped to the 3x3 grid. Only rows and columns 1 and 2 take the
    // format. Row 0 and column 0 keep the earlier one.
    ASSERT_EQ(SetGridCellBlockFormat(grid, 1, 1, 5, 5, format), S_OK) << "clipped to the grid";
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            const CFormatDescriptor& look = grid.GetCell(row, col, false)->Format();
            const bool inside = row >= 1 && col >= 1;
            EXPECT_EQ(look.BackgroundColor, inside ? 0x000000FFu : before.BackgroundColor)
                << row << "," << col;
            EXPECT_EQ(look.FormatCode, inside ? qgfc_HRightAlign | qgfc_3DRaisedFrame : before.FormatCode);
            EXPECT_EQ(FontPool().GetFont(look.Font()).LogFont.lfWeight, inside ? 700 : 400);
            // The format's selected background 0x0000FF00 is not applied by the block: cells
            // inside keep the earlier selected colours.
            EXPECT_EQ(look.SelectedBackColor, before.SelectedBackColor) << "selected colours stay";
        }

    CComPtr<IFormatDesc> view, copy;
    VARIANT yes = Bool(true);
    // An integer as Duplicate is rejected, as it is by GetFont.
    EXPECT_EQ(GetGridCellFormat(grid, 2, 2, Long(1), &view), E_INVALIDARG);
    ASSERT_EQ(GetGridCellFormat(grid, 2, 2, VARIANT{}, &view), S_OK);
    ASSERT_EQ(GetGridCellFormat(grid, 2, 2, yes, &copy), S_OK);
    EXPECT_EQ(view->put_BackgroundColor(0), E_ACCESSDENIED);
    EXPECT_EQ(copy->put_BackgroundColor(0), S_OK);
    // The cells take another look; the view keeps showing the one it was given.
    ASSERT_EQ(SetGridCellBlockFormat(grid, 0, 0, 3, 3, copy), S_OK);
    OLE_COLOR shown = 1;
    ASSERT_EQ(view->get_BackgroundColor(&shown), S_OK);
    EXPECT_EQ(shown, 0x000000FFu);
    EXPECT_EQ(grid.GetCell(2, 2, false)->Format().BackgroundColor, 0u);
    CComPtr<IFormatDesc> outside;
    // A cell outside the grid still answers, with the default cell's format.
    ASSERT_EQ(GetGridCellFormat(grid, 50, 50, VARIANT{}, &outside), S_OK) << "the default cell's format";
}

} // namespace
