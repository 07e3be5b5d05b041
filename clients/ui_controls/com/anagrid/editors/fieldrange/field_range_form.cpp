/*
 * Builds and drives the editor's window: a name label, a relation combo, two editable value boxes,
 * a value list with add and delete buttons, and a selection combo, each shown according to the
 * current relation's category. Reload reads the field name and the relations, then showAndFill
 * shows the controls for the category and reads the values. User edits go back to the model
 * through changeRelation, changeSelection, AcceptBox and DeleteSelectedValues. Every model call
 * goes through a ModelCallOut, and after each answer the code checks Current(), because the owner
 * may have put another model or ended the window meanwhile; the work then stops.
 */
#include "field_range_form.h"

#include "string_collection.h"

#include "ruzo_zedu/lib/error_layer.h"
#include "ruzo_zedu/lib/sabstr.h"
#include "uilib/control/call_out.h"
#include "uilib/control/run_modal.h"
#include "uilib/processing_cursor.h"

#include "com/bstr.h"
#include "forms/dialogs.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace fieldrange
{
using editorcommands::Stop;
using editorcommands::StopAfter;

namespace
{
constexpr UINT IDS_FAILED_TO_SET_VALUE = 200;
constexpr UINT IDS_FAILED_TO_DELETE_VALUE = 201;
constexpr UINT IDS_MISSING_VALUE = 202;
constexpr const OLECHAR* errorSource = u"fieldrangeeditor/freditor";

std::u16string moduleText(UINT id)
{
    return SABStr::LoadString(1024, id).str();
}

QString qtext(BSTR text)
{
    // Treats a null BSTR as the empty string; the length comes from SysStringLen, so embedded null
    // characters are kept.
    return QString::fromUtf16(text ? text : u"", text ? int(SysStringLen(text)) : 0);
}
QString qtext(const std::u16string& text)
{
    return QString::fromStdU16String(text);
}

// A message box with an empty title shows the program's name there; a blank one shows none.
const QString kNoCaption = QStringLiteral(" ");

CComBSTR bstr(const QString& text)
{
    // Goes through c_str, so the resulting BSTR ends at the first null character of the text.
    return CComBSTR(text.toStdU16String().c_str());
}

void makeControl(QWidget* control, int id)
{
    // The object name carries the control's numeric id. Every control starts hidden, and
    // showAndFill decides what appears.
    control->setObjectName(QString::number(id));
    control->hide();
}

BrowseComboBox* valueCombo(QWidget* parent, int id)
{
    auto* box = new BrowseComboBox(parent);
    box->setEditable(true);
    // The list holds browse proposals only: what is typed goes to the model, never into it.
    box->setInsertPolicy(QComboBox::NoInsert);
    makeControl(box, id);
    return box;
}
} // namespace

void BrowseComboBox::showPopup()
{
    // Lets the form fill the browse list lazily, right before the list drops down.
    if (beforePopup)
        beforePopup();
    QComboBox::showPopup();
}

FieldRangeForm::FieldRangeForm(QWidget* parent, bool japaneseLayout)
    : QWidget(parent), japaneseLayout_(japaneseLayout), name_(new QLabel(this)),
      relation_(new QComboBox(this)), value1_(valueCombo(this, ValueBox1)), and_(new QLabel(this)),
      value2_(valueCombo(this, ValueBox2)), list_(new QListWidget(this)), selection_(new QComboBox(this)),
      add_(new QPushButton(this)), delete_(new QPushButton(this))
{
    makeControl(name_, 201);
    makeControl(relation_, 202);
    makeControl(and_, 205);
    makeControl(list_, 206);
    makeControl(selection_, 207);
    makeControl(add_, 506);
    makeControl(delete_, 507);
    and_->setAlignment(Qt::AlignCenter);
    // The list is sorted, so the add and delete paths look rows up by their text, never by their
    // position.
    list_->setSortingEnabled(true);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The form's own texts are the dialog's, strings under their controls' ids, so that the
    // satellites translate them; the field's name comes from the model.
    name_->setText(QStringLiteral("Field name"));
    and_->setText(qtext(moduleText(205)));
    add_->setText(qtext(moduleText(506)));
    delete_->setText(qtext(moduleText(507)));

    // filling_ is true while the code itself fills or resets a combo, so those index changes do
    // not reach the model.
    connect(relation_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!filling_)
            changeRelation(index);
    });
    connect(selection_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!filling_)
            changeSelection(index);
    });
    // Add is enabled only while the first box holds text; updateButtons recomputes the buttons
    // after each edit or list selection.
    connect(value1_, &QComboBox::editTextChanged, this, [this] { updateButtons(); });
    connect(value1_, &QComboBox::currentIndexChanged, this, [this] { updateButtons(); });
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] { updateButtons(); });
    connect(add_, &QPushButton::clicked, this, [this] { addClicked(); });
    connect(delete_, &QPushButton::clicked, this, [this] { deleteClicked(); });
    value1_->beforePopup = [this] { FillBrowseValues(ValueBox1); };
    value2_->beforePopup = [this] { FillBrowseValues(ValueBox2); };
    // Both the line edit and the box are filtered: key presses arrive at the line edit, while
    // focus changes may come on either one.
    for (BrowseComboBox* box : {value1_, value2_}) {
        box->lineEdit()->installEventFilter(this);
        box->installEventFilter(this);
    }
    list_->installEventFilter(this);
    resize(sizeHint());
}

