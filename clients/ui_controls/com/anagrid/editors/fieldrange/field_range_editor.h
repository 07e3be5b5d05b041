// The field-range editor control (coclass FieldRangeEditor): a relation and its values on
// one field, shown from and written back to the host's model. The model lives in the
// control; the form (its window) exists while the control is active in place and shows
// whatever model is attached, then and later.
#pragma once

#include "field_range_contract.h"
#include "field_range_form.h"

#include "uilib/control/call_out.h"
#include "uilib/control/control_base.h"

#include "com/object.h"
#include "com/ptr.h"

#include <QPointer>

class CFREditor : public com::ModuleObjectRoot,
                  public com::DispatchImpl<IFieldRangeEditor, fieldrange::fieldRangeEditorTable>,
                  public ISupportErrorInfo,
                  public uilib::ControlBase
{
  public:
    CFREditor();
    void* FindInterface(REFIID iid);
    HRESULT InterfaceSupportsErrorInfo(REFIID iid) override
    {
        return iid == IFieldRangeEditor::iid ? S_OK : S_FALSE;
    }

    HRESULT get_Window(LONG* window) override;
    HRESULT get_Model(IUnknown** model) override;
    // A model already attached is told Cleanup first, even when the new object turns out
    // not to be a model (its query's failure is returned and the old model stays). A client
    // that puts a model or ends the window inside any of its calls stops the put, which
    // then says so (editors/commandstop/command_stop.h).
    HRESULT put_Model(IUnknown* model) override;
    HRESULT get_AutoAcceptWhenFocusChange(VARIANT_BOOL* on) override;
    HRESULT put_AutoAcceptWhenFocusChange(VARIANT_BOOL on) override;
    HRESULT Accept(VARIANT_BOOL notifyError, VARIANT_BOOL vbFocusFailedControl) override;
    HRESULT RefreshFieldName() override;

    // The form while the control is active in place.
    fieldrange::FieldRangeForm* Form() const { return form_.data(); }

  protected:
    HRESULT OnDraw(HDC, const RECTL&) override { return S_OK; }
    QWidget* CreateControlWindow(QWidget* parent) override;
    void OnWindowDestroying() override;

  private:
    // A call of the model the control holds, as the form's are: the editor, its window and
    // the model stay while it answers.
    uilib::ModelCallOut<IFieldRangeEditorModel> CallOutToModel() { return {Identity(), Window(), model_}; }

    uilib::HeldModel<IFieldRangeEditorModel> model_;
    bool autoAccept_ = false;
    const bool japaneseLayout_;
    QPointer<fieldrange::FieldRangeForm> form_;
};

// Whether the editor's window puts the relation to the right of the values: for a user
// whose language is Japanese, when the module's texts come from a satellite (chosen for
// that language). The user's language is read once per process.
bool JapaneseLayout();
