// Automatic layout of the table windows and smart linking by field names.
#include "link_editor.h"

#include "diagram_rects.h"
#include "table_window.h"

#include "linkeditor/diagram/arrange.h"
#include "linkeditor/diagram/smart_linker.h"

#include "uilib/processing_cursor.h"

#include "com/error_info.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace linkeditor
{
using editorcommands::Stop;
using editorcommands::StopAfter;

namespace
{

// The editor as smart linking sees it: tables by their place in the table list as it was
// when linking began. Each proposal runs the client's code; once the read may not go on
// (StillReading), no table has fields and no link is proposed.
class EditorLinkingHost : public linkdiagram::SmartLinkingHost
{
  public:
    EditorLinkingHost(const LinkModelCallOut& model, CLinkEditor& editor)
        : model_(model), editor_(editor), tables_(editor.TableWindows())
    {
    }

    int TableCount() override { return int(tables_.size()); }
    linkdiagram::LinkList Links() override { return editor_.LinkEnds(); }
    std::vector<std::u16string> FieldNames(int table) override
    {
        std::vector<std::u16string> names;
        const QPointer<TableWindow> window = Window(table);
        const int count = window ? window->FieldCount(model_) : 0;
        for (int i = 0; i < count && window && editor_.StillReading(model_); ++i) {
            CComBSTR name;
            if (CComPtr<IVLField> field = window->FieldAt(model_, i); field && editor_.StillReading(model_))
                field->get_FieldName(&name);
            names.emplace_back(name.view());
        }
        return names;
    }
    bool ProposeLink(int fromTable, int fromField, int toTable, int toField) override
    {
        const QPointer<TableWindow> source = Window(fromTable);
        const CComPtr<IVLField> from = source ? source->FieldAt(model_, fromField) : nullptr;
        const QPointer<TableWindow> target = Window(toTable);
        const CComPtr<IVLField> to = target ? target->FieldAt(model_, toField) : nullptr;
        if (!from || !to || !model_ || !editor_.StillReading(model_) ||
            model_->QueryAddLink(from.get(), to.get(), nullptr) != S_OK || !editor_.StillReading(model_))
            return false;
        return SUCCEEDED(model_->AddLink(from.get(), to.get()));
    }

  private:
    // The window at a place while the read may go on.
    TableWindow* Window(int table) const
    {
        if (table < 0 || size_t(table) >= tables_.size() || !editor_.StillReading(model_))
            return nullptr;
        return tables_[size_t(table)];
    }

    const LinkModelCallOut& model_;
    CLinkEditor& editor_;
    const std::vector<QPointer<TableWindow>> tables_;
};

} // namespace

linkdiagram::LinkList CLinkEditor::LinkEnds() const
{
    std::unordered_map<const TableWindow*, int> places;
    places.reserve(tables_.size());
    for (size_t i = 0; i < tables_.size(); ++i)
        places.try_emplace(tables_[i].data(), int(i));
    const auto placeOf = [&](const TableWindow* window) {
        const auto found = places.find(window);
        return found == places.end() ? -1 : found->second;
    };
    linkdiagram::LinkList ends;
    ends.reserve(links_.size());
    for (const auto& record : links_)
        if (record->Drawable())
            ends.push_back(
                {placeOf(record->source), placeOf(record->target), record->sourceRow, record->targetRow});
    return ends;
}

CLinkEditor::SurfaceHidden::SurfaceHidden(QWidget* surface)
    : surface_(surface && surface->isVisible() ? surface : nullptr)
{
    if (surface_)
        surface_->hide();
}

CLinkEditor::SurfaceHidden::~SurfaceHidden()
{
    if (surface_)
        surface_->show();
}

TableWindow* CLinkEditor::ArrangeTables(const LinkModelCallOut& model, Stop& why)
{
    TableWindow* active = ActiveTable();
    ScrollTo(0, 0);
    ResetSurface();

    // The field counts are the model's: read first, over a copy of the list, and the layout
    // is made only when the client's answers left the diagram as it was.
    const std::vector<QPointer<TableWindow>> tables = tables_;
    std::vector<int> fieldCounts;
    for (const QPointer<TableWindow>& table : tables) {
        fieldCounts.push_back(table ? table->FieldCount(model) : 0);
        if ((why = StopAfter(model)) != Stop::None)
            return nullptr;
    }
    if (tables != tables_ ||
        std::any_of(tables.begin(), tables.end(), [](const auto& table) { return !table; })) {
        why = Stop::TablesChanged;
        return nullptr;
    }
    std::vector<linkdiagram::Rect> rects;
    for (const QPointer<TableWindow>& table : tables) {
        RememberRect(table);
        rects.push_back(ToDiagram(ContentRect(table)));
    }
    linkdiagram::ArrangeTables(LinkEnds(), fieldCounts, rects);
    for (size_t i = 0; i < tables.size(); ++i)
        PlaceTable(tables[i], ToQRect(rects[i]));
    for (const QPointer<TableWindow>& table : tables) {
        if ((why = StopAfter(model)) != Stop::None)
            return nullptr;
        CommitRect(model, table);
    }
    if ((why = StopAfter(model)) != Stop::None || tables_.empty())
        return nullptr;
    RecomputeExtent();

    TableWindow* shown = active && IndexOfTable(active) >= 0 ? active : tables_.front().data();
    ScrollIntoView(shown);
    ScrollTo(0, 0);
    return shown;
}

HRESULT CLinkEditor::AutoArrange()
{
    return editorcommands::Answer(linkEditorControl, u"AutoArrange", Arrange());
}

Stop CLinkEditor::Arrange()
{
    QWidget* surface = Surface();
    if (tables_.empty() || !surface)
        return Stop::None;
    uilib::CSAWaitCursor wait;
    TableWindow* shown = nullptr;
    Stop why = Stop::None;
    // The client may end the window or let the editor go in an answer.
    const auto model = CallOutToModel();
    const QPointer<QWidget> held = surface;
    {
        SurfaceHidden hidden(surface);
        shown = ArrangeTables(model, why);
    }
    // The layout made, the selection's event tells the client of the table shown.
    if (shown && StillReading(model))
        ActivateTable(shown);
    if (held)
        held->update();
    return why;
}

HRESULT CLinkEditor::SmartLinking(VARIANT drivingTable)
{
    TableWindow* driving = nullptr;
    const auto model = CallOutToModel();
    if (!ResolveTable(model, drivingTable, driving))
        return com::FailWithDescription(
            E_INVALIDARG, ILinkEditor::iid, u"QuarzelReports10.CommonControl.LinkEditor.1",
            u"SmartLinking needs the driving table: True for the active table, False "
            u"for none, or a table's id.");
    const auto stopped = [](Stop why) {
        return editorcommands::Answer(linkEditorControl, u"SmartLinking", why);
    };
    if (const Stop why = StopAfter(model); why != Stop::None)
        return stopped(why);
    if (!model_ || tables_.empty())
        return S_OK;
    {
        uilib::CSAWaitCursor wait;
        EditorLinkingHost host(model, *this);
        std::optional<int> start;
        if (driving)
            start = IndexOfTable(driving);
        holdLinkSelection_ = true;
        heldSelection_ = nullptr;
        linkdiagram::SmartLink(host, start);
        holdLinkSelection_ = false;
        // The link added last is the one selected, as when each was selected in turn; the
        // model's code may have removed it meanwhile.
        LinkRecord* last = std::exchange(heldSelection_, nullptr);
        const auto held =
            std::find_if(links_.begin(), links_.end(), [&](const auto& r) { return r.get() == last; });
        if (last && held != links_.end())
            SelectLink(last);
    }
    // The links proposed after the client's put or the window's end were not asked for.
    if (const Stop why = StopAfter(model); why != Stop::None)
        return stopped(why);
    return stopped(Arrange());
}

} // namespace linkeditor
