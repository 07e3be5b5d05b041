// What the link editor takes from the platform around it: the undo manager, the pictures
// of its fields and the drag of fields from a table.
#include "link_editor.h"

#include "table_window.h"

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
    CComPtr<IServiceProvider> services;
    HRESULT hr = site->QueryInterface(IServiceProvider::iid, services.out());
    if (FAILED(hr))
        return hr;
    CComPtr<IOleUndoManager> container;
    hr = services->QueryService(SID_SOleUndoManager, IOleUndoManager::iid, container.out());
    if (SUCCEEDED(hr) && container)
        container->QueryInterface(IUnknown::iid, reinterpret_cast<void**>(manager));
    return hr;
}

HRESULT CLinkEditor::put_UndoManager(IUnknown* manager)
{
    undoManager_.Release();
    if (!manager)
        return S_OK;
    CComPtr<IOleUndoManager> undo;
    const HRESULT hr = manager->QueryInterface(IOleUndoManager::iid, undo.out());
    if (SUCCEEDED(hr))
        undo->QueryInterface(IUnknown::iid, undoManager_.out());
    return hr;
}

QIcon CLinkEditor::FieldImage(const ModelGuard&, LONG index) const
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
