// The field-range editor hosted as a host hosts it, showing and writing back a model of
// the tests; the user is scripted on the editor's window and its message boxes.
#include "contract_tables.h"
#include "editors/samples/field_range_sample_model.h"
#include "editors_fixture.h"
#include "owner_rounds.h"
#include "stopped_command.h"

#include "editors/fieldrange/field_range_contract.h"

#include "com/error_info.h"
#include "forms/testing.h"
#include "uilib/control/control_host.h"
#include "uilib/message_window.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

using editorsamples::RangeModel;
using editorsamples::Relation;

namespace
{
// Hosts the field-range editor in a 485 by 180 host and pairs it with a scriptable sample model.
// The tests set the sample's fields first, then attach, because the editor fills its window from
// the model when it is attached.
class FieldRangeEditor : public HostedEditor<IFieldRangeEditor>
{
  protected:
    // The same class identifier hosts the control and is handed to stoppedcommand::StoppedBecause,
    // so both refer to the class under test.
    static constexpr const char16_t* progId = u"QuarzelReports10.CommonControl.FieldRangeEditor.1";
    // HostedEditor resizes the host to this size before it creates the control, so the editor's
    // layout is worked out within 485 by 180.
    FieldRangeEditor() : HostedEditor(progId, QSize(485, 180)) {}
    void SetUp() override
    {
        // The host and editor are created before the model, and nothing is attached yet; each test
        // scripts model_ and then calls attach().
        HostedEditor::SetUp();
        // Make returns the model's COM object and, through its argument, the sample it wraps. The
        // tests script the sample's fields directly, and its calls list records in order what the
        // editor asked of it.
        modelObject_ = RangeModel::Make(&model_);
    }
    void TearDown() override
    {
        // The host and editor go first, so the editor drops its hold on the model while the
        // fixture still holds its own; modelObject_ is released last.
        HostedEditor::TearDown();
        modelObject_.Release();
    }
    // Attaching makes the editor read the model and show its controls. Putting the model already
    // held does nothing, so tests first put null when they want a fresh read.
    void attach() { ASSERT_EQ(editor_->put_Model(modelObject_), S_OK); }
    template <class W> W* control(int id)
    {
        // Controls are found by object name, which is their numeric id in decimal; for example, id
        // 202 is looked up as "202".
        auto* found = host_->ControlWindow()->findChild<W*>(QString::number(id));
        // A missing control fails the test with its id, but null is still returned to the caller.
        EXPECT_NE(found, nullptr) << id;
        return found;
    }
    // Combo boxes used below: 202 holds relations, 203 the value, 204 the second value and 207 the
    // named choices.
    QComboBox* box(int id) { return control<QComboBox>(id); }
    // The ids of the controls shown, in dialog order.
    std::vector<int> shown()
    {
        std::vector<int> ids;
        // The ids are listed in dialog order, so 205 (the AND label) comes before 204 (the upper
        // value), matching the expected lists in the category test.
        for (int id : {201, 202, 203, 205, 204, 206, 207, 506, 507})
            if (control<QWidget>(id)->isVisibleTo(host_->ControlWindow()))
                ids.push_back(id);
        return ids;
    }
    static void press(QWidget* target, int key)
    {
        // Only a key press is sent, with no release; the editor acts on the press.
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        // sendEvent delivers the key synchronously, so the editor's reaction, and any model calls
        // it makes, have finished before press returns.
        QApplication::sendEvent(target, &down);
    }
    static std::u16string errorText()
    {
        // Reads the error info the editor's last failed call left on this thread. GetErrorInfo
        // hands it over and clears it, so each call sees only the latest failure.
        CComPtr<IErrorInfo> info;
        CComBSTR text;
        if (GetErrorInfo(0, &info) == S_OK && info)
            info->GetDescription(&text);
        // With no error info, the result is an empty string.
        return std::u16string(text.view());
    }

    // Set by RangeModel::Make in SetUp; it stays valid while modelObject_ holds the model.
    RangeModel* model_ = nullptr;
    CComPtr<IFieldRangeEditorModel> modelObject_;
};
} // namespace

// Each relation category shows its own set of controls. For example, a range shows the value
// (203), the AND label (205) and the upper value (204).
TEST_F(FieldRangeEditor, TheRelationsCategoryChoosesTheControlsShown)
{
    const struct {
        FRRelationCategory category;
        std::vector<int> shown;
    } cases[] = {
        {FRCAT_NO, {201, 202}},
        {FRCAT_SINGLE, {201, 202, 203}},
        {FRCAT_MULTIPLE, {201, 202, 203, 206, 506, 507}},
        {FRCAT_RANGE, {201, 202, 203, 205, 204}},
        {FRCAT_SELECTION, {201, 202, 207}},
    };
    // Before any model is attached, none of the nine controls is visible.
    EXPECT_EQ(shown(), std::vector<int>{}) << "without a model nothing shows";
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.category));
        // Putting null first makes the next attach a real change, so the editor reads the new
        // relation list again.
        ASSERT_EQ(editor_->put_Model(nullptr), S_OK);
        // One relation of the case's category makes the current relation decide which controls
        // show.
        model_->relations = {{u"first", c.category}};
        attach();
        EXPECT_EQ(shown(), c.shown);
        // The field label comes from the sample, whose field name these tests leave unset.
        EXPECT_EQ(control<QLabel>(201)->text(), "Country");
    }
}

