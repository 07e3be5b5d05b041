// The grid control itself, hosted: its members by dispatch id as late-bound clients call
// them, what a failing call leaves, values through the column options and the value model,
// pictures and buttons, its saved state, and drawing without a window.
#include "hosted_grid_fixture.h"
#include "scripted_value_model.h"

#include "gridengine/button_cell_hook.h"

#include "com/stream.h"
#include "com/utf.h"
#include "uilib/gdi/device.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>

namespace
{
using namespace gridtest;

// The value of a number, Boolean or date, whatever its type.
double NumberOf(const VARIANT& v)
{
    // Integers, Booleans and dates are widened to double, so an input and an output of different
    // VARTYPEs still compare equal. A VT_I2 of -5 and a VT_I4 of -5 both give -5.0, and
    // VARIANT_TRUE gives -1.0 on both sides. Any other type gives -1e300.
    switch (v.vt) {
    case VT_I2:
        return v.iVal;
    case VT_I4:
        return v.lVal;
    case VT_BOOL:
        return v.boolVal;
    case VT_DATE:
        return v.date;
    default:
        return -1e300;
    }
}

// A small image as a handle of the device layer.
uilib::HBITMAP Bitmap(QColor colour, QSize size = QSize(12, 10))
{
    // The image is filled with one colour, 12 by 10 pixels by default, so a test can look for that
    // colour among the drawn pixels.
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return uilib::CreateBitmapFromImage(image);
}

// What a failing call must leave as it was.
struct GridState {
    LONG rows, cols, fixedRows, fixedCols;
    // The type code of the cell at row 1, column 1, and whether a hook is attached to it. This is
    // the cell that most of the failing cases aim at.
    char kind11;
    bool hook11;
    bool operator==(const GridState&) const = default;
};

class GridMembers : public HostedGrid
{
  public:
    // Reads the counts and the cell straight from the engine behind the control, not through the
    // control's getters.
    GridState State()
    {
        auto& grid = Impl().Grid();
        const gridengine::CCellData* cell = grid.GetCell(1, 1, false);
        return {grid.RowCount(),  grid.ColCount(), grid.FixedRows(),
                grid.FixedCols(), cell->Type(),    cell->Hook() != nullptr};
    }
    // Calls the member through IDispatch with DISPATCH_METHOD, the way a late-bound client does.
    HRESULT Call(DISPID id, std::vector<VARIANT> arguments, VARIANT* result = nullptr)
    {
        return InvokeByDispid(Dispatch(), id, DISPATCH_METHOD, std::move(arguments), result);
    }
    // A late-bound call's failure as the client reads it: its HRESULT and description.
    HRESULT CallDescribed(DISPID id, std::vector<VARIANT> arguments, std::u16string* description)
    {
        // DISPPARAMS holds its arguments last first. A list given as {row, column, value}
        // therefore goes in as {value, column, row}.
        std::reverse(arguments.begin(), arguments.end());
        DISPPARAMS params{arguments.data(), nullptr, UINT(arguments.size()), 0};
        EXCEPINFO exception{};
        UINT argumentError = 0;
        // The call passes no named arguments and locale 0. No result is asked for, because only
        // the failure is read.
        const HRESULT hr = Dispatch()->Invoke(id, GUID_NULL, 0, DISPATCH_METHOD, &params, nullptr, &exception,
                                              &argumentError);
        if (exception.bstrDescription)
            *description = reinterpret_cast<const char16_t*>(exception.bstrDescription);
        SysFreeString(exception.bstrSource);
        SysFreeString(exception.bstrDescription);
        SysFreeString(exception.bstrHelpFile);
        // When a member raises an exception, Invoke answers DISP_E_EXCEPTION and puts the member's
        // own code in scode. Returning that code lets the caller compare it with E_INVALIDARG,
        // just as for a direct call. The three strings are freed after the description has been
        // copied.
        return hr == DISP_E_EXCEPTION ? exception.scode : hr;
    }
};

// The description of the thread's error information, empty when there is none.
std::u16string LastDescription()
{
    CComPtr<IErrorInfo> info;
    // GetErrorInfo answers S_FALSE and leaves info null when there is no error information. It
    // also takes the information off the thread, so each description can be read only once.
    if (GetErrorInfo(0, &info) != S_OK || !info)
        return {};
    CComBSTR description;
    info->GetDescription(&description);
    return std::u16string(description.view());
}

TEST_F(GridMembers, AFailingCallAnswersWhyAndChangesNothing)
{
    CComBSTR key(u"green"), unknown(u"never registered"), empty(u"");
    const uilib::HBITMAP green = Bitmap(Qt::green);
    // Cell (1,1) holds a long before the cases run, so a failing SetCellValue that changed the
    // cell's type would show in kind11.
    ASSERT_EQ(control->SetCellValue(1, 1, CComVariant(LONG(7))), S_OK);
    struct Case {
        const char* what;
        std::function<HRESULT()> call;
        HRESULT expected;
    } cases[] = {
        {"an optional boolean given as VT_I4",
         [&] {
             // The arguments are row 1, count 2, and setDeferred as VT_I4 1. The member is
             // expected to refuse the VT_I4, not to read it as true.
             return Call(DISPID_QG_INSERT_ROWS, {Long(1), Long(2), Long(1)});
         },
         E_INVALIDARG},
        {"ensureValues as VT_I4",
         [&] {
             return Call(DISPID_QG_RECALC_HEIGHTS, {Long(0), Long(3), Long(0)});
         },
         E_INVALIDARG},
        {"a minimum width as text",
         [&] {
             return Call(DISPID_QG_RECALC_WIDTHS, {Long(0), Long(3), Text(key)});
         },
         E_INVALIDARG},
        {"a value in a row past the grid",
         [&] {
             // Row 20 lies past the fixture's grid.
             return Call(DISPID_QG_SET_CELL_VALUE, {Long(20), Long(1), Long(3)});
         },
         E_INVALIDARG},
        {"a value in a negative column",
         [&] {
             return Call(DISPID_QG_SET_CELL_VALUE, {Long(1), Long(-1), Long(3)});
         },
         E_INVALIDARG},
        {"a value of a type no cell holds",
         [&] {
             // VT_I8 is a type that no kind of cell holds.
             return control->SetCellValue(1, 1, [] {
                 VARIANT v{};
                 v.vt = VT_I8;
                 v.llVal = 5;
                 return v;
             }());
         },
         E_INVALIDARG},
        {"a picture outside the grid", [&] { return control->SetCellPicture(1, 6, key, Missing()); },
         E_INVALIDARG},
        {"a picture never registered", [&] { return control->SetCellPicture(1, 1, unknown, Missing()); },
         S_OK},
        {"a button never registered", [&] { return control->SetCellButton(1, 1, unknown, key, Missing()); },
         S_OK},
        {"a bitmap handle that is no image", [&] { return control->RegisterBitmap(LONG(12345), key); },
         E_INVALIDARG},
        {"a zero bitmap handle", [&] { return control->RegisterBitmap(0, key); }, E_INVALIDARG},
        {"a bitmap without a key", [&] { return control->RegisterBitmap(LONG(green), empty); }, E_INVALIDARG},
        {"the width of a column past the grid", [&] { return control->put_ColWidth(6, 2000); }, E_INVALIDARG},
        {"a block format that is null", [&] { return control->SetCellBlockFormat(1, 1, 1, 1, nullptr); },
         E_INVALIDARG},
        {"the placeholder of the enumerations",
         [&] {
             // The member that takes one value of each enumeration answers E_FAIL and must change
             // nothing.
             return control->ZZZDummy(qgwf_Default, qgwem_None, qgo_DefaultDeferred, qgse_SetNone, qgsm_Cell,
                                      qgfm_None, qgia_RedrawOnly, qgcn_None, qgfc_DefaultAlign, qgpf_AlignTop,
                                      qgbf_AlignLeft, qgdvo_Normal, qgcfo_Default, DISPID_QG_ROWS);
         },
         E_FAIL},
    };
    // State is read before and after each case, so every case, including the three that answer
    // S_OK for unregistered keys, must leave the counts and cell (1,1) as they were.
    for (const Case& c : cases) {
        const GridState before = State();
        EXPECT_EQ(c.call(), c.expected) << c.what;
        EXPECT_EQ(State(), before) << c.what;
    }
    // Null out-pointers.
    EXPECT_EQ(control->get_Rows(nullptr), E_POINTER);
    EXPECT_EQ(control->GetCellValue(1, 1, nullptr), E_POINTER);
    EXPECT_EQ(control->GetFocusedCell(nullptr, nullptr), E_POINTER);
    EXPECT_EQ(control->get_GridValueModel(nullptr), E_POINTER);
    // Registering green without a key failed, so the handle is still the test's own to delete.
    uilib::DeleteObject(green);
}

// Every argument a member refuses is named in a sentence of its own, read by a direct call
// and by a late-bound one alike, over a grid of 3 rows and 2 columns.
TEST_F(GridMembers, EveryRefusedArgumentIsNamedInItsDescription)
{
    // With 3 rows and 2 columns, the valid rows are 0 to 2 and the valid columns are 0 and 1. Row
    // 3 and column 2 are the first positions outside.
    ASSERT_EQ(control->ResizeGrid(3, 2, 0, 0, VARIANT_FALSE, qgse_SetNone), S_OK);
    CComBSTR key(u"green"), empty(u"");
    // The key names a registered bitmap, so the picture and button cases can fail only for their
    // position or their flags.
    ASSERT_EQ(control->RegisterBitmap(LONG(Bitmap(Qt::green)), key), S_OK);
    // A VT_BSTR, given where flags, Booleans or widths are expected.
    const VARIANT text = Text(key);
    struct Case {
        const char* what;
        std::function<HRESULT()> call;
        std::u16string named; // a word the description must hold
    } const cases[] = {
        {"SetCellValue in a row past the grid", [&] { return control->SetCellValue(999, 0, Long(1)); },
         u"row 999"},
        {"SetCellValue in a negative column", [&] { return control->SetCellValue(0, -1, Long(1)); },
         u"column -1"},
        {"SetCellValue of a type no cell holds",
         [&] {
             return control->SetCellValue(0, 0, [] {
                 VARIANT v{};
                 v.vt = VT_I8;
                 return v;
             }());
         },
         u"value"},
        {"SetCellPicture outside", [&] { return control->SetCellPicture(3, 0, key, Missing()); }, u"row 3"},
        {"SetCellPicture's flags as text", [&] { return control->SetCellPicture(0, 0, key, text); },
         u"pictureFlags"},
        {"SetCellButton outside", [&] { return control->SetCellButton(0, 2, key, key, Missing()); },
         u"column 2"},
        {"SetCellButton's flags as text", [&] { return control->SetCellButton(0, 0, key, key, text); },
         u"buttonFlags"},
        {"RegisterBitmap without a key", [&] { return control->RegisterBitmap(LONG(12345), empty); },
         u"bitmapKey"},
        {"RegisterBitmap of no image", [&] { return control->RegisterBitmap(LONG(12345), key); },
         u"bitmapHandle"},
        {"RecalcHeights' ensureValues as text", [&] { return control->RecalcHeights(0, 3, text); },
         u"ensureValues"},
        {"RecalcWidths' minimum as text", [&] { return control->RecalcWidths(0, 2, text, Missing()); },
         u"minWidthTwips"},
        {"RecalcWidths' maximum as text", [&] { return control->RecalcWidths(0, 2, Missing(), text); },
         u"maxWidthTwips"},
        {"RecalcWidths with a negative width",
         [&] { return control->RecalcWidths(0, 2, Long(-1), Missing()); }, u"minWidthTwips"},
        {"get ColWidth past the grid",
         [&] {
             LONG width = 0;
             return control->get_ColWidth(7, &width);
         },
         u"column 7"},
        {"put ColWidth past the grid", [&] { return control->put_ColWidth(7, 100); }, u"column 7"},
        {"put ColWidth negative", [&] { return control->put_ColWidth(0, -5); }, u"width of column 0"},
        {"put ColFormat past any grid", [&] { return control->put_ColFormat(16384, qgcfo_Default); },
         u"column 16384"},
        {"SetCellBlockFormat without a format",
         [&] { return control->SetCellBlockFormat(0, 0, 1, 1, nullptr); }, u"format"},
        {"GetCellFormat's Duplicate as text",
         [&] {
             CComPtr<IFormatDesc> format;
             return control->GetCellFormat(0, 0, text, &format);
         },
         u"Duplicate"},
        {"SetSelectedEx outside", [&] { return control->SetSelectedEx(5, 0, 1, 1); }, u"row 5"},
        {"SetSelectedEx of no rows", [&] { return control->SetSelectedEx(0, 0, 0, 1); }, u"nRows"},
        {"SetFocusedCell outside", [&] { return control->SetFocusedCell(0, 9); }, u"column 9"},
        {"EnsureVisibility outside", [&] { return control->EnsureVisibility(-3, 0); }, u"row -3"},
        {"ResizeGrid to too many rows",
         [&] { return control->ResizeGrid(2147483647, 2, 0, 0, VARIANT_FALSE, qgse_SetNone); }, u"rows"},
        {"ResizeGrid to too many columns",
         [&] { return control->ResizeGrid(3, 16385, 0, 0, VARIANT_FALSE, qgse_SetNone); }, u"columns"},
        {"InsertRows past the limit", [&] { return control->InsertRows(0, 2147483647, Missing()); },
         u"nRows"},
        {"InsertCols past the limit", [&] { return control->InsertCols(0, 2147483647, Missing()); },
         u"nCols"},
        {"InsertRows' setDeferred as text", [&] { return control->InsertRows(0, 1, text); }, u"setDeferred"},
        {"put Rows negative", [&] { return control->put_Rows(-5); }, u"rows"},
        {"put Cols past the limit", [&] { return control->put_Cols(16385); }, u"columns"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing the thread's error information makes sure the description read below belongs to
        // this case and was not left over from an earlier one.
        SetErrorInfo(0, nullptr);
        const GridState before = State();
        EXPECT_EQ(c.call(), E_INVALIDARG);
        const std::u16string description = LastDescription();
        // The expected word is searched for as a substring. On failure the whole description is
        // printed as UTF-8.
        EXPECT_NE(description.find(c.named), std::u16string::npos) << com::ToUtf8(description);
        EXPECT_EQ(State(), before);
    }
    // Late-bound, the description reaches the client's exception information.
    std::u16string description;
    EXPECT_EQ(CallDescribed(DISPID_QG_SET_CELL_VALUE, {Long(999), Long(0), Long(3)}, &description),
              E_INVALIDARG);
    // The full sentence names both the position and the size of the grid: row 999 against 3 rows
    // and 2 columns.
    EXPECT_EQ(description, u"The cell at row 999, column 0 is outside the grid of 3 rows and 2 columns.");
}

TEST_F(GridMembers, ValuesComeBackByTheColumnsOptionAndDeferredOnesAsErrors)
{
    // A property put with an index. Column 3 gets the time-only option, and the date cases below
    // depend on that.
    ASSERT_EQ(InvokeByDispid(Dispatch(), DISPID_QG_COLUMN_FORMAT, DISPATCH_PROPERTYPUT,
                             {Long(3), Long(qgcfo_TimeOnly)}),
              S_OK);
    struct Case {
        const char* what;
        LONG col;
        VARIANT in;
        VARTYPE outType;
        // The engine's cell type code the value is expected to be stored as.
        char stored;
    } cases[] = {
        {"a short comes back long", 2, Short(-5), VT_I4, gridengine::kCellInt},
        {"a Boolean", 2, Bool(true), VT_BOOL, gridengine::kCellBool},
        {"a date in a time column", 3, Date(0.75), VT_DATE, gridengine::kCellTime},
        {"a date elsewhere", 2, Date(45000.5), VT_DATE, gridengine::kCellDateTime},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Call(DISPID_QG_SET_CELL_VALUE, {Long(4), Long(c.col), c.in}), S_OK) << c.what;
        EXPECT_EQ(Impl().Grid().GetCell(4, c.col, false)->Type(), c.stored) << c.what;
        CComVariant out;
        ASSERT_EQ(Call(DISPID_QG_GET_CELL_VALUE, {Long(4), Long(c.col)}, &out), S_OK) << c.what;
        EXPECT_EQ(out.vt, c.outType) << c.what;
        // The values are compared through NumberOf, so the short -5 that comes back as a long -5
        // counts as equal.
        EXPECT_EQ(NumberOf(out), NumberOf(c.in)) << c.what;
    }

    ScriptedValueModel model;
    ASSERT_EQ(control->put_GridValueModel(&model), S_OK);
    // Marks the single cell (6,2) as deferred, without redrawing, so the next read asks the model
    // for its value.
    ASSERT_EQ(control->InvalidateBlock(6, 2, 1, 1, qgia_SetDeferredNoRedraw), S_OK);
    CComVariant out;
    ASSERT_EQ(control->GetCellValue(6, 2, &out), S_OK);
    EXPECT_EQ(out.vt, VT_ERROR);
    // The model is asked exactly once. The value comes back as VT_ERROR, and the cell stays
    // deferred, as the next message says.
    EXPECT_EQ(model.asked, 1);
    EXPECT_EQ(Impl().Grid().GetCell(6, 2, false)->Type(), gridengine::kCellDeferred)
        << "asked again next time";
    CComPtr<IGridValueModel> got;
    ASSERT_EQ(control->get_GridValueModel(&got), S_OK);
    EXPECT_EQ(got.get(), &model);
    // This reference is dropped first, so the count checked after clearing shows only what the
    // control may still hold.
    got.Release();
    // The model lives on this test's stack, so the control has to let go of it before the test
    // ends.
    ASSERT_EQ(control->put_GridValueModel(nullptr), S_OK);
    EXPECT_EQ(model.refs, 1u) << "the control holds no reference once the model is cleared";
}

// A model handed late-bound that answers success but gives no interface is no model: the
// call is a type mismatch, and the model held stays.
TEST_F(GridMembers, AModelArgumentGivingNoInterfaceIsATypeMismatch)
{
    // A stack object whose AddRef and Release return fixed numbers and never delete it. Its
    // QueryInterface answers S_OK but hands out a null pointer for every interface except
    // IUnknown.
    struct Hollow final : IUnknown {
        HRESULT QueryInterface(REFIID iid, void** object) override
        {
            *object = iid == IUnknown::iid ? static_cast<IUnknown*>(this) : nullptr;
            return S_OK; // success, with no pointer for any other interface
        }
        ULONG AddRef() override { return 2; }
        ULONG Release() override { return 1; }
    } hollow;
    ScriptedValueModel model;
    ASSERT_EQ(control->put_GridValueModel(&model), S_OK);
    VARIANT given{};
    given.vt = VT_UNKNOWN;
    given.punkVal = &hollow;
    // The dispatch layer gets success with a null pointer for the model's interface and is
    // expected to answer DISP_E_TYPEMISMATCH without replacing the model.
    EXPECT_EQ(InvokeByDispid(Dispatch(), DISPID_QG_GRID_VALUE_MODEL, DISPATCH_PROPERTYPUT, {given}),
              DISP_E_TYPEMISMATCH);
    CComPtr<IGridValueModel> got;
    ASSERT_EQ(control->get_GridValueModel(&got), S_OK);
    EXPECT_EQ(got.get(), &model) << "the model was dropped for an object that gives none";
    got.Release();
    // The control has to drop the stack model before the test returns.
    ASSERT_EQ(control->put_GridValueModel(nullptr), S_OK);
}

TEST_F(GridMembers, PicturesAndButtonsShowRegisteredBitmaps)
{
    CComBSTR up(u"up"), down(u"down"), picture(u"picture");
    const uilib::HBITMAP bitmaps[] = {Bitmap(Qt::blue), Bitmap(Qt::darkBlue), Bitmap(Qt::red)};
    ASSERT_EQ(control->RegisterBitmap(LONG(bitmaps[0]), up), S_OK);
    ASSERT_EQ(control->RegisterBitmap(LONG(bitmaps[1]), down), S_OK);
    ASSERT_EQ(control->RegisterBitmap(LONG(bitmaps[2]), picture), S_OK);
    // The control keeps copies: the client's bitmaps stay the client's.
    for (const uilib::HBITMAP bitmap : bitmaps)
        uilib::DeleteObject(bitmap);

    ASSERT_EQ(control->SetCellPicture(2, 2, picture, Missing()), S_OK);
    ASSERT_EQ(control->SetCellButton(3, 2, up, down, Long(qgbf_AlignRight)), S_OK);
    auto hookAt = [&](int row) {
        // This is null when the cell has no hook, or when its hook is of another type.
        return dynamic_cast<gridengine::CButtonCellHook*>(Impl().Grid().GetCell(row, 2, false)->Hook());
    };
    ASSERT_TRUE(hookAt(2));
    EXPECT_TRUE(hookAt(2)->Picture());
    // The flags were given as Missing, so the cell shows the default, qgpf_AdjustWidth.
    EXPECT_EQ(hookAt(2)->PictureFlags(), qgpf_AdjustWidth) << "the default flags";
    ASSERT_TRUE(hookAt(3));
    EXPECT_TRUE(hookAt(3)->ButtonBitmap(true));
    EXPECT_TRUE(hookAt(3)->ButtonBitmap(false));
    // qgbf_AlignRight puts the button on the cell's right side.
    EXPECT_FALSE(hookAt(3)->ButtonAtLeft());

    // Deregistered bitmaps stay with the cells that show them.
    ASSERT_EQ(control->DeregisterBitmap(picture), S_OK);
    ASSERT_EQ(control->SetCellPicture(4, 2, picture, Missing()), S_OK);
    // The key is no longer registered, so the call answers S_OK and attaches nothing. Cell (2,2)
    // keeps the picture it already shows.
    EXPECT_FALSE(hookAt(4));
    const QImage shown = Window().grab().toImage();
    const uilib::RECT cell = Impl().Grid().GetCellRect(2, 2, false, 0, 0);
    bool red = false;
    for (int x = cell.left; x < cell.right; ++x)
        red |= shown.pixelColor(W(uilib::POINT{x, (cell.top + cell.bottom) / 2})) == QColor(Qt::red);
    EXPECT_TRUE(red) << "the picture is drawn in its cell";
}

TEST_F(GridMembers, WidthsAndColumnOptionsByIndex)
{
    LONG twips = 0;
    // 2880 twips is two inches, at 1440 twips to the inch.
    ASSERT_EQ(InvokeByDispid(Dispatch(), DISPID_QG_COLUMN_WIDTH, DISPATCH_PROPERTYPUT, {Long(2), Long(2880)}),
              S_OK);
    ASSERT_EQ(control->get_ColWidth(2, &twips), S_OK);
    EXPECT_EQ(twips, 2880);
    const auto changed = Events(EVENTID_QG_CELL_DIMENSION_CHANGE);
    ASSERT_FALSE(changed.empty());
    EXPECT_EQ(
        changed.back().arguments,
        (std::vector<std::string>{"-1", "2", std::to_string(Impl().Grid().GetColWidthPixels(2, false))}));
    EXPECT_EQ(control->get_ColWidth(-1, &twips), E_INVALIDARG);
    // Without limits a column is fitted between an inch and no maximum.
    ASSERT_EQ(control->SetCellValue(1, 4, CComVariant(u"x")), S_OK);
    ASSERT_EQ(control->RecalcWidths(4, 1, Missing(), Missing()), S_OK);
    ASSERT_EQ(control->get_ColWidth(4, &twips), S_OK);
    // The single character "x" needs less than the one-inch minimum, so the fitted width is 1440
    // twips.
    EXPECT_EQ(twips, 1440);

    LONG option = -1;
    ASSERT_EQ(control->get_ColFormat(40, &option), S_OK);
    // An index past the list of column options reads back as 0.
    EXPECT_EQ(option, 0) << "beyond the list";
    ASSERT_EQ(control->put_ColFormat(-1, qgcfo_DateOnly), S_OK);
    ASSERT_EQ(control->get_ColFormat(-1, &option), S_OK);
    // The put at index -1 is accepted, but the option is not kept there: reading it back gives 0.
    EXPECT_EQ(option, 0);
}

TEST_F(GridMembers, ItsSizeIsSavedAndADamagedStateLeavesTheGrid)
{
    // The grid is sized to 10 rows, 3 columns and 1 fixed row. These three counts are checked
    // after loading.
    ASSERT_EQ(control->ResizeGrid(10, 3, 1, 0, VARIANT_TRUE, qgse_SetNone), S_OK);
    ASSERT_EQ(control->SetCellValue(5, 2, CComVariant(LONG(42))), S_OK);
    const std::vector<BYTE> bytes = SavedState(control);

    CComPtr<IQuarzelGridControl> loaded;
    ASSERT_EQ(
        CreateQuarzelGridControl(nullptr, IQuarzelGridControl::iid, reinterpret_cast<void**>(loaded.out())),
        S_OK);
    ASSERT_EQ(LoadState(loaded, bytes), S_OK);
    LONG rows = 0, cols = 0, fixedRows = 0;
    loaded->get_Rows(&rows);
    loaded->get_Cols(&cols);
    loaded->get_FixedRows(&fixedRows);
    EXPECT_EQ(std::vector<LONG>({rows, cols, fixedRows}), std::vector<LONG>({10, 3, 1}));
    CComVariant value;
    ASSERT_EQ(loaded->GetCellValue(5, 2, &value), S_OK);
    EXPECT_EQ(value.vt, VT_NULL) << "cell values are not saved";

    std::vector<BYTE> damaged = bytes;
    // 11 fixed rows is one more than the 10 saved rows.
    damaged[26] = 11; // more fixed rows than rows
    const GridState before = State();
    EXPECT_NE(LoadState(control, damaged), S_OK);
    // A state cut off after its first 20 bytes.
    EXPECT_NE(LoadState(control, std::span(bytes).first(20)), S_OK);
    // Neither failed load may change the grid of the control it was loaded into.
    EXPECT_EQ(State(), before);
}

// Draws through IViewObject on a painter's device.
void DrawOn(IUnknown* control, QPainter& painter, DWORD aspect, const RECTL& bounds)
{
    CComPtr<IViewObject> view;
    ASSERT_EQ(control->QueryInterface(IViewObject::iid, reinterpret_cast<void**>(view.out())), S_OK);
    // The DC wraps the painter and is deleted before the painter ends, so the painter has to
    // outlive this call.
    const HDC dc = uilib::CreatePainterDC(painter);
    // lindex -1 and no target device. The bounds are in the painter's own units.
    EXPECT_EQ(view->Draw(aspect, -1, nullptr, nullptr, 0, dc, &bounds, nullptr, nullptr, 0), S_OK);
    uilib::DeleteDC(dc);
}

TEST_F(GridMembers, WithoutAWindowItDrawsWhatTheWindowShowsAndOnAMetafileANotice)
{
    CComPtr<IFormatDesc> format;
    ASSERT_EQ(control->GetCellFormat(2, 2, Bool(true), &format), S_OK);
    ASSERT_EQ(format->put_BackgroundColor(uilib::RGB(0, 160, 0)), S_OK);
    // The block has 2 rows and 2 columns from (2,2), so cells (2,2), (2,3), (3,2) and (3,3) are
    // turned green. The format is a duplicate of cell (2,2)'s, because the third argument was
    // true.
    ASSERT_EQ(control->SetCellBlockFormat(2, 2, 2, 2, format), S_OK);
    ASSERT_EQ(control->SetCellValue(1, 1, CComVariant(u"Printed cell")), S_OK);
    const QSize size = Window().size();
    // The window's own picture while the control is active in place. It is the reference for the
    // windowless drawing below.
    const QImage shown = Window().grab().toImage().convertToFormat(QImage::Format_RGB32);

    // The same control once its window is gone.
    CComPtr<IUnknown> unknown(control.get());
    CComPtr<IOleInPlaceObject> inPlace;
    ASSERT_EQ(unknown->QueryInterface(IOleInPlaceObject::iid, reinterpret_cast<void**>(inPlace.out())), S_OK);
    // Deactivating in place removes the control's window, so the Draw calls that follow have no
    // window to copy from.
    ASSERT_EQ(inPlace->InPlaceDeactivate(), S_OK);
    ASSERT_FALSE(Impl().InPlaceActive());
    QImage drawn(size, QImage::Format_RGB32);
    drawn.fill(Qt::white);
    {
        QPainter painter(&drawn);
        DrawOn(unknown, painter, DVASPECT_CONTENT, RECTL{0, 0, size.width(), size.height()});
    }
    for (const auto& [row, col] : {std::pair{2, 2}, std::pair{3, 3}, std::pair{1, 1}, std::pair{4, 1}}) {
        const QPoint at = W(CellCentre(row, col)) + QPoint(-4, 0);
        // Green cells, a plain cell and a cell with text must look the same as in the window.
        EXPECT_EQ(drawn.pixelColor(at), shown.pixelColor(at)) << row << "," << col;
    }
    EXPECT_EQ(drawn.pixelColor(W(CellCentre(2, 2))), QColor(0, 160, 0));

    QTemporaryDir folder;
    const QString pdfPath = folder.filePath("grid.pdf");
    {
        QPdfWriter pdf(pdfPath);
        QPainter painter(&pdf);
        // DVASPECT_DOCPRINT into a PDF. The text is then pulled back out with the external
        // pdftotext tool, so the test needs that tool to run.
        DrawOn(unknown, painter, DVASPECT_DOCPRINT, RECTL{100, 100, 6000, 4000});
    }
    QProcess text;
    text.start("pdftotext", {pdfPath, "-"});
    ASSERT_TRUE(text.waitForFinished(20000));
    EXPECT_TRUE(text.readAllStandardOutput().contains("Printed cell"));

    QPicture picture;
    {
        QPainter painter(&picture);
        // A QPicture records the drawing commands. Drawing into it, the control is expected to
        // draw a notice inside a frame, not its cells.
        DrawOn(unknown, painter, DVASPECT_CONTENT, RECTL{0, 0, 400, 100});
    }
    QImage played(400, 100, QImage::Format_RGB32);
    played.fill(Qt::white);
    {
        QPainter painter(&played);
        picture.play(&painter);
    }
    // The black corner pixel is the frame.
    EXPECT_EQ(played.pixelColor(0, 0), QColor(Qt::black)) << "the frame";
    int inked = 0;
    for (int x = 1; x < 399; ++x)
        for (int y = 1; y < 99; ++y)
            inked += played.pixelColor(x, y) != QColor(Qt::white);
    // More than 50 non-white pixels inside the frame are taken as the notice's text.
    EXPECT_GT(inked, 50) << "the notice";
    for (int y = 1; y < 40; ++y)
        EXPECT_EQ(played.pixelColor(200, y), QColor(Qt::white)) << "no cells above the notice, row " << y;
}

// A picture of the hosted control with formats, a picture and a button, for looking at it.
// Runs only when TESMOCAD_SCREENSHOTS names a folder.
TEST_F(GridMembers, Screenshot)
{
    const QString folder = qEnvironmentVariable("TESMOCAD_SCREENSHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "TESMOCAD_SCREENSHOTS not set";
    host->resize(640, 360);
    // 40 rows and 7 columns, with one fixed row and one fixed column, and every cell set to null.
    ASSERT_EQ(control->ResizeGrid(40, 7, 1, 1, VARIANT_TRUE, qgse_SetAllNull), S_OK);
    const char16_t* headers[] = {u"", u"Terminal", u"Zone", u"Airflow", u"Set point", u"Checked", u"Valve"};
    // The widths are in twips, one for each of the 7 columns.
    const LONG widths[] = {500, 1300, 800, 1200, 1200, 1000, 1500};
    for (LONG col = 0; col < 7; ++col)
        control->put_ColWidth(col, widths[col]);
    for (LONG col = 1; col < 7; ++col)
        control->SetCellValue(0, col, CComVariant(headers[col]));
    for (LONG row = 1; row < 40; ++row) {
        control->SetCellValue(row, 0, CComVariant(row));
        // The row number picks the letter, so row 1 gives "VAV-B" and row 26 wraps back to
        // "VAV-A".
        control->SetCellValue(row, 1, CComVariant(std::u16string(u"VAV-") + char16_t(u'A' + row % 26)));
        control->SetCellValue(row, 2, CComVariant(LONG(100 + row % 4)));
        control->SetCellValue(row, 3, CComVariant(120.0 + row * 7.5));
        control->SetCellValue(row, 4, CComVariant(21.5));
        control->SetCellValue(row, 5, CComVariant(row % 3 == 0 ? u"yes" : u"no"));
    }
    CComPtr<IFormatDesc> header;
    ASSERT_EQ(control->GetCellFormat(1, 3, Bool(true), &header), S_OK);
    header->put_FormatCode(qgfc_HRightAlign | qgfc_VCenterAlign);
    header->put_FormatString(CComBSTR(u"0.0"));
    // The block covers rows 1 to 39 of column 3: right-aligned numbers with one decimal.
    control->SetCellBlockFormat(1, 3, 39, 1, header);
    CComPtr<IFormatDesc> warm;
    ASSERT_EQ(control->GetCellFormat(4, 4, Bool(true), &warm), S_OK);
    warm->put_BackgroundColor(uilib::RGB(255, 228, 196));
    // Warm background for rows 4 to 6 of column 4.
    control->SetCellBlockFormat(4, 4, 3, 1, warm);

    QImage valve(14, 12, QImage::Format_RGB32);
    valve.fill(Qt::white);
    {
        QPainter p(&valve);
        p.setBrush(QColor(40, 110, 200));
        p.setPen(Qt::NoPen);
        // The four points drawn in this order make two triangles that meet in the middle.
        p.drawPolygon(QPolygon({QPoint(1, 1), QPoint(13, 11), QPoint(13, 1), QPoint(1, 11)}));
    }
    const uilib::HBITMAP valveBitmap = uilib::CreateBitmapFromImage(valve);
    QImage dots(13, 11, QImage::Format_RGB32);
    dots.fill(QColor(240, 240, 240));
    for (int d = 0; d < 3; ++d)
        for (int y = 7; y < 9; ++y)
            for (int x = 2 + 4 * d; x < 4 + 4 * d; ++x)
                dots.setPixelColor(x, y, Qt::black);
    const uilib::HBITMAP dotsBitmap = uilib::CreateBitmapFromImage(dots);
    ASSERT_EQ(control->RegisterBitmap(LONG(valveBitmap), CComBSTR(u"valve")), S_OK);
    ASSERT_EQ(control->RegisterBitmap(LONG(dotsBitmap), CComBSTR(u"choose")), S_OK);
    // The control keeps its own copies, so the handles can be deleted at once.
    uilib::DeleteObject(valveBitmap);
    uilib::DeleteObject(dotsBitmap);
    for (LONG row = 1; row < 40; row += 2)
        control->SetCellPicture(row, 6, CComBSTR(u"valve"), Missing());
    control->SetCellValue(2, 6, CComVariant(u"Pick"));
    control->SetCellValue(3, 6, CComVariant(u"open"));
    // The button has an image for one state only: the second key is empty.
    control->SetCellButton(2, 6, CComBSTR(u"choose"), CComBSTR(u""), Long(qgbf_AlignRight));
    control->put_SelectMode(qgsm_MultiCell);
    control->put_FocusMode(qgfm_SingleClick);
    // Selects rows 5 and 6, columns 1 to 3.
    control->SetSelectedEx(5, 1, 2, 3);
    control->SetFocusedCell(5, 1);
    // Lets pending paints run before the window is grabbed.
    QApplication::processEvents();
    QDir().mkpath(folder);
    EXPECT_TRUE(host->grab().save(folder + "/grid_control.png"));
}

} // namespace
