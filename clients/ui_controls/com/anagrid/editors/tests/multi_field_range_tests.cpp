// The multi field-range editor hosted as a host hosts it, over a multi model of the tests
// whose items carry field-range models of the tests; the user is scripted on the tab bar.
#include "contract_tables.h"
#include "editors/samples/multi_sample_model.h"
#include "editors_fixture.h"
#include "owner_rounds.h"
#include "stopped_command.h"

#include "com/error_info.h"
#include "forms/testing.h"
#include "uilib/control/control_host.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

using editorsamples::MultiModel;

namespace
{
// Hosts the multi field-range editor at 438 by 218 over a MultiModel of the tests. model_ gives
// the test direct access to the model's entries, the calls it records and its hooks.
class MultiFieldRangeEditor : public HostedEditor<IMultiFieldRangeEditor>
{
  protected:
    MultiFieldRangeEditor()
        : HostedEditor(u"QuarzelReports10.CommonControl.MultiFieldRangeEditor.1", QSize(438, 218))
    {
    }
    // Base teardown runs first, so the editor goes before the model the test still holds.
    void TearDown() override
    {
        HostedEditor::TearDown();
        modelObject_.Release();
    }
    // Each call makes a fresh model and replaces the one attached, so loops over cases start from
    // clean call records; on a failed put the ASSERT returns from this helper only.
    void attach(std::vector<std::u16string> names, bool editable)
    {
        modelObject_ = MultiModel::Make(&model_, std::move(names), editable);
        ASSERT_EQ(editor_->put_Model(modelObject_), S_OK);
    }
    QTabBar* tabs() { return host_->ControlWindow()->findChild<QTabBar*>(QStringLiteral("504")); }
    // Assumes tab bar 504 exists, since tabs() is not checked for null.
    std::vector<QString> labels()
    {
        std::vector<QString> texts;
        for (int i = 0; i < tabs()->count(); ++i)
            texts.push_back(tabs()->tabText(i));
        return texts;
    }
    LONG current()
    {
        // Starts at -2 so a call that writes nothing shows apart from -1, the index for no tab
        // selected.
        LONG index = -2;
        EXPECT_EQ(editor_->get_CurrentTabIndex(&index), S_OK);
        return index;
    }
    // The field-range model the embedded editor shows, or null.
    IUnknown* shownRange()
    {
        // Goes from the embedded editor's IUnknown to IFieldRangeEditor and reads its model as
        // IUnknown, so the result can be compared with rangeOf's identity pointer.
        CComPtr<IUnknown> embedded;
        EXPECT_EQ(editor_->get_FieldRangeEditor(&embedded), S_OK);
        CComPtr<IFieldRangeEditor> editor;
        embedded.QueryInterface(editor);
        CComPtr<IUnknown> model;
        editor->get_Model(&model);
        return model.get();
    }
    IUnknown* rangeOf(size_t item)
    {
        CComPtr<IFieldRangeEditorModel> range;
        model_->entries.at(item).item->GetFieldRangeEditorModel(&range);
        CComPtr<IUnknown> identity;
        // IUnknown taken through QueryInterface is the object's identity, comparable with what
        // get_Model gives.
        range.QueryInterface(identity);
        return identity.get();
    }
    // Runs posted work, such as the removal of an item left empty, which waits until the tab
    // change is over.
    static void runPosted() { QApplication::processEvents(); }

    MultiModel* model_ = nullptr;
    CComPtr<IMultiFREditorModel> modelObject_;
};
} // namespace

