// What a cell hook may change of its cell: the text, the format string, the overflow mode,
// a decoration drawn before the text and the preferred size. Hooks are shared by reference
// count; cells copied from one another share their hook.
#pragma once

#include "reference_object.h"
#include "twips.h"

class QCursor;

namespace gridengine
{

class CCellData;
struct CHookHit;

// Hook kinds; a hook is of its own kind and of every kind it derives from.
enum : int {
    kUserValueHookKind = 0,
    kAltStringHookKind = 1,
    kPictureHookKind = 2,
    kGridWindowHookKind = 15, // takes part in the window's cursor and mouse handling
    kButtonStyleHookKind = 16,
    kButtonHookKind = 18,
};

class CCellHook : public CReferenceObject
{
  public:
    // A string shown and copied instead of the cell's own, or none.
    virtual const OLECHAR* GetSubstituteString(const CCellData&) const { return nullptr; }
    // The whole display text (and its kind, 'n' or 's'); false to leave it to the cell.
    virtual bool GetDisplayText(const CCellData&, char& /*kind*/, OLECHAR* /*buffer*/, size_t /*size*/) const
    {
        return false;
    }
    // A format string used instead of the cell's, or none.
    virtual const OLECHAR* GetFormatString(const CCellData&) const { return nullptr; }
    // Bit 0: strings that do not fit become stars; bit 1: numbers do.
    virtual int GetOverflowMode() const { return 2; }
    // Draws into the rectangle (which it may shrink); false when no text may follow.
    virtual bool DrawDecoration(const CCellData&, HDC, RECT&, int /*drawOptions*/) { return true; }
    // May enlarge the preferred size (twips).
    virtual void AdjustPreferredSize(const CCellData&, HDC, SIZE&) const {}

    virtual int GetHookKind() const { return kUserValueHookKind; }
    virtual bool IsKindOf(int kind) const { return kind == kUserValueHookKind; }
    // Asked by the window for hooks of kGridWindowHookKind only: a cursor for the point, or none.
    virtual const QCursor* GetCursor(const CHookHit&) { return nullptr; }
    // Likewise: a mouse message over the hook's cell (kinds and key flags as in
    // grid_window_hook_site.h); true when the hook handled it.
    virtual bool OnMouse(int /*kind*/, int /*keyFlags*/, const CHookHit&) { return false; }
};

} // namespace gridengine
