// The item editor's stock properties: each put asks the container first (a refusal changes
// nothing and answers S_FALSE), then stores the value, marks the control changed, tells
// the container and repaints. Only the font changes what the editor shows.
#include "itemedit/item_edit_control.h"

#include "itemedit/token_text_edit.h"

#include "uilib/font_copy.h"

#include <utility>

// The order matters: the container may refuse first (S_FALSE, nothing stored, no event fired);
// only after storing is the control marked dirty, OnChanged fired and a repaint asked for.
template <class T> HRESULT CItemEdit::PutStock(DISPID id, T& member, T value)
{
    if (!FireOnRequestEdit(id))
        return S_FALSE;
    member = std::move(value);
    SetDirty(true);
    FireOnChanged(id);
    FireViewChange();
    return S_OK;
}

namespace
{
// Turns any nonzero value into VARIANT_TRUE, so a put of 1 is later reported as VARIANT_TRUE and
// the getters report only the two canonical values.
VARIANT_BOOL Boolean(VARIANT_BOOL value)
{
    return value ? VARIANT_TRUE : VARIANT_FALSE;
}

// A null out pointer gives E_POINTER and leaves the value untouched.
template <class T> HRESULT Get(T* out, const T& value)
{
    return out ? (*out = value, S_OK) : E_POINTER;
}
} // namespace

HRESULT CItemEdit::put_BackColor(LONG color)
{
    return PutStock(DISPID_BACKCOLOR, backColor_, color);
}
HRESULT CItemEdit::get_BackColor(LONG* color)
{
    return Get(color, backColor_);
}
HRESULT CItemEdit::put_ForeColor(LONG color)
{
    return PutStock(DISPID_FORECOLOR, foreColor_, color);
}
HRESULT CItemEdit::get_ForeColor(LONG* color)
{
    return Get(color, foreColor_);
}
HRESULT CItemEdit::put_Enabled(VARIANT_BOOL enabled)
{
    return PutStock(DISPID_ENABLED, enabled_, Boolean(enabled));
}
HRESULT CItemEdit::get_Enabled(VARIANT_BOOL* enabled)
{
    return Get(enabled, enabled_);
}
HRESULT CItemEdit::put_TabStop(VARIANT_BOOL tabStop)
{
    return PutStock(DISPID_TABSTOP, tabStop_, Boolean(tabStop));
}
HRESULT CItemEdit::get_TabStop(VARIANT_BOOL* tabStop)
{
    return Get(tabStop, tabStop_);
}
HRESULT CItemEdit::put_BorderVisible(VARIANT_BOOL visible)
{
    return PutStock(DISPID_BORDERVISIBLE, borderVisible_, Boolean(visible));
}
HRESULT CItemEdit::get_BorderVisible(VARIANT_BOOL* visible)
{
    return Get(visible, borderVisible_);
}

HRESULT CItemEdit::put_Text(BSTR text)
{
    // A null BSTR is stored as empty text; the copy is taken by length, so embedded zero
    // characters survive.
    return PutStock(DISPID_TEXT, text_, CComBSTR(std::u16string_view(text ? text : u"", SysStringLen(text))));
}
HRESULT CItemEdit::get_Text(BSTR* text)
{
    // The caller receives its own copy and must free it.
    return text ? (*text = text_.Copy(), S_OK) : E_POINTER;
}
HRESULT CItemEdit::put_Caption(BSTR caption)
{
    return PutStock(DISPID_CAPTION, caption_,
                    CComBSTR(std::u16string_view(caption ? caption : u"", SysStringLen(caption))));
}
HRESULT CItemEdit::get_Caption(BSTR* caption)
{
    return caption ? (*caption = caption_.Copy(), S_OK) : E_POINTER;
}

// put_Font stores a copy of the client's font (clone true); putref_Font stores the client's object
// itself.
HRESULT CItemEdit::SetFont(IFontDisp* font, bool clone)
{
    CComPtr<IFontDisp> stored = font;
    if (clone) {
        // The client's font copies itself: its code runs.
        const uilib::CallOut call = CallOutOfControl();
        // A failed copy returns before PutStock, so the stored font and the container see no
        // change.
        if (const HRESULT hr = CopyFontDisp(font, &stored); FAILED(hr))
            return hr;
    }
    const HRESULT hr = PutStock(DISPID_FONT, font_, stored);
    // Only a stored font is applied; a refusal (S_FALSE) leaves the display as it was.
    if (hr == S_OK)
        ApplyFont();
    return hr;
}

HRESULT CItemEdit::putref_Font(IFontDisp* font)
{
    return SetFont(font, false);
}
HRESULT CItemEdit::put_Font(IFontDisp* font)
{
    return SetFont(font, true);
}

HRESULT CItemEdit::get_Font(IFontDisp** font)
{
    // Gives the caller a new reference, or null when no font was set.
    return font_.CopyTo(font);
}
