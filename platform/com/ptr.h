// Owning helpers: an interface reference, a counted string and a VARIANT that release what
// they hold when they go.
#pragma once

#include "com/bstr.h"
#include "com/interfaces.h"
#include "com/utf.h"

#include <string>
#include <string_view>
#include <utility>

template <class I> class CComPtr
{
  public:
    CComPtr() = default;
    CComPtr(I* p) : p_(p)
    {
        if (p_)
            p_->AddRef();
    }
    CComPtr(const CComPtr& other) : CComPtr(other.p_) {}
    CComPtr(CComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    ~CComPtr() { Release(); }
    CComPtr& operator=(CComPtr other) noexcept
    {
        std::swap(p_, other.p_);
        return *this;
    }

    void Release()
    {
        if (I* p = std::exchange(p_, nullptr))
            p->Release();
    }
    // Takes over a reference the caller already owns.
    void Attach(I* p)
    {
        Release();
        p_ = p;
    }
    I* Detach() { return std::exchange(p_, nullptr); }
    I** operator&()
    {
        Release();
        return &p_;
    }
    void** out()
    {
        Release();
        return reinterpret_cast<void**>(&p_);
    }
    I* operator->() const { return p_; }
    I* get() const { return p_; }
    operator I*() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

    // Hands the caller its own reference (null when this holds none), as a getter returns one.
    template <class T> HRESULT CopyTo(T** out) const
    {
        if (!out)
            return E_POINTER;
        *out = p_;
        if (p_)
            p_->AddRef();
        return S_OK;
    }

    // An object that answers success with no pointer has not given the interface.
    template <class Q> HRESULT QueryInterface(CComPtr<Q>& result) const
    {
        if (!p_)
            return E_POINTER;
        const HRESULT hr = p_->QueryInterface(Q::iid, result.out());
        return SUCCEEDED(hr) && !result ? E_NOINTERFACE : hr;
    }

  private:
    I* p_ = nullptr;
};

class CComBSTR
{
  public:
    CComBSTR() = default;
    CComBSTR(LPCOLESTR text) : text_(SysAllocString(text)) {}
    CComBSTR(std::u16string_view text) : text_(SysAllocStringLen(text.data(), UINT(text.size()))) {}
    explicit CComBSTR(std::string_view utf8) : CComBSTR(std::u16string_view(com::ToUtf16(utf8))) {}
    CComBSTR(const CComBSTR& other) : text_(other.Copy()) {}
    CComBSTR(CComBSTR&& other) noexcept : text_(std::exchange(other.text_, nullptr)) {}
    ~CComBSTR() { SysFreeString(text_); }
    CComBSTR& operator=(CComBSTR other) noexcept
    {
        std::swap(text_, other.text_);
        return *this;
    }

    BSTR Copy() const { return text_ ? SysAllocStringLen(text_, Length()) : nullptr; }
    BSTR Detach() { return std::exchange(text_, nullptr); }
    void Attach(BSTR text)
    {
        SysFreeString(text_);
        text_ = text;
    }
    BSTR* operator&()
    {
        Attach(nullptr);
        return &text_;
    }
    UINT Length() const { return SysStringLen(text_); }
    BSTR get() const { return text_; }
    operator BSTR() const { return text_; }
    std::u16string_view view() const { return {text_ ? text_ : u"", Length()}; }
    std::string utf8() const { return com::ToUtf8(view()); }

  private:
    BSTR text_ = nullptr;
};

class CComVariant : public VARIANT
{
  public:
    CComVariant() { VariantInit(this); }
    CComVariant(const VARIANT& other)
    {
        VariantInit(this);
        VariantCopy(this, &other);
    }
    CComVariant(const CComVariant& other) : CComVariant(static_cast<const VARIANT&>(other)) {}
    CComVariant(LONG value)
    {
        VariantInit(this);
        vt = VT_I4;
        lVal = value;
    }
    CComVariant(double value)
    {
        VariantInit(this);
        vt = VT_R8;
        dblVal = value;
    }
    CComVariant(bool value)
    {
        VariantInit(this);
        vt = VT_BOOL;
        boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    }
    CComVariant(std::u16string_view text)
    {
        VariantInit(this);
        vt = VT_BSTR;
        bstrVal = SysAllocStringLen(text.data(), UINT(text.size()));
    }
    CComVariant(LPCOLESTR text) : CComVariant(std::u16string_view(text)) {}
    CComVariant(IDispatch* object)
    {
        VariantInit(this);
        vt = VT_DISPATCH;
        pdispVal = object;
        if (object)
            object->AddRef();
    }
    // Without it any other interface pointer (or a CComPtr of one) would take the bool
    // constructor and arrive as True.
    CComVariant(IUnknown* object)
    {
        VariantInit(this);
        vt = VT_UNKNOWN;
        punkVal = object;
        if (object)
            object->AddRef();
    }
    ~CComVariant() { VariantClear(this); }
    CComVariant& operator=(const CComVariant& other)
    {
        VariantCopy(this, &other);
        return *this;
    }

    HRESULT ChangeType(VARTYPE type) { return VariantChangeType(this, this, 0, type); }
    void Clear() { VariantClear(this); }
};

namespace com
{
// Whether both pointers reach the same object: COM identity is the object's IUnknown.
inline bool SameObject(IUnknown* a, IUnknown* b)
{
    if (!a || !b)
        return a == b;
    // An object that answers success with no pointer has no identity to compare.
    CComPtr<IUnknown> x, y;
    if (FAILED(a->QueryInterface(IUnknown::iid, x.out())) || !x ||
        FAILED(b->QueryInterface(IUnknown::iid, y.out())) || !y)
        return false;
    return x.get() == y.get();
}
} // namespace com
