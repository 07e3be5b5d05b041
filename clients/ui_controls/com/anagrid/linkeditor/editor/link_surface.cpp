// The surface of the link editor: its table windows and link records, activation and
// selection, scrolling, moving tables, the mouse and the keys.
#include "link_editor.h"

#include "diagram_rects.h"
#include "editor_window.h"
#include "link_drops.h"
#include "table_window.h"

#include "linkeditor/diagram/tab_order.h"
#include "linkeditor/diagram/table_place.h"

#include "com/bstr.h"
#include "com/client_query.h"

#include <QAbstractSlider>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>

#include <algorithm>
#include <chrono>
#include <string_view>

namespace linkeditor
{

namespace
{

// The length comes from SysStringLen, not from a terminating null, and a null BSTR gives an empty
// view, so a missing id compares equal to an empty one.
std::u16string_view View(const BSTR text)
{
    return text ? std::u16string_view(text, SysStringLen(text)) : std::u16string_view();
}

// Both sides are copied into QString and compared with Qt::CaseInsensitive. Table ids of table
// links are matched this way, while field ids in FindLinkRecord are compared exactly.
bool EqualIgnoringCase(std::u16string_view a, std::u16string_view b)
{
    return QString::fromUtf16(a.data(), qsizetype(a.size()))
               .compare(QString::fromUtf16(b.data(), qsizetype(b.size())), Qt::CaseInsensitive) == 0;
}

// The model argument is unused; it marks that the read runs inside the caller's guard. A reference
// is held over the client's call, and a null table gives an empty id.
CComBSTR TableIdOf(const LinkModelCallOut&, IVLTable* table)
{
    CComBSTR id;
    if (const CComPtr<IVLTable> held = table)
        held->get_TableId(&id);
    return id;
}

// Same as TableIdOf for a field: a null field gives an empty id, and the call is made on a held
// reference.
CComBSTR FieldIdOf(const LinkModelCallOut&, IVLField* field)
{
    CComBSTR id;
    if (const CComPtr<IVLField> held = field)
        held->get_FieldId(&id);
    return id;
}

// The two ends of a link object, read inside the caller's guard.
template <class End, class Link>
void EndsOf(const LinkModelCallOut&, Link* link, HRESULT (Link::*from)(End**), HRESULT (Link::*to)(End**),
            CComPtr<End>& a, CComPtr<End>& b)
{
    // The link is held while both ends are read. Both results are ignored, so a failed read leaves
    // that end as the callee left it; callers pass a null end to FindTableBy…, which returns null
    // for it.
    const CComPtr<Link> held = link;
    (held.get()->*from)(&a);
    (held.get()->*to)(&b);
}

// The edge zone in which a dragged table scrolls the surface, and how often it may.
constexpr int kEdgeZone = 11;
// With kEdgeZone, a dragged table scrolls by at most one ScrollBy step per 50 ms (about 20 a
// second) while the cursor stays near an edge.
constexpr std::chrono::milliseconds kEdgeScrollInterval{50};

} // namespace

// Null when the editor has no window. Most methods below return early, or skip their widget work,
// on a null surface.
QWidget* CLinkEditor::Surface() const
{
    return window_ ? window_->Surface() : nullptr;
}

// The first window in list order that says it is active; null when none is.
TableWindow* CLinkEditor::ActiveTable() const
{
    for (const QPointer<TableWindow>& table : tables_)
        if (table && table->IsActive())
            return table;
    return nullptr;
}

// The position in tables_, or -1 when the window is not listed. Tab order and the cycle check use
// these positions as table indices.
int CLinkEditor::IndexOfTable(const TableWindow* window) const
{
    for (size_t i = 0; i < tables_.size(); ++i)
        if (tables_[i] == window)
            return int(i);
    return -1;
}

// --- Finding tables, fields and links --------------------------------------------------------

TableWindow* CLinkEditor::FindTableById(const LinkModelCallOut& model, BSTR id) const
{
    // The lookup is told of each window appended and forgets its state whenever tables are removed
    // or dropped.
    return lookup_.ByTableId(model, *this, tables_, id);
}

TableWindow* CLinkEditor::FindTableByTable(const LinkModelCallOut& model, IVLTable* table) const
{
    if (!table)
        return nullptr;
    // Reading the id calls the client, so the search runs only if the model was not replaced and
    // the window not ended meanwhile.
    const CComBSTR id = TableIdOf(model, table);
    return StillReading(model) ? FindTableById(model, id) : nullptr;
}

TableWindow* CLinkEditor::FindTableByField(const LinkModelCallOut& model, IVLField* field) const
{
    if (!field)
        return nullptr;
    const CComBSTR id = FieldIdOf(model, field);
    return StillReading(model) ? lookup_.ByFieldId(model, *this, tables_, id) : nullptr;
}

CComPtr<IVLField> CLinkEditor::FindFieldById(const LinkModelCallOut& model, BSTR id) const
{
    // The client's answers may change the list of tables: the walk goes over a copy.
    const std::vector<QPointer<TableWindow>> tables = tables_;
    // The first table that knows the id gives the field. StillReading is checked after each
    // table's read, before its answer is used.
    for (const QPointer<TableWindow>& table : tables) {
        const int index = table ? table->IndexOfFieldId(model, id) : -1;
        if (!StillReading(model))
            return {};
        if (index >= 0 && table)
            return table->FieldAt(model, index);
    }
    return {};
}

// The client's answers may change the records: the walk goes over the links they held, and a
// record found is given only while the editor still has it.
LinkRecord* CLinkEditor::FindLinkRecord(const LinkModelCallOut& model, IVLField* from, IVLField* to) const
{
    // Both ids are read once, before the walk. Each link's own ends are then read per record and
    // compared with them.
    const CComBSTR fromId = FieldIdOf(model, from);
    const CComBSTR toId = FieldIdOf(model, to);
    // Each pair keeps a counted reference to the link, so a record erased by the client's answers
    // cannot free the object mid-walk. The record pointer is only compared, through HeldRecord,
    // and never read.
    std::vector<std::pair<CComPtr<IUnknown>, const LinkRecord*>> records;
    for (const auto& record : links_)
        records.emplace_back(record->link, record.get());
    for (const auto& [object, record] : records) {
        CComPtr<IVLLink> link;
        if (!StillReading(model))
            return nullptr;
        if (!object || FAILED(com::QueryClient(object, link)))
            continue;
        CComPtr<IVLField> a, b;
        EndsOf(model, link.get(), &IVLLink::get_FromField, &IVLLink::get_ToField, a, b);
        const CComBSTR aId = FieldIdOf(model, a.get());
        const CComBSTR bId = FieldIdOf(model, b.get());
        // Field ids must match exactly and in order: a record from B to A is not found by a search
        // from A to B.
        if (View(aId) == View(fromId) && View(bId) == View(toId))
            return HeldRecord(record);
    }
    return nullptr;
}

LinkRecord* CLinkEditor::FindTableLinkRecord(const LinkModelCallOut& model, IVLTable* from,
                                             IVLTable* to) const
{
    const CComBSTR fromId = TableIdOf(model, from);
    const CComBSTR toId = TableIdOf(model, to);
    std::vector<std::pair<CComPtr<IUnknown>, const LinkRecord*>> records;
    for (const auto& record : links_)
        records.emplace_back(record->link, record.get());
    for (const auto& [object, record] : records) {
        CComPtr<IVLTableLink> link;
        if (!StillReading(model))
            return nullptr;
        if (!object || FAILED(com::QueryClient(object, link)))
            continue;
        CComPtr<IVLTable> a, b;
        EndsOf(model, link.get(), &IVLTableLink::get_FromTable, &IVLTableLink::get_ToTable, a, b);
        const CComBSTR aId = TableIdOf(model, a.get());
        const CComBSTR bId = TableIdOf(model, b.get());
        // Unlike field ids, table ids match regardless of case, but still in the from-to order.
        if (EqualIgnoringCase(View(aId), View(fromId)) && EqualIgnoringCase(View(bId), View(toId)))
            return HeldRecord(record);
    }
    return nullptr;
}

// Gives the pointer back only while links_ still owns it. A record erased during a walk yields
// null rather than a dangling pointer.
LinkRecord* CLinkEditor::HeldRecord(const LinkRecord* record) const
{
    if (!record)
        return nullptr;
    const auto found =
        std::find_if(links_.begin(), links_.end(), [&](const auto& held) { return held.get() == record; });
    return found == links_.end() ? nullptr : found->get();
}

// Field links are tried before table links, and an object that is neither gives null. After the
// ends are read, the search runs only while the read may go on.
LinkRecord* CLinkEditor::FindRecordOfLink(const LinkModelCallOut& model, IUnknown* link) const
{
    CComPtr<IVLLink> fieldLink;
    CComPtr<IVLTableLink> tableLink;
    if (SUCCEEDED(com::QueryClient(link, fieldLink))) {
        CComPtr<IVLField> from, to;
        EndsOf(model, fieldLink.get(), &IVLLink::get_FromField, &IVLLink::get_ToField, from, to);
        return StillReading(model) ? FindLinkRecord(model, from.get(), to.get()) : nullptr;
    }
    if (SUCCEEDED(com::QueryClient(link, tableLink))) {
        CComPtr<IVLTable> from, to;
        EndsOf(model, tableLink.get(), &IVLTableLink::get_FromTable, &IVLTableLink::get_ToTable, from, to);
        return StillReading(model) ? FindTableLinkRecord(model, from.get(), to.get()) : nullptr;
    }
    return nullptr;
}

// --- Table windows --------------------------------------------------------------------------

bool CLinkEditor::StillReading(const LinkModelCallOut& model) const
{
    // False once the call-out reports that the model moved or that the window ended. Every step
    // after a call into the client checks this before touching the editor's lists.
    return !model.Moved() && !model.WindowEnded();
}

// The order matters: the place is chosen, the window is made, the lookup is told, and the place is
// written back. The reading state is checked after each client call, and a stop returns null with
// the window not kept.
TableWindow* CLinkEditor::AddTableWindow(const LinkModelCallOut& model, IVLTable* table, QRect* rect,
                                         bool activate)
{
    if (!table || !Surface() || !StillReading(model))
        return nullptr;
    QRect place;
    // A given rect is used only when both its sides are positive. Otherwise the table's own
    // TableDim is parsed, falling back to a default placed at the extent's bottom, so new tables
    // stack below the others.
    if (rect && rect->width() > 0 && rect->height() > 0) {
        place = *rect;
    } else {
        const linkdiagram::Rect fallback = linkdiagram::DefaultTableRect(scroll_.Extent().y);
        CComBSTR dim;
        const CComPtr<IVLTable> held = table;
        place = SUCCEEDED(held->get_TableDim(&dim)) ? ToQRect(linkdiagram::ParseTableDim(View(dim), fallback))
                                                    : ToQRect(fallback);
        if (!StillReading(model))
            return nullptr;
    }
    // The window reads the table's fields and name as it is made: a window over what the
    // client no longer shows goes with the next turn of the event loop.
    QPointer<TableWindow> window =
        new TableWindow(*this, model, table, Surface(), place.translated(ToQPoint(scroll_.Origin())));
    if (StillReading(model) && Surface() && window) {
        // In the minimized view, the full size is set before Minimize, so the table can later open
        // at its stored size.
        if (viewOption_ == vlViewOption_Minimized) {
            window->SetFullSize(place.size());
            window->Minimize();
        }
        window->Refresh(model);
    }
    // A window made over a diagram the client replaced is hidden and deleted later, since it may
    // still be inside its own creation.
    if (!StillReading(model) || !Surface() || !window) {
        if (window) {
            window->hide();
            window->deleteLater();
        }
        return nullptr;
    }
    // The window is listed before the lookup hears of it. The lookup may call the client, so the
    // check follows.
    tables_.push_back(window);
    lookup_.Appended(model, *this, window);
    if (!StillReading(model) || !window)
        return nullptr;
    // The place is written back even when it was read from TableDim, so the model holds it in the
    // format FormatTableDim gives.
    const std::u16string dim = linkdiagram::FormatTableDim(ToDiagram(place));
    const CComPtr<IVLTable> held = table;
    held->put_TableDim(CComBSTR(dim.c_str()));
    // A model replaced meanwhile has dropped this window with the rest of the old diagram.
    if (!StillReading(model) || !window)
        return nullptr;
    ExtendExtent(place);
    if (activate)
        ActivateTable(window);
    // The caller gets the place actually used, which is the parsed or default one when its rect
    // was empty.
    if (rect)
        *rect = place;
    return window;
}

void CLinkEditor::RemoveTableWindow(TableWindow* window)
{
    const auto found = std::find(tables_.begin(), tables_.end(), window);
    if (found == tables_.end())
        return;
    // Records are erased directly, not through SelectLink, so removing a table raises no selection
    // event for the link that goes with it.
    tables_.erase(found);
    lookup_.Forget();
    // Records that end at the window cannot be drawn once it is gone.
    for (auto it = links_.begin(); it != links_.end();) {
        if ((*it)->source == window || (*it)->target == window) {
            if (selected_ == it->get())
                selected_ = nullptr;
            it = links_.erase(it);
        } else {
            ++it;
        }
    }
    if (window->IsActive())
        window->SetActive(false);
    window->hide();
    // The window may be inside one of its own events (Delete pressed in its list).
    window->deleteLater();
    RedrawSurface();
}

void CLinkEditor::DropAllTables()
{
    // The selection is cleared without an event, and the link records go before the windows they
    // point to.
    selected_ = nullptr;
    links_.clear();
    for (QPointer<TableWindow>& table : tables_)
        if (table) {
            table->hide();
            table->deleteLater();
        }
    tables_.clear();
    // Nothing is raised here; ReadDiagram calls this at its start and then rebuilds both lists
    // from the model.
    lookup_.Forget();
}

// --- Link records ---------------------------------------------------------------------------

LinkRecord* CLinkEditor::AddLinkRecord(const LinkModelCallOut& model, IUnknown* link, bool select)
{
    if (!link || !StillReading(model))
        return nullptr;
    // The record is built apart from links_, so client answers during the reads never see it half
    // filled.
    auto record = std::make_unique<LinkRecord>();
    record->link = link;
    CComPtr<IVLLink> fieldLink;
    CComPtr<IVLTableLink> tableLink;
    VLLinkArrowDirection direction = vlArrowOneWay;
    HRESULT read = E_NOINTERFACE;
    if (SUCCEEDED(com::QueryClient(link, fieldLink))) {
        CComPtr<IVLField> from, to;
        EndsOf(model, fieldLink.get(), &IVLLink::get_FromField, &IVLLink::get_ToField, from, to);
        record->source = FindTableByField(model, from.get());
        record->target = FindTableByField(model, to.get());
        // A field end whose table is not shown gets row -1. Table links keep the defaults -1 and
        // -2, so SelectLink selects no rows for them.
        record->sourceRow = record->source ? record->source->IndexOfField(model, from.get()) : -1;
        record->targetRow = record->target ? record->target->IndexOfField(model, to.get()) : -1;
        read = fieldLink->get_ArrowDirection(&direction);
    } else if (SUCCEEDED(com::QueryClient(link, tableLink))) {
        CComPtr<IVLTable> from, to;
        EndsOf(model, tableLink.get(), &IVLTableLink::get_FromTable, &IVLTableLink::get_ToTable, from, to);
        record->source = FindTableByTable(model, from.get());
        record->target = FindTableByTable(model, to.get());
        read = tableLink->get_ArrowDirection(&direction);
    }
    // Kept for drawing: a paint does not call the client.
    if (SUCCEEDED(read) && direction >= vlArrowOneWay && direction <= vlArrowNone)
        record->direction = static_cast<linkdiagram::ArrowDirection>(direction);
    // The ends found are windows of a diagram the client may have replaced meanwhile.
    if (!StillReading(model))
        return nullptr;
    LinkRecord* added = record.get();
    links_.push_back(std::move(record));
    // While the link selection is held, a new link is noted in heldSelection_ instead of being
    // selected now.
    if (select && holdLinkSelection_)
        heldSelection_ = added;
    else if (select)
        SelectLink(added);
    RedrawSurface();
    return added;
}

void CLinkEditor::RemoveLinkRecord(LinkRecord* record)
{
    const auto find = [&] {
        return std::find_if(links_.begin(), links_.end(), [&](const auto& r) { return r.get() == record; });
    };
    // A record the editor no longer has is ignored.
    if (find() == links_.end())
        return;
    if (selected_ == record) {
        // Deselecting raises an event, and the tables are deactivated so that nothing stays
        // highlighted.
        SelectLink(nullptr);
        DeactivateAll();
    }
    // The selection's event may have changed the links (a client's command): looked for again.
    if (const auto found = find(); found != links_.end())
        links_.erase(found);
    RedrawSurface();
}

// --- Activation and selection -----------------------------------------------------------------

void CLinkEditor::ActivateTable(TableWindow* window)
{
    // A null window deactivates every table. Only a change in some window's active state raises
    // the selection event; dropping the selected link here alone only redraws.
    bool changed = false;
    for (const QPointer<TableWindow>& table : tables_) {
        if (!table)
            continue;
        if (table == window) {
            if (!table->IsActive()) {
                table->SetActive(true);
                table->raise();
                changed = true;
            }
            // Focus goes to the window even when it was already active, so its keys reach it.
            table->setFocus(Qt::OtherFocusReason);
            if (selected_) {
                selected_ = nullptr;
                RedrawSurface();
            }
        } else {
            if (table->IsActive()) {
                table->SetActive(false);
                changed = true;
            }
            // Each other table loses its row selection, even one that was not active.
            table->ClearSelection();
        }
    }
    if (changed)
        RaiseSelectionChange();
}

void CLinkEditor::DeactivateAll()
{
    ActivateTable(nullptr);
    if (QWidget* surface = Surface())
        surface->setFocus(Qt::OtherFocusReason);
}

void CLinkEditor::SelectLink(LinkRecord* record)
{
    // Selecting the record already selected, or clearing when none is selected, returns without an
    // event.
    if (record && record != selected_) {
        selected_ = record;
        DeactivateAll();
        RedrawSurface();
    } else if (!record && selected_) {
        selected_ = nullptr;
        RedrawSurface();
    } else {
        return;
    }
    if (selected_) {
        for (const QPointer<TableWindow>& table : tables_)
            if (table)
                table->ClearSelection();
        // Only the rows the link meets stay selected, e.g. row 3 of the source and row 0 of the
        // target; a row of -1 selects nothing in that table.
        if (selected_->source && selected_->sourceRow >= 0)
            selected_->source->SelectOnly(selected_->sourceRow);
        if (selected_->target && selected_->targetRow >= 0)
            selected_->target->SelectOnly(selected_->targetRow);
    }
    RaiseSelectionChange();
}

void CLinkEditor::SelectAllFields(TableWindow* window)
{
    for (const QPointer<TableWindow>& table : tables_) {
        if (!table)
            continue;
        // The given table's rows are all selected and every other table's selection is cleared,
        // with no event raised.
        if (table == window)
            table->SelectAll();
        else
            table->ClearSelection();
    }
}

// --- Scrolling --------------------------------------------------------------------------------

void CLinkEditor::ShiftTables(linkdiagram::Point shift)
{
    // Tables are kept in widget coordinates, so scrolling moves each widget by the shift while its
    // content place stays the same.
    if (shift == linkdiagram::Point{})
        return;
    for (const QPointer<TableWindow>& table : tables_)
        if (table)
            table->move(table->pos() + ToQPoint(shift));
    RedrawSurface();
}

void CLinkEditor::UpdateScrollBars()
{
    if (!window_)
        return;
    window_->SetRanges(scroll_.MaximumH(), scroll_.MaximumV());
    window_->SetPositions(scroll_.Horizontal(), scroll_.Vertical());
}

void CLinkEditor::ScrollTo(int h, int v)
{
    // scroll_ gives back the pixel shift. A zero shift (already there, or nothing to move) leaves
    // the widgets and bars as they are.
    const linkdiagram::Point shift = scroll_.ScrollTo(h, v);
    if (shift == linkdiagram::Point{})
        return;
    ShiftTables(shift);
    UpdateScrollBars();
}

void CLinkEditor::ScrollIntoView(TableWindow* window)
{
    QWidget* surface = Surface();
    if (!window || !surface)
        return;
    // The steps are in scroll units, worked out from the widget's rect against the visible
    // surface, and go to ScrollBy.
    const linkdiagram::Point steps =
        linkdiagram::StepsIntoView(ToDiagram(window->geometry()), ToDiagram(surface->rect()));
    if (steps.x != 0 || steps.y != 0)
        ScrollBy(steps.x, steps.y);
}

void CLinkEditor::ScrollLinkIntoView(LinkRecord* record)
{
    QWidget* surface = Surface();
    linkdiagram::LinkPath path;
    if (!record || !surface || !RecordPath(*record, path))
        return;
    const linkdiagram::Point origin = scroll_.Origin();
    // The path is in content coordinates. Adding the origin puts its two ends in the surface's
    // coordinates, like the surface rect it is compared with.
    const linkdiagram::Rect ends{path.start.x + origin.x, path.start.y + origin.y, path.end.x + origin.x,
                                 path.end.y + origin.y};
    const linkdiagram::Point steps = linkdiagram::StepsIntoView(ends, ToDiagram(surface->rect()));
    if (steps.x != 0 || steps.y != 0)
        ScrollBy(steps.x, steps.y);
}

void CLinkEditor::ResetSurface()
{
    // Scrolling home first moves the tables back with the scroll; the shift from scroll_.Reset is
    // then applied too.
    ScrollTo(0, 0);
    ShiftTables(scroll_.Reset());
    UpdateScrollBars();
}

void CLinkEditor::ExtendExtent(const QRect& content)
{
    // Bars and paint are updated only when the extent actually grew.
    if (scroll_.Extend(ToDiagram(content))) {
        UpdateScrollBars();
        RedrawSurface();
    }
}

void CLinkEditor::RecomputeExtent()
{
    // Every table's content rect is taken after the reset, so the extent is rebuilt from the
    // tables alone.
    ResetSurface();
    for (const QPointer<TableWindow>& table : tables_)
        if (table)
            ExtendExtent(ContentRect(table));
}

void CLinkEditor::OnSurfaceResized()
{
    QWidget* surface = Surface();
    if (!surface)
        return;
    // A resize may change what scroll_ can show, and any shift it gives moves the tables with it.
    ShiftTables(scroll_.Resize(surface->width(), surface->height()));
    UpdateScrollBars();
    // Tables a larger surface brings into view show their rows.
    for (const QPointer<TableWindow>& table : tables_)
        if (table)
            table->MakeListIfSeen();
}

void CLinkEditor::ListMade(TableWindow& window)
{
    RegisterListDrops(*this, window);
}

void CLinkEditor::OnScrollAction(Qt::Orientation orientation, int action, int thumb)
{
    QWidget* surface = Surface();
    if (!surface)
        return;
    const bool horizontal = orientation == Qt::Horizontal;
    const int position = horizontal ? scroll_.Horizontal() : scroll_.Vertical();
    // Positions are in scroll units, so a page is the surface's size divided by kScrollUnit. The
    // target is not bounded here; scroll_.ScrollTo decides what it allows.
    const int page = (horizontal ? surface->width() : surface->height()) / linkdiagram::kScrollUnit;
    int target = position;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        target = position - 1;
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        target = position + 1;
        break;
    case QAbstractSlider::SliderPageStepSub:
        target = position - page;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        target = position + page;
        break;
    case QAbstractSlider::SliderMove:
        target = thumb;
        break;
    // Other slider actions, such as jumps to either end, are ignored.
    default:
        return;
    }
    if (horizontal)
        ScrollTo(target, scroll_.Vertical());
    else
        ScrollTo(scroll_.Horizontal(), target);
}