TEST_F(MultiFieldRangeEditor, OneTabPerItemAndNewForAnEditableModel)
{
    const struct {
        bool editable;
        std::vector<QString> labels;
    } cases[] = {
        {false, {"Country", "Year"}},
        {true, {"Country", "Year", "New"}},
    };
    // Each case attaches a new model, so the second case starts from a fresh model and selects tab
    // 0 again.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.editable);
        attach({u"Country", u"Year"}, c.editable);
        EXPECT_EQ(labels(), c.labels);
        LONG count = 0;
        EXPECT_EQ(editor_->get_TabCount(&count), S_OK);
        EXPECT_EQ(count, LONG(c.labels.size()));
        EXPECT_EQ(current(), 0);
        EXPECT_EQ(shownRange(), rangeOf(0)) << "the first item's range shows";
        CComPtr<IUnknown> model;
        EXPECT_EQ(editor_->get_Model(&model), S_OK);
        EXPECT_TRUE(model);
    }
}

TEST_F(MultiFieldRangeEditor, TheNewTabMakesAnItemInFrontOfIt)
{
    attach({u"Country", u"Year"}, true);
    // With two items, index 2 is the "New" tab; choosing it calls NewItem once, and the new item,
    // "Range 2", takes index 2 in front of "New" and is selected.
    tabs()->setCurrentIndex(2);
    EXPECT_EQ(model_->calls, std::vector<std::string>{"NewItem"});
    EXPECT_EQ(labels(), (std::vector<QString>{"Country", "Year", "Range 2", "New"}));
    EXPECT_EQ(current(), 2);
    EXPECT_EQ(shownRange(), rangeOf(2));
}

TEST_F(MultiFieldRangeEditor, ATabWhoseRangeIsRefusedCannotBeLeft)
{
    attach({u"Country", u"Year"}, false);
    model_->entries[0].range->refused[u"Atlantis"] = u"No such country.";
    // Combo 203 holds the value of the range shown; typing a refused value there makes leaving the
    // tab fail.
    host_->ControlWindow()
        ->findChild<QComboBox*>(QStringLiteral("203"))
        ->setEditText(QStringLiteral("Atlantis"));
    tabs()->setCurrentIndex(1);
    EXPECT_EQ(current(), 0);
    EXPECT_EQ(tabs()->currentIndex(), 0);
    ASSERT_EQ(boxes_.Shown().size(), 1u) << "the embedded editor reports the refusal itself";
    EXPECT_EQ(boxes_.Shown()[0].prompt, "failed to set value: No such country.");

    // With the refusal cleared, the same change now goes through.
    model_->entries[0].range->refused.clear();
    tabs()->setCurrentIndex(1);
    EXPECT_EQ(current(), 1);
    EXPECT_EQ(shownRange(), rangeOf(1));
}

TEST_F(MultiFieldRangeEditor, AnItemLeftEmptyGoesAfterTheChange)
{
    attach({u"Country", u"Year", u"Month"}, true);
    model_->entries[0].empty = true;
    // Item 0 is empty when the user leaves for Month; the change happens at once, and RemoveItem
    // is posted, so Month ends at index 1 once item 0 has gone.
    tabs()->setCurrentIndex(2);
    EXPECT_EQ(current(), 2) << "the change goes on";
    EXPECT_TRUE(model_->calls.empty()) << "removed only once the change is over";
    runPosted();
    EXPECT_EQ(model_->calls, std::vector<std::string>{"RemoveItem 0"});
    EXPECT_EQ(labels(), (std::vector<QString>{"Year", "Month", "New"}));
    EXPECT_EQ(current(), 1) << "the tab moved to is still selected, one lower";
    EXPECT_EQ(shownRange(), rangeOf(1));
}

// The removal waits for the change to be over; a model the owner attaches before it runs is
// not the one the user left the item in, and loses nothing.
TEST_F(MultiFieldRangeEditor, AModelAttachedBeforeTheRemovalOfAnItemLeftEmptyLosesNothing)
{
    // The removal of item 0 is still posted when another model is attached; after runPosted, the
    // new model has had no call and still shows X, Y and New.
    attach({u"Country", u"Year", u"Month"}, true);
    model_->entries[0].empty = true;
    tabs()->setCurrentIndex(2);
    MultiModel* next = nullptr;
    const CComPtr<IMultiFREditorModel> nextObject = MultiModel::Make(&next, {u"X", u"Y"}, true);
    ASSERT_EQ(editor_->put_Model(nextObject), S_OK);
    runPosted();
    EXPECT_TRUE(next->calls.empty());
    EXPECT_EQ(labels(), (std::vector<QString>{"X", "Y", "New"}));
}

