/*
 * Implements the two kinds of pooled descriptor. A font descriptor wraps a LOGFONTW and creates
 * its HFONT lazily, deleting it whenever the description changes. A format descriptor holds
 * colours, a format code, an owned format string and a counted handle into the font pool. Each
 * type's Compare gives a total order over the fields that tell its values apart, and the pool's
 * sorted search relies on that order. Clone reports running out of memory by returning null, and
 * format copies take their own font reference, which the destructor returns.
 */
#include "descriptors.h"

#include "descriptor_pool.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace gridengine
{

namespace
{

// A null text counts as empty.
size_t Length(const OLECHAR* text)
{
    size_t n = 0;
    while (text && text[n])
        ++n;
    return n;
}

// Only ASCII letters fold, so other letters that differ only in case compare unequal.
OLECHAR Lower(OLECHAR c)
{
    return c >= u'A' && c <= u'Z' ? OLECHAR(c - u'A' + u'a') : c;
}

int CompareText(const OLECHAR* a, const OLECHAR* b, bool ignoreCase)
{
    // A null text compares as empty.
    a = a ? a : u"";
    b = b ? b : u"";
    for (;; ++a, ++b) {
        const OLECHAR x = ignoreCase ? Lower(*a) : *a, y = ignoreCase ? Lower(*b) : *b;
        if (x != y)
            return x < y ? -1 : 1;
        // Both texts reached the terminator at the same point.
        if (!x)
            return 0;
    }
}

template <class T> int Order(T a, T b)
{
    // Three-way result built from two comparisons; for example, Order(3, 5) is -1.
    return a < b ? -1 : a > b ? 1 : 0;
}

// An owned copy of the text; none for a null or empty text. `ok` is false when the copy fails.
std::unique_ptr<OLECHAR[]> Duplicate(const OLECHAR* text, bool& ok)
{
    ok = true;
    const size_t n = Length(text);
    // A null or empty text gives no copy while ok stays true, so "none" stands for empty.
    if (n == 0)
        return nullptr;
    std::unique_ptr<OLECHAR[]> copy(new (std::nothrow) OLECHAR[n + 1]);
    if (!copy) {
        ok = false;
        return nullptr;
    }
    // n + 1 characters are copied to bring the terminator along.
    std::copy_n(text, n + 1, copy.get());
    return copy;
}

// Clone turns the exception into "no copy".
std::unique_ptr<OLECHAR[]> DuplicateOrThrow(const OLECHAR* text)
{
    bool ok;
    auto copy = Duplicate(text, ok);
    if (!ok)
        throw std::bad_alloc();
    return copy;
}

} // namespace

CFontDescriptor::CFontDescriptor()
{
    // Starts from the stock GUI font's description and then sets the height and weight.
    uilib::GetObjectW(uilib::GetStockObject(uilib::DEFAULT_GUI_FONT), sizeof LogFont, &LogFont);
    LogFont.lfHeight = -160;
    LogFont.lfWeight = 400;
}

// The HFONT is not copied. The copy creates its own when asked, since each destructor deletes its
// own handle.
CFontDescriptor::CFontDescriptor(const CFontDescriptor& other) : CDescriptor(), LogFont(other.LogFont) {}

CFontDescriptor::~CFontDescriptor()
{
    if (font_)
        uilib::DeleteObject(font_);
}

int CFontDescriptor::Compare(const CDescriptor& base) const
{
    const auto& other = static_cast<const CFontDescriptor&>(base);
    // Fonts order by face name ignoring case, then height, then weight, then italic.
    if (int c = CompareText(LogFont.lfFaceName, other.LogFont.lfFaceName, true))
        return c;
    if (int c = Order(LogFont.lfHeight, other.LogFont.lfHeight))
        return c;
    if (int c = Order(LogFont.lfWeight, other.LogFont.lfWeight))
        return c;
    // Italic is compared as a flag, so any two nonzero lfItalic values are equal.
    return Order(LogFont.lfItalic != 0, other.LogFont.lfItalic != 0);
}

CDescriptor* CFontDescriptor::Clone() const
{
    return new (std::nothrow) CFontDescriptor(*this);
}

void CFontDescriptor::CopyFrom(const CDescriptor& base)
{
    LogFont = static_cast<const CFontDescriptor&>(base).LogFont;
    // The cached handle was made from the old LogFont. Dropping it makes GetFontHandle build a new
    // one.
    if (font_)
        uilib::DeleteObject(std::exchange(font_, 0));
}

void CFontDescriptor::SetFaceName(const OLECHAR* name)
{
    // The name is cut short to leave room for the terminator, and zero-filling first clears any
    // tail left by a longer previous name.
    const size_t n = std::min<size_t>(Length(name), uilib::LF_FACESIZE - 1);
    std::fill(std::begin(LogFont.lfFaceName), std::end(LogFont.lfFaceName), OLECHAR(0));
    std::copy_n(name ? name : u"", n, LogFont.lfFaceName);
    if (font_)
        uilib::DeleteObject(std::exchange(font_, 0));
}

void CFontDescriptor::LogFontChanged()
{
    if (font_)
        uilib::DeleteObject(std::exchange(font_, 0));
}

HFONT CFontDescriptor::GetFontHandle() const
{
    // font_ is mutable so this const getter can cache it. A failed creation stays 0 and is tried
    // again on the next call.
    if (!font_)
        font_ = uilib::CreateFontIndirectW(&LogFont);
    return font_;
}

// Takes its own reference on the font pool's default, which the destructor's Release balances.
CFormatDescriptor::CFormatDescriptor()
    : BackgroundColor(uilib::GetSysColor(uilib::COLOR_WINDOW)),
      ForegroundColor(uilib::GetSysColor(uilib::COLOR_WINDOWTEXT)),
      SelectedBackColor(uilib::GetSysColor(uilib::COLOR_HIGHLIGHT)),
      SelectedForeColor(uilib::GetSysColor(uilib::COLOR_HIGHLIGHTTEXT)),
      font_(FontPool().AddRef(FontPool().DefaultHandle()))
{
}

// formatString_ is declared before font_, so if copying the string throws, no font reference has
// been taken yet.
CFormatDescriptor::CFormatDescriptor(const CFormatDescriptor& other)
    : CDescriptor(), BackgroundColor(other.BackgroundColor), ForegroundColor(other.ForegroundColor),
      SelectedBackColor(other.SelectedBackColor), SelectedForeColor(other.SelectedForeColor),
      FormatCode(other.FormatCode), formatString_(DuplicateOrThrow(other.formatString_.get())),
      font_(FontPool().AddRef(other.font_))
{
}

CFormatDescriptor::~CFormatDescriptor()
{
    FontPool().Release(font_);
}

int CFormatDescriptor::Compare(const CDescriptor& base) const
{
    const auto& other = static_cast<const CFormatDescriptor&>(base);
    // Colours compare as signed 32-bit values: background, then foreground, selected background
    // and selected foreground.
    for (auto [a, b] : {std::pair{BackgroundColor, other.BackgroundColor},
                        {ForegroundColor, other.ForegroundColor},
                        {SelectedBackColor, other.SelectedBackColor},
                        {SelectedForeColor, other.SelectedForeColor}})
        if (int c = Order(int32_t(a), int32_t(b)))
            return c;
    if (int c = Order(FormatCode, other.FormatCode))
        return c;
    if (int c = CompareText(formatString_.get(), other.formatString_.get(), false))
        return c;
    // The font pool keeps equal fonts under one handle, so comparing handles compares fonts.
    return Order(font_, other.font_);
}

CDescriptor* CFormatDescriptor::Clone() const
{
    // The allocation and the string copy in the copy constructor both signal failure with
    // bad_alloc, which this turns into null.
    try {
        return new CFormatDescriptor(*this);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void CFormatDescriptor::CopyFrom(const CDescriptor& base)
{
    const auto& other = static_cast<const CFormatDescriptor&>(base);
    BackgroundColor = other.BackgroundColor;
    ForegroundColor = other.ForegroundColor;
    SelectedBackColor = other.SelectedBackColor;
    SelectedForeColor = other.SelectedForeColor;
    FormatCode = other.FormatCode;
    SetFormatString(other.formatString_.get());
    // SetFont moves the font-pool references over instead of copying the handle alone.
    SetFont(other.font_);
}

bool CFormatDescriptor::SetFormatString(const OLECHAR* text)
{
    bool ok;
    auto copy = Duplicate(text, ok);
    if (!ok)
        return false;
    // The string is replaced only after the copy succeeds, so a failure leaves the old one in
    // place.
    formatString_ = std::move(copy);
    return true;
}

void CFormatDescriptor::SetFont(DescriptorHandle font)
{
    // For the same handle, the count is left as it is.
    if (font == font_)
        return;
    // The new reference is taken before the old one is given back.
    FontPool().AddRef(font);
    FontPool().Release(std::exchange(font_, font));
}

void CFormatDescriptor::ApplyMasked(const CFormatDescriptor& source, uint32_t mask)
{
    if (mask & qgfm_Font)
        SetFont(source.font_);
    if (mask & qgfm_FormatString)
        SetFormatString(source.formatString_.get());
    if (mask & qgfm_ForegroundColor)
        ForegroundColor = source.ForegroundColor;
    if (mask & qgfm_BackgroundColor)
        BackgroundColor = source.BackgroundColor;
    if (mask & qgfm_SelectedForeColor)
        SelectedForeColor = source.SelectedForeColor;
    if (mask & qgfm_SelectedBackColor)
        SelectedBackColor = source.SelectedBackColor;
    // Only the alignment bits come from the source; the other FormatCode bits stay.
    if (mask & qgfm_Alignment)
        FormatCode = uint16_t((FormatCode & ~qgfc_mask_Align) | (source.FormatCode & qgfc_mask_Align));
    // Likewise, only the frame bits are taken from the source.
    if (mask & qgfm_Frame)
        FormatCode = uint16_t((FormatCode & ~qgfc_mask_3DFrame) | (source.FormatCode & qgfc_mask_3DFrame));
}

int CFormatDescriptor::GetLineHeight(HDC dc) const
{
    // Looks up this descriptor's font in the pool, falling back to the default for an unknown
    // handle, and measures a single "W".
    return MeasureText(dc, FontPool().GetFont(font_).GetFontHandle(), u"W", 1).cy;
}

} // namespace gridengine