QSize FieldRangeForm::sizeHint() const
{
    return QSize(485, 180);
}

FRRelationCategory FieldRangeForm::Category() const
{
    // Asks the model for the category of the relation now shown in the combo. A failed call, no
    // current index or no model all give FRCAT_NO.
    FRRelationCategory category = FRCAT_NO;
    const uilib::ModelCallOut<IFieldRangeEditorModel> model(*this, model_);
    if (model && relation_->currentIndex() >= 0 &&
        FAILED(model->GetRelationCategory(SHORT(relation_->currentIndex()), &category)))
        category = FRCAT_NO;
    // If the model was replaced during the call, the answer is also FRCAT_NO; callers check
    // Current() themselves to tell this case apart.
    return model.Current() ? category : FRCAT_NO;
}

// The reads that fill the window: the owner may put a model (another, the same one again after
// dropping it, or none) inside any answer, and its put_Model then fills the window for what it
// left; the read under way stops there.
editorcommands::Stop FieldRangeForm::Reload(IFieldRangeEditorModel* model)
{
    // The model is stored first, because every read below goes through model_.
    model_.Put(model);
    filling_ = true;
    name_->clear();
    relation_->clear();
    selection_->clear();
    value1_->clear();
    value2_->clear();
    // Each browse list is refilled at the next popup of its box.
    browseFilled_[0] = browseFilled_[1] = false;
    // On a stop, filling_ is left as it is: the nested Reload run by the owner's put has already
    // handled it for the model the owner left.
    if (const Stop stopped = readRelations(); stopped != Stop::None)
        return stopped;
    filling_ = false;
    return showAndFill();
}

Stop FieldRangeForm::readRelations()
{
    const uilib::ModelCallOut<IFieldRangeEditorModel> model(*this, model_);
    if (!model)
        return Stop::None;
    CComBSTR name;
    const HRESULT named = model->GetFieldName(&name);
    // If the model was replaced while it gave the field name, the read ends before anything is
    // written.
    if (!model.Current())
        return StopAfter(model);
    if (SUCCEEDED(named))
        name_->setText(qtext(name));
    SHORT count = 0;
    // A failed count leaves 0, so no relations are listed.
    model->GetNumRelations(&count);
    for (SHORT i = 0; model.Current() && i < count; ++i) {
        CComBSTR relation;
        model->GetRelationName(i, &relation);
        if (model.Current())
            relation_->addItem(qtext(relation));
    }
    SHORT current = -1;
    if (model.Current() && SUCCEEDED(model->GetRelation(&current)) && model.Current())
        relation_->setCurrentIndex(current);
    return StopAfter(model);
}

Stop FieldRangeForm::RefreshFieldName()
{
    CComBSTR name;
    const uilib::ModelCallOut<IFieldRangeEditorModel> model(*this, model_);
    if (!model)
        return Stop::None;
    const HRESULT named = model->GetFieldName(&name);
    if (const Stop stopped = StopAfter(model); stopped != Stop::None)
        return stopped;
    if (SUCCEEDED(named))
        name_->setText(qtext(name));
    return Stop::None;
}