TEST_F(FieldRangeEditor, ARangeShowsBothValuesAndARefusedUpperValueKeepsTheFocus)
{
    model_->relations = {{u"between", FRCAT_RANGE}, {u"equal to", FRCAT_SINGLE}};
    // The lower value is 10 and the upper is 5. Only "5" is refused, with a reason, so acceptance
    // fails at the upper value.
    model_->value = u"10";
    model_->value2 = u"5";
    model_->refused[u"5"] = u"The upper value is below the lower one.";
    attach();
    // Both relations are listed, and "between" is current because the sample's relation index is
    // left at its start.
    EXPECT_EQ(box(202)->count(), 2);
    EXPECT_EQ(box(202)->currentText(), "between");
    EXPECT_EQ(box(203)->currentText(), "10");
    EXPECT_EQ(control<QLabel>(205)->text(), "AND");
    EXPECT_EQ(box(204)->currentText(), "5");
    // Geometry checks: lower value, AND and upper value are stacked top to bottom, and all sit to
    // the right of the relation box.
    const QRect lower = box(203)->geometry(), andLabel = control<QLabel>(205)->geometry(),
                upper = box(204)->geometry();
    EXPECT_LT(lower.bottom(), andLabel.top()) << "box 1, AND, box 2 from the top";
    EXPECT_LT(andLabel.bottom(), upper.top());
    EXPECT_GT(lower.left(), box(202)->geometry().right()) << "values right of the relation";

    // The host must be the active window for focus checks to mean anything after the refusal.
    QApplication::setActiveWindow(host_.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(host_.get()));
    // The first argument asks for a message box. Acceptance fails with E_FAIL after the model
    // refuses the upper value.
    EXPECT_EQ(editor_->Accept(VARIANT_TRUE, VARIANT_TRUE), E_FAIL);
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    // The prompt is "failed to set value: " followed by the model's reason.
    EXPECT_EQ(boxes_.Shown()[0].prompt, "failed to set value: The upper value is below the lower one.");
    EXPECT_EQ(boxes_.Shown()[0].style, forms::msg::Critical);
    EXPECT_EQ(boxes_.Shown()[0].title, " ") << "no caption: an empty title would show the program's name";
    // The lower value is set before the upper one. The upper value is tried, and refused, only
    // after the lower one has gone through.
    EXPECT_EQ(model_->calls, (std::vector<std::string>{"SetValueText 10", "SetValue2Text 5"}));
    // Focus goes back to the refused box, either on the combo or on its line edit, with its text
    // selected so the user can retype it.
    EXPECT_TRUE(box(204)->hasFocus() || QApplication::focusWidget() == box(204)->lineEdit());
    EXPECT_EQ(box(204)->lineEdit()->selectedText(), "5");

    model_->calls.clear();
    // Refusing "10" with an empty reason gives the bare "failed to set value" below, without a
    // colon or reason.
    model_->refused[u"10"] = u"";
    EXPECT_EQ(editor_->Accept(VARIANT_FALSE, VARIANT_FALSE), E_FAIL) << "a failure code refuses too";
    EXPECT_EQ(errorText(), u"failed to set value");
    // Once the lower value is refused, the upper value is never sent.
    EXPECT_EQ(model_->calls, std::vector<std::string>{"SetValueText 10"})
        << "the upper value waits for the lower";
}

TEST_F(FieldRangeEditor, SeveralValuesAreAddedDeletedAndCheckedAtAccept)
{
    model_->relations = {{u"one of", FRCAT_MULTIPLE}};
    attach();
    // With no values listed, acceptance fails, and the failure text says a value is missing.
    EXPECT_EQ(editor_->Accept(VARIANT_FALSE, VARIANT_FALSE), E_FAIL);
    EXPECT_EQ(errorText(), u"failed to set value: Missing value.");
    // Without the first flag, the failure is only reported through the error info.
    EXPECT_TRUE(boxes_.Shown().empty()) << "without notify nothing shows";
    EXPECT_EQ(editor_->Accept(VARIANT_TRUE, VARIANT_FALSE), E_FAIL);
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    EXPECT_EQ(boxes_.Shown()[0].prompt, "failed to set value: Missing value.");

    // Values for the list are typed into the value box's line edit, and Return adds them.
    QLineEdit* typed = box(203)->lineEdit();
    for (const char* value : {"Italy", "France"}) {
        typed->setText(value);
        // The add button (506) is enabled only while the value box holds text.
        EXPECT_TRUE(control<QPushButton>(506)->isEnabled());
        press(typed, Qt::Key_Return);
    }
    EXPECT_EQ(model_->calls,
              (std::vector<std::string>{"AddMultipleValueText Italy", "AddMultipleValueText France"}));
    // The list (206) shows each value the model accepted.
    EXPECT_EQ(control<QListWidget>(206)->count(), 2);
    EXPECT_EQ(typed->text(), "") << "an added value leaves the box";
    EXPECT_FALSE(control<QPushButton>(506)->isEnabled());

    // "ITALY" matches "Italy" when case is ignored, so it is cleared from the box without calling
    // the model.
    typed->setText("ITALY");
    press(typed, Qt::Key_Return);
    EXPECT_EQ(typed->text(), "") << "a value the list holds in other letters is just dropped";
    EXPECT_EQ(model_->calls.size(), 2u);
    // Now that the list holds values, acceptance succeeds.
    EXPECT_EQ(editor_->Accept(VARIANT_FALSE, VARIANT_FALSE), S_OK);

    // The sample refuses to remove France, with no reason text.
    model_->notRemovable = u"France";
    control<QListWidget>(206)->selectAll();
    EXPECT_TRUE(control<QPushButton>(507)->isEnabled());
    // Clearing the box record means only the message box from the deletion is counted.
    boxes_.Clear();
    control<QPushButton>(507)->click();
    // The list is sorted, so its rows are France, then Italy. Removal works from the bottom row
    // up: Italy is removed first and France last, and France is refused.
    EXPECT_EQ(model_->calls.back(), "RemoveMultipleValueText France") << "last first; Italy sorts last";
    EXPECT_EQ(control<QListWidget>(206)->count(), 1) << "the refused value stays";
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    // A refusal with no reason shows only the prefix.
    EXPECT_EQ(boxes_.Shown()[0].prompt, "failed to delete value");
}

