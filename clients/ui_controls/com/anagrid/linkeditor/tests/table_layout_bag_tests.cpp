// Table places in a property bag: saving and loading them back (through a file too), the
// values a bag may hold, the view options, and tables without an id.
#include "linkeditor/table_layout_bag.h"
#include "test_items.h"

#include "linkeditor/diagram/table_place.h"

#include "ruzo_zedu/lib/property_bag.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace
{
using namespace linkeditor;
using linkdiagram::Rect;
using linkeditortest::Make;
using linkeditortest::TestTable;

// Height that Minimize gives a shrunk window: its bottom becomes top + 20. So the ViewOptions test
// expects a reloaded shrunk window to be 20 high, whatever its saved size.
constexpr int kCaptionHeight = 20; // a shrunk window's height

// The editor's surface as far as places go: windows with a rectangle and a full size.
class Surface : public TableLayoutSurface
{
  public:
    // One window of the surface. keep holds the COM reference that keeps table alive, rect is its
    // place on the surface, and full is its full size at origin 0,0. shrunk is set by Minimize and
    // cleared by PlaceTable.
    struct Window {
        CComPtr<IUnknown> keep;
        TestTable* table = nullptr;
        Rect rect;
        Rect full;
        bool shrunk = false;
    };

    // A nullopt id makes the table's get_TableId hand out a null string, and idResult is what that
    // call returns. The extent grows to the lowest bottom, so after Rect::FromSize(40, 400, 170,
    // 115) it is at least 400 + 115 = 515.
    void Add(std::optional<std::u16string> id, const Rect& rect, HRESULT idResult = S_OK)
    {
        Window window;
        window.keep = Make(&window.table);
        window.table->tableId = std::move(id);
        window.table->idResult = idResult;
        window.rect = rect;
        window.full = Rect::FromSize(0, 0, rect.Width(), rect.Height());
        windows.push_back(window);
        extentBottom = std::max(extentBottom, rect.bottom);
    }

    LONG ViewOption() const override { return option; }
    void SetViewOption(LONG value) override { option = value; }
    size_t TableCount() const override { return windows.size(); }
    IVLTable* Table(size_t i) const override { return windows[i].table; }
    Rect TableRect(size_t i) const override { return windows[i].rect; }
    Rect FullSize(size_t i) const override { return windows[i].full; }
    // Only noted. The tests check that loading scrolls to 0,0 before it resets the surface and
    // again at the end.
    void ScrollTo(int x, int y) override
    {
        log.push_back("scroll " + std::to_string(x) + "," + std::to_string(y));
    }
    // Zeroes the extent, so after a load it holds only what loaded places and ExtendExtent add,
    // not the windows' old places.
    void ResetSurface() override
    {
        extentBottom = 0;
        log.push_back("reset");
    }
    int ExtentBottom() const override { return extentBottom; }
    void ExtendExtent(const Rect& rect) override { extentBottom = std::max(extentBottom, rect.bottom); }
    // Noted only. The log shows that a table with a saved place gets remember and commit, and one
    // placed by default gets only commit.
    void RememberRect(size_t i) override { log.push_back("remember " + std::to_string(i)); }
    void CommitRect(size_t i) override { log.push_back("commit " + std::to_string(i)); }
    void SetFullSize(size_t i, int width, int height) override
    {
        windows[i].full = Rect::FromSize(0, 0, width, height);
    }
    // Keeps the top and the full size and cuts the height to kCaptionHeight. The full size is what
    // a save writes.
    void Minimize(size_t i) override
    {
        windows[i].shrunk = true;
        windows[i].rect.bottom = windows[i].rect.top + kCaptionHeight;
    }
    // Moves the window while keeping its width and height. moves counts every move or placement,
    // so a test can see that none happened.
    void MoveTable(size_t i, int left, int top) override
    {
        Rect& r = windows[i].rect;
        r = r.Shifted(left - r.left, top - r.top);
        ++moves;
    }
    // Unlike MoveTable, this takes the rect's size as the new full size and unshrinks the window.
    void PlaceTable(size_t i, const Rect& rect) override
    {
        windows[i].rect = rect;
        windows[i].full = Rect::FromSize(0, 0, rect.Width(), rect.Height());
        windows[i].shrunk = false;
        ++moves;
    }
    void ClearSelectionAndFocus() override { log.push_back("clear"); }

    std::vector<Window> windows;
    LONG option = vlViewOption_Maximized;
    int extentBottom = 0;
    int moves = 0;
    std::vector<std::string> log;
};

CComPtr<IPropertyBag> Bag()
{
    CComPtr<IPropertyBag> bag;
    EXPECT_EQ(propertybag::CreatePropertyBag(&bag), S_OK);
    return bag;
}

// On failure the ASSERT returns only from this helper; the calling test goes on.
void Write(IPropertyBag* bag, const char16_t* name, CComVariant value)
{
    ASSERT_EQ(bag->Write(name, &value), S_OK);
}

// "(none)" stands for a missing or non-string value, so a wrong expectation shows a readable
// difference.
std::u16string ReadText(IPropertyBag* bag, const std::u16string& name)
{
    CComVariant value;
    if (bag->Read(name.c_str(), &value, nullptr) != S_OK || value.vt != VT_BSTR)
        return u"(none)";
    return std::u16string(value.bstrVal);
}

TEST(tableLayoutBag, SavedPlacesComeBackAndNewTablesGoBelow)
{
    QTemporaryDir folder;
    const std::filesystem::path file = folder.filePath("layout.xml").toStdString();
    Surface surface;
    surface.Add(u"A", Rect::FromSize(20, 10, 170, 120));
    surface.Add(u"B.dbo", Rect::FromSize(300, 40, 150, 200));
    surface.Add(u"C", Rect::FromSize(40, 400, 170, 115));
    const auto saved = Bag();
    ASSERT_EQ(SaveTablePositions(surface, saved), S_OK);
    EXPECT_EQ(ReadText(saved, u"A.pos"), u"10,20,130,190") << "top, left, bottom, right";
    EXPECT_EQ(ReadText(saved, u"B.dbo.pos"), u"40,300,240,450") << "dots kept, .pos appended";
    ASSERT_EQ(propertybag::SavePropertyBagFile(saved, file), S_OK);

    // Moved since, and a table added.
    for (auto& window : surface.windows)
        window.rect = window.rect.Shifted(500, 500);
    surface.Add(u"D", Rect::FromSize(0, 0, 100, 100));
    CComPtr<IPropertyBag> loaded;
    ASSERT_EQ(propertybag::LoadPropertyBagFile(file, &loaded), S_OK);
    // Places come from the bag read back from the file, not from the shifted rects.
    ASSERT_EQ(LoadTablePositions(surface, loaded), S_OK);
    EXPECT_EQ(surface.windows[0].rect, Rect::FromSize(20, 10, 170, 120));
    EXPECT_EQ(surface.windows[1].rect, Rect::FromSize(300, 40, 150, 200));
    EXPECT_EQ(surface.windows[2].rect, Rect::FromSize(40, 400, 170, 115));
    // After the reset, the restored places extend the extent to C's bottom, 400 + 115 = 515. So D,
    // which has no saved place, is put at the default rectangle below that.
    EXPECT_EQ(surface.windows[3].rect, linkdiagram::DefaultTableRect(515)) << "below all others";
    EXPECT_EQ(surface.log, (std::vector<std::string>{"scroll 0,0", "reset", "remember 0", "commit 0",
                                                     "remember 1", "commit 1", "remember 2", "commit 2",
                                                     "commit 3", "scroll 0,0", "clear"}));
}

TEST(tableLayoutBag, EachSavedValueAsItIsRead)
{
    const Rect before = Rect::FromSize(600, 600, 50, 50);
    const struct {
        const char* what;
        std::optional<CComVariant> value;
        Rect expected;
    } cases[] = {
        {"four numbers", CComVariant(u"10,20,130,190"), Rect::FromSize(20, 10, 170, 120)},
        {"two numbers: the others 0, sides at least the smallest", CComVariant(u"10,20"),
         Rect{20, 10, 25, 15}},
        {"blanks, a sign and a word", CComVariant(u" 7 , -3 ,x,40"), Rect{-3, 7, 40, 12}},
        {"far beyond the surface", CComVariant(u"99999999999,0,99999999999,10"),
         Rect{0, linkdiagram::kLargestTableCoordinate, 10, linkdiagram::kLargestTableCoordinate + 5}},
        {"no text: placed by default", CComVariant(LONG(5)), linkdiagram::DefaultTableRect(0)},
        {"no value: placed by default", std::nullopt, linkdiagram::DefaultTableRect(0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Surface surface;
        surface.Add(u"T", before);
        const auto bag = Bag();
        // With ShowOption written, the load moves windows. ViewOptions shows that a bag without it
        // moves none.
        Write(bag, u"ShowOption", LONG(vlViewOption_Maximized));
        if (c.value)
            Write(bag, u"T.pos", *c.value);
        EXPECT_EQ(LoadTablePositions(surface, bag), S_OK);
        // The cases expect the text as top, left, bottom, right, with missing or unreadable
        // numbers as 0 and coordinates clamped to kLargestTableCoordinate. Bottom and right are
        // raised to at least top + 5 and left + 5. For example, "10,20" gives left 20, top 10,
        // right 25, bottom 15.
        EXPECT_EQ(surface.windows[0].rect, c.expected);
    }
}

TEST(tableLayoutBag, ViewOptions)
{
    // Shrunk windows save their full size and come back shrunk at their place.
    Surface shrunk;
    shrunk.option = vlViewOption_Minimized;
    shrunk.Add(u"A", Rect::FromSize(20, 10, 170, 120));
    // The rect becomes 20 high, but full keeps 170 by 120, which is what the saved text below
    // holds.
    shrunk.Minimize(0);
    const auto bag = Bag();
    ASSERT_EQ(SaveTablePositions(shrunk, bag), S_OK);
    EXPECT_EQ(ReadText(bag, u"A.pos"), u"10,20,130,190");
    CComVariant option;
    ASSERT_EQ(bag->Read(u"ShowOption", &option, nullptr), S_OK);
    EXPECT_EQ(option.vt, VT_I4);
    EXPECT_EQ(option.lVal, vlViewOption_Minimized);

    Surface reloaded;
    reloaded.Add(u"A", Rect::FromSize(0, 0, 10, 10));
    ASSERT_EQ(LoadTablePositions(reloaded, bag), S_OK);
    EXPECT_EQ(reloaded.option, vlViewOption_Minimized);
    EXPECT_TRUE(reloaded.windows[0].shrunk);
    // The window gets the saved left and top, its current width of 10 and the caption height; full
    // gets the saved size.
    EXPECT_EQ(reloaded.windows[0].rect, Rect::FromSize(20, 10, 10, kCaptionHeight));
    EXPECT_EQ(reloaded.windows[0].full, Rect::FromSize(0, 0, 170, 120));

    // A bag without the option: 0, no window moves, the places still grow the extent.
    Surface still;
    still.Add(u"A", Rect::FromSize(0, 0, 10, 10));
    still.Add(u"B", Rect::FromSize(0, 50, 10, 10));
    const auto noOption = Bag();
    Write(noOption, u"A.pos", u"10,20,130,190");
    ASSERT_EQ(LoadTablePositions(still, noOption), S_OK);
    // A missing ShowOption reads as 0 and no window moves, yet the extent still follows the saved
    // places.
    EXPECT_EQ(still.option, 0);
    EXPECT_EQ(still.moves, 0);
    EXPECT_EQ(still.windows[0].rect, Rect::FromSize(0, 0, 10, 10));
    EXPECT_EQ(still.extentBottom, 130 + linkdiagram::kDefaultTableGap + linkdiagram::kDefaultTableHeight)
        << "B, placed by default, lies below A's saved place";
}

TEST(tableLayoutBag, TablesWithoutAnIdAreSkippedAndTheRestGoOn)
{
    Surface surface;
    // A null id, returned with S_OK.
    surface.Add(std::nullopt, Rect::FromSize(0, 0, 10, 10));
    surface.Add(u"broken", Rect::FromSize(0, 0, 10, 10), E_FAIL);
    surface.Add(u"B", Rect::FromSize(20, 10, 170, 120));
    const auto bag = Bag();
    // Both unidentified tables are skipped. The E_FAIL from the second one becomes the result,
    // while B is still saved.
    EXPECT_EQ(SaveTablePositions(surface, bag), E_FAIL) << "the first failure";
    EXPECT_EQ(ReadText(bag, u"B.pos"), u"10,20,130,190") << "saved after the failure";
    EXPECT_EQ(propertybag::PropertyBagValues(bag).size(), 2u) << "ShowOption and B only";

    // B is moved off its saved place so the load visibly brings it back.
    surface.windows[2].rect = Rect::FromSize(0, 0, 1, 1);
    EXPECT_EQ(LoadTablePositions(surface, bag), S_OK);
    EXPECT_EQ(surface.windows[0].rect, Rect::FromSize(0, 0, 10, 10)) << "left where it is";
    EXPECT_EQ(surface.windows[1].rect, Rect::FromSize(0, 0, 10, 10));
    EXPECT_EQ(surface.windows[2].rect, Rect::FromSize(20, 10, 170, 120));

    // A null bag fails with E_POINTER on both paths.
    EXPECT_EQ(SaveTablePositions(surface, nullptr), E_POINTER);
    EXPECT_EQ(LoadTablePositions(surface, nullptr), E_POINTER);
}

} // namespace
