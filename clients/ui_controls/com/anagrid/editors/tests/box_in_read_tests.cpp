// The model's owner shows a box of its own, or runs the event loop, inside a read that fills
// an editor, and meanwhile lets the editor go or deletes the form it stands on: the read ends
// over what is left, nothing freed is touched, and a put whose reads stopped says so.
#include "editors/samples/field_range_sample_model.h"
#include "editors/samples/item_edit_sample_model.h"
#include "editors/samples/multi_sample_model.h"
#include "editors_fixture.h"
#include "stopped_command.h"
#include "tests/client_fuzz.h"

#include "com/tests/hostile_client.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <string>

namespace loop_in_read
{
using editorsamples::ItemsModel;
using editorsamples::MultiModel;

// Where the host's act runs: inside a modal box's loop, or in a posted event that processEvents
// delivers during the read.
enum class Loop { box, eventLoop };
// letsGo releases the control from a live host, while deletesForm destroys the host itself.
enum class Host { letsGo, deletesForm };

struct ReadCase {
    // Compared with the name that duringRead receives; only the first read with this name acts.
    const char* read;
    Loop loop;
    Host host;
};

// Builds the gtest parameter name; for example, {"GetItem", box, letsGo} gives
// "GetItemInABoxHostLetsGo".
std::string Name(const ReadCase& c)
{
    return std::string(c.read) + (c.loop == Loop::box ? "InABox" : "InTheEventLoop") +
           (c.host == Host::letsGo ? "HostLetsGo" : "FormDeleted");
}

// What the owner does inside the read: in a box, the host's act runs inside the box's loop;
// in the event loop, it runs in an event that loop delivers.
template <class Fixture> void OwnerActs(Fixture& test, const ReadCase& c)
{
    const auto hostActs = [&test, c] {
        // The fixture's own editor reference is dropped before the host acts, so what the host
        // does is what ends the editor.
        test.editor_.Release();
        if (c.host == Host::letsGo)
            test.host_->ReleaseControl();
        else
            test.host_.reset();
    };
    if (c.loop == Loop::box) {
        clientfuzz::ShowBox(true, hostActs);
    } else {
        // A zero-delay timer only posts the act; processEvents then delivers it while the read is
        // still running.
        QTimer::singleShot(0, hostActs);
        QApplication::processEvents();
    }
}

class ItemEditorRead : public HostedEditor<IItemEdit>, public ::testing::WithParamInterface<ReadCase>
{
  public:
    ItemEditorRead() : HostedEditor(u"QuarzelReports10.CommonControl.ItemEdit.1", QSize(300, 60)) {}
    using HostedEditor::editor_;
    using HostedEditor::host_;
};

TEST_P(ItemEditorRead, TheRebuildEndsOverWhatIsLeft)
{
    const hostile::Watchdog watchdog;
    ItemsModel* model = nullptr;
    CComPtr<IItemEditModel> object = ItemsModel::Make(&model, {u"A", u"B", u"C"});
    bool acted = false;
    // acted makes the owner act once, on the first read with the chosen name, even though a
    // rebuild may make that read several times.
    model->duringRead = [&](const char* read) {
        if (acted || std::string(read) != GetParam().read)
            return;
        acted = true;
        OwnerActs(*this, GetParam());
    };
    // Here put_Model is expected to answer S_OK, whereas the multi and field-range cases expect a
    // stop report.
    ASSERT_EQ(editor_->put_Model(object), S_OK);
    QApplication::processEvents();
    // The hook is cleared before the deferred deletes are flushed, so nothing acts again while
    // objects scheduled for deletion are destroyed inside the test under the watchdog.
    model->duringRead = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(acted);
}

std::vector<ReadCase> ItemCases()
{
    std::vector<ReadCase> cases;
    // Two reads, two loops and two hosts give eight cases.
    for (const char* read : {"GetItemCount", "GetItem"})
        for (Loop loop : {Loop::box, Loop::eventLoop})
            for (Host host : {Host::letsGo, Host::deletesForm})
                cases.push_back({read, loop, host});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Owners, ItemEditorRead, ::testing::ValuesIn(ItemCases()),
                         [](const auto& info) { return Name(info.param); });

class MultiEditorRead : public HostedEditor<IMultiFieldRangeEditor>,
                        public ::testing::WithParamInterface<ReadCase>
{
  public:
    MultiEditorRead()
        : HostedEditor(u"QuarzelReports10.CommonControl.MultiFieldRangeEditor.1", QSize(438, 218))
    {
    }
    using HostedEditor::editor_;
    using HostedEditor::host_;
};

TEST_P(MultiEditorRead, TheRebuildEndsOverWhatIsLeft)
{
    const hostile::Watchdog watchdog;
    MultiModel* model = nullptr;
    CComPtr<IMultiFREditorModel> object = MultiModel::Make(&model, {u"Town", u"Road"}, true);
    bool acted = false;
    model->duringRead = [&](const char* read) {
        if (acted || std::string(read) != GetParam().read)
            return;
        acted = true;
        OwnerActs(*this, GetParam());
    };
    // The host holds the editor while it calls it, as any caller does.
    const CComPtr<IMultiFieldRangeEditor> calling = editor_;
    // stoppedcommand::StoppedBecause checks that put_Model's result reports a stop for the Model
    // put with Stop::WindowEnded, for this editor class.
    EXPECT_TRUE(stoppedcommand::StoppedBecause(calling->put_Model(object), u"Model",
                                               stoppedcommand::Stop::WindowEnded,
                                               u"QuarzelReports10.CommonControl.MultiFieldRangeEditor.1"));
    QApplication::processEvents();
    model->duringRead = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(acted);
}

std::vector<ReadCase> MultiCases()
{
    std::vector<ReadCase> cases;
    // Three reads, two loops and two hosts give twelve cases.
    for (const char* read : {"GetNumItems", "GetItem", "GetItemName"})
        for (Loop loop : {Loop::box, Loop::eventLoop})
            for (Host host : {Host::letsGo, Host::deletesForm})
                cases.push_back({read, loop, host});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Owners, MultiEditorRead, ::testing::ValuesIn(MultiCases()),
                         [](const auto& info) { return Name(info.param); });

class FieldRangeEditorRead : public HostedEditor<IFieldRangeEditor>,
                             public ::testing::WithParamInterface<ReadCase>
{
  public:
    FieldRangeEditorRead()
        : HostedEditor(u"QuarzelReports10.CommonControl.FieldRangeEditor.1", QSize(485, 180))
    {
    }
    using HostedEditor::editor_;
    using HostedEditor::host_;
};

TEST_P(FieldRangeEditorRead, TheFillEndsOverWhatIsLeft)
{
    const hostile::Watchdog watchdog;
    editorsamples::RangeModel* model = nullptr;
    CComPtr<IFieldRangeEditorModel> object = editorsamples::RangeModel::Make(&model);
    model->relations = {{u"equal to", FRCAT_SINGLE}, {u"in", FRCAT_SELECTION}};
    model->selections = {u"Europe", u"Asia"};
    // The GetSelectionName case starts on relation 1, "in" of FRCAT_SELECTION; every other case
    // starts on the single relation.
    model->relation = std::string(GetParam().read) == "GetSelectionName" ? 1 : 0;
    bool acted = false;
    model->duringRead = [&](const char* read) {
        if (acted || std::string(read) != GetParam().read)
            return;
        acted = true;
        OwnerActs(*this, GetParam());
    };
    const CComPtr<IFieldRangeEditor> calling = editor_;
    EXPECT_TRUE(stoppedcommand::StoppedBecause(calling->put_Model(object), u"Model",
                                               stoppedcommand::Stop::WindowEnded,
                                               u"QuarzelReports10.CommonControl.FieldRangeEditor.1"));
    QApplication::processEvents();
    model->duringRead = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(acted);
}

std::vector<ReadCase> FieldRangeCases()
{
    std::vector<ReadCase> cases;
    // Five reads, two loops and two hosts give twenty cases.
    for (const char* read :
         {"GetFieldName", "GetRelationName", "GetRelationCategory", "GetValueText", "GetSelectionName"})
        for (Loop loop : {Loop::box, Loop::eventLoop})
            for (Host host : {Host::letsGo, Host::deletesForm})
                cases.push_back({read, loop, host});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Owners, FieldRangeEditorRead, ::testing::ValuesIn(FieldRangeCases()),
                         [](const auto& info) { return Name(info.param); });

} // namespace loop_in_read
