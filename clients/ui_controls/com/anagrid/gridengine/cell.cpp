/*
 * Holds a cell's tagged value and turns it into display text, a preferred size and painting.
 * CCellValue keeps a type code and a union, and every setter first clears through SetNull, so heap
 * text is owned only while the type is kCellString. CCellData adds a counted hook and a counted
 * format-pool handle: a copy takes new references, and a move takes them over and leaves the
 * source empty. GetDisplayText lets the hook supply text or a format first, then formats by type.
 * MeasurePreferredSize and Paint both build on that text, and Paint narrows the rectangle through
 * its background, decoration and text steps.
 */
#include "cell.h"

#include "ruzo_zedu/lib/variantutil.h"
#include "safe_format.h"

#include "com/locale.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>

namespace gridengine
{

namespace
{

// Counts characters up to the terminating zero; a null pointer has length 0.
size_t Length(const OLECHAR* text)
{
    size_t n = 0;
    while (text && text[n])
        ++n;
    return n;
}

// Copies the terminating zero too, and a null text becomes an empty one. Returns null instead of
// throwing when allocation fails.
OLECHAR* Duplicate(const OLECHAR* text)
{
    const size_t n = Length(text);
    auto* copy = new (std::nothrow) OLECHAR[n + 1];
    if (copy)
        std::copy_n(text ? text : u"", n + 1, copy);
    return copy;
}

// Writes at most size - 1 characters and the terminating zero.
const OLECHAR* Put(std::u16string_view text, OLECHAR* buffer, size_t size)
{
    // Needs a size of at least 1, which GetDisplayText checks. Example: a 5-character text with
    // size 3 writes 2 characters and the zero.
    const size_t n = std::min(text.size(), size - 1);
    std::copy_n(text.data(), n, buffer);
    buffer[n] = 0;
    return buffer;
}

// The locale's text of a value through the shared conversion; empty when it gives none.
std::u16string LocaleText(VARIANT& value, LONG datePart)
{
    // A failed conversion and a null text both give an empty result; SysFreeString accepts null.
    BSTR text = nullptr;
    std::u16string result;
    if (SUCCEEDED(VariantToBSTR(&value, &text, LOCALE_USER_DEFAULT, datePart)) && text)
        result.assign(text, SysStringLen(text));
    SysFreeString(text);
    return result;
}

// Drawn instead of a text too wide for its cell when the overflow mode asks for it.
const OLECHAR kStars[] = u"***********";

} // namespace

CCellValue::~CCellValue()
{
    FreeString();
}

const OLECHAR* CCellValue::GetStringValue() const
{
    return OwnString();
}

void CCellValue::FreeString()
{
    // The union holds a pointer only while the type is kCellString, so nothing is deleted for
    // other types.
    if (type_ == kCellString)
        delete[] payload_.string;
    payload_.string = nullptr;
}

void CCellValue::SetNull()
{
    FreeString();
    // Zeroing the 8-byte member clears the whole union, so the bitwise compare in SameValue never
    // meets stale upper bytes.
    payload_.currency = 0;
    type_ = kCellNull;
}

void CCellValue::SetDeferred()
{
    SetNull();
    // Deferred is null under another tag, with no payload.
    type_ = kCellDeferred;
}

bool CCellValue::SetString(const OLECHAR* text)
{
    OLECHAR* copy = nullptr;
    // The copy is made before SetNull, so a failed allocation leaves the old value untouched. A
    // null text skips the copy and stores 'S' with a null pointer.
    if (text && !(copy = Duplicate(text)))
        return false;
    SetNull();
    payload_.string = copy;
    type_ = kCellString;
    return true;
}

void CCellValue::SetCurrency(int64_t value)
{
    SetNull();
    payload_.currency = value;
    type_ = kCellCurrency;
}

void CCellValue::SetBool(bool value)
{
    SetNull();
    payload_.boolean = value ? 1 : 0;
    type_ = kCellBool;
}

void CCellValue::SetDate(char type, double value)
{
    SetNull();
    payload_.real = value;
    // Any other code becomes date and time; for example, SetDate('X', v) stores 'D'.
    type_ = (type == kCellDate || type == kCellTime) ? type : kCellDateTime;
}

void CCellValue::SetDouble(double value)
{
    SetNull();
    payload_.real = value;
    type_ = kCellDouble;
}

void CCellValue::SetInt(int32_t value)
{
    SetNull();
    payload_.integer = value;
    type_ = kCellInt;
}

void CCellValue::SetUInt(uint32_t value)
{
    SetNull();
    payload_.unsignedInteger = value;
    type_ = kCellUInt;
}

bool CCellValue::SameValue(const CCellValue& other) const
{
    if (type_ != other.type_)
        return false;
    switch (type_) {
    case kCellString: {
        const std::u16string_view mine(payload_.string ? payload_.string : u"");
        const std::u16string_view theirs(other.payload_.string ? other.payload_.string : u"");
        // A null string and an empty string differ, although both read as empty text.
        return (payload_.string == nullptr) == (other.payload_.string == nullptr) && mine == theirs;
    }
    case kCellNull:
    case kCellDeferred:
        return true;
    default:
        // Compares all 8 bytes. For ints and bools the upper bytes are zero because each setter
        // clears first. For doubles the compare is by bits, so 0.0 and -0.0 differ.
        return payload_.currency == other.payload_.currency;
    }
}

bool CCellValue::CopyValue(const CCellValue& source, bool ownString)
{
    // Copying onto itself returns early, because the default branch would zero the payload before
    // reading it.
    if (&source == this)
        return true;
    switch (source.type_) {
    case kCellString:
        // With ownString false, a hook's substitute text becomes this value's own stored string.
        return SetString(ownString ? source.OwnString() : source.GetStringValue());
    case kCellBool:
        SetBool(source.payload_.boolean != 0);
        return true;
    case kCellNull:
        SetNull();
        return true;
    case kCellDeferred:
        SetDeferred();
        return true;
    default:
        // Frees any string this value owns before the raw payload is copied over it.
        SetNull();
        payload_ = source.payload_;
        type_ = source.type_;
        return true;
    }
}

void CCellValue::MoveValueFrom(CCellValue& other)
{
    // Takes the payload as it is, string pointer included. The source is left null, so its
    // destructor frees nothing.
    payload_ = other.payload_;
    type_ = other.type_;
    other.payload_.currency = 0;
    other.type_ = kCellNull;
}

// Takes one reference on the default handle; the destructor gives back whichever handle the cell
// holds by then.
CCellData::CCellData() : format_(FormatPool().AddRef(FormatPool().DefaultHandle())) {}

CCellData::CCellData(const CCellData& source) : CCellValue(), hook_(source.hook_), format_(source.format_)
{
    // Copies the stored string, not a hook's substitute.
    if (!CopyValue(source, true))
        throw std::bad_alloc();
    if (hook_)
        hook_->AddRef();
    FormatPool().AddRef(format_);
}

CCellData::CCellData(CCellData&& source) noexcept
    : CCellValue(), hook_(std::exchange(source.hook_, nullptr)), format_(std::exchange(source.format_, 0))
{
    MoveValueFrom(source);
}

CCellData::~CCellData()
{
    if (hook_)
        hook_->Release();
    FormatPool().Release(format_);
}

const OLECHAR* CCellData::GetStringValue() const
{
    // The stored string is used only when the hook gives no substitute.
    if (hook_)
        if (const OLECHAR* substitute = hook_->GetSubstituteString(*this))
            return substitute;
    return OwnString();
}

void CCellData::SetHook(CCellHook* hook)
{
    // AddRef comes before Release, so setting the hook the cell already holds never drops its
    // count to zero in between.
    if (hook)
        hook->AddRef();
    if (hook_)
        hook_->Release();
    hook_ = hook;
}

void CCellData::SetFormatHandle(DescriptorHandle handle)
{
    if (handle == format_)
        return;
    // The same order as SetHook, for the format handle.
    FormatPool().AddRef(handle);
    FormatPool().Release(std::exchange(format_, handle));
}

int CCellData::GetOverflowMode() const
{
    // Without a hook the mode is 2. In Paint, that lets too-wide numbers turn into stars but
    // leaves too-wide text to be clipped.
    return hook_ ? hook_->GetOverflowMode() : 2;
}

char CCellData::GetValueKind() const
{
    switch (Type()) {
    case kCellDouble:
    case kCellInt:
    case kCellUInt:
    case kCellCurrency:
        return 'n';
    default:
        return 's';
    }
}

const OLECHAR* CCellData::GetDisplayText(char* kind, OLECHAR* buffer, size_t size) const
{
    // With no room even for the terminating zero, a constant empty text is returned instead of the
    // buffer.
    if (!buffer || size == 0)
        return u"";
    if (hook_) {
        char hookKind = GetValueKind();
        // The hook may change the kind; the zero at the buffer's end cuts its text whatever length
        // it wrote.
        if (hook_->GetDisplayText(*this, hookKind, buffer, size)) {
            buffer[size - 1] = 0;
            if (kind)
                *kind = hookKind;
            return buffer;
        }
    }
    if (kind)
        *kind = GetValueKind();
    // A hook's format string takes precedence over the cell format's.
    const OLECHAR* format = hook_ ? hook_->GetFormatString(*this) : nullptr;
    if (!format)
        format = Format().FormatString();

    switch (Type()) {
    case kCellNull:
        return Put(u"", buffer, size);
    case kCellDeferred:
        return Put(u"--", buffer, size);
    case kCellBool: {
        VARIANT value{};
        value.vt = VT_BOOL;
        value.boolVal = Bool() ? VARIANT_TRUE : VARIANT_FALSE;
        const std::u16string word = LocaleText(value, VARIANT_DATE_AND_TIME);
        const auto formatted = format ? FormatText(format, word.c_str()) : std::nullopt;
        return Put(formatted ? *formatted : word, buffer, size);
    }
    case kCellInt:
    case kCellUInt: {
        const bool isSigned = Type() == kCellInt;
        // Both kinds pass the same 32 bits, and the flag tells how to read them. If there is no
        // format, or formatting fails, plain decimal is used.
        auto formatted = format ? FormatInteger(format, UInt(), isSigned) : std::nullopt;
        if (!formatted)
            formatted = FormatInteger(isSigned ? u"%ld" : u"%lu", UInt(), isSigned);
        return Put(*formatted, buffer, size);
    }
    case kCellCurrency:
    case kCellDouble:
    case kCellDateTime:
    case kCellDate:
    case kCellTime: {
        VARIANT value{};
        LONG datePart = VARIANT_DATE_AND_TIME;
        // Currency, double and date values go only through the locale conversion; the format
        // string is not applied to them.
        if (Type() == kCellCurrency) {
            value.vt = VT_CY;
            value.cyVal.int64 = Currency();
        } else if (Type() == kCellDouble) {
            value.vt = VT_R8;
            value.dblVal = Double();
        } else {
            value.vt = VT_DATE;
            value.date = Double();
            // Dates and times ask the conversion for just the date or just the time part.
            datePart = Type() == kCellDate   ? VARIANT_DATE_ONLY
                       : Type() == kCellTime ? VARIANT_TIME_ONLY
                                             : VARIANT_DATE_AND_TIME;
        }
        return Put(LocaleText(value, datePart), buffer, size);
    }
    case kCellString: {
        std::u16string text(GetStringValue() ? GetStringValue() : u"");
        // Example: with kMaxDisplayText as N, a longer text keeps N - 3 characters plus three
        // dots, N characters in all.
        if (text.size() > kMaxDisplayText) {
            // The cut text and its dots fit the display buffer with its terminating zero.
            text.resize(kMaxDisplayText - 3);
            text += u"...";
        }
        // Line breaks become spaces, so the text draws on a single line.
        std::replace(text.begin(), text.end(), u'\r', u' ');
        std::replace(text.begin(), text.end(), u'\n', u' ');
        const auto formatted = format ? FormatText(format, text.c_str()) : std::nullopt;
        return Put(formatted ? *formatted : text, buffer, size);
    }
    default:
        // An unknown type code shows a marker text.
        return Put(u"<<?CCellData::type>>", buffer, size);
    }
}

SIZE CCellData::MeasurePreferredSize(HDC dc, SIZE margin) const
{
    OLECHAR buffer[kDisplayBufferSize];
    const OLECHAR* text = GetDisplayText(nullptr, buffer, kDisplayBufferSize);
    // An empty text is measured as one 'I', so an empty cell still gets a line's height.
    if (!*text)
        text = u"I";
    SIZE size = MeasureText(dc, FontPool().GetFont(Format().Font()).GetFontHandle(), text, int(Length(text)));
    size.cx += 4 * margin.cx;
    size.cy += 2 * margin.cy;
    // The hook adds its room last, after the text and margins are measured.
    if (hook_)
        hook_->AdjustPreferredSize(*this, dc, size);
    return size;
}

void CCellData::Paint(HDC dc, RECT& rect, SIZE margin, int part, int drawOptions) const
{
    const CFormatDescriptor& format = Format();
    const bool selected = drawOptions & qgdvo_Selected;
    // Both colours are restored at the end, leaving the context as it was received.
    const COLORREF oldText =
        uilib::SetTextColor(dc, selected ? format.SelectedForeColor : format.ForegroundColor);
    const COLORREF oldBack =
        uilib::SetBkColor(dc, selected ? format.SelectedBackColor : format.BackgroundColor);

    if (part == kPaintAll || part == kPaintBackground) {
        // An opaque output with no text fills the rectangle with the background colour just set.
        uilib::ExtTextOutW(dc, 0, 0, uilib::ETO_OPAQUE, &rect, nullptr, 0, nullptr);
        rect = RECT{rect.left + margin.cx, rect.top + margin.cy, rect.right - margin.cx,
                    rect.bottom - margin.cy};
    }
    const auto empty = [&] { return rect.right <= rect.left || rect.bottom <= rect.top; };
    if ((part == kPaintAll || part == kPaintDecoration) && !empty()) {
        // A hook that returns false leaves no room for text: the rectangle collapses to zero
        // width, and the text step is skipped.
        if (!hook_ || hook_->DrawDecoration(*this, dc, rect, drawOptions))
            rect = RECT{rect.left + 2 * margin.cx, rect.top + margin.cy, rect.right - 2 * margin.cx,
                        rect.bottom - margin.cy};
        else
            rect.right = rect.left;
    }
    if ((part == kPaintAll || part == kPaintText) && !empty()) {
        const CFontDescriptor& font = FontPool().GetFont(format.Font());
        const uilib::HGDIOBJ oldFont = uilib::SelectObject(dc, font.GetFontHandle());
        OLECHAR buffer[kDisplayBufferSize];
        char kind = 's';
        const OLECHAR* text = GetDisplayText(&kind, buffer, kDisplayBufferSize);
        int length = int(Length(text));
        SIZE extent{0, 0};
        uilib::GetTextExtentPoint32W(dc, text, length, &extent);
        // Italic glyphs lean past the measured width, so half the height is added for them.
        if (font.LogFont.lfItalic)
            extent.cx += extent.cy / 2;
        int align = format.FormatCode & qgfc_mask_HAlign;
        const int overflow = GetOverflowMode();
        // The text is too wide, and the overflow mode has the bit for this kind (2 for numbers, 1
        // for text), so centred stars replace it.
        if (extent.cx > rect.right - rect.left && (overflow & (kind == 'n' ? 2 : 1))) {
            text = kStars;
            length = int(Length(kStars));
            uilib::GetTextExtentPoint32W(dc, text, length, &extent);
            align = qgfc_HCenterAlign;
        }
        // With the default alignment, numbers go right and text goes left.
        if (align == qgfc_DefaultAlign)
            align = kind == 'n' ? qgfc_HRightAlign : qgfc_HLeftAlign;
        UINT textAlign = uilib::TA_LEFT | uilib::TA_TOP;
        int x = rect.left;
        if (align == qgfc_HCenterAlign) {
            textAlign = uilib::TA_CENTER;
            x = (rect.left + rect.right) / 2;
        } else if (align == qgfc_HRightAlign) {
            x = rect.right - extent.cx;
        }
        int y = rect.top;
        const int vertical = format.FormatCode & qgfc_mask_VAlign;
        if (vertical == qgfc_VCenterAlign) {
            // Centres the text's extent by computing its top, since the alignment here keeps the
            // reference point at the top.
            y = (rect.top + rect.bottom - extent.cy) / 2;
        } else if (vertical == qgfc_VBottomAlign) {
            // With TA_BOTTOM the text's bottom rests on rect.bottom, so its height need not be
            // subtracted.
            textAlign |= uilib::TA_BOTTOM;
            y = rect.bottom;
        }
        const UINT oldAlign = uilib::SetTextAlign(dc, textAlign);
        const int oldMode = uilib::SetBkMode(dc, uilib::TRANSPARENT);
        // Clipped to the text rectangle, so a long text that is not replaced by stars is cut at
        // the edge.
        uilib::ExtTextOutW(dc, x, y, uilib::ETO_CLIPPED, &rect, text, UINT(length), nullptr);
        uilib::SetBkMode(dc, oldMode);
        if (drawOptions & qgdvo_Focused) {
            const uilib::HGDIOBJ oldBrush = uilib::SelectObject(dc, uilib::GetStockObject(uilib::NULL_BRUSH));
            // The focus frame is drawn one margin outside the text rectangle, with a null brush so
            // that its inside is left unpainted.
            uilib::Rectangle(dc, rect.left - margin.cx, rect.top - margin.cy, rect.right + margin.cx,
                             rect.bottom + margin.cy);
            uilib::SelectObject(dc, oldBrush);
        }
        uilib::SetTextAlign(dc, oldAlign);
        if (oldFont)
            uilib::SelectObject(dc, oldFont);
    }
    uilib::SetTextColor(dc, oldText);
    uilib::SetBkColor(dc, oldBack);
}

} // namespace gridengine
