/*
 * Handles drags onto the editor and drags that start from a table's field list.
 * LinkEditorDropTarget, on the surface, accepts a table when the model's QueryAddTable answers
 * S_OK. It shows a default-sized outline under the cursor and asks the editor to add the table at
 * the drop point. VLListBoxDropTarget, on each table's list, accepts field data and asks for a
 * link from the dragged field to the one row under the cursor. StartFieldDrag runs the drag of
 * selected fields. It sets dragSourceList and draggingTable_ only while that drag runs. The
 * surface target holds the editor only through its alive token.
 */
#include "link_drops.h"

#include "frame_metrics.h"
#include "link_editor.h"
#include "linkeditor/generic_drop_target.h"
#include "table_window.h"

#include "linkeditor/diagram/table_place.h"

#include "linkeditor/vl_collection.h"
#include "uilib/control/run_modal.h"
#include "uilib/control/window_handle.h"
#include "uilib/dragdrop/drag_loop.h"
#include "uilib/dragdrop/drop_registry.h"

#include <QListWidget>

namespace linkeditor
{

namespace
{

// The list a running field drag started from. It is null outside such a drag, and QPointer makes
// it null if the list is deleted.
QPointer<QListWidget> dragSourceList;

} // namespace

QListWidget* DragSourceList()
{
    return dragSourceList;
}

// --- Tables dragged onto the surface ---------------------------------------------------------

LinkEditorDropTarget::LinkEditorDropTarget(CLinkEditor& editor) : editor_(editor.AliveToken()) {}

CLinkEditor* LinkEditorDropTarget::Editor() const
{
    // Null once the editor's token has expired.
    const std::shared_ptr<CLinkEditor*> alive = editor_.lock();
    return alive ? *alive : nullptr;
}

QRect LinkEditorDropTarget::OutlineAt(const CLinkEditor& editor, LONG x, LONG y) const
{
    const QWidget* surface = editor.Surface();
    // The outline's top-left is the cursor in surface coordinates. Without a surface, the screen
    // point is used as it is.
    const QPoint at = surface ? surface->mapFromGlobal(QPoint(x, y)) : QPoint(x, y);
    return QRect(at, QSize(linkdiagram::kDefaultTableWidth, linkdiagram::kDefaultTableHeight));
}

HRESULT LinkEditorDropTarget::DragEnter(DWORD, LONG x, LONG y, DWORD* effect)
{
    *effect = DROPEFFECT_NONE;
    CLinkEditor* editor = Editor();
    // Reset on each entry, so an earlier drag's answer is not kept.
    accepting_ = false;
    if (!editor)
        return S_OK;
    {
        const auto model = editor->CallOutToModel();
        // Only S_OK accepts; any other answer refuses the drag.
        accepting_ = model && model->QueryAddTable(DataObject(), nullptr) == S_OK;
    }
    // The model's answer may have ended the editor.
    editor = Editor();
    if (!accepting_ || !editor) {
        accepting_ = false;
        return S_OK;
    }
    editor->ShowDropOutline(OutlineAt(*editor, x, y));
    *effect = DROPEFFECT_COPY;
    return S_OK;
}

HRESULT LinkEditorDropTarget::DragOver(DWORD, LONG x, LONG y, DWORD* effect)
{
    CLinkEditor* editor = Editor();
    // If the editor has gone during the drag, the drag is refused from then on.
    if (!accepting_ || !editor) {
        accepting_ = false;
        *effect = DROPEFFECT_NONE;
        return S_OK;
    }
    const QRect outline = OutlineAt(*editor, x, y);
    // The outline is redrawn only when it has moved.
    if (outline != editor->DropOutline())
        editor->ShowDropOutline(outline);
    *effect = DROPEFFECT_COPY;
    return S_OK;
}

HRESULT LinkEditorDropTarget::DragLeave()
{
    if (CLinkEditor* editor = Editor())
        editor->ShowDropOutline(QRect());
    accepting_ = false;
    return S_OK;
}

HRESULT LinkEditorDropTarget::Drop(DWORD, LONG x, LONG y, DWORD* effect)
{
    *effect = DROPEFFECT_NONE;
    CLinkEditor* editor = Editor();
    if (!accepting_ || !editor)
        return S_OK;
    accepting_ = false;
    const linkdiagram::Point origin = editor->Scroll().Origin();
    // The outline is shifted by minus the scroll origin before it is passed to RequestAddTable.
    const QRect content = OutlineAt(*editor, x, y).translated(-origin.x, -origin.y);
    // The outline is hidden before the request, which calls into the model.
    editor->ShowDropOutline(QRect());
    // The drop may replace the data object the target holds: keep it for the request.
    CComPtr<IDataObject> data = DataObject();
    // DROPEFFECT_COPY is reported only when RequestAddTable returns true.
    if (editor->RequestAddTable(data.get(), &content, false))
        *effect = DROPEFFECT_COPY;
    return S_OK;
}

// --- Fields dragged onto a table's list -----------------------------------------------------

bool VLListBoxDropTarget::StartedHere() const
{
    // True when the running field drag began from this window's own list.
    return window_ && dragSourceList == window_->List();
}

bool VLListBoxDropTarget::WantsAutoScroll()
{
    // Automatic scrolling happens only for drags that began elsewhere.
    return !StartedHere();
}

HRESULT VLListBoxDropTarget::DragEnter(DWORD, LONG, LONG, DWORD* effect)
{
    // effect_ and fieldId_ are set here once for each drag, and DragOver and Drop read them.
    fieldId_ = CComBSTR();
    effect_ = DROPEFFECT_NONE;
    const auto model = editor_.CallOutToModel();
    CComBSTR tableId;
    // A link is offered only when the model reads a field id from the data object and the drag did
    // not start from this same table.
    if (window_ && model && SUCCEEDED(model->GetFieldIdOfDataObject(DataObject(), &tableId, &fieldId_)) &&
        editor_.DraggingTable() != window_)
        effect_ = DROPEFFECT_LINK;
    *effect = effect_;
    return S_OK;
}

HRESULT VLListBoxDropTarget::DragOver(DWORD, LONG x, LONG y, DWORD* effect)
{
    *effect = effect_;
    if (effect_ == DROPEFFECT_NONE || !window_)
        return S_OK;
    QListWidget* list = window_->List();
    QListWidgetItem* under = list->itemAt(list->viewport()->mapFromGlobal(QPoint(x, y)));
    // The row under the cursor becomes the only selection; -1 is passed when no item is under it.
    window_->SelectOnly(under ? list->row(under) : -1);
    *effect = DROPEFFECT_LINK;
    return S_OK;
}

HRESULT VLListBoxDropTarget::DragLeave()
{
    // The source list keeps its selection, because that selection is the set of dragged fields.
    if (window_ && !StartedHere())
        window_->ClearSelection();
    return S_OK;
}

HRESULT VLListBoxDropTarget::Drop(DWORD, LONG, LONG, DWORD* effect)
{
    *effect = DROPEFFECT_NONE;
    if (effect_ == DROPEFFECT_NONE || !window_)
        return S_OK;
    // The fields are the model's: the client may end the window or replace the model in an
    // answer, and the drop then asks for nothing.
    const auto model = editor_.CallOutToModel();
    const CComBSTR fieldId = fieldId_;
    const CComPtr<IVLField> from = editor_.FindFieldById(model, fieldId);
    // Each call into the model may end the window or the read, so window_ and StillReading are
    // checked after each one.
    if (!from || !window_ || !editor_.StillReading(model))
        return S_OK;
    const std::vector<int> rows = window_->SelectedRows();
    // The link needs exactly one selected row, which DragOver set.
    if (rows.size() != 1)
        return S_OK;
    const CComPtr<IVLField> to = window_->FieldAt(model, rows.front());
    if (to && editor_.StillReading(model))
        editor_.RequestAddLink(from.get(), to.get(), false);
    return S_OK;
}

// --- Registration and the drag of fields ------------------------------------------------------

HRESULT RegisterSurfaceDrops(CLinkEditor& editor, QWidget* surface, CComPtr<IDropTarget>& target)
{
    const HWND handle = uilib::HandleOfWindow(surface);
    // The steps stop at the first failure and return its HRESULT. CoLockObjectExternal keeps the
    // target alive while it is registered.
    HRESULT hr = GenericDropTarget::Make(handle, new LinkEditorDropTarget(editor), true, &target);
    if (SUCCEEDED(hr))
        hr = CoLockObjectExternal(target.get(), TRUE, FALSE);
    if (SUCCEEDED(hr))
        hr = uilib::RegisterDragDrop(handle, target.get());
    return hr;
}

void RevokeSurfaceDrops(QWidget* surface, CComPtr<IDropTarget>& target)
{
    // Does nothing when no target was made. The window handle is revoked only if the surface still
    // exists, and then the lock is released and the target dropped.
    if (!target)
        return;
    if (surface)
        uilib::RevokeDragDrop(uilib::HandleOfWindow(surface));
    CoLockObjectExternal(target.get(), FALSE, TRUE);
    target.Release();
}

HRESULT RegisterListDrops(CLinkEditor& editor, TableWindow& window)
{
    CComPtr<IDropTarget> target;
    const HWND handle = uilib::HandleOfWindow(window.List());
    // The target is made and registered without an external lock, unlike the surface's.
    const HRESULT hr =
        GenericDropTarget::Make(handle, new VLListBoxDropTarget(editor, window), true, &target);
    return SUCCEEDED(hr) ? uilib::RegisterDragDrop(handle, target.get()) : hr;
}

void CLinkEditor::StartFieldDrag(TableWindow& window)
{
    // Does nothing without a model or while a drag is already running.
    if (!model_ || uilib::DragRunning())
        return;
    const std::vector<int> rows = window.SelectedRows();
    if (rows.empty())
        return;
    CComPtr<IVLCollection> fields;
    if (FAILED(MakeFieldCollection(&fields)) || !fields)
        return;
    const auto model = CallOutToModel();
    const QPointer<TableWindow> held = &window;
    for (int row : rows) {
        // Each FieldAt runs the model's code, so the window and the read are checked again before
        // each row.
        if (!held || !StillReading(model))
            return;
        if (CComPtr<IVLField> field = window.FieldAt(model, row))
            fields->Add(field.get());
    }
    CComPtr<IDataObject> data;
    // The checks are repeated after CreateFieldDataObject, because it also runs the model's code.
    if (!held || !StillReading(model) || FAILED(model->CreateFieldDataObject(fields.get(), &data)) || !data ||
        !held || !StillReading(model))
        return;
    dragSourceList = window.List();
    draggingTable_ = &window;
    // Other tables' selections are cleared, so only the source list shows a selection during the
    // drag.
    for (const QPointer<TableWindow>& table : tables_)
        if (table && table != &window)
            table->ClearSelection();
    CComPtr<IDropSource> source;
    com::Object<GenericDropSource>* made = nullptr;
    if (SUCCEEDED(com::Object<GenericDropSource>::Make(&made)) && made) {
        source = made;
        DWORD effect = DROPEFFECT_NONE;
        // DoDragDrop runs inside RunModal for the source window. Both copy and link effects are
        // offered.
        uilib::RunModal(held.data(), [&] {
            return uilib::DoDragDrop(data.get(), source.get(), DROPEFFECT_COPY | DROPEFFECT_LINK, &effect);
        });
    }
    // Cleared whatever the drag's result, so StartedHere and DraggingTable see this drag only
    // while it runs.
    dragSourceList = nullptr;
    draggingTable_ = nullptr;
}

} // namespace linkeditor
