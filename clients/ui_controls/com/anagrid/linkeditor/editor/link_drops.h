#pragma once
// The link editor's two drop callbacks: the surface takes tables the host drags in (the
// model says which), and a table's list takes a field dragged from another table and turns
// the drop into a request for a link between the two fields.
#include "table_window.h"

#include "linkeditor/drop_target_interface.h"

#include <QPointer>
#include <QRect>

class QListWidget;
class QWidget;

namespace linkeditor
{

class CLinkEditor;

class LinkEditorDropTarget : public DropTargetInterface
{
  public:
    explicit LinkEditorDropTarget(CLinkEditor& editor) : editor_(editor) {}

    HRESULT DragEnter(DWORD keyState, LONG x, LONG y, DWORD* effect) override;
    HRESULT DragOver(DWORD keyState, LONG x, LONG y, DWORD* effect) override;
    HRESULT DragLeave() override;
    HRESULT Drop(DWORD keyState, LONG x, LONG y, DWORD* effect) override;

  private:
    // The table's outline at the cursor, in the surface's client coordinates.
    QRect OutlineAt(LONG x, LONG y) const;

    CLinkEditor& editor_;
    bool accepting_ = false;
};

class VLListBoxDropTarget : public DropTargetInterfaceEx
{
  public:
    VLListBoxDropTarget(CLinkEditor& editor, TableWindow& window) : editor_(editor), window_(&window) {}

    HRESULT DragEnter(DWORD keyState, LONG x, LONG y, DWORD* effect) override;
    HRESULT DragOver(DWORD keyState, LONG x, LONG y, DWORD* effect) override;
    HRESULT DragLeave() override;
    HRESULT Drop(DWORD keyState, LONG x, LONG y, DWORD* effect) override;
    // A list does not scroll under a drag it started itself.
    bool WantsAutoScroll() override;

  private:
    bool StartedHere() const;

    CLinkEditor& editor_;
    QPointer<TableWindow> window_;
    DWORD effect_ = DROPEFFECT_NONE;
    CComBSTR fieldId_;
};

// Registers the drop target of the editor's surface (locked while registered) and of a
// table's list; the registrations go with their windows.
HRESULT RegisterSurfaceDrops(CLinkEditor& editor, QWidget* surface, CComPtr<IDropTarget>& target);
void RevokeSurfaceDrops(QWidget* surface, CComPtr<IDropTarget>& target);
HRESULT RegisterListDrops(CLinkEditor& editor, TableWindow& window);

// The list a drag of fields started from, while it runs (one per process).
QListWidget* DragSourceList();

} // namespace linkeditor