void CLinkEditor::OnWheel(int delta, bool withModifiers)
{
    // A wheel turned with modifiers is left for others.
    if (withModifiers)
        return;
    // wheelRemainder_ carries the part of a delta too small for a line, so small deltas from fine
    // wheels add up over several events.
    const int lines = linkdiagram::WheelLines(wheelRemainder_, delta);
    if (lines != 0)
        ScrollBy(0, lines);
}

// --- Table rectangles and moves -----------------------------------------------------------------

QRect CLinkEditor::ContentRect(const TableWindow* window) const
{
    // Widget geometry minus the scroll origin. The window must not be null.
    const linkdiagram::Point origin = scroll_.Origin();
    return window->geometry().translated(-origin.x, -origin.y);
}

void CLinkEditor::PlaceTable(TableWindow* window, const QRect& content)
{
    // The inverse of ContentRect: the content rect moved by the origin becomes the widget
    // geometry.
    window->setGeometry(content.translated(ToQPoint(scroll_.Origin())));
}

void CLinkEditor::RememberRect(TableWindow* window)
{
    if (window)
        window->SetRememberedRect(ContentRect(window));
}

void CLinkEditor::CommitRect(TableWindow* window)
{
    if (!window)
        return;
    // Opens its own call-out, for moves that end outside any model call.
    const auto model = CallOutToModel();
    CommitRect(model, window);
}

