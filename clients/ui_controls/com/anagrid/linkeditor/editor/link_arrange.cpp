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

namespace
{

// The editor as smart linking sees it: tables by their place in the table list.
class EditorLinkingHost : public linkdiagram::SmartLinkingHost
{
  public:
    explicit EditorLinkingHost(CLinkEditor& editor) : editor_(editor) {}

    int TableCount() override { return int(editor_.TableWindows().size()); }
    linkdiagram::LinkList Links() override { return editor_.LinkEnds(); }
    std::vector<std::u16string> FieldNames(int table) override
    {
        std::vector<std::u16string> names;
        TableWindow* window = editor_.TableWindows()[table];
        const int count = window ? window->FieldCount() : 0;
        for (int i = 0; i < count; ++i) {
            CComBSTR name;
            if (CComPtr<IVLField> field = window->FieldAt(i))
                field->get_FieldName(&name);
            names.emplace_back(name.view());
        }
        return names;
    }
    bool ProposeLink(int fromTable, int fromField, int toTable, int toField) override
    {
        const CComPtr<IVLField> from = editor_.TableWindows()[fromTable]->FieldAt(fromField);
        const CComPtr<IVLField> to = editor_.TableWindows()[toTable]->FieldAt(toField);
        const auto model = editor_.CallOutToModel();
        if (!from || !to || !model || model->QueryAddLink(from.get(), to.get(), nullptr) != S_OK)
            return false;
        return SUCCEEDED(model->AddLink(from.get(), to.get()));
    }

  private:
    CLinkEditor& editor_;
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

TableWindow* CLinkEditor::ArrangeTables()
{
    TableWindow* active = ActiveTable();
    ScrollTo(0, 0);
    ResetSurface();

    std::vector<linkdiagram::Rect> rects;
    std::vector<int> fieldCounts;
    for (const QPointer<TableWindow>& table : tables_) {
        RememberRect(table);
        rects.push_back(ToDiagram(ContentRect(table)));
        fieldCounts.push_back(table->FieldCount());
    }
    linkdiagram::ArrangeTables(LinkEnds(), fieldCounts, rects);
    for (size_t i = 0; i < tables_.size(); ++i)
        PlaceTable(tables_[i], ToQRect(rects[i]));
    for (const QPointer<TableWindow>& table : tables_)
        CommitRect(table);
    RecomputeExtent();

    TableWindow* shown = active ? active : tables_.front().data();
    ScrollIntoView(shown);
    ScrollTo(0, 0);
    return shown;
}

HRESULT CLinkEditor::AutoArrange()
{
    QWidget* surface = Surface();
    if (tables_.empty() || !surface)
        return S_OK;
    uilib::CSAWaitCursor wait;
    TableWindow* shown = nullptr;
    {
        SurfaceHidden hidden(surface);
        shown = ArrangeTables();
    }
    ActivateTable(shown);
    surface->update();
    return S_OK;
}

HRESULT CLinkEditor::SmartLinking(VARIANT drivingTable)
{
    TableWindow* driving = nullptr;
    if (!ResolveTable(drivingTable, driving))
        return com::FailWithDescription(
            E_INVALIDARG, ILinkEditor::iid, u"QuarzelReports10.CommonControl.LinkEditor.1",
            u"SmartLinking needs the driving table: True for the active table, False "
            u"for none, or a table's id.");
    if (!model_ || tables_.empty())
        return S_OK;
    {
        uilib::CSAWaitCursor wait;
        EditorLinkingHost host(*this);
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
    AutoArrange();
    return S_OK;
}

} // namespace linkeditor