Stop FieldRangeForm::showAndFill()
{
    const uilib::ModelCallOut<IFieldRangeEditorModel> model(*this, model_);
    // modelSet records whether a model was there at the start. Category's own call out may replace
    // it, and that ends the fill, unless there was no model to begin with.
    const bool modelSet = bool(model);
    const FRRelationCategory category = Category();
    if (!model.Current() && modelSet)
        return StopAfter(model);
    name_->setVisible(modelSet);
    relation_->setVisible(modelSet);
    // Visibility follows the category. For example, RANGE shows value1_, and_ and value2_;
    // SELECTION shows only the selection combo besides the name and relation; NO shows just the
    // name and relation, and only when a model exists.
    value1_->setVisible(category == FRCAT_SINGLE || category == FRCAT_MULTIPLE || category == FRCAT_RANGE);
    list_->setVisible(category == FRCAT_MULTIPLE);
    add_->setVisible(category == FRCAT_MULTIPLE);
    delete_->setVisible(category == FRCAT_MULTIPLE);
    and_->setVisible(category == FRCAT_RANGE);
    value2_->setVisible(category == FRCAT_RANGE);
    selection_->setVisible(category == FRCAT_SELECTION);

    filling_ = true;
    // The list and the selection combo are rebuilt every time, muted so that no SetSelection call
    // goes back.
    list_->clear();
    selection_->clear();
    if (category == FRCAT_SELECTION) {
        SHORT count = 0;
        model->GetNumSelections(&count);
        for (SHORT i = 0; model.Current() && i < count; ++i) {
            CComBSTR name;
            model->GetSelectionName(i, &name);
            if (model.Current())
                selection_->addItem(qtext(name));
        }
        SHORT current = -1;
        if (model.Current() && SUCCEEDED(model->GetSelection(&current)) && model.Current())
            selection_->setCurrentIndex(current);
    } else if (category == FRCAT_MULTIPLE) {
        // In the multiple category the first box is only an entry field for new values, so it
        // starts empty.
        value1_->setEditText(QString());
        CComPtr<IFREStringCollection> values;
        if (SUCCEEDED(model->GetMultipleValueTexts(&values)) && values && model.Current())
            for (const QString& value : CollectionTexts(model.Guard(), values))
                list_->addItem(value);
    } else if (category == FRCAT_SINGLE || category == FRCAT_RANGE) {
        CComBSTR text;
        model->GetValueText(&text);
        if (model.Current())
            value1_->setEditText(qtext(text));
        if (category == FRCAT_RANGE && model.Current()) {
            CComBSTR upper;
            model->GetValue2Text(&upper);
            if (model.Current())
                value2_->setEditText(qtext(upper));
        }
    }
    // Replaced meanwhile: the owner's put_Model filled the window again.
    if (modelSet && !model.Current())
        return StopAfter(model);
    filling_ = false;
    // The buttons and the geometry depend on the visibility just set, so they come last.
    updateButtons();
    layOut();
    return Stop::None;
}

void FieldRangeForm::updateButtons()
{
    // isVisibleTo is used rather than isVisible, so the list's own hidden state counts even while
    // the form itself is not yet shown.
    delete_->setEnabled(list_->isVisibleTo(this) && !list_->selectedItems().isEmpty());
    add_->setEnabled(!value1_->currentText().isEmpty());
}

void FieldRangeForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void FieldRangeForm::layOut()
{
    // Worked example at W 485: V is 485 - 186 - 21 = 278. In the Western layout the relation sits
    // at x 7 and the values at x 200. In the Japanese layout the values sit at x 7 and the
    // relation at x 292, which ends 7 px before the right edge.
    const int W = width();
    const int H = height();
    const int h201 = name_->sizeHint().height();
    const int w202 = 186;
    const int h202 = relation_->sizeHint().height();
    name_->setGeometry(7, 7, std::max(0, W - 14), h201);
    const int V = std::max(0, W - w202 - 21);
    const bool valuesShown = value1_->isVisibleTo(this) || selection_->isVisibleTo(this);
    // The Japanese order matters only when a value control is shown; with none, the relation stays
    // on the left.
    const bool japanese = japaneseLayout_ && valuesShown;
    const int valueX = japanese ? 7 : w202 + 14;
    const int relationX = japanese ? V + 14 : 7;
    relation_->setGeometry(relationX, h201 + 14, w202, h202);
    if (!valuesShown) {
        update();
        return;
    }
    value1_->setGeometry(valueX, h201 + 14, V, h202);
    selection_->setGeometry(valueX, h201 + 14, V, h202);
    const int y2 = h201 + h202 + 21;
    and_->setGeometry(valueX, y2, V, h201);
    // The list takes the remaining height, ending 7 px above the bottom; it shares y2 with and_,
    // but the two are never shown together.
    list_->setGeometry(valueX, y2, V, std::max(0, H - y2 - 7));
    const QSize addSize = add_->sizeHint();
    const QSize deleteSize = delete_->sizeHint();
    // The buttons go under the relation combo. They are right-aligned to it in the Western layout
    // and left-aligned to it in the Japanese one.
    add_->setGeometry(japanese ? relationX : relationX + w202 - addSize.width(), y2, addSize.width(),
                      addSize.height());
    delete_->setGeometry(japanese ? relationX : relationX + w202 - deleteSize.width(),
                         y2 + addSize.height() + 7, deleteSize.width(), deleteSize.height());
    value2_->setGeometry(valueX, y2 + h201 + 7, V, h202);
    update();
}

