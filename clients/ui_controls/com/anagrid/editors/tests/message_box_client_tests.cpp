// The editors' message boxes run the event loop, and with it the owner's code: while the box
// that tells a refusal is up, the owner closes the host (the editor's window deleted with it),
// lets the editor go, drops the model or runs the event loop once more. The command that
// showed the box ends over what is left; under the address sanitizer any touch of what went
// ends the test.
#include "editors/samples/field_range_sample_model.h"
#include "editors/samples/item_edit_sample_model.h"
#include "editors_fixture.h"

#include "editors/fieldrange/field_range_contract.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace
{
using editorsamples::ItemsModel;
using editorsamples::RangeModel;

// What the owner does while the box is up, carried out by Run: closeHost releases the test's
// reference and destroys the host, releaseEditor asks the host to let the control go, dropModel
// puts a null model, and runEventLoop processes pending events.
enum class Act { closeHost, releaseEditor, dropModel, runEventLoop };

// What the user or the host does that ends in a refusal the editor shows in a box.
enum class Trigger { rangeReturnInBox, rangeAcceptCall, rangeDeleteButton, itemsRemoveCall, itemsCtrlV };

// One trigger paired with one act; Cases() builds every pairing, 5 triggers times 4 acts.
struct Case {
    Trigger trigger;
    Act act;
};

// True for the three range triggers, which host the field-range editor; the two items triggers
// host the item editor.
bool IsRange(Trigger trigger)
{
    return trigger == Trigger::rangeReturnInBox || trigger == Trigger::rangeAcceptCall ||
           trigger == Trigger::rangeDeleteButton;
}

// Fixture for the 20 cases of the message-box tests: it hosts one editor per test and keeps the
// host, the editor and the model in its own fields, so that the act run from inside the box can
// take any of them away while the command is still on the stack.
class BoxUpWhileOwnerActs : public AnagridEditors, public ::testing::WithParamInterface<Case>
{
  protected:
    // Releases the editor reference before resetting the host. It then flushes deferred deletes
    // while model_ is still held, so widgets that the host's destruction scheduled with
    // deleteLater are destroyed before the model goes.
    void TearDown() override
    {
        editor_.Release();
        host_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        model_.Release();
        AnagridEditors::TearDown();
    }
    // ASSERT_* in a void helper only returns from the helper, so on failure the test goes on with
    // editor_ unset and fails at its next use of Editor or Find.
    void Host(const char16_t* progId, QSize size)
    {
        host_ = std::make_unique<uilib::ControlHost>();
        host_->resize(size);
        ASSERT_EQ(host_->CreateControl(progId), S_OK);
        host_->show();
        editor_ = host_->Control<IUnknown>();
        ASSERT_TRUE(editor_);
    }
    // Yields null once editor_ has been released (closeHost, releaseEditor) or when the editor
    // lacks I. This lets dropModel try both interfaces and reach only the editor that answers.
    template <class I> CComPtr<I> Editor() const
    {
        CComPtr<I> editor;
        if (editor_)
            editor_->QueryInterface(I::iid, reinterpret_cast<void**>(editor.out()));
        return editor;
    }
    // Finds a child by its decimal id as object name, e.g. 204 gives "204"; null once host_ has
    // been reset.
    template <class W> W* Find(int id) const
    {
        return host_ ? host_->ControlWindow()->findChild<W*>(QString::number(id)) : nullptr;
    }
    void Run(Act act)
    {
        switch (act) {
        case Act::closeHost:
            editor_.Release();
            host_.reset();
            break;
        case Act::releaseEditor:
            editor_.Release();
            host_->ReleaseControl();
            break;
        case Act::dropModel:
            if (const auto range = Editor<IFieldRangeEditor>())
                range->put_Model(nullptr);
            if (const auto items = Editor<IItemEdit>())
                items->put_Model(nullptr);
            break;
        case Act::runEventLoop:
            QApplication::processEvents();
            break;
        }
    }
    // Sends only a key press, synchronously, with no release, so the handler, and any box it
    // shows, runs inside this call.
    static void Press(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent down(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(target, &down);
    }

    std::unique_ptr<uilib::ControlHost> host_;
    // Reset by Run for closeHost and releaseEditor, so Editor() yields null afterwards.
    CComPtr<IUnknown> editor_;
    // Kept apart from the editor so the test still holds the model after dropModel, until TearDown
    // lets it go after the host.
    CComPtr<IUnknown> model_;
};

TEST_P(BoxUpWhileOwnerActs, TheCommandEndsOverWhatIsLeft)
{
    const Case c = GetParam();
    // The act is registered before the trigger runs; WhileNextShown runs it while the first box is
    // up, inside the command that showed it.
    forms::testing::ScriptedMessageBoxes boxes;
    RangeModel* range = nullptr;
    ItemsModel* items = nullptr;
    if (IsRange(c.trigger)) {
        Host(u"QuarzelReports10.CommonControl.FieldRangeEditor.1", QSize(485, 180));
        CComPtr<IFieldRangeEditorModel> made = RangeModel::Make(&range);
        // The delete-button case needs a list of values, so it uses a multiple relation; the
        // others use a range relation, "between".
        const bool several = c.trigger == Trigger::rangeDeleteButton;
        range->relations = {several ? editorsamples::Relation{u"one of", FRCAT_MULTIPLE}
                                    : editorsamples::Relation{u"between", FRCAT_RANGE}};
        // Lower value 10 and upper value 5, with "5" refused, so accepting the range makes the
        // model refuse it with the message given.
        range->value = u"10";
        range->value2 = u"5";
        range->refused[u"5"] = u"The upper value is below the lower one.";
        range->values = {u"Italy", u"France"};
        // France cannot be removed, so deleting both selected values, Italy and France, is
        // refused.
        range->notRemovable = u"France";
        model_ = made.get();
        ASSERT_EQ(Editor<IFieldRangeEditor>()->put_Model(made), S_OK);
    } else {
        Host(u"QuarzelReports10.CommonControl.ItemEdit.1", QSize(300, 60));
        CComPtr<IItemEditModel> made = ItemsModel::Make(&items, {u"A", u"B", u"C"});
        // Both the remove and the paste are refused with E_ACCESSDENIED, which the item editor
        // reports in a box.
        items->removeResult = E_ACCESSDENIED;
        items->pasteResult = E_ACCESSDENIED;
        model_ = made.get();
        ASSERT_EQ(Editor<IItemEdit>()->put_Model(made), S_OK);
    }
    // Lets the editor finish showing the model before the host is made the active window for the
    // keys and clicks that follow.
    QApplication::processEvents();
    QApplication::setActiveWindow(host_.get());
    boxes.WhileNextShown([&] { Run(c.act); });

    switch (c.trigger) {
    case Trigger::rangeReturnInBox:
        Press(Find<QComboBox>(204)->lineEdit(), Qt::Key_Return);
        break;
    case Trigger::rangeAcceptCall: {
        // The host holds the editor while it calls it, as any caller does.
        const auto calling = Editor<IFieldRangeEditor>();
        // E_FAIL is the refused accept, returned after the act has run inside the box.
        EXPECT_EQ(calling->Accept(VARIANT_TRUE, VARIANT_TRUE), E_FAIL);
        break;
    }
    case Trigger::rangeDeleteButton:
        // Selects every value in list 206, then clicks button 507.
        Find<QListWidget>(206)->selectAll();
        Find<QPushButton>(507)->click();
        break;
    case Trigger::itemsRemoveCall: {
        auto* field = host_->ControlWindow()->findChild<QTextEdit*>(QStringLiteral("20482"));
        field->selectAll();
        const auto calling = Editor<IItemEdit>();
        // The command itself returns S_OK; the model's refusal reaches the user only through the
        // box.
        ASSERT_EQ(calling->RemoveSelectedItems(), S_OK);
        break;
    }
    case Trigger::itemsCtrlV:
        QTest::keyClick(host_->ControlWindow()->findChild<QTextEdit*>(QStringLiteral("20482")), Qt::Key_V,
                        Qt::ControlModifier);
        break;
    }
    // Two rounds of events and a flush of deferred deletes, so whatever the act or the ending
    // command scheduled runs before the checks, under the sanitizer.
    QApplication::processEvents();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(boxes.Shown().size(), 1u) << "one box, and nothing more once the owner acted";
    // False here means the registered act ran, so the owner's action took place during the box.
    EXPECT_FALSE(boxes.WaitingToAct()) << "the owner was not reached";
}

// Trigger-major order, e.g. the first four cases are rangeReturnInBox with each act.
std::vector<Case> Cases()
{
    std::vector<Case> cases;
    for (Trigger trigger : {Trigger::rangeReturnInBox, Trigger::rangeAcceptCall, Trigger::rangeDeleteButton,
                            Trigger::itemsRemoveCall, Trigger::itemsCtrlV})
        for (Act act : {Act::closeHost, Act::releaseEditor, Act::dropModel, Act::runEventLoop})
            cases.push_back({trigger, act});
    return cases;
}

// Both arrays are indexed by the enum's value and must follow the enum's order; e.g.
// {rangeAcceptCall, dropModel} is named "RangeAcceptCallDropModel".
std::string CaseName(const ::testing::TestParamInfo<Case>& info)
{
    static const char* const triggers[] = {"RangeReturnInBox", "RangeAcceptCall", "RangeDeleteButton",
                                           "ItemsRemoveCall", "ItemsCtrlV"};
    static const char* const acts[] = {"CloseHost", "ReleaseEditor", "DropModel", "RunEventLoop"};
    return std::string(triggers[int(info.param.trigger)]) + acts[int(info.param.act)];
}

INSTANTIATE_TEST_SUITE_P(Owners, BoxUpWhileOwnerActs, ::testing::ValuesIn(Cases()), CaseName);

} // namespace
