/*
 * Implements the control's COM object: it answers IMultiFieldRangeEditor and IDispatch, holds the
 * host's model, and makes the form as its window when the control base asks for one. Each property
 * call goes to the form when a window exists and gets a default answer otherwise. The form takes
 * the held model by reference, so a put here and a failing rebuild there change the same model.
 */
#include "multi_field_range_editor.h"

#include "com/client_query.h"
#include "uilib/control/window_handle.h"

namespace
{
const uilib::ControlClass editorClass{CLSID_MultiFieldRangeEditor, GUID_NULL, {}, SIZEL{11589, 5768}};
}

CMultiFREditor::CMultiFREditor() : ControlBase(editorClass) {}

void* CMultiFREditor::FindInterface(REFIID iid)
{
    // IDispatch is reached through IMultiFieldRangeEditor. Any other id falls through to the
    // interfaces the control base answers.
    if (void* own =
            com::FindIn<CMultiFREditor, IMultiFieldRangeEditor, com::Via<IDispatch, IMultiFieldRangeEditor>>(
                this, iid))
        return own;
    return FindControlInterface(iid);
}

QWidget* CMultiFREditor::CreateControlWindow(QWidget* parent)
{
    // The form rebuilds its tabs in its constructor. A model put before the window existed is
    // therefore shown as soon as the window is made.
    auto* form = new multifieldrange::MultiFieldRangeForm(parent, model_);
    form_ = form;
    return form;
}

HRESULT CMultiFREditor::get_Window(LONG* window)
{
    if (!window)
        return E_POINTER;
    *window = LONG(uilib::HandleOfWindow(ControlBase::Window()));
    return S_OK;
}

HRESULT CMultiFREditor::get_Model(IUnknown** model)
{
    return model_.CopyTo(model);
}

HRESULT CMultiFREditor::put_Model(IUnknown* model)
{
    CComPtr<IMultiFREditorModel> held;
    if (model) {
        // The client answers with its code: a model it put meanwhile, or the window it ended,
        // stops this put, and the control holds what the client left.
        const uilib::ModelCallOut<IMultiFREditorModel> call(Identity(), ControlBase::Window(), model_);
        // A model that does not answer IMultiFREditorModel fails the put before model_ changes.
        if (const HRESULT hr = com::QueryClient(model, held); FAILED(hr))
            return hr;
        if (const auto why = editorcommands::StopAfter(call); why != editorcommands::Stop::None)
            return editorcommands::Answer(multifieldrange::multiFieldRangeEditor, u"Model", why);
    }
    // A null model clears the held one. Without a window the put only holds the model and returns
    // S_OK.
    model_.Put(held);
    return form_ ? form_->Rebuild() : S_OK;
}

HRESULT CMultiFREditor::get_FieldRangeEditor(IUnknown** editor)
{
    if (!editor)
        return E_POINTER;
    *editor = nullptr;
    // No window, or an embedded editor that could not be made.
    if (!form_ || !form_->Embedded())
        return E_FAIL;
    return form_->Embedded()->QueryInterface(IFieldRangeEditor::iid, reinterpret_cast<void**>(editor));
}

HRESULT CMultiFREditor::get_TabCount(LONG* count)
{
    if (!count)
        return E_POINTER;
    *count = form_ ? form_->TabCount() : 0;
    return S_OK;
}

HRESULT CMultiFREditor::get_CurrentTabIndex(LONG* index)
{
    if (!index)
        return E_POINTER;
    *index = form_ ? form_->CurrentTab() : -1;
    return S_OK;
}

HRESULT CMultiFREditor::put_CurrentTabIndex(LONG index)
{
    // The form's stop becomes the put's result; with no window there is nothing to stop.
    return editorcommands::Answer(multifieldrange::multiFieldRangeEditor, u"CurrentTabIndex",
                                  form_ ? form_->SetCurrentTab(int(index)) : editorcommands::Stop::None);
}

HRESULT CMultiFREditor::Accept()
{
    // The form removes empty items first, then runs the embedded editor's check.
    return form_ ? form_->Accept() : E_FAIL;
}
