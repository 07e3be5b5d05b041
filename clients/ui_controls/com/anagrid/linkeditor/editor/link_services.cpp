// What the link editor takes from the platform around it: the undo manager, the pictures
// of its fields and the drag of fields from a table.
#include "link_editor.h"

#include "table_window.h"

#include "com/client_query.h"
#include "com/undo.h"
#include "uilib/gdi/device.h"

#include <QPixmap>

namespace linkeditor
{

HRESULT CLinkEditor::get_UndoManager(IUnknown** manager)
{
    if (!manager)
        return E_POINTER;
    *manager = nullptr;
    if (undoManager_) {
        *manager = undoManager_.get();
        (*manager)->AddRef();
        return S_OK;
    }
    // The container's, when it offers one; an editor not yet placed has none to offer.
    IOleClientSite* site = ClientSite();
    if (!site)
        return E_FAIL;
    // The container's objects answer with its code.
    const uilib::CallOut call = CallOutOfControl();
    CComPtr<IServiceProvider> services;
    HRESULT hr = com::QueryClient(site, services);
    if (FAILED(hr))
        return hr;
    CComPtr<IOleUndoManager> container;
    hr = services->QueryService(SID_SOleUndoManager, IOleUndoManager::iid, container.out());
    if (SUCCEEDED(hr) && container)
        hr = com::QueryClient(container.get(), IUnknown::iid, reinterpret_cast<void**>(manager));
    return hr;
}

// A manager that is none (no IOleUndoManager, or success with no interface) is refused and
// the one held before stays.
HRESULT CLinkEditor::put_UndoManager(IUnknown* manager)
{
    const uilib::CallOut call = CallOutOfControl();
    CComPtr<IUnknown> held;
    if (manager) {
        CComPtr<IOleUndoManager> undo;
        HRESULT hr = com::QueryClient(manager, undo);
        if (SUCCEEDED(hr))
            hr = com::QueryClient(undo.get(), IUnknown::iid, reinterpret_cast<void**>(held.out()));
        if (FAILED(hr))
            return hr;
    }
    // The manager put before goes inside the guard: its last release may run the client's code.
    std::swap(undoManager_, held);
    held.Release();
    return S_OK;
}

QIcon CLinkEditor::FieldImage(const LinkModelCallOut&, LONG index) const
{
    LONG list = 0;
    const CComPtr<IVLImageListRenderer> renderer = renderer_;
    if (!renderer || FAILED(renderer->get_ImageList(&list)) || !list)
        return QIcon();
    const uilib::HICON icon = uilib::ImageList_GetIcon(uilib::HIMAGELIST(list), int(index), 0);
    const QImage image = uilib::IconImage(icon);
    uilib::DestroyIcon(icon);
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

} // namespace linkeditor