TEST_F(FieldRangeEditor, ChangingTheRelationResetsValuesOnlyAcrossCategories)
{
    // Each case moves the relation box from index 0 (equal to, single) to the index in `to` and
    // lists the model calls expected.
    const struct {
        int to;
        std::vector<std::string> calls;
        const char* why;
    } cases[] = {
        {1, {"SetRelation 1"}, "single to single"},
        {2, {"SetRelation 2", "ResetValues"}, "single to range"},
        {0, {}, "the same relation"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Putting null and then reattaching restores relation 0 and value 7 before each case.
        ASSERT_EQ(editor_->put_Model(nullptr), S_OK);
        model_->relations = {
            {u"equal to", FRCAT_SINGLE}, {u"not equal to", FRCAT_SINGLE}, {u"between", FRCAT_RANGE}};
        model_->relation = 0;
        model_->value = u"7";
        attach();
        // Clearing the calls drops those made by attaching, so only the relation change's calls
        // remain.
        model_->calls.clear();
        // Changing the index runs the editor's handler synchronously. Index 0 again is no change,
        // so the model gets no call at all.
        box(202)->setCurrentIndex(c.to);
        EXPECT_EQ(model_->calls, c.calls);
        // After a change, the value box is filled again from the model's value.
        if (!c.calls.empty())
            EXPECT_EQ(box(203)->currentText(), "7") << "filled again from the model";
    }
    // The sample now refuses SetRelation, and the box returns to the model's relation, index 0.
    model_->refuseRelation = true;
    model_->calls.clear();
    box(202)->setCurrentIndex(2);
    EXPECT_EQ(box(202)->currentIndex(), 0) << "a refused relation puts the box back";
}

TEST_F(FieldRangeEditor, NamedChoicesGoToTheModel)
{
    model_->relations = {{u"in", FRCAT_SELECTION}};
    model_->selections = {u"Europe", u"Asia"};
    // The sample's current choice is index 1, "Asia", which the box shows once attached.
    model_->selection = 1;
    attach();
    EXPECT_EQ(box(207)->currentText(), "Asia");
    box(207)->setCurrentIndex(0);
    // Choosing in the box writes the index straight to the model.
    EXPECT_EQ(model_->selection, 0);
    model_->refuseSelection = true;
    box(207)->setCurrentIndex(1);
    // When the model refuses the choice, the box shows the model's choice again.
    EXPECT_EQ(box(207)->currentIndex(), 0) << "back on the model's choice";
}

TEST_F(FieldRangeEditor, FocusLeavingAValueAcceptsItOnlyWhenAsked)
{
    model_->relations = {{u"equal to", FRCAT_SINGLE}};
    attach();
    QLineEdit* typed = box(203)->lineEdit();
    // The loop runs first with auto-accept off, typing "off", and then with it on, typing "on".
    for (const VARIANT_BOOL autoAccept : {VARIANT_FALSE, VARIANT_TRUE}) {
        EXPECT_EQ(editor_->put_AutoAcceptWhenFocusChange(autoAccept), S_OK);
        typed->setText(autoAccept ? "on" : "off");
        // A focus-out event sent directly to the line edit; no real change of focus is needed.
        QFocusEvent left(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(typed, &left);
    }
    // Only the text typed while auto-accept was on reaches the model.
    EXPECT_EQ(model_->calls, std::vector<std::string>{"SetValueText on"});
    VARIANT_BOOL on = VARIANT_FALSE;
    EXPECT_EQ(editor_->get_AutoAcceptWhenFocusChange(&on), S_OK);
    // The getter returns the value last put.
    EXPECT_EQ(on, VARIANT_TRUE);
}

TEST_F(FieldRangeEditor, PostedMessagesAcceptAValueOrOpenItsList)
{
    model_->relations = {{u"between", FRCAT_RANGE}};
    // One browse value, so the list opened by the last message holds one item.
    model_->browse = {u"2001"};
    attach();
    box(203)->setEditText(QStringLiteral("1999"));
    box(204)->setEditText(QStringLiteral("1990"));
    // The upper value "1990" is refused, so the second message produces a message box.
    model_->refused[u"1990"] = u"Below the lower end.";
    QWidget* window = host_->ControlWindow();
    // Three messages are queued in order. Once the queue runs, they produce, in order, the lower
    // value set, the upper value set and a browse fetch for box 204.
    for (const auto& [wParam, posted] :
         {std::pair{203u, 0x401u}, std::pair{0u, 0x401u}, std::pair{0u, 0x404u}})
        EXPECT_TRUE(uilib::PostWindowMessage(window, posted, wParam, 0));
    // PostWindowMessage only queues the messages; they run during processEvents.
    EXPECT_TRUE(model_->calls.empty()) << "nothing before the queue runs";
    QApplication::processEvents();
    // Closes the drop-down list that the last message opened, so it does not stay open into the
    // next test.
    box(204)->hidePopup();
    EXPECT_EQ(model_->calls,
              (std::vector<std::string>{"SetValueText 1999", "SetValue2Text 1990", "GetBrowseValueTexts"}));
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    EXPECT_EQ(boxes_.Shown()[0].prompt, "failed to set value: Below the lower end.");
    // Box 204 now holds the one browse value fetched.
    EXPECT_EQ(box(204)->count(), 1);
}

TEST_F(FieldRangeEditor, BrowseValuesAreFetchedOnceUntilTheModelCallsThemStale)
{
    model_->relations = {{u"equal to", FRCAT_SINGLE}};
    model_->browse = {u"Austria", u"Belgium"};
    model_->value = u"Bel";
    attach();
    // Opening the drop-down list fetches the browse values the first time.
    box(203)->showPopup();
    box(203)->hidePopup();
    EXPECT_EQ(box(203)->count(), 2);
    // Filling the list keeps the text already in the edit field.
    EXPECT_EQ(box(203)->currentText(), "Bel") << "the typed text stays";
    // Box 204 keeps its own list, so opening it fetches once more even though it shares the model.
    box(204)->showPopup();
    box(204)->hidePopup();
    // Opening 203 again uses its kept list, and the model is not asked.
    box(203)->showPopup();
    box(203)->hidePopup();
    EXPECT_EQ(model_->calls, (std::vector<std::string>{"GetBrowseValueTexts", "GetBrowseValueTexts"}))
        << "once per box";
    // The sample now reports its browse values stale, so the next opening fetches again and
    // replaces the items.
    model_->browseStale = true;
    model_->browse = {u"Chile"};
    box(203)->showPopup();
    box(203)->hidePopup();
    EXPECT_EQ(box(203)->itemText(0), "Chile");
}

TEST_F(FieldRangeEditor, AttachingAModel)
{
    model_->relations = {{u"equal to", FRCAT_SINGLE}};
    attach();
    CComPtr<IUnknown> current;
    EXPECT_EQ(editor_->get_Model(&current), S_OK);
    // get_Model returns a non-null interface while a model is attached.
    EXPECT_TRUE(current);
    EXPECT_EQ(editor_->put_Model(modelObject_), S_OK);
    // Putting the model already held asks nothing of it.
    EXPECT_TRUE(model_->calls.empty()) << "the same model again changes nothing";

    CComPtr<IUnknown> notAModel;
    // The editor's own IUnknown is not a model, so it tests a put of an object without the model
    // interface.
    editor_.QueryInterface(notAModel);
    EXPECT_EQ(editor_->put_Model(notAModel), E_NOINTERFACE);
    // The current model gets Cleanup before the new object is queried, and the query then fails.
    EXPECT_EQ(model_->calls, std::vector<std::string>{"Cleanup"}) << "told before the query";
    current.Release();
    EXPECT_EQ(editor_->get_Model(&current), S_OK);
    // Even after that failed put, get_Model still returns a non-null model.
    EXPECT_TRUE(current) << "the old model stays";

    model_->calls.clear();
    // Ending the control's window makes the editor release the model with a Cleanup.
    host_->ReleaseControl();
    EXPECT_EQ(model_->calls, std::vector<std::string>{"Cleanup"}) << "the window's end lets the model go";
}

// The model's owner lets the model go, or attaches another, from inside the model's answer
// to what the user did: the form then shows what the owner left, and the work under way
// stops there, handing neither model anything more.
TEST_F(FieldRangeEditor, AnOwnerReplacingTheModelWhileItAnswersStopsTheWorkUnderWay)
{
    // One user action per case, together with the prefix of the model call inside which the owner
    // replaces the model.
    struct Case {
        const char* what;
        std::vector<Relation> relations;
        std::string during; // the call the owner acts in
        std::function<void()> act;
    };
    const Case cases[] = {
        {"a relation of another category chosen",
         {{u"equal to", FRCAT_SINGLE}, {u"between", FRCAT_RANGE}},
         "SetRelation",
         [&] { box(202)->setCurrentIndex(1); }},
        {"a named choice refused",
         {{u"in", FRCAT_SELECTION}},
         "SetSelection",
         [&] { box(207)->setCurrentIndex(1); }},
        {"the selected values deleted",
         {{u"one of", FRCAT_MULTIPLE}},
         "RemoveMultipleValueText",
         [&] {
             control<QListWidget>(206)->selectAll();
             control<QPushButton>(507)->click();
         }},
        {"a value added to the list",
         {{u"one of", FRCAT_MULTIPLE}},
         "AddMultipleValueText",
         [&] {
             box(203)->lineEdit()->setText("Spain");
             press(box(203)->lineEdit(), Qt::Key_Return);
         }},
        {"a range accepted by the host",
         {{u"between", FRCAT_RANGE}},
         "SetValueText",
         [&] { editor_->Accept(VARIANT_FALSE, VARIANT_FALSE); }},
    };
    // Each case runs twice: once with the model let go, once with another model attached.
    for (const Case& c : cases)
        for (const bool another : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (another ? ", another model attached" : ", the model let go"));
            // A fresh second model whose field name and single multiple-values relation differ
            // from model_, so the form shows which model it reflects.
            RangeModel* next = nullptr;
            const CComPtr<IFieldRangeEditorModel> nextObject = RangeModel::Make(&next);
            next->fieldName = u"Town";
            next->relations = {{u"one of", FRCAT_MULTIPLE}};
            // Detaching first makes the attach below a real change.
            ASSERT_EQ(editor_->put_Model(nullptr), S_OK);
            model_->relations = c.relations;
            model_->relation = 0;
            model_->selections = {u"Europe", u"Asia"};
            model_->selection = 0;
            // Needed for the named-choice case: the model refuses, so SetSelection is the call
            // that the owner acts in.
            model_->refuseSelection = true;
            model_->values = {u"Italy", u"France"};
            model_->value = u"1";
            model_->value2 = u"2";
            attach();
            // Only calls made by the action count from here on.
            model_->calls.clear();
            bool replaced = false;
            // Fires once, on the first call whose text starts with the case's prefix. Call texts
            // carry their argument, as in "SetValueText 1", so a prefix match is used.
            model_->duringCall = [&](const std::string& call) {
                if (replaced || !call.starts_with(c.during))
                    return;
                replaced = true;
                editor_->put_Model(another ? static_cast<IUnknown*>(nextObject.get()) : nullptr);
            };
            c.act();
            // The hook captures locals of this iteration, so it is cleared before they go.
            model_->duringCall = nullptr;
            ASSERT_TRUE(replaced);
            ASSERT_FALSE(model_->calls.empty());
            // The first recorded call is the one the owner acted in.
            EXPECT_TRUE(model_->calls.front().starts_with(c.during));
            // After the call that the owner acted in, the only call the old model gets is Cleanup
            // from being replaced.
            EXPECT_EQ(std::vector<std::string>(model_->calls.begin() + 1, model_->calls.end()),
                      std::vector<std::string>{"Cleanup"})
                << "nothing after the owner let it go";
            // The new model records no call of the interrupted work.
            EXPECT_TRUE(next->calls.empty()) << "the model attached meanwhile gets nothing of the old one's";
            if (another) {
                EXPECT_EQ(control<QLabel>(201)->text(), "Town");
                EXPECT_EQ(control<QListWidget>(206)->count(), 0) << "the list shows the new model's values";
            } else {
                // With the model let go, the window shows no controls.
                EXPECT_EQ(shown(), std::vector<int>{});
            }
        }
}

// A member whose call out the client answers by putting a model (another, or none), ending
// the editor's window or calling the same command again stops there and says so.
TEST_F(FieldRangeEditor, ACommandItsClientStopsSaysSo)
{
    // What the client does when the watched call or read happens.
    enum class Client { putsAnother, putsNone, endsWindow, acceptsAgain };
    RangeModel* other = nullptr;
    // The model put by the putsAnother client. Its own hooks are not set, so it never acts.
    const CComPtr<IFieldRangeEditorModel> otherObject = RangeModel::Make(&other);
    const struct {
        const char16_t* command;
        std::string during; // the call or read of the model the client acts in
        Client client;
        std::function<HRESULT()> run;
        // For acceptsAgain, this reason applies to the inner Accept; for the others, it applies to
        // the command run.
        stoppedcommand::Stop why; // of the command's answer, or of the client's own call
    } cases[] = {
        {u"Model", "Cleanup", Client::endsWindow, [&] { return editor_->put_Model(otherObject); },
         stoppedcommand::Stop::WindowEnded},
        {u"Accept", "GetRelationCategory", Client::endsWindow,
         [&] { return editor_->Accept(VARIANT_FALSE, VARIANT_FALSE); }, stoppedcommand::Stop::WindowEnded},
        {u"Accept", "SetValueText", Client::putsAnother,
         [&] { return editor_->Accept(VARIANT_FALSE, VARIANT_FALSE); }, stoppedcommand::Stop::ModelPut},
        {u"Accept", "SetValueText", Client::acceptsAgain,
         [&] { return editor_->Accept(VARIANT_FALSE, VARIANT_FALSE); }, stoppedcommand::Stop::Busy},
        {u"RefreshFieldName", "GetFieldName", Client::putsNone, [&] { return editor_->RefreshFieldName(); },
         stoppedcommand::Stop::ModelPut},
        {u"RefreshFieldName", "GetFieldName", Client::endsWindow, [&] { return editor_->RefreshFieldName(); },
         stoppedcommand::Stop::WindowEnded},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromStdU16String(c.command).toStdString() + " in " + c.during);
        // An endsWindow case leaves no window, so the editor is created again and shown before the
        // next case.
        if (!host_->ControlWindow()) {
            rehost();
            host_->show();
        }
        ASSERT_EQ(editor_->put_Model(nullptr), S_OK);
        model_->relations = {{u"equal to", FRCAT_SINGLE}};
        model_->relation = 0;
        model_->value = u"1";
        attach();
        bool acted = false;
        HRESULT again = S_OK;
        // Acts once, on the first call or read whose name starts with `during`.
        const auto act = [&](std::string_view call) {
            if (acted || !call.starts_with(c.during))
                return;
            acted = true;
            switch (c.client) {
            case Client::endsWindow:
                host_->ReleaseControl();
                break;
            case Client::acceptsAgain:
                again = editor_->Accept(VARIANT_FALSE, VARIANT_FALSE);
                break;
            default:
                editor_->put_Model(c.client == Client::putsAnother ? otherObject.get() : nullptr);
            }
        };
        // Both hooks lead to act, because `during` names a call in some cases and a read in
        // others.
        model_->duringCall = [&](const std::string& call) { act(call); };
        model_->duringRead = [&](const char* read) { act(read); };
        const HRESULT hr = c.run();
        model_->duringCall = nullptr;
        model_->duringRead = nullptr;
        ASSERT_TRUE(acted);
        // For a nested Accept, the outer acceptance finishes with S_OK, and only the inner one
        // reports the stop.
        if (c.client == Client::acceptsAgain) {
            EXPECT_EQ(hr, S_OK) << "the acceptance under way goes on";
            EXPECT_TRUE(stoppedcommand::StoppedBecause(again, c.command, c.why, progId));
        } else {
            EXPECT_TRUE(stoppedcommand::StoppedBecause(hr, c.command, c.why, progId));
        }
        // Lets posted work, such as the deletion of an ended window, finish before the next case
        // starts.
        QApplication::processEvents();
    }
}