TEST_F(MultiFieldRangeEditor, AcceptRemovesEmptyItemsKeepingOne)
{
    const struct {
        std::vector<bool> empty;
        std::vector<QString> labels;
        std::vector<std::string> calls;
    } cases[] = {
        {{true, true, false}, {"C", "New"}, {"RemoveItem 1", "RemoveItem 0"}},
        {{true, true, true}, {"A", "New"}, {"RemoveItem 2", "RemoveItem 1"}},
        {{false, false, false}, {"A", "B", "C", "New"}, {}},
    };
    for (const auto& c : cases) {
        attach({u"A", u"B", u"C"}, true);
        for (size_t i = 0; i < c.empty.size(); ++i)
            model_->entries[i].empty = c.empty[i];
        EXPECT_EQ(editor_->put_CurrentTabIndex(2), S_OK);
        EXPECT_EQ(editor_->Accept(), S_OK);
        EXPECT_EQ(model_->calls, c.calls);
        EXPECT_EQ(labels(), c.labels);
        // The expected index is the last item's: the label count minus the New tab minus one, e.g.
        // {"C","New"} gives 0.
        EXPECT_EQ(current(), LONG(c.labels.size()) - 2)
            << "the last item is selected when the selected one went";
    }
}

// The owner lets the model go, or attaches another, from inside the model's answer to an
// item made or removed: the tabs then show what the owner left and the work under way stops,
// putting none of the old model's items among them.
TEST_F(MultiFieldRangeEditor, AnOwnerReplacingTheModelWhileItAnswersStopsTheWorkUnderWay)
{
    const struct {
        const char* what;
        std::vector<bool> empty;
        std::function<void()> act;
    } cases[] = {
        {"the new tab chosen", {false, false, false}, [&] { tabs()->setCurrentIndex(3); }},
        {"an item left empty removed after the change",
         {true, false, false},
         [&] {
             tabs()->setCurrentIndex(2);
             runPosted();
         }},
        {"empty items removed at acceptance", {true, true, false}, [&] { editor_->Accept(); }},
    };
    // Each of the three ways of reaching the model runs twice, once attaching another model and
    // once putting none, six runs in all.
    for (const auto& c : cases)
        for (const bool another : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (another ? ", another model attached" : ", the model let go"));
            MultiModel* next = nullptr;
            const CComPtr<IMultiFREditorModel> nextObject = MultiModel::Make(&next, {u"X", u"Y"}, true);
            attach({u"A", u"B", u"C"}, true);
            for (size_t i = 0; i < c.empty.size(); ++i)
                model_->entries[i].empty = c.empty[i];
            bool replaced = false;
            // std::exchange makes the replacement happen on the first call only; later calls leave
            // the model alone.
            model_->duringCall = [&](const std::string&) {
                if (!std::exchange(replaced, true))
                    editor_->put_Model(another ? static_cast<IUnknown*>(nextObject.get()) : nullptr);
            };
            c.act();
            ASSERT_TRUE(replaced);
            runPosted();
            // Exactly one call reached the old model: the one during which the owner replaced it.
            EXPECT_EQ(model_->calls.size(), 1u) << "the old model is asked nothing more";
            EXPECT_TRUE(next->calls.empty());
            if (another) {
                EXPECT_EQ(labels(), (std::vector<QString>{"X", "Y", "New"}));
                CComPtr<IFieldRangeEditorModel> range;
                next->entries[0].item->GetFieldRangeEditorModel(&range);
                CComPtr<IUnknown> first;
                range.QueryInterface(first);
                EXPECT_EQ(shownRange(), first.get());
            } else {
                EXPECT_EQ(labels(), std::vector<QString>{});
                EXPECT_EQ(shownRange(), nullptr);
            }
        }
}