void CLinkEditor::CommitRect(const LinkModelCallOut&, TableWindow* window)
{
    if (!window)
        return;
    const QRect now = ContentRect(window);
    // A table that did not move or resize since RememberRect is not written back.
    if (now == window->RememberedRect())
        return;
    // A shrunk table keeps its full size as its place, so that it opens as it was.
    QRect kept = now;
    if (window->IsShrunk() && window->FullSize())
        kept.setSize(*window->FullSize());
    // The place is written to the table's TableDim. The extent grows by the rect as shown, which
    // for a shrunk table is smaller than what was saved.
    const std::u16string dim = linkdiagram::FormatTableDim(ToDiagram(kept));
    const CComPtr<IVLTable> table = window->Table();
    if (table)
        table->put_TableDim(CComBSTR(dim.c_str()));
    ExtendExtent(now);
}

void CLinkEditor::TableMoveStarting(TableWindow& window)
{
    RememberRect(&window);
}

QPoint CLinkEditor::TableMoving(TableWindow& window, QPoint cursor, QRect proposed)
{
    QWidget* surface = Surface();
    if (!surface)
        return {};
    const QRect visible = surface->rect();
    int dh = 0;
    int dv = 0;
    // The zone lies inside each edge; a cursor near a corner scrolls both ways. For a
    // 400-pixel-wide surface, right() is 399, so x of 388 or more scrolls right.
    if (cursor.x() <= visible.left() + kEdgeZone)
        dh = -1;
    else if (cursor.x() >= visible.right() - kEdgeZone)
        dh = 1;
    if (cursor.y() <= visible.top() + kEdgeZone)
        dv = -1;
    else if (cursor.y() >= visible.bottom() - kEdgeZone)
        dv = 1;
    const linkdiagram::Point before = scroll_.Origin();
    // One line per interval while the cursor stays in the zone, without holding the
    // window's thread.
    const auto now = std::chrono::steady_clock::now();
    // The first step may be taken at once, when lastEdgeScroll_ is older than the interval.
    if ((dh != 0 || dv != 0) && now - lastEdgeScroll_ >= kEdgeScrollInterval) {
        lastEdgeScroll_ = now;
        ScrollBy(dh, dv);
    }
    const linkdiagram::Point after = scroll_.Origin();
    const QPoint shift(after.x - before.x, after.y - before.y);
    // The proposed rect follows the scroll and is turned into content coordinates, so the extent
    // covers where the table would land. The origin's change goes back to the caller.
    ExtendExtent(proposed.translated(shift).translated(-after.x, -after.y));
    (void)window;
    return shift;
}