// The user's own input arrives while the model answers a removal of the selected values (the
// owner runs the event loop there): the list changes under the deletion, which goes on over
// what is left and never removes an entry twice or another than its own.
TEST_F(FieldRangeEditor, TheListChangedInsideARemovalKeepsWhatTheModelHolds)
{
    const struct {
        const char* what;
        std::function<void()> input;
    } cases[] = {
        {"the selected values deleted again", [&] { press(control<QListWidget>(206), Qt::Key_Delete); }},
        {"a value added in front",
         [&] {
             box(203)->lineEdit()->setText("Andorra");
             press(box(203)->lineEdit(), Qt::Key_Return);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(editor_->put_Model(nullptr), S_OK);
        model_->relations = {{u"one of", FRCAT_MULTIPLE}};
        // Three values, sorted in the list as France, Italy, Spain.
        model_->values = {u"Italy", u"France", u"Spain"};
        attach();
        bool input = false;
        // During the first removal, the input is delivered from within the model's answer, so the
        // list changes while the deletion is under way.
        model_->duringCall = [&](const std::string& call) {
            if (input || !call.starts_with("RemoveMultipleValueText"))
                return;
            input = true;
            c.input();
        };
        control<QListWidget>(206)->selectAll();
        control<QPushButton>(507)->click();
        model_->duringCall = nullptr;
        ASSERT_TRUE(input);
        // The model's values, sorted, must equal the rows of the list. A removal run twice, or run
        // on a shifted row, would leave the two different.
        std::vector<std::u16string> held = model_->values, listed;
        for (int row = 0; row < control<QListWidget>(206)->count(); ++row)
            listed.push_back(control<QListWidget>(206)->item(row)->text().toStdU16String());
        std::sort(held.begin(), held.end());
        EXPECT_EQ(listed, held) << "the list shows the model's values";
        // With no refusal scripted, any message box means a removal was refused.
        EXPECT_TRUE(boxes_.Shown().empty()) << "nothing was refused";
    }
}

// The host releases the editor, and with it the last reference, from inside the model's
// answer to what the user did: editor and window stay until the work under way is over,
// the model is let go and asked nothing more.
TEST_F(FieldRangeEditor, AHostReleasingTheEditorWhileTheModelAnswersEndsTheWindowAfterTheWork)
{
    const struct {
        const char* what;
        std::vector<Relation> relations;
        std::string during;
        std::function<void()> act;
    } cases[] = {
        {"a relation of another category chosen",
         {{u"equal to", FRCAT_SINGLE}, {u"between", FRCAT_RANGE}},
         "SetRelation",
         [&] { box(202)->setCurrentIndex(1); }},
        {"a named choice refused",
         {{u"in", FRCAT_SELECTION}},
         "SetSelection",
         [&] { box(207)->setCurrentIndex(1); }},
        {"the selected values deleted",
         {{u"one of", FRCAT_MULTIPLE}},
         "RemoveMultipleValueText",
         [&] {
             control<QListWidget>(206)->selectAll();
             control<QPushButton>(507)->click();
         }},
        {"a value added to the list",
         {{u"one of", FRCAT_MULTIPLE}},
         "AddMultipleValueText",
         [&] {
             box(203)->lineEdit()->setText("Spain");
             press(box(203)->lineEdit(), Qt::Key_Return);
         }},
        {"a range accepted by the host",
         {{u"between", FRCAT_RANGE}},
         "SetValue",
         [&] { editor_->Accept(VARIANT_FALSE, VARIANT_FALSE); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The last case released both references, so a new editor is created for each case; the
        // host itself is kept.
        rehost();
        model_->relations = c.relations;
        model_->relation = 0;
        model_->selections = {u"Europe", u"Asia"};
        model_->selection = 0;
        model_->refuseSelection = true;
        model_->values = {u"Italy", u"France"};
        model_->value = u"1";
        model_->value2 = u"2";
        attach();
        model_->calls.clear();
        bool released = false;
        // Drops the fixture's reference first and then the host's, so the editor loses its last
        // reference inside the model's call.
        model_->duringCall = [&](const std::string& call) {
            if (!released && call.starts_with(c.during)) {
                released = true;
                editor_.Release();
                host_->ReleaseControl();
            }
        };
        // Runs the action and checks that the window outlives the work, hidden, until deferred
        // deletions are delivered.
        EXPECT_TRUE(windowEndsAfterTheWork(c.act, released));
        model_->duringCall = nullptr;
        ASSERT_FALSE(model_->calls.empty());
        // Apart from the call it was released in, the model gets only Cleanup.
        EXPECT_EQ(std::vector<std::string>(model_->calls.begin() + 1, model_->calls.end()),
                  std::vector<std::string>{"Cleanup"})
            << "nothing after the release";
    }
}

TEST(FieldRangeContract, TablesHaveTheContractsIdsInOrder)
{
    using namespace com::dispatch;
    using namespace fieldrange;
    // For each interface table, its IID and its members' names with their dispatch ids in table
    // order. The properties Model and AutoAcceptWhenFocusChange appear twice, as a getter and a
    // setter.
    const struct {
        const InterfaceTable& table;
        IID iid;
        std::vector<std::pair<std::u16string, DISPID>> members;
    } cases[] = {
        {fieldRangeEditorTable,
         com::Guid("{59724DF5-76D2-11D3-9074-00A0C9E71419}"),
         {{u"Window", -515},
          {u"Model", 1},
          {u"Model", 1},
          {u"AutoAcceptWhenFocusChange", 2},
          {u"AutoAcceptWhenFocusChange", 2},
          {u"Accept", 10},
          {u"RefreshFieldName", 100}}},
        {fieldRangeEditorModelTable,
         com::Guid("{59724DF7-76D2-11D3-9074-00A0C9E71419}"),
         {{u"GetFieldName", 1001},
          {u"GetNumRelations", 1002},
          {u"GetRelationCategory", 1003},
          {u"GetRelationName", 1004},
          {u"GetRelation", 1005},
          {u"SetRelation", 1006},
          {u"GetBrowseValueTexts", 1007},
          {u"GetNumSelections", 1008},
          {u"GetSelectionName", 1009},
          {u"GetSelection", 1010},
          {u"SetSelection", 1011},
          {u"GetValueText", 1012},
          {u"SetValueText", 1013},
          {u"GetValue2Text", 1014},
          {u"SetValue2Text", 1015},
          {u"GetMultipleValueTexts", 1016},
          {u"AddMultipleValueText", 1017},
          {u"RemoveMultipleValueText", 1018},
          {u"ResetValues", 1019},
          {u"NeedRefreshBrowseValueTexts", 1020},
          {u"Cleanup", 1021}}},
        {stringCollectionTable,
         com::Guid("{B838F5D2-7712-11D3-9075-00A0C9E71419}"),
         {{u"Count", 10001}, {u"Item", 0}, {u"_NewEnum", -4}}},
    };
    for (const auto& c : cases)
        ExpectContract(c.table, c.iid, c.members);
    // The category constants must keep the values 0 through 4, in this order.
    const LONG categories[] = {FRCAT_NO, FRCAT_SINGLE, FRCAT_MULTIPLE, FRCAT_RANGE, FRCAT_SELECTION};
    EXPECT_EQ(std::vector<LONG>(std::begin(categories), std::end(categories)),
              (std::vector<LONG>{0, 1, 2, 3, 4}));
}

// The owner drops the model, or attaches another, inside any read that fills the window:
// the fill stops there and the window shows what the owner left, never a mix of both.
TEST_F(FieldRangeEditor, AnOwnerReplacingTheModelInsideAReadShowsWhatItLeft)
{
    const struct {
        const char* read;
        // GetNumSelections and GetSelectionName are read only for a named-choice relation, so
        // those cases start on index 1.
        SHORT relation; // 0 a single value, 1 named choices
    } cases[] = {
        {"GetFieldName", 0},        {"GetNumRelations", 0}, {"GetRelationName", 0},  {"GetRelation", 0},
        {"GetRelationCategory", 0}, {"GetValueText", 0},    {"GetNumSelections", 1}, {"GetSelectionName", 1},
    };
    for (const auto& c : cases)
        for (const bool another : {false, true}) {
            SCOPED_TRACE(std::string(c.read) + (another ? ", another model attached" : ", the model let go"));
            RangeModel* next = nullptr;
            const CComPtr<IFieldRangeEditorModel> nextObject = RangeModel::Make(&next);
            next->fieldName = u"Town";
            next->relations = {{u"one of", FRCAT_MULTIPLE}};
            ASSERT_EQ(editor_->put_Model(nullptr), S_OK);
            model_->relations = {
                {u"equal to", FRCAT_SINGLE}, {u"in", FRCAT_SELECTION}, {u"between", FRCAT_RANGE}};
            model_->relation = c.relation;
            model_->selections = {u"Europe", u"Asia"};
            bool replaced = false;
            // Matches the read's name exactly, once, and replaces the model inside it.
            model_->duringRead = [&](const char* read) {
                if (replaced || std::string_view(read) != c.read)
                    return;
                replaced = true;
                editor_->put_Model(another ? static_cast<IUnknown*>(nextObject.get()) : nullptr);
            };
            // The put that started the fill reports that it was stopped by the owner's put.
            EXPECT_TRUE(stoppedcommand::StoppedBecause(editor_->put_Model(modelObject_), u"Model",
                                                       stoppedcommand::Stop::ModelPut, progId));
            model_->duringRead = nullptr;
            ASSERT_TRUE(replaced);
            if (another) {
                EXPECT_EQ(control<QLabel>(201)->text(), "Town");
                // The relation box holds only the new model's one relation; none of the old
                // model's three remain.
                ASSERT_EQ(box(202)->count(), 1) << "the new model's relations only";
                EXPECT_EQ(box(202)->itemText(0), "one of");
                // No named choices were left over from the old model.
                EXPECT_EQ(box(207)->count(), 0);
            } else {
                EXPECT_EQ(shown(), std::vector<int>{});
            }
        }
}

// Seeded rounds of an owner acting inside the model (owner_rounds.h), here also choosing a
// relation, typing a value and removing the listed values.
TEST_F(FieldRangeEditor, EveryCommandHoldsWhateverTheOwnerDoesInsideTheModel)
{
    RangeModel* other = nullptr;
    const CComPtr<IFieldRangeEditorModel> otherObject = RangeModel::Make(&other);
    // The callback lets the rounds create the editor again after an action that releases it or
    // deletes the form.
    OwnerRounds<IFieldRangeEditor> rounds(editor_, host_, [this] { rehost(); });
    const auto chooseRelation = [&] {
        // Each action looks the window up again, because an earlier action may have ended it.
        if (QWidget* window = rounds.Window())
            if (auto* relation = window->findChild<QComboBox*>(QStringLiteral("202"));
                relation && relation->count())
                relation->setCurrentIndex(rounds.Pick(relation->count()));
    };
    const auto typeValue = [&] {
        if (QWidget* window = rounds.Window())
            if (auto* value = window->findChild<QComboBox*>(QStringLiteral("203"));
                value && value->lineEdit()) {
                value->lineEdit()->setText(QStringLiteral("Spain"));
                press(value->lineEdit(), Qt::Key_Return);
            }
    };
    const auto removeListed = [&] {
        if (QWidget* window = rounds.Window())
            if (auto* list = window->findChild<QListWidget*>(QStringLiteral("206"))) {
                list->selectAll();
                if (auto* remove = window->findChild<QPushButton*>(QStringLiteral("507")))
                    remove->click();
            }
    };
    // What the user does meanwhile: keys typed into a value box, the list's Delete, a value
    // box's drop-down button pressed and let go.
    rounds.SetUserInput([&] {
        QWidget* window = rounds.Window();
        if (!window)
            return;
        // Keys go to the value box or the upper-value box, whichever Pick chooses.
        if (auto* value = window->findChild<QComboBox*>(QString::fromLatin1(rounds.Pick(2) ? "203" : "204"));
            value && value->lineEdit())
            clientfuzz::PostKey(value->lineEdit(), std::array{Qt::Key_Return, Qt::Key_B,
                                                              Qt::Key_Backspace}[size_t(rounds.Pick(3))]);
        // Input is posted rather than sent, so it arrives only when an event loop runs inside the
        // model.
        if (auto* list = window->findChild<QListWidget*>(QStringLiteral("206")); list && rounds.Pick(2))
            clientfuzz::PostKey(list, Qt::Key_Delete);
        if (auto* box = window->findChild<QComboBox*>(QStringLiteral("203"))) {
            clientfuzz::PostMouse(box, QEvent::MouseButtonPress, box->rect().center(), Qt::LeftButton);
            clientfuzz::PostButtonReleased(box, box->rect().center());
        }
    });
    rounds.SetActions(12, {rounds.PutModel(modelObject_, otherObject),
                           [&] { editor_->Accept(VARIANT_FALSE, VARIANT_FALSE); }, rounds.RunEventLoop(),
                           chooseRelation, typeValue, rounds.ShowOrHide(), rounds.Deactivate(),
                           rounds.LetGo(), removeListed, rounds.DeleteForm(), rounds.ShowBox(),
                           [&] { editor_->Accept(VARIANT_TRUE, VARIANT_TRUE); }});
    // Both models get the same four relations, choices and values, and every call and read they
    // receive runs a round action.
    for (RangeModel* m : {model_, other}) {
        m->relations = {{u"equal to", FRCAT_SINGLE},
                        {u"in", FRCAT_SELECTION},
                        {u"between", FRCAT_RANGE},
                        {u"one of", FRCAT_MULTIPLE}};
        m->selections = {u"Europe", u"Asia"};
        m->values = {u"Italy", u"France"};
        m->duringCall = [&](const std::string&) { rounds.Act(); };
        m->duringRead = [&](const char*) { rounds.Act(); };
    }
    // The model put is another than the one each round starts with: putting the model held
    // again asks nothing of it.
    rounds.Run({{"put_Model", [&] { editor_->put_Model(otherObject); }},
                {"a relation chosen",
                 [&] {
                     // Alternates between index 3 (one of) and index 1 (in), so each choice is a
                     // change of relation and of category.
                     if (host_->ControlWindow())
                         if (auto* relation =
                                 host_->ControlWindow()->findChild<QComboBox*>(QStringLiteral("202")))
                             relation->setCurrentIndex(relation->currentIndex() == 3 ? 1 : 3);
                 }},
                {"Accept", [&] { editor_->Accept(VARIANT_FALSE, VARIANT_FALSE); }}},
               20, [&](unsigned seed) {
                   // The seed picks the starting relation; for example, seed 6 gives index 2,
                   // "between".
                   model_->relation = SHORT(seed % 4);
                   // Putting null and then the model starts each round on model_. Putting model_
                   // without the null first would ask nothing of it.
                   ASSERT_EQ(editor_->put_Model(nullptr), S_OK);
                   ASSERT_EQ(editor_->put_Model(modelObject_), S_OK);
               });
    // The hooks are cleared so that the teardown's Cleanup calls do not run round actions.
    for (RangeModel* m : {model_, other}) {
        m->duringCall = nullptr;
        m->duringRead = nullptr;
    }
    // A round may have released the editor; if one remains, its model is let go before teardown.
    if (editor_)
        editor_->put_Model(nullptr);
}
