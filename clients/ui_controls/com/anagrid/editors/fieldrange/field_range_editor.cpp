#include "field_range_editor.h"

#include "anagrid_module.h"

#include "uilib/control/window_handle.h"

#include "com/client_query.h"
#include "com/locale.h"

namespace
{
const uilib::ControlClass editorClass{CLSID_FieldRangeEditor, GUID_NULL, {}, SIZEL{12832, 4763}};

bool userLanguageIsJapanese()
{
    static const bool japanese = (com::UserDefaultLocale() & 0x3ff) == 0x11;
    return japanese;
}
} // namespace

bool JapaneseLayout()
{
    return userLanguageIsJapanese() && _Module.SatelliteInstance() != nullptr;
}

CFREditor::CFREditor() : ControlBase(editorClass), japaneseLayout_(JapaneseLayout()) {}

void* CFREditor::FindInterface(REFIID iid)
{
    if (void* own = com::FindIn<CFREditor, IFieldRangeEditor, com::Via<IDispatch, IFieldRangeEditor>,
                                ISupportErrorInfo>(this, iid))
        return own;
    return FindControlInterface(iid);
}

QWidget* CFREditor::CreateControlWindow(QWidget* parent)
{
    auto* form = new fieldrange::FieldRangeForm(parent, japaneseLayout_);
    form_ = form;
    form->SetAutoAccept(autoAccept_);
    // A model attached before the window is shown as the window opens.
    form->Reload(model_.get());
    return form;
}

void CFREditor::OnWindowDestroying()
{
    // The window's end lets the model go, as the host's null model would.
    put_Model(nullptr);
    form_.clear();
}

HRESULT CFREditor::get_Window(LONG* window)
{
    if (!window)
        return E_POINTER;
    *window = LONG(uilib::HandleOfWindow(ControlBase::Window()));
    return S_OK;
}

HRESULT CFREditor::get_Model(IUnknown** model)
{
    return model_.CopyTo(model);
}

HRESULT CFREditor::put_Model(IUnknown* model)
{
    if (model_ && model) {
        // The identities are the client's answers: its code runs.
        const uilib::CallOut call = CallOutOfControl();
        CComPtr<IUnknown> current, next;
        com::QueryClient(model_.get(), current);
        com::QueryClient(model, next);
        if (current.get() == next.get())
            return S_OK;
    } else if (!model_ && !model) {
        return S_OK;
    }
    if (model_) {
        const uilib::CallOut call = CallOutOfControl();
        model_->Cleanup();
    }
    if (!model) {
        model_.Release();
    } else {
        CComPtr<IFieldRangeEditorModel> attached;
        {
            const uilib::CallOut call = CallOutOfControl();
            if (const HRESULT hr = com::QueryClient(model, attached); FAILED(hr))
                return hr;
        }
        model_.Put(attached);
    }
    if (form_)
        form_->Reload(model_.get());
    return S_OK;
}

HRESULT CFREditor::get_AutoAcceptWhenFocusChange(VARIANT_BOOL* on)
{
    if (!on)
        return E_POINTER;
    *on = autoAccept_ ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT CFREditor::put_AutoAcceptWhenFocusChange(VARIANT_BOOL on)
{
    autoAccept_ = on != VARIANT_FALSE;
    if (form_)
        form_->SetAutoAccept(autoAccept_);
    return S_OK;
}

HRESULT CFREditor::Accept(VARIANT_BOOL notifyError, VARIANT_BOOL vbFocusFailedControl)
{
    if (!model_ || !form_)
        return S_OK;
    return form_->AcceptAll(notifyError != VARIANT_FALSE, vbFocusFailedControl != VARIANT_FALSE);
}

HRESULT CFREditor::RefreshFieldName()
{
    if (form_)
        form_->RefreshFieldName();
    return S_OK;
}