void FieldRangeForm::changeRelation(int index)
{
    // The host may release the editor from inside the model's answer: the window then
    // stays until this returns. The model's owner may put a model while it answers: the
    // form then shows what the owner left and the change ends there.
    const uilib::ModelCallOut<IFieldRangeEditorModel> model(*this, model_);
    if (!model)
        return;
    SHORT old = -1;
    // The model's current relation is the baseline: a signal for the index it already has does
    // nothing.
    model->GetRelation(&old);
    if (!model.Current() || index == old)
        return;
    const HRESULT set = model->SetRelation(SHORT(index));
    if (!model.Current())
        return;
    if (FAILED(set)) {
        filling_ = true;
        // A refused relation puts the combo back to the old index, muted so that the revert does
        // not call SetRelation again.
        relation_->setCurrentIndex(old);
        filling_ = false;
        return;
    }
    // Values typed for the old relation are dropped, and both browse lists are marked for refill.
    value1_->setEditText(QString());
    value2_->setEditText(QString());
    browseFilled_[0] = browseFilled_[1] = false;
    FRRelationCategory before = FRCAT_NO, after = FRCAT_NO;
    // ResetValues is called only when the category changes, for example from a SINGLE relation to
    // a RANGE one. Two relations of the same category keep their values.
    model->GetRelationCategory(old, &before);
    if (model.Current())
        model->GetRelationCategory(SHORT(index), &after);
    if (model.Current() && before != after)
        model->ResetValues();
    if (model.Current())
        showAndFill();
}

void FieldRangeForm::changeSelection(int index)
{
    const uilib::ModelCallOut<IFieldRangeEditorModel> model(*this, model_);
    // Only a refused selection needs work: the combo is then put back to whatever the model
    // reports.
    if (!model || SUCCEEDED(model->SetSelection(SHORT(index))) || !model.Current())
        return;
    SHORT current = -1;
    model->GetSelection(&current);
    if (!model.Current())
        return;
    filling_ = true;
    selection_->setCurrentIndex(current);
    filling_ = false;
}

HRESULT FieldRangeForm::refuse(const std::u16string& text, HRESULT hr, bool notify, int line)
{
    // An hr that succeeded, meaning a refusal by message only, becomes E_FAIL, so the caller
    // always sees a failure.
    const HRESULT result = FAILED(hr) ? hr : E_FAIL;
    if (notify) {
        // A stop icon and no caption of the form's own.
        uilib::RunMessageBox(this, qtext(text), forms::msg::Critical, kNoCaption);
        return result;
    }
    // Without notification, the text goes to ReturnError along with the error source and the line.
    return ReturnError(1024, result, text.c_str(), errorSource, line, nullptr);
}

void FieldRangeForm::focusAndSelect(BrowseComboBox* box)
{
    box->setFocus(Qt::OtherFocusReason);
    box->lineEdit()->selectAll();
}

