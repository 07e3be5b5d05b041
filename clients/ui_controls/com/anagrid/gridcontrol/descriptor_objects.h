// FontDesc and FormatDesc: automation objects that carry a font or a cell format of the
// grid engine across the grid control's interface. Each either owns a descriptor that its
// puts change, or views a descriptor of the process-wide pool and refuses every put with
// E_ACCESSDENIED. A view holds a pool reference, so the descriptor it shows stays valid
// however the cells that used it change meanwhile.
#pragma once

#include "descriptor_handshake.h"
#include "grid_control_tables.h"

#include "gridengine/descriptor_pool.h"

#include "com/object.h"

#include <memory>

namespace gridcontrol
{

// The view and, when owned, the descriptor itself.
template <class Descriptor> class DescriptorHolder
{
  public:
    DescriptorHolder() = default;
    ~DescriptorHolder()
    {
        if (pool_)
            pool_->Release(pooled_);
    }
    DescriptorHolder(const DescriptorHolder&) = delete;
    DescriptorHolder& operator=(const DescriptorHolder&) = delete;

    // False when memory runs out.
    bool OwnDefault()
    {
        owned_.reset(new (std::nothrow) Descriptor());
        view_ = owned_.get();
        return owned_ != nullptr;
    }
    bool OwnCopy(const Descriptor& source)
    {
        owned_.reset(static_cast<Descriptor*>(source.Clone()));
        view_ = owned_.get();
        return owned_ != nullptr;
    }
    // A handle the pool does not know views the pool's default descriptor.
    void ViewPooled(gridengine::CDescriptorManager& pool, gridengine::DescriptorHandle handle)
    {
        pool_ = &pool;
        pooled_ = pool.AddRef(pool.IsValid(handle) ? handle : pool.DefaultHandle());
        view_ = &static_cast<const Descriptor&>(pool.Get(pooled_));
    }

    const Descriptor& View() const { return *view_; }
    // Runs `change` (returning an HRESULT) on the owned descriptor; a view refuses every
    // change with E_ACCESSDENIED.
    template <class F> HRESULT Change(F change) { return owned_ ? change(*owned_) : E_ACCESSDENIED; }

  private:
    const Descriptor* view_ = nullptr;
    std::unique_ptr<Descriptor> owned_;
    gridengine::CDescriptorManager* pool_ = nullptr;
    gridengine::DescriptorHandle pooled_ = 0;
};

// How an object starts: the class factory's own default descriptor, or none until the
// maker that created it attaches one.
enum class DescriptorStart { OwnDefault, Attached };

class CFontDesc : public com::ModuleObjectRoot, public com::DispatchImpl<IFontDesc, fontDescTable>
{
  public:
    explicit CFontDesc(DescriptorStart start = DescriptorStart::OwnDefault) : start_(start) {}
    HRESULT FinalConstruct();
    void* FindInterface(REFIID iid)
    {
        return com::FindIn<CFontDesc, IFontDesc, com::Via<IDispatch, IFontDesc>>(this, iid);
    }

    // A new object owning a copy of `source`.
    static HRESULT NewOwning(const gridengine::CFontDescriptor& source, IFontDesc** result);
    // A new object viewing the font pool's descriptor of `font`.
    static HRESULT NewView(gridengine::DescriptorHandle font, IFontDesc** result);

    const gridengine::CFontDescriptor& Descriptor() const { return holder_.View(); }

    HRESULT get_Name(BSTR* pVal) override;
    HRESULT put_Name(BSTR newVal) override;
    HRESULT get_Size(LONG* pVal) override;
    HRESULT put_Size(LONG newVal) override;
    HRESULT get_Italic(VARIANT_BOOL* pVal) override;
    HRESULT put_Italic(VARIANT_BOOL newVal) override;
    HRESULT get_Bold(VARIANT_BOOL* pVal) override;
    HRESULT put_Bold(VARIANT_BOOL newVal) override;
    HRESULT Duplicate(IFontDesc** ppFontDesc) override;
    HRESULT ZZZ(LONG* pop, LONG pid) override;

  private:
    // Runs `change` on the owned descriptor; a view refuses it with E_ACCESSDENIED and a reason.
    template <class Change> HRESULT change(Change body);
    // Changes the owned font's description (its handle is made again when next asked for).
    template <class Change> HRESULT changeLogFont(Change edit);

    DescriptorStart start_;
    DescriptorHolder<gridengine::CFontDescriptor> holder_;
    HandshakeEntry handshake_{this, typeid(CFontDesc)};
};

class CFormatDesc : public com::ModuleObjectRoot, public com::DispatchImpl<IFormatDesc, formatDescTable>
{
  public:
    explicit CFormatDesc(DescriptorStart start = DescriptorStart::OwnDefault) : start_(start) {}
    HRESULT FinalConstruct();
    void* FindInterface(REFIID iid)
    {
        return com::FindIn<CFormatDesc, IFormatDesc, com::Via<IDispatch, IFormatDesc>>(this, iid);
    }

    static HRESULT NewOwning(const gridengine::CFormatDescriptor& source, IFormatDesc** result);
    static HRESULT NewView(gridengine::DescriptorHandle format, IFormatDesc** result);

    const gridengine::CFormatDescriptor& Descriptor() const { return holder_.View(); }

    HRESULT get_BackgroundColor(OLE_COLOR* pVal) override;
    HRESULT put_BackgroundColor(OLE_COLOR newVal) override;
    HRESULT get_ForegroundColor(OLE_COLOR* pVal) override;
    HRESULT put_ForegroundColor(OLE_COLOR newVal) override;
    HRESULT get_SelectedBackColor(OLE_COLOR* pVal) override;
    HRESULT put_SelectedBackColor(OLE_COLOR newVal) override;
    HRESULT get_SelectedForeColor(OLE_COLOR* pVal) override;
    HRESULT put_SelectedForeColor(OLE_COLOR newVal) override;
    HRESULT get_FormatCode(LONG* pVal) override;
    HRESULT put_FormatCode(LONG newVal) override;
    HRESULT get_FormatString(BSTR* pVal) override;
    HRESULT put_FormatString(BSTR newVal) override;
    HRESULT GetFont(VARIANT Duplicate, IFontDesc** ppFont) override;
    HRESULT SetFont(IFontDesc* pFont) override;
    HRESULT Duplicate(IFormatDesc** ppFormatDesc) override;
    HRESULT ZZZ(LONG* pop, LONG pid) override;

  private:
    // Runs `change` on the owned descriptor; a view refuses it with E_ACCESSDENIED and a reason.
    template <class Change> HRESULT change(Change body);
    HRESULT getColor(OLE_COLOR* value, gridengine::COLORREF gridengine::CFormatDescriptor::*field);
    HRESULT putColor(OLE_COLOR value, gridengine::COLORREF gridengine::CFormatDescriptor::*field);

    DescriptorStart start_;
    DescriptorHolder<gridengine::CFormatDescriptor> holder_;
    HandshakeEntry handshake_{this, typeid(CFormatDesc)};
};

// The object map's creators; neither class can be aggregated.
HRESULT CreateFontDesc(IUnknown* outer, REFIID iid, void** object);
HRESULT CreateFormatDesc(IUnknown* outer, REFIID iid, void** object);

} // namespace gridcontrol