void CLinkEditor::TableMoveEnded(TableWindow& window)
{
    CommitRect(&window);
}

// --- Mouse and keys -----------------------------------------------------------------------------

LinkRecord* CLinkEditor::HitTest(QPoint content) const
{
    const linkdiagram::Point origin = scroll_.Origin();
    // Boxes use widget coordinates, while the path test takes the content point.
    const QPoint client = content + QPoint(origin.x, origin.y);
    for (const auto& record : links_) {
        // A record whose table window is gone is never hit. The first record in list order that is
        // hit wins.
        if (!record->Drawable())
            continue;
        // A link stays within its two tables' heights and between their outer edges: a
        // point outside that box needs no look at the rows the link meets.
        const int reach = linkdiagram::kLinkLead + linkdiagram::kLinkTolerance;
        const QRect box = record->source->geometry()
                              .united(record->target->geometry())
                              .adjusted(-reach, -reach, reach, reach);
        if (!box.contains(client))
            continue;
        linkdiagram::LinkPath path;
        if (RecordPath(*record, path) && linkdiagram::HitsLink(path, {content.x(), content.y()}))
            return record.get();
    }
    return nullptr;
}

void CLinkEditor::OnSurfaceMouse(QMouseEvent* event)
{
    // A double click reports the current selection as its context without testing a hit.
    if (event->type() == QEvent::MouseButtonDblClick) {
        RaiseDoubleClick(selected_ ? LinkEditorContextOnLink : LinkEditorContextNone);
        return;
    }
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton)
        return;
    const linkdiagram::Point content = scroll_.ToContent(
        linkdiagram::Point{event->position().toPoint().x(), event->position().toPoint().y()});
    // A left or right click selects the link under it. A click on empty surface clears the
    // selection and deactivates the tables, so a right click has settled the selection before the
    // context menu.
    SelectLink(HitTest(ToQPoint(content)));
    if (!selected_)
        DeactivateAll();
}

