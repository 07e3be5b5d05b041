// The cell hooks below the push button: one that replaces the cell's text, one that also
// shows a picture, and the base of hooks that take part in the grid window's cursor and
// mouse handling.
#pragma once

#include "bitmap_holder.h"
#include "cell_hook.h"

#include <optional>
#include <string>

namespace gridengine
{

class CAltStringCellHook : public CCellHook
{
  public:
    // 0: the string stands for the cell's value (copied, sorted, shown); 1: it is only shown.
    enum : int { kSubstituteValue = 0, kDisplayText = 1 };

    // Keeps a copy of the text (none for null) and the mode; false when the copy cannot be
    // made, the hook then unchanged.
    bool SetAltString(const OLECHAR* text, int mode);

    const OLECHAR* GetSubstituteString(const CCellData&) const override;
    bool GetDisplayText(const CCellData&, char& kind, OLECHAR* buffer, size_t size) const override;
    int GetHookKind() const override { return kAltStringHookKind; }
    bool IsKindOf(int kind) const override { return kind == kAltStringHookKind || CCellHook::IsKindOf(kind); }

  private:
    std::optional<std::u16string> altString_;
    int mode_ = kSubstituteValue;
};

class CPictureCellHook : public CAltStringCellHook
{
  public:
    CPictureCellHook() = default;
    ~CPictureCellHook() override;

    // Takes a reference on the new picture (none removes it) and lets the old one go.
    void SetPicture(CBitmapReference* picture);
    CBitmapReference* Picture() const { return picture_; }
    void SetPictureFlags(int flags) { pictureFlags_ = flags; }
    int PictureFlags() const { return pictureFlags_; }

    void AdjustPreferredSize(const CCellData&, HDC, SIZE& size) const override;
    bool DrawDecoration(const CCellData&, HDC dc, RECT& rect, int drawOptions) override;
    int GetHookKind() const override { return kPictureHookKind; }
    bool IsKindOf(int kind) const override
    {
        return kind == kPictureHookKind || CAltStringCellHook::IsKindOf(kind);
    }

  protected:
    const CBitmapHolder* PictureHolder() const { return picture_ ? &picture_->Holder() : nullptr; }

  private:
    CBitmapReference* picture_ = nullptr;
    int pictureFlags_ = qgpf_AdjustWidth;
};

// Hooks of this kind are asked by the grid window for a cursor and may handle the mouse.
class CGridWindowCellHook : public CPictureCellHook
{
  public:
    int GetHookKind() const override { return kGridWindowHookKind; }
    bool IsKindOf(int kind) const override
    {
        return kind == kGridWindowHookKind || CPictureCellHook::IsKindOf(kind);
    }
};

} // namespace gridengine
