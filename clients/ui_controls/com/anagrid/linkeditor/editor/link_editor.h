#pragma once
// The link editor control: the tables of a model as table windows on a scrollable surface,
// the links between them drawn as lines with arrowheads, and every change the user asks
// for put to the model first. The editor owns no data: it mirrors the model it is given
// (ILinkEditor::Model) and follows the model's events.
//
// Its parts live in several files: the ILinkEditor members (link_editor.cpp), the surface
// with its tables, links, scrolling, mouse and keys (link_surface.cpp) and its drawing
// (link_drawing.cpp), the model binding and the operations with consent
// (link_model_binding.cpp), automatic layout and smart linking (link_arrange.cpp).
#include "link_record.h"

#include "editors/commandstop/command_stop.h"
#include "table_lookup.h"
#include "table_window_host.h"

#include "com/drag_drop.h"
#include "com/property_bag.h"
#include "linkeditor/diagram/link_ends.h"
#include "linkeditor/diagram/link_path.h"
#include "linkeditor/diagram/surface_scroll.h"
#include "linkeditor/link_editor_interfaces.h"
#include "linkeditor/link_editor_tables.h"

#include "com/events.h"
#include "com/object.h"
#include "com/ptr.h"
#include "uilib/control/control_base.h"

#include <QPointer>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QScrollBar;