void CLinkEditor::OnSurfaceContextMenu(QPoint screen)
{
    RaiseContextMenu(screen, selected_ ? LinkEditorContextOnLink : LinkEditorContextNone);
}

bool CLinkEditor::OnSurfaceKey(int key, bool shift)
{
    // Delete asks the model to remove the selected link, otherwise the active table. The key
    // counts as handled even when nothing is selected or the model refuses.
    if (key == Qt::Key_Delete) {
        if (selected_)
            RequestRemoveLink(selected_, false);
        else if (TableWindow* active = ActiveTable())
            RequestRemoveTable(active, false);
        return true;
    }
    if (key != Qt::Key_Tab)
        return false;
    int selectedIndex = -1;
    // No break: if the selected record were listed twice, the last position would count.
    for (size_t i = 0; i < links_.size(); ++i)
        if (links_[i].get() == selected_)
            selectedIndex = int(i);
    // Tables and links share one tab order, and NextTabTarget picks the next one forward or back
    // from the active table or selected link.
    const linkdiagram::TabTarget next = linkdiagram::NextTabTarget(
        int(tables_.size()), IndexOfTable(ActiveTable()), int(links_.size()), selectedIndex, shift);
    if (next.kind == linkdiagram::TabTarget::Table) {
        TableWindow* window = tables_[next.index];
        ScrollIntoView(window);
        ActivateTable(window);
        return true;
    }
    if (next.kind == linkdiagram::TabTarget::Link) {
        LinkRecord* record = links_[next.index].get();
        ScrollLinkIntoView(record);
        SelectLink(record);
        return true;
    }
    // Nothing further this way: the focus leaves the editor.
    ActivateTable(nullptr);
    SelectLink(nullptr);
    return false;
}

void CLinkEditor::TableKey(int key, bool shift)
{
    // A key a table window passes on is handled as the surface's. Otherwise the focus moves to the
    // surface, as a Tab would move it.
    if (!OnSurfaceKey(key, shift) && window_)
        window_->Surface()->setFocus(Qt::TabFocusReason);
}

void CLinkEditor::ShowDropOutline(const QRect& outline)
{
    // The outline is only stored and repainted here.
    dropOutline_ = outline;
    RedrawSurface();
}

void CLinkEditor::RedrawSurface()
{
    // update only schedules a paint, so several calls in one turn of the event loop give one
    // repaint.
    if (QWidget* surface = Surface())
        surface->update();
}

} // namespace linkeditor
