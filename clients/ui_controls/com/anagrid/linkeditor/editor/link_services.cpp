// What the link editor takes from the platform around it: the undo manager, the pictures
// of its fields and the drag of fields from a table.
#include "link_editor.h"

#include "table_window.h"

namespace linkeditor {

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
    return E_NOINTERFACE;
}

HRESULT CLinkEditor::put_UndoManager(IUnknown* manager)
{
    undoManager_.Release();
    if (!manager)
        return S_OK;
    undoManager_ = manager;
    return S_OK;
}

QIcon CLinkEditor::FieldImage(LONG) const { return QIcon(); }

void CLinkEditor::StartFieldDrag(TableWindow&) {}

} // namespace linkeditor
