// The multi field-range editor control (coclass MultiFieldRangeEditor): several field
// ranges on tabs, each item of the host's model shown in one embedded field-range editor.
// The control holds the model; its window (the form) shows it while the control is active
// in place.
#pragma once

#include "multi_field_range_contract.h"
#include "multi_field_range_form.h"

#include "uilib/control/call_out.h"
#include "uilib/control/control_base.h"

#include "com/object.h"
#include "com/ptr.h"

#include <QPointer>

class CMultiFREditor
    : public com::ModuleObjectRoot,
      public com::DispatchImpl<IMultiFieldRangeEditor, multifieldrange::multiFieldRangeEditorTable>,
      public uilib::ControlBase
{
  public:
    CMultiFREditor();
    void* FindInterface(REFIID iid);

    HRESULT get_Window(LONG* window) override;
    HRESULT get_Model(IUnknown** model) override;
    // Holds the model (null allowed) and gives the rebuild's result; a model the tabs
    // cannot be built from is dropped. A client that puts a model or ends the window inside
    // a call stops the put, which says so (editors/commandstop/command_stop.h); so do the
    // tab's put and Accept.
    HRESULT put_Model(IUnknown* model) override;
    // E_FAIL without the embedded editor.
    HRESULT get_FieldRangeEditor(IUnknown** editor) override;
    HRESULT get_TabCount(LONG* count) override;
    HRESULT get_CurrentTabIndex(LONG* index) override;
    HRESULT put_CurrentTabIndex(LONG index) override;
    HRESULT Accept() override;

    multifieldrange::MultiFieldRangeForm* Form() const { return form_.data(); }

  protected:
    HRESULT OnDraw(HDC, const RECTL&) override { return S_OK; }
    QWidget* CreateControlWindow(QWidget* parent) override;
    void OnWindowDestroying() override { form_.clear(); }

  private:
    uilib::HeldModel<IMultiFREditorModel> model_;
    QPointer<multifieldrange::MultiFieldRangeForm> form_;
};