HRESULT FieldRangeForm::AcceptBox(Box box, bool notify, bool refocus)
{
    const uilib::ModelCallOut<IFieldRangeEditorModel> model(*this, model_);
    if (!model)
        return S_OK;
    // A second accept while one is under way, such as a focus-out or Enter arriving while a
    // refusal box runs its loop, answers Busy instead of sending the text twice.
    if (busy_)
        return editorcommands::Answer(fieldRangeEditor, u"Accept", Stop::Busy);
    busy_ = true;
    BrowseComboBox* combo = valueBox(box);
    const bool multiple = box == ValueBox1 && Category() == FRCAT_MULTIPLE;
    if (!model.Current()) {
        // The owner put a model while it told the category: the text was the old one's.
        busy_ = false;
        return editorcommands::Answer(fieldRangeEditor, u"Accept", StopAfter(model));
    }
    const QString text = combo->currentText();
    HRESULT result = S_OK;
    // Empty text, or text already listed, sends nothing to the model. MatchFixedString ignores
    // case, so typing abc when Abc is listed only clears the box.
    if (multiple && (text.isEmpty() || list_->findItems(text, Qt::MatchFixedString).size() > 0)) {
        // Nothing new for the list: the box is just emptied.
        combo->setEditText(QString());
    } else {
        CComBSTR message;
        const CComBSTR value = bstr(text);
        // Box 2 sets the range's upper value. Box 1 adds to the list in the multiple category and
        // sets the single value otherwise.
        HRESULT hr = box == ValueBox2 ? model->SetValue2Text(value, &message)
                     : multiple       ? model->AddMultipleValueText(value, &message)
                                      : model->SetValueText(value, &message);
        if (!model.Current()) {
            // The form shows what its owner put meanwhile; the text was the old model's.
            busy_ = false;
            return editorcommands::Answer(fieldRangeEditor, u"Accept", StopAfter(model));
        }
        // A success with a message is still a refusal. A message of "too long" gives the loaded
        // failure text followed by ": too long".
        if (FAILED(hr) || message.Length() > 0) {
            std::u16string refusal = moduleText(IDS_FAILED_TO_SET_VALUE);
            if (message.Length() > 0)
                refusal += u": " + std::u16string(message.view());
            result = refuse(refusal, hr, notify, __LINE__);
            // The owner may have ended the window while the refusal was up.
            if (model.WindowEnded())
                return result;
            if (refocus)
                focusAndSelect(combo);
        } else if (multiple) {
            // The list is sorted, so the new entry is found again by its exact text in order to
            // select it.
            list_->addItem(text);
            const auto added = list_->findItems(text, Qt::MatchExactly);
            if (!added.isEmpty())
                list_->setCurrentItem(added.first());
            combo->setEditText(QString());
        }
    }
    busy_ = false;
    updateButtons();
    return result;
}

HRESULT FieldRangeForm::AcceptAll(bool notify, bool refocus)
{
    const uilib::ModelCallOut<IFieldRangeEditorModel> model(*this, model_);
    if (!model)
        return S_OK;
    const FRRelationCategory category = Category();
    if (!model.Current()) // put while it told the category: the form shows what the owner left
        return editorcommands::Answer(fieldRangeEditor, u"Accept", StopAfter(model));
    if (category == FRCAT_SINGLE || category == FRCAT_RANGE) {
        // For a range, the upper box is sent only if the lower one was accepted and the model is
        // still the same.
        HRESULT hr = AcceptBox(ValueBox1, notify, refocus);
        if (SUCCEEDED(hr) && category == FRCAT_RANGE && model.Current())
            hr = AcceptBox(ValueBox2, notify, refocus);
        return hr;
    }
    // The multiple category needs at least one listed value; SELECTION and NO need nothing here.
    if (category == FRCAT_MULTIPLE && list_->count() == 0) {
        const HRESULT hr = refuse(moduleText(IDS_MISSING_VALUE), E_FAIL, notify, __LINE__);
        if (refocus && !model.WindowEnded())
            focusAndSelect(value1_);
        return hr;
    }
    return S_OK;
}

void FieldRangeForm::DeleteSelectedValues()
{
    const uilib::ModelCallOut<IFieldRangeEditorModel> model(*this, model_);
    if (!model)
        return;
    // The selected entries, last first, by their texts: the client's code inside a removal
    // may change the list (the user's Delete or Add meanwhile), so each entry is looked up
    // again around its removal, and one that went meanwhile is not removed twice.
    QStringList selected;
    for (int row = list_->count() - 1; row >= 0; --row)
        if (const QListWidgetItem* item = list_->item(row); item && item->isSelected())
            selected.push_back(item->text());
    // The first failure stops the loop. Entries already removed stay removed, and a single message
    // reports the failure.
    bool failed = false;
    for (const QString& text : selected) {
        if (!listEntry(text))
            continue;
        const HRESULT hr = model->RemoveMultipleValueText(bstr(text));
        if (!model.Current())
            return; // the list now shows what the owner put meanwhile
        if (FAILED(hr)) {
            failed = true;
            break;
        }
        if (QListWidgetItem* entry = listEntry(text))
            delete list_->takeItem(list_->row(entry));
    }
    updateButtons();
    if (failed)
        uilib::RunMessageBox(this, qtext(moduleText(IDS_FAILED_TO_DELETE_VALUE)), forms::msg::Ok, kNoCaption);
}

