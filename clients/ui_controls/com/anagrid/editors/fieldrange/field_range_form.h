// The window of the field-range editor (dialog 103): the field's name, the relation, and
// the value controls the relation's category asks for. The form shows the model's state,
// hands every change to the model and shows the model's refusals; it owns no range data.
// Strings 200 to 202 are the module's, so that satellites translate them.
#pragma once

#include "field_range_contract.h"

#include "editors/commandstop/command_stop.h"

#include "uilib/control/call_out.h"
#include "uilib/message_window.h"

#include "com/ptr.h"

#include <QComboBox>
#include <QWidget>

#include <functional>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace fieldrange
{

// The editor as its stopped commands name it.
inline constexpr editorcommands::Control fieldRangeEditor{
    IFieldRangeEditor::iid, u"QuarzelReports10.CommonControl.FieldRangeEditor.1"};

// A value box whose drop-down list is filled just before it opens.
class BrowseComboBox : public QComboBox
{
  public:
    explicit BrowseComboBox(QWidget* parent) : QComboBox(parent) {}
    std::function<void()> beforePopup;
    void showPopup() override;
};

class FieldRangeForm : public QWidget, public uilib::MessageWindow
{
  public:
    enum Box { ValueBox1 = 203, ValueBox2 = 204 };
    // Messages a host may post to the form: accept a value box (wParam the box's id; box 2
    // for any other), or fill a value box's drop-down list and open it.
    static constexpr UINT WM_ACCEPT_BOX = 0x0400 + 1;
    static constexpr UINT WM_OPEN_BOX1 = 0x0400 + 3;
    static constexpr UINT WM_OPEN_BOX2 = 0x0400 + 4;

    // `japaneseLayout` puts the relation to the right of the values.
    FieldRangeForm(QWidget* parent, bool japaneseLayout);

    // Shows `model` (or nothing): name, relations, then the value controls. What stopped the
    // reads: the client's put of a model (whose own put shows what it left) or the window's
    // end inside one.
    editorcommands::Stop Reload(IFieldRangeEditorModel* model);
    // Asks the model for the field's name again; what stopped it, as Reload.
    editorcommands::Stop RefreshFieldName();
    void SetAutoAccept(bool on) { autoAccept_ = on; }

    // Hands a value box's text to the model. A refusal is shown in a message box with
    // `notify`, else it is the thread's error information and the result; with `refocus`
    // the refused box takes the focus with its text selected. Nothing happens while another
    // acceptance runs, and the answer is the busy editor's; a client that put a model or
    // ended the window while the model answered stopped the acceptance, and it says so.
    HRESULT AcceptBox(Box box, bool notify, bool refocus);
    // Every value the relation needs, as the host's final check (Accept).
    HRESULT AcceptAll(bool notify, bool refocus);
    // Removes the selected values from the model, last first; stops at the first refusal.
    void DeleteSelectedValues();
    // Fills a value box's drop-down list with the model's browse values once, until the
    // model says they are stale.
    void FillBrowseValues(Box box);

    // The category of the relation shown; FRCAT_NO without a model.
    FRRelationCategory Category() const;

    // The dialog's controls, by their ids.
    QLabel* fieldName() const { return name_; }
    QComboBox* relationBox() const { return relation_; }
    BrowseComboBox* valueBox(Box box) const { return box == ValueBox1 ? value1_ : value2_; }
    QLabel* andLabel() const { return and_; }
    QListWidget* valueList() const { return list_; }
    QComboBox* selectionBox() const { return selection_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* deleteButton() const { return delete_; }

    QSize sizeHint() const override;
    intptr_t HandleMessage(UINT message, uintptr_t wParam, intptr_t lParam) override;

  protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    editorcommands::Stop showAndFill();
    // Name and relations of the model; what stopped the reads.
    editorcommands::Stop readRelations();
    void layOut();
    void updateButtons();
    void changeRelation(int index);
    void changeSelection(int index);
    void addClicked();
    void deleteClicked();
    // A refusal's text shown or kept as error information; returns the failure.
    HRESULT refuse(const std::u16string& text, HRESULT hr, bool notify, int line);
    void focusAndSelect(BrowseComboBox* box);
    // The value list's entry of the text, a selected one first; null when the list has none.
    QListWidgetItem* listEntry(const QString& text) const;

    uilib::HeldModel<IFieldRangeEditorModel> model_;
    bool japaneseLayout_;
    bool autoAccept_ = false;
    bool busy_ = false;
    bool browseFilled_[2] = {false, false};
    // Set while the form itself changes a list, so its own change is not taken as the
    // user's.
    bool filling_ = false;

    QLabel* name_;
    QComboBox* relation_;
    BrowseComboBox* value1_;
    QLabel* and_;
    BrowseComboBox* value2_;
    QListWidget* list_;
    QComboBox* selection_;
    QPushButton* add_;
    QPushButton* delete_;
};

} // namespace fieldrange
