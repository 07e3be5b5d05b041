/*
 * Implements the text-replacing hook and its picture subclass. The alt-string hook hands back its
 * stored copy either as a substitute value or as display text, depending on its mode. The picture
 * hook holds a counted bitmap reference that widens the preferred size and is drawn before the
 * text.
 */
#include "cell_hooks.h"

#include <algorithm>
#include <new>

namespace gridengine
{

bool CAltStringCellHook::SetAltString(const OLECHAR* text, int mode)
{
    // The copy is built in a local first, so a failed allocation leaves the old string and the old
    // mode untouched.
    try {
        std::optional<std::u16string> copy;
        if (text)
            copy.emplace(text);
        altString_ = std::move(copy);
    } catch (const std::bad_alloc&) {
        return false;
    }
    mode_ = mode;
    return true;
}

const OLECHAR* CAltStringCellHook::GetSubstituteString(const CCellData&) const
{
    return mode_ == kSubstituteValue && altString_ ? altString_->c_str() : nullptr;
}

bool CAltStringCellHook::GetDisplayText(const CCellData&, char& kind, OLECHAR* buffer, size_t size) const
{
    if (mode_ != kDisplayText || !altString_ || !buffer || size == 0)
        return false;
    // Copies at most size - 1 characters and always terminates. Example: a 10-character string
    // with size 4 gives 3 characters and a zero.
    const size_t length = std::min(altString_->size(), size - 1);
    std::copy_n(altString_->data(), length, buffer);
    buffer[length] = 0;
    kind = 's';
    return true;
}

CPictureCellHook::~CPictureCellHook()
{
    ReplaceReference(picture_, nullptr);
}

void CPictureCellHook::SetPicture(CBitmapReference* picture)
{
    ReplaceReference(picture_, picture);
}

void CPictureCellHook::AdjustPreferredSize(const CCellData&, HDC, SIZE& size) const
{
    AddBitmapSize(PictureHolder(), pictureFlags_, size);
}

bool CPictureCellHook::DrawDecoration(const CCellData&, HDC dc, RECT& rect, int)
{
    return DrawBitmap(PictureHolder(), pictureFlags_, dc, rect, kBitmapPlain);
}

} // namespace gridengine
