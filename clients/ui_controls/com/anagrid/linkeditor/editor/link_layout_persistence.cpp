// The places of the editor's tables in a property bag (IPersistPropertyBag): the editor's
// surface as the saved layout reads and sets it.
#include "link_editor.h"

#include "diagram_rects.h"
#include "table_window.h"

#include "linkeditor/table_layout_bag.h"

#include <algorithm>
#include <vector>

namespace linkeditor
{

namespace
{

// Loading and saving read the tables' ids and put their places, all calls of the client's,
// inside the one guard of the command: once the client's answer left the diagram (another
// model, its window ended), the surface has no tables, and a window gone meanwhile is none.
// The client's answers (the bag's too) may remove tables and so shift the editor's list: the
// surface numbers the windows as they were when it was made, and each keeps its number.
class EditorLayoutSurface : public TableLayoutSurface
{
  public:
    EditorLayoutSurface(CLinkEditor& editor, const LinkModelCallOut& model)
        : editor_(editor), model_(model), windows_(editor.TableWindows())
    {
    }

    LONG ViewOption() const override { return editor_.ViewOption(); }
    void SetViewOption(LONG option) override { editor_.SetViewOption(option); }
    size_t TableCount() const override { return editor_.StillReading(model_) ? windows_.size() : 0; }
    IVLTable* Table(size_t index) const override
    {
        const TableWindow* window = Window(index);
        return window ? window->Table() : nullptr;
    }
    linkdiagram::Rect TableRect(size_t index) const override
    {
        const TableWindow* window = Window(index);
        return window ? ToDiagram(editor_.ContentRect(window)) : linkdiagram::Rect{};
    }
    linkdiagram::Rect FullSize(size_t index) const override
    {
        const TableWindow* window = Window(index);
        const QSize size = window ? window->FullSize().value_or(window->size()) : QSize();
        return linkdiagram::Rect::FromSize(0, 0, size.width(), size.height());
    }
    void ScrollTo(int x, int y) override { editor_.ScrollTo(x, y); }
    void ResetSurface() override { editor_.ResetSurface(); }
    int ExtentBottom() const override { return editor_.Scroll().Extent().y; }
    void ExtendExtent(const linkdiagram::Rect& rect) override { editor_.ExtendExtent(ToQRect(rect)); }
    void RememberRect(size_t index) override { editor_.RememberRect(Window(index)); }
    void CommitRect(size_t index) override { editor_.CommitRect(model_, Window(index)); }
    void SetFullSize(size_t index, int width, int height) override
    {
        if (TableWindow* window = Window(index))
            window->SetFullSize(QSize(width, height));
    }
    void Minimize(size_t index) override
    {
        if (TableWindow* window = Window(index))
            window->Minimize();
    }
    void MoveTable(size_t index, int left, int top) override
    {
        if (TableWindow* window = Window(index)) {
            const QRect now = editor_.ContentRect(window);
            editor_.PlaceTable(window, QRect(QPoint(left, top), now.size()));
        }
    }
    void PlaceTable(size_t index, const linkdiagram::Rect& rect) override
    {
        if (TableWindow* window = Window(index))
            editor_.PlaceTable(window, ToQRect(rect));
    }
    void ClearSelectionAndFocus() override
    {
        if (!editor_.StillReading(model_))
            return;
        editor_.ActivateTable(nullptr);
        editor_.SelectLink(nullptr);
        if (QWidget* surface = editor_.Surface())
            surface->setFocus(Qt::OtherFocusReason);
    }

  private:
    // The window numbered `index` while the editor still shows it; null once it went or the
    // read may not go on.
    TableWindow* Window(size_t index) const
    {
        if (!editor_.StillReading(model_) || index >= windows_.size() || !windows_[index])
            return nullptr;
        TableWindow* window = windows_[index].data();
        const auto& tables = editor_.TableWindows();
        // Mostly the list is as it was; else the window is looked for.
        if (index < tables.size() && tables[index] == window)
            return window;
        return std::find(tables.begin(), tables.end(), window) != tables.end() ? window : nullptr;
    }

    CLinkEditor& editor_;
    const LinkModelCallOut& model_;
    const std::vector<QPointer<TableWindow>> windows_;
};

} // namespace

HRESULT CLinkEditor::InitNew()
{
    return ControlBase::InitNew();
}

// A client that put a model or ended the window inside a call (the bag's or the model's) left
// the tables after it unread or unplaced: the command stops there and says so, and a save
// that stopped leaves the editor dirty.
HRESULT CLinkEditor::Load(IPropertyBag* bag, IErrorLog*)
{
    const auto model = CallOutToModel();
    EditorLayoutSurface surface(*this, model);
    const HRESULT hr = LoadTablePositions(surface, bag);
    return editorcommands::Answer(linkEditorControl, u"Load", editorcommands::StopAfter(model), hr);
}

HRESULT CLinkEditor::Save(IPropertyBag* bag, BOOL clearDirty, BOOL)
{
    const auto model = CallOutToModel();
    EditorLayoutSurface surface(*this, model);
    const HRESULT hr = SaveTablePositions(surface, bag);
    if (const auto why = editorcommands::StopAfter(model); why != editorcommands::Stop::None)
        return editorcommands::Answer(linkEditorControl, u"Save", why);
    if (SUCCEEDED(hr) && clearDirty)
        SetDirty(false);
    return hr;
}

} // namespace linkeditor
