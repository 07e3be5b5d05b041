// A model has no way to tell the multi field-range editor that its items changed but to hand
// itself to the editor again (put_Model), and an owner does that from inside the very call
// that changed them. The editor then shows the model as it is: the tabs it rebuilt stand, and
// the command that called the model does not take a second item off them.
#include "com/tests/hostile_client.h"
#include "editors/samples/field_range_sample_model.h"
#include "editors/samples/item_edit_sample_model.h"
#include "editors/samples/multi_sample_model.h"
#include "editors_fixture.h"
#include "stopped_command.h"

#include <QComboBox>
#include <QTabBar>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using editorsamples::ItemsModel;
using editorsamples::MultiModel;
using editorsamples::RangeModel;

namespace
{

class ModelShownAgain : public HostedEditor<IMultiFieldRangeEditor>,
                        public ::testing::WithParamInterface<size_t>
{
  protected:
    ModelShownAgain()
        : HostedEditor(u"QuarzelReports10.CommonControl.MultiFieldRangeEditor.1", QSize(438, 218))
    {
    }
    void TearDown() override
    {
        HostedEditor::TearDown();
        modelObject_.Release();
    }
    std::vector<std::string> labels()
    {
        QTabBar* tabs = host_->ControlWindow()->findChild<QTabBar*>(QStringLiteral("504"));
        std::vector<std::string> texts;
        for (int i = 0; tabs && i < tabs->count(); ++i)
            texts.push_back(tabs->tabText(i).toStdString());
        return texts;
    }

    MultiModel* model_ = nullptr;
    CComPtr<IMultiFREditorModel> modelObject_;
};

// The empty item is removed as the editor accepts; the parameter is its place.
TEST_P(ModelShownAgain, ModelHandedAgainInsideRemoveItemKeepsTheTabsItsItems)
{
    const hostile::Watchdog watchdog;
    modelObject_ = MultiModel::Make(&model_, {u"A", u"B", u"C"}, true);
    ASSERT_EQ(editor_->put_Model(modelObject_), S_OK);
    model_->entries.at(GetParam()).empty = true;
    IMultiFieldRangeEditor* editor = editor_.get();
    IMultiFREditorModel* model = modelObject_.get();
    model_->duringCall = [editor, model](const std::string& call) {
        if (call.rfind("RemoveItem", 0) == 0)
            editor->put_Model(model);
    };
    editor_->Accept();
    QCoreApplication::processEvents();

    std::vector<std::string> expected;
    for (const MultiModel::Entry& entry : model_->entries)
        expected.push_back(QString::fromStdU16String(entry.name).toStdString());
    std::vector<std::string> shown = labels();
    ASSERT_FALSE(shown.empty());
    shown.pop_back(); // the tab that makes a new item
    EXPECT_EQ(shown, expected);
    LONG tabs = 0;
    EXPECT_EQ(editor_->get_TabCount(&tabs), S_OK);
    EXPECT_EQ(tabs, LONG(model_->entries.size() + 1));
}

// The same from inside a read that fills the tabs: the tabs show each item once.
TEST_F(ModelShownAgain, ModelHandedAgainInsideTheNamesReadShowsEachItemOnce)
{
    const hostile::Watchdog watchdog;
    modelObject_ = MultiModel::Make(&model_, {u"A", u"B", u"C"}, true);
    IMultiFieldRangeEditor* editor = editor_.get();
    IMultiFREditorModel* model = modelObject_.get();
    int seen = 0;
    model_->duringRead = [&, editor, model](const char* read) {
        if (std::string(read) == "GetItemName" && ++seen == 2)
            editor->put_Model(model);
    };
    EXPECT_TRUE(stoppedcommand::StoppedBecause(editor_->put_Model(modelObject_), u"Model",
                                               stoppedcommand::Stop::ModelPut,
                                               u"QuarzelReports10.CommonControl.MultiFieldRangeEditor.1"))
        << "the put the client's own put stopped says so";
    QCoreApplication::processEvents();
    EXPECT_GE(seen, 2) << "the names were not read";
    std::vector<std::string> shown = labels();
    ASSERT_FALSE(shown.empty());
    shown.pop_back(); // the tab that makes a new item
    EXPECT_EQ(shown, (std::vector<std::string>{"A", "B", "C"}));
}

INSTANTIATE_TEST_SUITE_P(EveryPlace, ModelShownAgain, ::testing::Values(size_t(0), size_t(1), size_t(2)));

// The field-range editor takes the same model again as no change; an owner that shows it
// afresh drops it and attaches it again, here from inside a read that fills the window.
class RangeModelShownAgain : public HostedEditor<IFieldRangeEditor>
{
  protected:
    RangeModelShownAgain()
        : HostedEditor(u"QuarzelReports10.CommonControl.FieldRangeEditor.1", QSize(485, 180))
    {
    }
    void TearDown() override
    {
        HostedEditor::TearDown();
        modelObject_.Release();
    }
    std::vector<std::string> relations()
    {
        auto* box = host_->ControlWindow()->findChild<QComboBox*>(QStringLiteral("202"));
        std::vector<std::string> texts;
        for (int i = 0; box && i < box->count(); ++i)
            texts.push_back(box->itemText(i).toStdString());
        return texts;
    }

