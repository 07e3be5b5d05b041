/*
 * Implements the editor control's COM side: it holds the host's model, creates the form as its
 * window, and passes the model, the auto-accept flag, Accept and RefreshFieldName on to that form
 * while the form exists. Without a form, the model and the flag are only stored, and
 * CreateControlWindow hands both to the new form. put_Model compares identities, tells the old
 * model Cleanup, queries the new object for the model interface and has the form reload. After
 * each call out it checks whether the client changed the model or ended the window meanwhile.
 */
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
    // The result is kept in a function-local static, so the locale is read on the first call only
    // and the answer then holds for the whole process.
    static const bool japanese = (com::UserDefaultLocale() & 0x3ff) == 0x11;
    return japanese;
}
} // namespace

bool JapaneseLayout()
{
    // Both conditions are needed: the user's language alone does not switch the layout unless the
    // module also has a satellite instance.
    return userLanguageIsJapanese() && _Module.SatelliteInstance() != nullptr;
}

// The layout choice is fixed when the control is constructed; every form created later gets this
// stored value.
CFREditor::CFREditor() : ControlBase(editorClass), japaneseLayout_(JapaneseLayout()) {}

void* CFREditor::FindInterface(REFIID iid)
{
    // The editor's own interfaces are tried first, with IDispatch answered through
    // IFieldRangeEditor; anything else falls to the control base.
    if (void* own = com::FindIn<CFREditor, IFieldRangeEditor, com::Via<IDispatch, IFieldRangeEditor>,
                                ISupportErrorInfo>(this, iid))
        return own;
    return FindControlInterface(iid);
}

QWidget* CFREditor::CreateControlWindow(QWidget* parent)
{
    auto* form = new fieldrange::FieldRangeForm(parent, japaneseLayout_);
    // form_ is a QPointer, so it reads null once Qt deletes the form; each forwarding member tests
    // it before use.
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
    // Cleared after the put, so calls that arrive later touch only the stored model and flag, not
    // a form that is going away.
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

// Every answer of the client (the identities, Cleanup, the new model's interface, the reads
// that show it) may put a model or end the window: the put stops there and says so, and what
// the client's own put left stands.
HRESULT CFREditor::put_Model(IUnknown* model)
{
    const auto answer = [](editorcommands::Stop why) {
        return editorcommands::Answer(fieldrange::fieldRangeEditor, u"Model", why);
    };
    // Old and new objects with the same COM identity (compared through their IUnknown queries)
    // mean nothing changes: there is no Cleanup and no reload.
    if (model_ && model) {
        const auto call = CallOutToModel();
        CComPtr<IUnknown> current, next;
        com::QueryClient(model_.get(), current);
        com::QueryClient(model, next);
        // The identity queries are calls into the client; if it put a model or ended the window
        // during them, this put yields to that.
        if (const auto why = editorcommands::StopAfter(call); why != editorcommands::Stop::None)
            return answer(why);
        if (current.get() == next.get())
            return S_OK;
    } else if (!model_ && !model) {
        return S_OK;
    }
    // The old model is told Cleanup before the new object is even queried, so this step runs
    // whatever the query below answers.
    if (model_) {
        const auto call = CallOutToModel();
        model_->Cleanup();
        if (const auto why = editorcommands::StopAfter(call); why != editorcommands::Stop::None)
            return answer(why);
    }
    if (!model) {
        model_.Release();
    } else {
        CComPtr<IFieldRangeEditorModel> attached;
        {
            const auto call = CallOutToModel();
            if (const HRESULT hr = com::QueryClient(model, attached); FAILED(hr))
                return hr;
            if (const auto why = editorcommands::StopAfter(call); why != editorcommands::Stop::None)
                return answer(why);
        }
        model_.Put(attached);
    }
    // The form's reload is itself a series of call outs; its Stop result becomes the answer of the
    // put.
    return answer(form_ ? form_->Reload(model_.get()) : editorcommands::Stop::None);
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
    // Without a model or a window there is no typed text to hand over, so Accept succeeds without
    // doing anything.
    if (!model_ || !form_)
        return S_OK;
    return form_->AcceptAll(notifyError != VARIANT_FALSE, vbFocusFailedControl != VARIANT_FALSE);
}

HRESULT CFREditor::RefreshFieldName()
{
    return editorcommands::Answer(fieldrange::fieldRangeEditor, u"RefreshFieldName",
                                  form_ ? form_->RefreshFieldName() : editorcommands::Stop::None);
}
