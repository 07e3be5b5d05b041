// The window of the multi field-range editor (dialog 503): one tab per item of the host's
// model, a last "New" tab for an editable model, and the embedded field-range editor
// (dialog item 503, the field-range editor class) showing the selected item's range.
// Items left empty are removed after the user leaves them and when the host accepts.
#pragma once

#include "editors/commandstop/command_stop.h"
#include "multi_field_range_contract.h"
#include "refusable_tab_bar.h"

#include "uilib/control/call_out.h"
#include "uilib/control/control_host.h"
#include "uilib/message_window.h"

#include "com/ptr.h"

#include <QWidget>

#include <vector>

namespace multifieldrange
{

// The editor as its stopped commands name it.
inline constexpr editorcommands::Control multiFieldRangeEditor{
    IMultiFieldRangeEditor::iid, u"QuarzelReports10.CommonControl.MultiFieldRangeEditor.1"};

class MultiFieldRangeForm : public QWidget, public uilib::MessageWindow
{
  public:
    // Posted with an item's index, and the generation of the model it is of, after the user
    // left that item empty.
    static constexpr UINT WM_REMOVE_EMPTY_ITEM = 0x0400 + 999;

    // `model` is the control's: a failing rebuild clears it.
    MultiFieldRangeForm(QWidget* parent, uilib::HeldModel<IMultiFREditorModel>& model);
    ~MultiFieldRangeForm() override;

    // The tabs again from the model; a failure of the model drops it (no tabs then) and
    // is returned with the thread's error information. A client that put a model or ended
    // the window inside a read stopped the rebuild (Model put), which says so.
    HRESULT Rebuild();
    int TabCount() const { return tabs_->count(); }
    int CurrentTab() const { return tabs_->Selected(); }
    // Selects and shows a tab (none for an index outside the tabs); what stopped the showing.
    editorcommands::Stop SetCurrentTab(int index);
    // Removes empty items (keeping one), then the embedded editor's own check; a client that
    // put a model or ended the window during the removals stopped it, which it says.
    HRESULT Accept();
    // The embedded editor; null when it could not be made.
    IFieldRangeEditor* Embedded() const { return embedded_.get(); }
    RefusableTabBar* Tabs() const { return tabs_; }
    uilib::ControlHost* EmbeddedHost() const { return host_; }

    intptr_t HandleMessage(UINT message, uintptr_t wParam, intptr_t lParam) override;
    QSize sizeHint() const override { return QSize(438, 218); }

  protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    CComPtr<IEditableMultiFREditorModel> editable() const;
    bool isItemTab(int index) const { return index >= 0 && size_t(index) < items_.size(); }
    bool isNewTab(int index) const { return editable() && size_t(index) == items_.size(); }
    void clearTabs();
    // Shows the selected tab's range in the embedded editor; the "New" tab makes an item.
    // What stopped it: the client's put of a model or end of the window inside a call.
    editorcommands::Stop applySelection(bool focusTabs);
    bool mayLeave(int leaving);
    // Removes the item from the model and its tab; false when the caller has nothing more to
    // do (not removed, or the owner put a model meanwhile and the tabs were rebuilt).
    bool removeItem(LONG index);
    editorcommands::Stop purgeEmptyItems();
    void layOut();

    uilib::HeldModel<IMultiFREditorModel>& model_;
    std::vector<CComPtr<IMultiFRItem>> items_;
    RefusableTabBar* tabs_;
    uilib::ControlHost* host_;
    CComPtr<IFieldRangeEditor> embedded_;
};

} // namespace multifieldrange