    RangeModel* model_ = nullptr;
    CComPtr<IFieldRangeEditorModel> modelObject_;
};

TEST_F(RangeModelShownAgain, ModelDroppedAndAttachedAgainInsideTheRelationsReadIsShownOnce)
{
    const hostile::Watchdog watchdog;
    modelObject_ = RangeModel::Make(&model_);
    model_->relations = {{u"equal to", FRCAT_SINGLE}, {u"between", FRCAT_RANGE}, {u"one of", FRCAT_MULTIPLE}};
    IFieldRangeEditor* editor = editor_.get();
    IFieldRangeEditorModel* model = modelObject_.get();
    int seen = 0;
    model_->duringRead = [&, editor, model](const char* read) {
        // The second name: part of the list is in by then.
        if (std::string(read) != "GetRelationName" || ++seen != 2)
            return;
        editor->put_Model(nullptr);
        editor->put_Model(model);
    };
    EXPECT_TRUE(stoppedcommand::StoppedBecause(editor_->put_Model(modelObject_), u"Model",
                                               stoppedcommand::Stop::ModelPut,
                                               u"QuarzelReports10.CommonControl.FieldRangeEditor.1"))
        << "the put the client's own puts stopped says so";
    QCoreApplication::processEvents();
    EXPECT_GE(seen, 2) << "the names were not read";
    EXPECT_EQ(relations(), (std::vector<std::string>{"equal to", "between", "one of"}));
}

// The item editor drops what it had of a model at every put_Model: the model dropped and
// attached again inside one of its answers is read and heard once.
class ItemsModelShownAgain : public HostedEditor<IItemEdit>, public ::testing::WithParamInterface<const char*>
{
  protected:
    ItemsModelShownAgain() : HostedEditor(u"QuarzelReports10.CommonControl.ItemEdit.1", QSize(300, 60)) {}
    void TearDown() override
    {
        HostedEditor::TearDown();
        modelObject_.Release();
    }
    std::u16string text()
    {
        CComBSTR shown;
        EXPECT_EQ(editor_->get_Text(&shown), S_OK);
        return std::u16string(shown.view());
    }

    ItemsModel* model_ = nullptr;
    CComPtr<IItemEditModel> modelObject_;
};

TEST_P(ItemsModelShownAgain, ModelDroppedAndAttachedAgainInsideAnAnswerIsShownOnce)
{
    const hostile::Watchdog watchdog;
    modelObject_ = ItemsModel::Make(&model_, {u"A", u"B", u"C"});
    ASSERT_EQ(editor_->put_Model(modelObject_), S_OK);
    QCoreApplication::processEvents();
    const std::u16string plain = text();
    ASSERT_EQ(editor_->put_Model(nullptr), S_OK);
    QCoreApplication::processEvents();

    IItemEdit* editor = editor_.get();
    IItemEditModel* model = modelObject_.get();
    const std::string hookAt = GetParam();
    int seen = 0;
    model_->duringRead = [&, editor, model](const char* read) {
        // The second answer of the read named (the first where there is one only).
        if (hookAt != read || ++seen != (hookAt == "GetItem" ? 2 : 1))
            return;
        editor->put_Model(nullptr);
        editor->put_Model(model);
    };
    // The separator is read by the put itself, which the client's puts stop; the items are
    // read once the put is over.
    const HRESULT put = editor_->put_Model(modelObject_);
    if (hookAt == "GetSeparator")
        EXPECT_TRUE(stoppedcommand::StoppedBecause(put, u"Model", stoppedcommand::Stop::ModelPut,
                                                   u"QuarzelReports10.CommonControl.ItemEdit.1"));
    else
        EXPECT_EQ(put, S_OK);
    QCoreApplication::processEvents();
    model_->duringRead = nullptr;
    EXPECT_GE(seen, 1) << "the read did not come";
    EXPECT_EQ(text(), plain);

    // What the model tells from now on arrives once.
    model_->items.push_back(editorsamples::NamedItem::Make(u"D"));
    model_->Fire(DISPID_OnItemsAdded, {3, 1});
    QCoreApplication::processEvents();
    const std::u16string withD = text();
    ASSERT_EQ(editor_->put_Model(nullptr), S_OK);
    ASSERT_EQ(editor_->put_Model(modelObject_), S_OK);
    QCoreApplication::processEvents();
    EXPECT_EQ(withD, text());
}

INSTANTIATE_TEST_SUITE_P(EveryRead, ItemsModelShownAgain,
                         ::testing::Values("GetSeparator", "GetItemCount", "GetItem"));

} // namespace