namespace linkeditor
{

// The control as its stopped commands name it (commandstop/command_stop.h).
inline constexpr editorcommands::Control linkEditorControl{ILinkEditor::iid,
                                                           u"QuarzelReports10.CommonControl.LinkEditor.1"};

class TableWindow;
class EditorWindow;

class CLinkEditor : public com::ModuleObjectRoot,
                    public com::DispatchImpl<ILinkEditor, linkEditorTable>,
                    public uilib::ControlBase,
                    public IPersistPropertyBag,
                    private TableWindowHost
{
  public:
    CLinkEditor();
    ~CLinkEditor() override;

    HRESULT FinalConstruct();
    void FinalRelease();
    void* FindInterface(REFIID iid);

    // ILinkEditor
    HRESULT putref_Font(IFontDisp* font) override;
    HRESULT put_Font(IFontDisp* font) override;
    HRESULT get_Font(IFontDisp** font) override;
    HRESULT get_Model(IUnknown** model) override;
    HRESULT put_Model(IUnknown* model) override;
    HRESULT get_UndoManager(IUnknown** manager) override;
    HRESULT put_UndoManager(IUnknown* manager) override;
    HRESULT RemoveTable(VARIANT table, VARIANT_BOOL silent) override;
    HRESULT RemoveLink(VARIANT link, VARIANT_BOOL silent) override;
    HRESULT AutoArrange() override;
    HRESULT SmartLinking(VARIANT drivingTable) override;
    HRESULT PromptLocateTable() override;
    HRESULT get_NoModelMsg(BSTR* text) override;
    HRESULT put_NoModelMsg(BSTR text) override;
    HRESULT get_NoTableMsg(BSTR* text) override;
    HRESULT put_NoTableMsg(BSTR text) override;
    HRESULT get_SelectedTable(IVLTable** table) override;
    HRESULT get_SelectedFields(IVLCollection** fields) override;
    HRESULT get_SelectedLink(IUnknown** link) override;
    HRESULT RefreshNames() override;
    HRESULT get_SortFields(VARIANT_BOOL* sort) override;
    HRESULT put_SortFields(VARIANT_BOOL sort) override;
    HRESULT get_Renderer(IUnknown** renderer) override;
    HRESULT put_Renderer(IUnknown* renderer) override;
    HRESULT ShowViewOption(VLLinkViewOption option) override;
    HRESULT put_Icon(LONG icon) override;

    // IPersistPropertyBag: the places of the tables (link_layout_persistence.cpp).
    using ControlBase::Load;
    using ControlBase::Save;
    HRESULT GetClassID(CLSID* clsid) override { return ControlBase::GetClassID(clsid); }
    HRESULT InitNew() override;
    HRESULT Load(IPropertyBag* bag, IErrorLog* log) override;
    HRESULT Save(IPropertyBag* bag, BOOL clearDirty, BOOL saveAllProperties) override;

    // --- The surface, for the editor's own parts, layout persistence and tests ---------
    const std::vector<QPointer<TableWindow>>& TableWindows() const { return tables_; }
    const std::vector<std::unique_ptr<LinkRecord>>& LinkRecords() const { return links_; }
    LinkRecord* SelectedRecord() const { return selected_; }
    TableWindow* ActiveTable() const;
    // The surface widget on which the tables live (client coordinates), while active.
    QWidget* Surface() const;
    const linkdiagram::SurfaceScroll& Scroll() const { return scroll_; }
    LONG ViewOption() const { return viewOption_; }
    void SetViewOption(LONG option) { viewOption_ = option; }
    LONG IconHandle() const { return icon_; }

    // The finders read the ids of the model's objects inside the caller's guard: none found
    // when the read may not go on after an answer (StillReading).
    TableWindow* FindTableById(const LinkModelCallOut& model, BSTR id) const;
    TableWindow* FindTableByTable(const LinkModelCallOut& model, IVLTable* table) const;
    TableWindow* FindTableByField(const LinkModelCallOut& model, IVLField* field) const;
    CComPtr<IVLField> FindFieldById(const LinkModelCallOut& model, BSTR id) const;
    LinkRecord* FindLinkRecord(const LinkModelCallOut& model, IVLField* from, IVLField* to) const;
    LinkRecord* FindTableLinkRecord(const LinkModelCallOut& model, IVLTable* from, IVLTable* to) const;
    // The record of a field link or a table link found by its ends; none for another object.
    LinkRecord* FindRecordOfLink(const LinkModelCallOut& model, IUnknown* link) const;

    // The new window becomes the active table unless `activate` is false (a whole model
    // being read, whose last table is activated once at the end). The table is the model's
    // and its reads are calls out inside `model`'s guard: none when the client put a model
    // (the same one too, or none), or ended the editor's window, while one of them ran (what
    // it left shows instead).
    TableWindow* AddTableWindow(const LinkModelCallOut& model, IVLTable* table, QRect* rect,
                                bool activate = true);
    // Whether a read under `model` may go on: the client put no model (none, another, or
    // the same one again) and ended no window of the editor while it ran.
    bool StillReading(const LinkModelCallOut& model) const override;
    void RemoveTableWindow(TableWindow* window);
    // The link is the model's and its reads are calls out inside `model`'s guard: no record
    // when the read may not go on after them (StillReading).
    LinkRecord* AddLinkRecord(const LinkModelCallOut& model, IUnknown* link, bool select);
    void RemoveLinkRecord(LinkRecord* record);
    void ActivateTable(TableWindow* window) override;
    void DeactivateAll();
    void SelectLink(LinkRecord* record);
    void SelectAllFields(TableWindow* window);

    void ScrollTo(int h, int v);
    void ScrollBy(int dh, int dv) { ScrollTo(scroll_.Horizontal() + dh, scroll_.Vertical() + dv); }
    void ScrollIntoView(TableWindow* window);
    void ScrollLinkIntoView(LinkRecord* record);
    void ResetSurface();
    void ExtendExtent(const QRect& content);
    void RecomputeExtent();
    // A table window's rectangle in content coordinates.
    QRect ContentRect(const TableWindow* window) const;
    void RememberRect(TableWindow* window);
    // Puts the window's place to its table: inside the caller's guard, or one of its own.
    void CommitRect(TableWindow* window);
    void CommitRect(const LinkModelCallOut& model, TableWindow* window);
    // Moves a table window to a rectangle given in content coordinates.
    void PlaceTable(TableWindow* window, const QRect& content);

    // The route of a record in content coordinates; false when it cannot be drawn.
    bool RecordPath(const LinkRecord& record, linkdiagram::LinkPath& out) const;
    // The drawable records as the layout logic numbers them (tables by list place).
    linkdiagram::LinkList LinkEnds() const;
    // The first record a point (content coordinates) hits.
    LinkRecord* HitTest(QPoint content) const;

    // Operations with the model's consent; false when refused or failed, or stopped by the
    // client inside a call out (a model put, the window ended): then `stopped` tells why.
    bool RequestAddTable(IDataObject* data, const QRect* rect, bool silent);
    bool RequestRemoveTable(TableWindow* window, bool silent, editorcommands::Stop* stopped = nullptr);
    bool RequestAddLink(IUnknown* from, IUnknown* to, bool silent);
    bool RequestRemoveLink(LinkRecord* record, bool silent, editorcommands::Stop* stopped = nullptr);
    ILinkEditorModel* Model() const { return model_.get(); }
    // Every call of the model goes through this: the editor, its window and the model stay
    // while the model answers (uilib/control/call_out.h).
    LinkModelCallOut CallOutToModel() { return {Identity(), Window(), model_}; }
    // The table whose fields are being dragged, while a drag runs.
    TableWindow* DraggingTable() const { return draggingTable_; }
    // The outline of a table dragged over the surface (client coordinates); empty: none.
    void ShowDropOutline(const QRect& outline);
    QRect DropOutline() const { return dropOutline_; }
    // Empty once the editor is gone.
    std::weak_ptr<CLinkEditor*> AliveToken() const { return alive_; }
    // Where the next table the model adds goes (content coordinates); empty for none.
    void SetPendingTableRect(const QRect& rect) { pending_ = rect; }
    QRect PendingTableRect() const { return pending_; }

    // Events of the editor.
    void RaiseSelectionChange();
    void RaiseDoubleClick(LONG context) override;
    void RaiseContextMenu(QPoint screen, LONG context) override;

    // The model's events.
    HRESULT OnDataChanged();
    // Reads the diagram of the model held again (OnDataChanged); `why` tells what the client
    // did inside a read that stopped it.
    HRESULT ReadDiagram(editorcommands::Stop& why);
    HRESULT OnAddTable(IVLTable* table);
    HRESULT OnRemoveTable(IVLTable* table);
    HRESULT OnAddLink(IUnknown* link);
    HRESULT OnRemoveLink(IUnknown* link);
    HRESULT OnModifyLinksBetweenTables(BSTR source, BSTR target, IVLCollection* links);

    // Draws links, or the texts of an empty surface, on a painter in client coordinates.
    void DrawSurface(QPainter& painter, const QRect& bounds);
    void DrawDropOutline(QPainter& painter, const QRect& bounds);
    // The editor window's events (surface, scroll bars, keys).
    void OnSurfaceMouse(QMouseEvent* event);
    bool OnSurfaceKey(int key, bool shift);
    void OnScrollAction(Qt::Orientation orientation, int action, int thumb);
    void OnWheel(int delta, bool withModifiers);
    void OnSurfaceResized();
    void OnSurfaceContextMenu(QPoint screen);

  protected:
    HRESULT OnDraw(HDC dc, const RECTL& bounds) override;
    QWidget* CreateControlWindow(QWidget* parent) override;
    void OnWindowCreated() override;
    void OnWindowDestroying() override;

  private:
    // TableWindowHost
    void RedrawSurface() override;
    void TableMoveStarting(TableWindow& window) override;
    QPoint TableMoving(TableWindow& window, QPoint cursor, QRect proposed) override;
    void TableMoveEnded(TableWindow& window) override;
    void TableKey(int key, bool shift) override;
    void StartFieldDrag(TableWindow& window) override;
    QFont EditorFont() const override;
    bool SortFields() const override { return sortFields_; }
    IVLImageListRenderer* Renderer() const override { return renderer_.get(); }
    QIcon FieldImage(const LinkModelCallOut& model, LONG index) const override;
    void ListMade(TableWindow& window) override;

    HRESULT SetFont(IFontDisp* font, bool clone);
    // Holds the font and reads the face it lends, inside a guard of its own.
    void HoldFont(CComPtr<IFontDisp> font);
    void ApplyFontToTables();
    // The view moved by `shift` pixels: the table windows follow.
    void ShiftTables(linkdiagram::Point shift);
    void UpdateScrollBars();
    void ConnectModelEvents();
    void DisconnectModel();
    void DropAllTables();
    // Resolves a table argument: true with the window (or none) for a Boolean or an id.
    bool ResolveTable(const LinkModelCallOut& model, const VARIANT& argument, TableWindow*& window) const;
    LinkRecord* ResolveLink(const LinkModelCallOut& model, const VARIANT& argument) const;
    // A model's verdict: true lets the operation go on; the message shows unless silent.
    bool Report(HRESULT verdict, BSTR message, bool silent) const;
    bool ModelCheck(bool silent) const;
    bool WouldCloseCycle(const LinkModelCallOut& model, IUnknown* from, IUnknown* to, bool& known) const;
    void RemoveLinkRecordsBetween(TableWindow* a, TableWindow* b);
    int IndexOfTable(const TableWindow* window) const;
    // The record while the editor still holds it; null once it went.
    LinkRecord* HeldRecord(const LinkRecord* record) const;
    // Lays the tables out (the surface's scroll at its origin) and gives the table to
    // activate: the active one, else the first. None when the client stopped it inside a
    // read (`why` tells how), or when there are no tables.
    TableWindow* ArrangeTables(const LinkModelCallOut& model, editorcommands::Stop& why);
    // AutoArrange's work: what stopped it.
    editorcommands::Stop Arrange();

    // Counts the reads of the model that build the diagram while alive.
    class DiagramRead
    {
      public:
        explicit DiagramRead(int& count) : count_(count) { ++count_; }
        ~DiagramRead() { --count_; }
        DiagramRead(const DiagramRead&) = delete;
        DiagramRead& operator=(const DiagramRead&) = delete;

      private:
        int& count_;
    };

    // Hides a shown surface while alive. Qt works out, for every table window moved or made
    // on a shown surface, what its siblings cover: with thousands of tables, a layout or the
    // opening of a schema is done on the hidden surface and shown once.
    class SurfaceHidden
    {
      public:
        explicit SurfaceHidden(QWidget* surface);
        ~SurfaceHidden();
        SurfaceHidden(const SurfaceHidden&) = delete;
        SurfaceHidden& operator=(const SurfaceHidden&) = delete;

      private:
        QPointer<QWidget> surface_;
    };

    uilib::HeldModel<ILinkEditorModel> model_;
    com::EventSink modelEvents_;
    CComPtr<IUnknown> undoManager_;
    CComPtr<IFontDisp> font_;
    // What font_ lends, read when it was put: a paint calls nobody.
    QFont shownFont_;
    CComBSTR noModelMsg_;
    CComBSTR noTableMsg_;
    std::vector<QPointer<TableWindow>> tables_;
    // Told of every change to tables_.
    mutable TableLookup lookup_;
    std::vector<std::unique_ptr<LinkRecord>> links_;
    LinkRecord* selected_ = nullptr;
    // While smart linking adds its links, each added link is only noted here, and the last
    // one is selected at the end: selecting a link visits every table, once per link.
    bool holdLinkSelection_ = false;
    LinkRecord* heldSelection_ = nullptr;
    QRect pending_;
    linkdiagram::SurfaceScroll scroll_;
    QPointer<TableWindow> draggingTable_;
    bool sortFields_ = false;
    CComPtr<IVLImageListRenderer> renderer_;
    LONG viewOption_ = vlViewOption_Maximized;
    LONG icon_ = 0;
    int wheelRemainder_ = 0;
    std::chrono::steady_clock::time_point lastEdgeScroll_{};
    QPointer<EditorWindow> window_;
    CComPtr<IDropTarget> surfaceDrops_;
    QRect dropOutline_;
    // How many reads that build the diagram from the model run now (OnDataChanged, a table
    // added): a model let go meanwhile takes the half-read diagram with it.
    int readingDiagram_ = 0;
    // Undo steps reach the editor only while it lives.
    std::shared_ptr<CLinkEditor*> alive_;
};

} // namespace linkeditor
