// The field-range editor's host window closed (deleted with the editor's window in it) by the
// model's owner from inside a model call: each call or read the editor makes while it is
// given its model, changes relation, accepts or lets the model go, in turn. The command that
// called the model ends over what is left; under the address sanitizer any touch of what
// went ends the test.
#include "editors/samples/field_range_sample_model.h"
#include "editors_fixture.h"

#include "editors/fieldrange/field_range_contract.h"

#include <QApplication>
#include <QComboBox>

namespace
{
using editorsamples::RangeModel;

class HostClosedInModelCall : public HostedEditor<IFieldRangeEditor>
{
  protected:
    HostClosedInModelCall()
        : HostedEditor(u"QuarzelReports10.CommonControl.FieldRangeEditor.1", QSize(485, 180))
    {
    }
    void TearDown() override
    {
        if (model_) {
            model_->duringCall = nullptr;
            model_->duringRead = nullptr;
        }
        HostedEditor::TearDown();
        modelObject_.Release();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void MakeModel()
    {
        modelObject_ = RangeModel::Make(&model_);
        model_->relations = {{u"equal to", FRCAT_SINGLE},
                             {u"between", FRCAT_RANGE},
                             {u"one of", FRCAT_MULTIPLE},
                             {u"chosen", FRCAT_SELECTION},
                             {u"any", FRCAT_NO}};
        model_->selections = {u"first", u"second"};
        model_->browse = {u"Italy", u"France"};
        model_->value = u"Italy";
        model_->value2 = u"Spain";
        model_->values = {u"Italy", u"Malta"};
    }
    // What a user and the host do with the editor, each step only while the host is there.
    void Script()
    {
        if (host_)
            editor_->put_Model(modelObject_);
        for (int relation = 0; relation < 5; ++relation) {
            if (!host_)
                return;
            const auto boxes = host_->ControlWindow()->findChildren<QComboBox*>();
            if (!boxes.isEmpty() && boxes.first()->count() > relation)
                boxes.first()->setCurrentIndex(relation);
            QApplication::processEvents();
        }
        if (host_)
            editor_->RefreshFieldName();
        if (host_)
            editor_->Accept(VARIANT_TRUE, VARIANT_TRUE);
        if (host_)
            editor_->put_Model(nullptr);
        QApplication::processEvents();
    }

    RangeModel* model_ = nullptr;
    CComPtr<IFieldRangeEditorModel> modelObject_;
};

TEST_F(HostClosedInModelCall, EveryCallOfTheEditorEndsOverWhatIsLeft)
{
    // A quiet run counts the calls; then the host is closed inside each in turn.
    MakeModel();
    int total = 0;
    model_->duringCall = [&](const std::string&) { ++total; };
    model_->duringRead = [&](const char*) { ++total; };
    Script();
    ASSERT_GT(total, 10) << "the script reached the model";
    ASSERT_LT(total, 2000) << "the calls did not settle";

    for (int closeAt = 1; closeAt <= total; ++closeAt) {
        SCOPED_TRACE("host closed in call " + std::to_string(closeAt));
        model_->duringCall = nullptr;
        model_->duringRead = nullptr;
        editor_.Release();
        host_ = std::make_unique<uilib::ControlHost>();
        host_->resize(485, 180);
        ASSERT_EQ(host_->CreateControl(u"QuarzelReports10.CommonControl.FieldRangeEditor.1"), S_OK);
        host_->show();
        editor_ = host_->Control<IFieldRangeEditor>();
        ASSERT_TRUE(editor_);
        modelObject_.Release();
        MakeModel();
        // Watchdog: the owner closes the host once and the calls are counted.
        int calls = 0;
        std::string closedIn;
        const auto maybeClose = [&](const std::string& name) {
            if (++calls == closeAt && host_) {
                closedIn = name;
                host_.reset();
            }
        };
        model_->duringCall = [&](const std::string& call) { maybeClose(call); };
        model_->duringRead = [&](const char* read) { maybeClose(read); };
        Script();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_LT(calls, 2000) << "the calls did not settle";
        model_->duringCall = nullptr;
        model_->duringRead = nullptr;
    }
}

} // namespace
