// The places of the editor's tables in a property bag (IPersistPropertyBag): the editor's
// surface as the saved layout reads and sets it.
#include "link_editor.h"

#include "diagram_rects.h"
#include "table_window.h"

#include "linkeditor/table_layout_bag.h"

namespace linkeditor
{

namespace
{

class EditorLayoutSurface : public TableLayoutSurface
{
  public:
    explicit EditorLayoutSurface(CLinkEditor& editor) : editor_(editor) {}

    LONG ViewOption() const override { return editor_.ViewOption(); }
    void SetViewOption(LONG option) override { editor_.SetViewOption(option); }
    size_t TableCount() const override { return editor_.TableWindows().size(); }
    IVLTable* Table(size_t index) const override { return Window(index)->Table(); }
    linkdiagram::Rect TableRect(size_t index) const override
    {
        return ToDiagram(editor_.ContentRect(Window(index)));
    }
    linkdiagram::Rect FullSize(size_t index) const override
    {
        const TableWindow* window = Window(index);
        const QSize size = window->FullSize().value_or(window->size());
        return linkdiagram::Rect::FromSize(0, 0, size.width(), size.height());
    }
    void ScrollTo(int x, int y) override { editor_.ScrollTo(x, y); }
    void ResetSurface() override { editor_.ResetSurface(); }
    int ExtentBottom() const override { return editor_.Scroll().Extent().y; }
    void ExtendExtent(const linkdiagram::Rect& rect) override { editor_.ExtendExtent(ToQRect(rect)); }
    void RememberRect(size_t index) override { editor_.RememberRect(Window(index)); }
    void CommitRect(size_t index) override { editor_.CommitRect(Window(index)); }
    void SetFullSize(size_t index, int width, int height) override
    {
        Window(index)->SetFullSize(QSize(width, height));
    }
    void Minimize(size_t index) override { Window(index)->Minimize(); }
    void MoveTable(size_t index, int left, int top) override
    {
        const QRect now = editor_.ContentRect(Window(index));
        editor_.PlaceTable(Window(index), QRect(QPoint(left, top), now.size()));
    }
    void PlaceTable(size_t index, const linkdiagram::Rect& rect) override
    {
        editor_.PlaceTable(Window(index), ToQRect(rect));
    }
    void ClearSelectionAndFocus() override
    {
        editor_.ActivateTable(nullptr);
        editor_.SelectLink(nullptr);
        if (QWidget* surface = editor_.Surface())
            surface->setFocus(Qt::OtherFocusReason);
    }

  private:
    TableWindow* Window(size_t index) const { return editor_.TableWindows()[index]; }

    CLinkEditor& editor_;
};

} // namespace

HRESULT CLinkEditor::InitNew()
{
    return ControlBase::InitNew();
}

HRESULT CLinkEditor::Load(IPropertyBag* bag, IErrorLog*)
{
    EditorLayoutSurface surface(*this);
    return LoadTablePositions(surface, bag);
}

HRESULT CLinkEditor::Save(IPropertyBag* bag, BOOL clearDirty, BOOL)
{
    EditorLayoutSurface surface(*this);
    const HRESULT hr = SaveTablePositions(surface, bag);
    if (SUCCEEDED(hr) && clearDirty)
        SetDirty(false);
    return hr;
}

} // namespace linkeditor