// The host releases the editor, and with it the last reference, from inside the model's
// answer to an item made or removed: editor and window stay until the work under way is
// over, then go.
TEST_F(MultiFieldRangeEditor, AHostReleasingTheEditorWhileTheModelAnswersEndsTheWindowAfterTheWork)
{
    const struct {
        const char* what;
        std::vector<bool> empty;
        std::function<void()> act;
    } cases[] = {
        {"the new tab chosen", {false, false, false}, [&] { tabs()->setCurrentIndex(3); }},
        {"an item left empty removed after the change",
         {true, false, false},
         [&] {
             tabs()->setCurrentIndex(2);
             runPosted();
         }},
        {"empty items removed at acceptance", {true, true, false}, [&] { editor_->Accept(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case rehosts, since the previous case let the control go from inside the model.
        rehost();
        attach({u"A", u"B", u"C"}, true);
        for (size_t i = 0; i < c.empty.size(); ++i)
            model_->entries[i].empty = c.empty[i];
        bool released = false;
        // On the first call only, the editor reference is dropped and the host releases the
        // control, so no reference to the editor remains outside the work under way.
        model_->duringCall = [&](const std::string&) {
            if (!std::exchange(released, true)) {
                editor_.Release();
                host_->ReleaseControl();
            }
        };
        EXPECT_TRUE(windowEndsAfterTheWork(c.act, released));
        // Cleared so the next case's model calls do not release the new editor.
        model_->duringCall = nullptr;
    }
}

// A member whose call out the client answers by putting a model (another, or none) or by
// ending the editor's window stops there and says so, also when the client acts inside a
// read of the embedded editor.
TEST_F(MultiFieldRangeEditor, ACommandItsClientStopsSaysSo)
{
    // The three answers a client gives from inside the call out: attach another model, attach
    // none, or end the window.
    enum class Client { putsAnother, putsNone, endsWindow };
    MultiModel* other = nullptr;
    const CComPtr<IMultiFREditorModel> otherObject = MultiModel::Make(&other, {u"Town"}, false);
    const struct {
        const char16_t* command;
        std::string during; // the call of the model, or the read of the second item's range
        Client client;
        std::function<HRESULT()> run;
        stoppedcommand::Stop why;
    } cases[] = {
        {u"CurrentTabIndex", "GetFieldName", Client::putsNone,
         [&] { return editor_->put_CurrentTabIndex(1); }, stoppedcommand::Stop::ModelPut},
        {u"CurrentTabIndex", "GetFieldName", Client::endsWindow,
         [&] { return editor_->put_CurrentTabIndex(1); }, stoppedcommand::Stop::WindowEnded},
        {u"CurrentTabIndex", "NewItem", Client::putsAnother, [&] { return editor_->put_CurrentTabIndex(2); },
         stoppedcommand::Stop::ModelPut},
        {u"Accept", "RemoveItem", Client::putsNone, [&] { return editor_->Accept(); },
         stoppedcommand::Stop::ModelPut},
        {u"Accept", "RemoveItem", Client::endsWindow, [&] { return editor_->Accept(); },
         stoppedcommand::Stop::WindowEnded},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromStdU16String(c.command).toStdString() + " in " + c.during);
        // An endsWindow case leaves no control window, so the next case rehosts and shows the host
        // first.
        if (!host_->ControlWindow()) {
            rehost();
            host_->show();
        }
        attach({u"Country", u"Year"}, true);
        // Item 0 empty makes Accept call RemoveItem. With two editable items, index 2 is the New
        // tab (NewItem), and index 1 shows the second item's range, which it reads during the
        // change.
        model_->entries[0].empty = true;
        bool acted = false;
        // Fires once, on the first model call or range read starting with c.during, and whichever
        // hook meets it first acts.
        const auto act = [&](std::string_view call) {
            if (acted || !call.starts_with(c.during))
                return;
            acted = true;
            if (c.client == Client::endsWindow)
                host_->ReleaseControl();
            else
                editor_->put_Model(c.client == Client::putsAnother ? otherObject.get() : nullptr);
        };
        model_->duringCall = [&](const std::string& call) { act(call); };
        model_->entries[1].range->duringRead = [&](const char* read) { act(read); };
        const HRESULT hr = c.run();
        // Hooks are cleared before the checks so later calls in this case and the next attach run
        // without the client acting.
        model_->duringCall = nullptr;
        for (const auto& entry : model_->entries)
            entry.range->duringRead = nullptr;
        ASSERT_TRUE(acted);
        EXPECT_TRUE(stoppedcommand::StoppedBecause(
            hr, c.command, c.why, u"QuarzelReports10.CommonControl.MultiFieldRangeEditor.1"));
        // Runs what the stopped command left posted before the next case attaches its model.
        runPosted();
    }
}

TEST_F(MultiFieldRangeEditor, SelectingOutsideTheTabsShowsNoRange)
{
    attach({u"A", u"B", u"C"}, false);
    // Index 7 is past the three tabs: S_OK, with no tab selected (-1) and no range shown.
    EXPECT_EQ(editor_->put_CurrentTabIndex(7), S_OK);
    EXPECT_EQ(current(), -1);
    EXPECT_EQ(shownRange(), nullptr);
    EXPECT_EQ(editor_->put_CurrentTabIndex(1), S_OK);
    EXPECT_EQ(shownRange(), rangeOf(1));
}

TEST_F(MultiFieldRangeEditor, AModelThatCannotNameItsItemsIsNotKept)
{
    modelObject_ = MultiModel::Make(&model_, {u"A", u"B", u"C"}, true);
    // Reading the second item's name fails, so the whole put fails with E_UNEXPECTED and error
    // info, and the editor keeps no model and no tabs.
    model_->nameFailsAt = 1;
    EXPECT_EQ(editor_->put_Model(modelObject_), E_UNEXPECTED);
    CComPtr<IErrorInfo> info;
    EXPECT_EQ(GetErrorInfo(0, &info), S_OK) << "with error information";
    CComPtr<IUnknown> model;
    EXPECT_EQ(editor_->get_Model(&model), S_OK);
    EXPECT_FALSE(model);
    LONG count = -1;
    EXPECT_EQ(editor_->get_TabCount(&count), S_OK);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(shownRange(), nullptr);
}

TEST(MultiFieldRangeContract, TablesHaveTheContractsIdsInOrder)
{
    using namespace com::dispatch;
    using namespace multifieldrange;
    const struct {
        const InterfaceTable& table;
        IID iid;
        std::vector<std::pair<std::u16string, DISPID>> members;
    } cases[] = {
        {multiFieldRangeEditorTable,
         com::Guid("{19313433-A24E-11D3-909D-00A0C9E71419}"),
         {{u"Window", -515},
          {u"Model", 1},
          {u"Model", 1},
          {u"FieldRangeEditor", 2},
          {u"TabCount", 3},
          {u"CurrentTabIndex", 4},
          {u"CurrentTabIndex", 4},
          {u"Accept", 10}}},
        {multiModelTable,
         com::Guid("{C9E5F632-A2D7-11D3-909D-00A0C9E71419}"),
         {{u"GetNumItems", 0}, {u"GetItem", 1}, {u"GetItemName", 2}}},
        {multiItemTable,
         com::Guid("{0F1A7A12-A2D8-11D3-909D-00A0C9E71419}"),
         {{u"GetName", 0}, {u"GetFieldRangeEditorModel", 1}}},
        {editableMultiModelTable,
         com::Guid("{F6736F02-A2E2-11D3-909D-00A0C9E71419}"),
         {{u"GetNumItems", 0},
          {u"GetItem", 1},
          {u"GetItemName", 2},
          {u"IsItemEmpty", 1000},
          {u"NewItem", 1001},
          {u"RemoveItem", 1002}}},
    };
    for (const auto& c : cases)
        ExpectContract(c.table, c.iid, c.members);
}

// Seeded rounds of an owner acting inside the model (owner_rounds.h), here also choosing a
// tab by index and by the user's click, and accepting.
TEST_F(MultiFieldRangeEditor, EveryCommandHoldsWhateverTheOwnerDoesInsideTheModel)
{
    attach({u"Town", u"Road", u"Number"}, true);
    MultiModel* other = nullptr;
    const CComPtr<IMultiFREditorModel> otherObject = MultiModel::Make(&other, {u"Price"}, true);
    // The rounds get the rehost callback so a round that ended the window can start over on a new
    // host.
    OwnerRounds<IMultiFieldRangeEditor> rounds(editor_, host_, [this] { rehost(); });
    const auto clickTab = [&] {
        QWidget* window = rounds.Window();
        if (QTabBar* bar = window ? window->findChild<QTabBar*>(QStringLiteral("504")) : nullptr;
            bar && bar->count() > 0)
            bar->setCurrentIndex(rounds.Pick(bar->count()));
    };
    // What the user does meanwhile: a click on a tab, keys typed into the range shown.
    rounds.SetUserInput([&] {
        QWidget* window = rounds.Window();
        QTabBar* bar = window ? window->findChild<QTabBar*>(QStringLiteral("504")) : nullptr;
        if (!bar || bar->count() == 0)
            return;
        // The click lands on the centre of a tab chosen by Pick, posted as a press followed by a
        // release.
        const QPoint on = bar->tabRect(rounds.Pick(bar->count())).center();
        clientfuzz::PostMouse(bar, QEvent::MouseButtonPress, on, Qt::LeftButton);
        clientfuzz::PostButtonReleased(bar, on);
        if (auto* value = window->findChild<QComboBox*>(QStringLiteral("203")); value && value->lineEdit())
            clientfuzz::PostKey(value->lineEdit(), rounds.Pick(2) ? Qt::Key_Return : Qt::Key_A);
    });
    rounds.SetActions(11, {rounds.PutModel(modelObject_, otherObject),
                           [&] { editor_->put_CurrentTabIndex(rounds.Pick(5) - 1); }, rounds.RunEventLoop(),
                           [&] { editor_->Accept(); }, rounds.ShowOrHide(), rounds.Deactivate(),
                           rounds.LetGo(), clickTab, rounds.DeleteForm(), rounds.ShowBox()});
    // Both models carry the hooks, so the owner keeps acting after another model has been attached
    // by a round.
    for (MultiModel* m : {model_, other}) {
        m->duringCall = [&](const std::string&) { rounds.Act(); };
        m->duringRead = [&](const char*) { rounds.Act(); };
    }
    rounds.Run({{"put_Model", [&] { editor_->put_Model(modelObject_); }},
                {"a tab chosen", [&] { editor_->put_CurrentTabIndex(2); }},
                {"Accept", [&] { editor_->Accept(); }}},
               20, [&](unsigned) {
                   // Between rounds the model is refilled to at least three items and attached
                   // afresh, since rounds may have removed items or left another model.
                   while (model_->entries.size() < 3)
                       model_->add(u"Range");
                   ASSERT_EQ(editor_->put_Model(nullptr), S_OK);
                   ASSERT_EQ(editor_->put_Model(modelObject_), S_OK);
               });
    for (MultiModel* m : {model_, other}) {
        m->duringCall = nullptr;
        m->duringRead = nullptr;
    }
    // editor_ may already be null when a round let the editor go.
    if (editor_)
        editor_->put_Model(nullptr);
}
