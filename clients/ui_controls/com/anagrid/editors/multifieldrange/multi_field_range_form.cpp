#include "multi_field_range_form.h"

#include "ruzo_zedu/lib/error_layer.h"
#include "ruzo_zedu/lib/sabstr.h"
#include "uilib/control/call_out.h"

#include "com/client_query.h"
#include "com/guid.h"

namespace multifieldrange
{
using editorcommands::Stop;
using editorcommands::StopAfter;

namespace
{
constexpr UINT IDS_NEW_TAB = 500;

QString qtext(BSTR text)
{
    return QString::fromUtf16(text ? text : u"", text ? int(SysStringLen(text)) : 0);
}
QString newTabLabel()
{
    return QString::fromStdU16String(SABStr::LoadString(1024, IDS_NEW_TAB).str());
}
} // namespace

MultiFieldRangeForm::MultiFieldRangeForm(QWidget* parent, uilib::HeldModel<IMultiFREditorModel>& model)
    : QWidget(parent), model_(model), tabs_(new RefusableTabBar(this)), host_(new uilib::ControlHost(this))
{
    tabs_->setObjectName(QStringLiteral("504"));
    host_->setObjectName(QStringLiteral("503"));
    tabs_->setExpanding(false);
    tabs_->mayLeave = [this](int leaving) { return mayLeave(leaving); };
    tabs_->changed = [this](int) { applySelection(true); };
    // The field-range editor by its own class id: it answers everything this window asks
    // of the embedded control.
    if (SUCCEEDED(host_->CreateControl(com::GuidToString(CLSID_FieldRangeEditor))))
        embedded_ = host_->Control<IFieldRangeEditor>();
    resize(sizeHint());
    Rebuild();
    layOut();
}

MultiFieldRangeForm::~MultiFieldRangeForm()
{
    if (embedded_)
        embedded_->put_Model(nullptr);
    embedded_.Release();
    host_->ReleaseControl();
}

CComPtr<IEditableMultiFREditorModel> MultiFieldRangeForm::editable() const
{
    CComPtr<IEditableMultiFREditorModel> result;
    // The model answers with its code: the form stays while it runs.
    const uilib::CallOut call(*this);
    if (model_)
        com::QueryClient(model_.get(), result);
    return result;
}

void MultiFieldRangeForm::clearTabs()
{
    tabs_->RemoveAllTabs();
    items_.clear();
}

HRESULT MultiFieldRangeForm::Rebuild()
{
    clearTabs();
    HRESULT hr = S_OK;
    // The owner may put a model (another, the same one again, or none) inside any answer;
    // its put_Model then builds the tabs for what it left, and this rebuild stops there.
    // The window ended meanwhile is not built further either: the model stays the control's,
    // and a new window shows it whole.
    const uilib::ModelCallOut<IMultiFREditorModel> model(*this, model_);
    const auto stopped = [&] {
        return editorcommands::Answer(multiFieldRangeEditor, u"Model", StopAfter(model));
    };
    if (model) {
        LONG count = 0;
        hr = model->GetNumItems(&count);
        for (LONG i = 0; SUCCEEDED(hr) && i < count; ++i) {
            if (StopAfter(model) != Stop::None)
                return stopped();
            CComPtr<IMultiFRItem> item;
            CComBSTR name;
            hr = model->GetItem(i, &item);
            if (SUCCEEDED(hr) && StopAfter(model) == Stop::None)
                hr = model->GetItemName(i, &name);
            if (StopAfter(model) != Stop::None)
                return stopped();
            if (SUCCEEDED(hr)) {
                items_.push_back(item);
                tabs_->InsertLabelledTab(int(i), qtext(name));
            }
        }
        if (StopAfter(model) != Stop::None)
            return stopped();
        const bool withNew = SUCCEEDED(hr) && editable();
        if (StopAfter(model) != Stop::None)
            return stopped();
        if (withNew)
            tabs_->InsertLabelledTab(int(count), newTabLabel());
    }
    if (FAILED(hr)) {
        // A model that cannot be shown is not kept half shown.
        model_.Release();
        clearTabs();
        applySelection(false);
        update();
        return ReturnErrorFromResource(1024, hr, 0, SA_SOURCE_FILE, __LINE__);
    }
    host_->setVisible(tabs_->count() > 0);
    tabs_->Select(tabs_->count() > 0 ? 0 : -1);
    if (const Stop why = applySelection(false); why != Stop::None)
        return editorcommands::Answer(multiFieldRangeEditor, u"Model", why);
    // The strip's height follows its tabs.
    layOut();
    update();
    return S_OK;
}

Stop MultiFieldRangeForm::SetCurrentTab(int index)
{
    if (index < 0 || index >= tabs_->count())
        index = -1;
    if (index == tabs_->Selected())
        return Stop::None;
    tabs_->Select(index);
    return applySelection(false);
}

Stop MultiFieldRangeForm::applySelection(bool focusTabs)
{
    // The host may release the editor from inside the model's answer: the window then
    // stays until this returns. The owner may put a model (the same one too) while it
    // answers: the tabs then show what it left, and none of the old tabs' items join them.
    const uilib::ModelCallOut<IMultiFREditorModel> held(*this, model_);
    if (!embedded_)
        return Stop::None;
    // The embedded editor's put answers its own stop; a model put or the window ended here
    // meanwhile stops this showing too.
    const auto shown = [&](HRESULT put) {
        const Stop why = StopAfter(held);
        return why != Stop::None ? why : editorcommands::StopOf(put);
    };
    if (focusTabs)
        tabs_->setFocus(Qt::OtherFocusReason);
    const int selected = tabs_->Selected();
    if (isItemTab(selected)) {
        const CComPtr<IMultiFRItem> item = items_[size_t(selected)];
        CComPtr<IFieldRangeEditorModel> range;
        if (FAILED(item->GetFieldRangeEditorModel(&range)))
            range.Release();
        if (held.Moved())
            return StopAfter(held);
        if (const Stop why = shown(embedded_->put_Model(range)); why != Stop::None)
            return why;
    } else if (isNewTab(selected)) {
        const LONG n = LONG(items_.size());
        CComPtr<IEditableMultiFREditorModel> model = editable();
        CComPtr<IMultiFRItem> item;
        CComBSTR name;
        const HRESULT made = model->NewItem();
        if (held.Moved())
            return StopAfter(held);
        if (SUCCEEDED(made)) {
            // An item the model made but cannot hand out is left to the next rebuild.
            const bool read = SUCCEEDED(model->GetItem(n, &item)) && !held.Moved() &&
                              SUCCEEDED(model->GetItemName(n, &name));
            if (held.Moved())
                return StopAfter(held);
            if (read) {
                items_.push_back(item);
                tabs_->InsertLabelledTab(int(n), qtext(name));
                tabs_->Select(int(n));
                if (const Stop why = applySelection(false); why != Stop::None)
                    return why;
            }
        }
    } else if (const Stop why = shown(embedded_->put_Model(nullptr)); why != Stop::None) {
        return why;
    }
    host_->setVisible(!items_.empty());
    return Stop::None;
}

bool MultiFieldRangeForm::mayLeave(int leaving)
{
    const uilib::CallOut callOut(*this);
    if (!embedded_)
        return false;
    if (!isItemTab(leaving))
        return true;
    if (embedded_->Accept(VARIANT_TRUE, VARIANT_TRUE) != S_OK)
        return false;
    if (CComPtr<IEditableMultiFREditorModel> model = editable(); model && model->IsItemEmpty(leaving) == S_OK)
        uilib::PostWindowMessage(this, WM_REMOVE_EMPTY_ITEM, uintptr_t(leaving),
                                 intptr_t(model_.Generation()));
    return true;
}

intptr_t MultiFieldRangeForm::HandleMessage(UINT message, uintptr_t wParam, intptr_t lParam)
{
    const uilib::CallOut callOut(*this);
    if (message != WM_REMOVE_EMPTY_ITEM)
        return 0;
    const LONG index = LONG(wParam);
    // The tab the user moved to, before the removal renumbers the tabs.
    int selected = tabs_->Selected();
    // The item may have gone since the message was posted (an acceptance), and a model put
    // since then (the same one too) is not the one whose tabs the user left.
    if (lParam != intptr_t(model_.Generation()) || !isItemTab(index) || !removeItem(index))
        return 0;
    if (selected >= index)
        --selected;
    tabs_->Select(selected);
    applySelection(true);
    update();
    return 0;
}

bool MultiFieldRangeForm::removeItem(LONG index)
{
    const uilib::ModelCallOut<IMultiFREditorModel> held(*this, model_);
    CComPtr<IEditableMultiFREditorModel> model = editable();
    // A model put while it answers (the same one too) left tabs rebuilt from it: none is
    // taken off them here. Nor is one the owner's own call of the editor removed meanwhile.
    if (!model || FAILED(model->RemoveItem(index)) || held.Moved() || !isItemTab(index))
        return false;
    const int selected = tabs_->Selected();
    tabs_->RemoveTabAt(int(index));
    items_.erase(items_.begin() + index);
    LONG count = 0;
    if (SUCCEEDED(model->GetNumItems(&count)))
        for (LONG i = 0; i < count && i < tabs_->count() && !held.Moved(); ++i) {
            CComBSTR name;
            if (SUCCEEDED(model->GetItemName(i, &name)) && !held.Moved())
                tabs_->setTabText(int(i), qtext(name));
        }
    if (held.Moved())
        return false; // the tabs were rebuilt meanwhile and show the selection
    // The caller decides where the selection goes; until then it stays where it was.
    tabs_->Select(selected == index ? -1 : selected > index ? selected - 1 : selected);
    return true;
}

Stop MultiFieldRangeForm::purgeEmptyItems()
{
    const uilib::ModelCallOut<IMultiFREditorModel> held(*this, model_);
    CComPtr<IEditableMultiFREditorModel> model = editable();
    if (StopAfter(held) != Stop::None || !model)
        return StopAfter(held);
    const int selectedBefore = tabs_->Selected();
    bool removed = false;
    for (LONG i = LONG(items_.size()) - 1; i >= 0 && items_.size() > 1; --i) {
        if (model->IsItemEmpty(i) == S_OK && !held.Moved() && removeItem(i))
            removed = true;
        // The tabs show the model put meanwhile, or the window is going.
        if (StopAfter(held) != Stop::None)
            return StopAfter(held);
    }
    if (!removed)
        return Stop::None;
    int selected = selectedBefore;
    if (selected >= int(items_.size()))
        selected = int(items_.size()) - 1;
    tabs_->Select(selected);
    const Stop why = applySelection(false);
    update();
    return why;
}

HRESULT MultiFieldRangeForm::Accept()
{
    const uilib::CallOut callOut(*this);
    if (!embedded_)
        return E_FAIL;
    if (const Stop why = purgeEmptyItems(); why != Stop::None)
        return editorcommands::Answer(multiFieldRangeEditor, u"Accept", why);
    return embedded_->Accept(VARIANT_TRUE, VARIANT_TRUE);
}

bool MultiFieldRangeForm::event(QEvent* event)
{
    // A client that runs the event loop in a call out may have it delete the form ended
    // meanwhile: the form stays until the editor's code no longer runs in it.
    if (uilib::CallOut::HoldDeletion(*this, *event))
        return true;
    return uilib::DeliverPostedMessage(event, *this) || QWidget::event(event);
}

void MultiFieldRangeForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void MultiFieldRangeForm::layOut()
{
    const int W = width();
    const int H = height();
    const int tabHeight = tabs_->sizeHint().height();
    tabs_->setGeometry(0, 0, W, tabHeight);
    const int x = 9;
    const int y = tabHeight + 2;
    host_->setGeometry(x, y, std::max(0, W - 2 * x), std::max(0, H - y - 5));
}

} // namespace multifieldrange
