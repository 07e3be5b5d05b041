// The places of the editor's table windows in a property bag: "ShowOption" holds the view
// option as a 4-byte integer, and each table a text value named by its id followed by
// ".pos" with the top, left, bottom and right of its window in content coordinates ("%d,%d,
// %d,%d", in that order). The surface behind the windows is reached through
// TableLayoutSurface, which the editor implements.
#pragma once

#include "link_editor_interfaces.h"
#include "linkeditor/diagram/diagram_geometry.h"

#include "com/property_bag.h"

#include <string>

namespace linkeditor
{

class TableLayoutSurface
{
  public:
    virtual ~TableLayoutSurface() = default;

    virtual LONG ViewOption() const = 0;
    virtual void SetViewOption(LONG option) = 0;

    // The table windows in the editor's order, and each one's table.
    virtual size_t TableCount() const = 0;
    virtual IVLTable* Table(size_t index) const = 0;
    // The window's rectangle in content coordinates as it is shown (shrunk or not), and
    // the size it has at full size.
    virtual linkdiagram::Rect TableRect(size_t index) const = 0;
    virtual linkdiagram::Rect FullSize(size_t index) const = 0; // left and top 0

    virtual void ScrollTo(int x, int y) = 0;
    virtual void ResetSurface() = 0;
    virtual int ExtentBottom() const = 0;
    virtual void ExtendExtent(const linkdiagram::Rect& rect) = 0;
    virtual void RememberRect(size_t index) = 0;
    virtual void CommitRect(size_t index) = 0;
    // Without changing the z-order or the active table.
    virtual void SetFullSize(size_t index, int width, int height) = 0;
    virtual void Minimize(size_t index) = 0;
    virtual void MoveTable(size_t index, int left, int top) = 0;
    virtual void PlaceTable(size_t index, const linkdiagram::Rect& rect) = 0;
    // After loading: no active table, no selected link, the keyboard on the editor.
    virtual void ClearSelectionAndFocus() = 0;
};

// The name of a table's value.
std::u16string TablePositionName(std::u16string_view tableId);
// Reads "top,left,bottom,right": numbers as the C library reads them from each piece,
// missing ones 0; coordinates kept within the surface's range and sides at least its
// smallest.
linkdiagram::Rect ParseTablePosition(std::u16string_view text);

// E_POINTER without a bag. A table whose id cannot be read is skipped and the others are
// saved; the result is the first failure (an id or a write), else S_OK.
HRESULT SaveTablePositions(TableLayoutSurface& surface, IPropertyBag* bag);
// E_POINTER without a bag; otherwise S_OK. Tables without a saved place are placed below
// all others, one under the other; a table whose id cannot be read stays where it is.
HRESULT LoadTablePositions(TableLayoutSurface& surface, IPropertyBag* bag);

} // namespace linkeditor