QListWidgetItem* FieldRangeForm::listEntry(const QString& text) const
{
    // Among entries with equal text, a selected one is preferred, so a duplicate the user did not
    // choose stays; otherwise the first match is used.
    const QList<QListWidgetItem*> found = list_->findItems(text, Qt::MatchExactly);
    for (QListWidgetItem* entry : found)
        if (entry->isSelected())
            return entry;
    return found.isEmpty() ? nullptr : found.first();
}

void FieldRangeForm::FillBrowseValues(Box box)
{
    const uilib::ModelCallOut<IFieldRangeEditorModel> model(*this, model_);
    if (!model)
        return;
    // The wait cursor covers the model's calls, which may be slow while the browse values are
    // gathered.
    uilib::CSAWaitCursor wait;
    VARIANT_BOOL stale = VARIANT_FALSE;
    // A stale answer clears the flags of both boxes, so each box asks again once, at its next
    // popup.
    if (SUCCEEDED(model->NeedRefreshBrowseValueTexts(&stale)) && stale)
        browseFilled_[0] = browseFilled_[1] = false;
    bool& filled = browseFilled_[box == ValueBox1 ? 0 : 1];
    if (filled || !model.Current())
        return;
    CComPtr<IFREStringCollection> values;
    if (FAILED(model->GetBrowseValueTexts(&values)) || !values || !model.Current())
        return;
    BrowseComboBox* combo = valueBox(box);
    // Clearing an editable combo also empties its edit text, so the typed text is saved here and
    // put back after the refill.
    const QString kept = combo->currentText();
    // filling_ is restored to its earlier value rather than cleared, since this can run in the
    // middle of a fill.
    const bool wasFilling = filling_;
    filling_ = true;
    combo->clear();
    combo->addItems(CollectionTexts(model.Guard(), values));
    combo->setEditText(kept);
    filling_ = wasFilling;
    filled = true;
}

bool FieldRangeForm::event(QEvent* event)
{
    // A client that runs the event loop in a call out may have it delete the form ended
    // meanwhile: the form stays until the editor's code no longer runs in it.
    if (uilib::CallOut::HoldDeletion(*this, *event))
        return true;
    return uilib::DeliverPostedMessage(event, *this) || QWidget::event(event);
}

intptr_t FieldRangeForm::HandleMessage(UINT message, uintptr_t wParam, intptr_t)
{
    switch (message) {
    case WM_ACCEPT_BOX:
        // Posted accepts always notify and refocus; any wParam other than ValueBox1 means the
        // second box.
        AcceptBox(wParam == ValueBox1 ? ValueBox1 : ValueBox2, true, true);
        break;
    case WM_OPEN_BOX1:
        value1_->showPopup();
        break;
    case WM_OPEN_BOX2:
        value2_->showPopup();
        break;
    default:
        break;
    }
    return 0;
}

void FieldRangeForm::addClicked()
{
    AcceptBox(ValueBox1, true, true);
    // Focus returns to the first box after Add so the user can type the next value, unless the box
    // is disabled.
    if (value1_->isEnabled())
        value1_->setFocus(Qt::OtherFocusReason);
}

void FieldRangeForm::deleteClicked()
{
    DeleteSelectedValues();
    if (list_->isEnabled())
        list_->setFocus(Qt::OtherFocusReason);
}

bool FieldRangeForm::eventFilter(QObject* watched, QEvent* event)
{
    const auto boxOf = [this](QObject* object) -> BrowseComboBox* {
        for (BrowseComboBox* box : {value1_, value2_})
            if (object == box || object == box->lineEdit())
                return box;
        return nullptr;
    };
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Delete in the list removes the selected values, and the key is consumed.
        if (watched == list_ && key->key() == Qt::Key_Delete) {
            DeleteSelectedValues();
            return true;
        }
        BrowseComboBox* box = boxOf(watched);
        // Enter in either value box accepts it with a message on refusal, and the key is consumed
        // so the combo does not handle it too.
        if (box && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            AcceptBox(box == value1_ ? ValueBox1 : ValueBox2, true, true);
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        BrowseComboBox* box = boxOf(watched);
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // A popup of the box's own takes the focus for a moment; that is not leaving.
        if (box && autoAccept_ && model_ && reason != Qt::PopupFocusReason && !box->hasFocus())
            AcceptBox(box == value1_ ? ValueBox1 : ValueBox2, false, false);
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace fieldrange
