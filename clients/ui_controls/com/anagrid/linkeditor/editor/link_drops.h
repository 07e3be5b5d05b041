#pragma once
// The link editor's two drop callbacks: the surface takes tables the host drags in (the
// model says which), and a table's list takes a field dragged from another table and turns
// the drop into a request for a link between the two fields.
#include "table_window.h"

#include "linkeditor/drop_target_interface.h"

#include <QPointer>
#include <QRect>

#include <memory>

class QListWidget;
class QWidget;

namespace linkeditor
{

class CLinkEditor;

class LinkEditorDropTarget : public DropTargetInterface
{
  public:
    // The running drag holds the target past the editor's end (a host that lets the editor go
    // or deletes its form inside the drag): every call finds the editor by its token, and one
    // that finds none takes nothing and shows nothing.
    explicit LinkEditorDropTarget(CLinkEditor& editor);

    HRESULT DragEnter(DWORD keyState, LONG x, LONG y, DWORD* effect) override;
    HRESULT DragOver(DWORD keyState, LONG x, LONG y, DWORD* effect) override;
    HRESULT DragLeave() override;
    HRESULT Drop(DWORD keyState, LONG x, LONG y, DWORD* effect) override;

  private:
    // The table's outline at the cursor, in the surface's client coordinates.
    QRect OutlineAt(const CLinkEditor& editor, LONG x, LONG y) const;
    // The editor, or null once it ended.
    CLinkEditor* Editor() const;

    std::weak_ptr<CLinkEditor*> editor_;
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
