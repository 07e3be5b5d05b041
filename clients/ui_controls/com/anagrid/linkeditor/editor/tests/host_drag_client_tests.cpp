// A host drags one of its tables over the editor's surface (the surface offered to take it),
// or a field of the model over a table's field list (offered as a link), and, from a timer the drag's loop runs, lets the editor go, deletes its form, ends its
// window or puts another model; the user's hand then goes on: a move on the surface, a move
// off it, a rest, or the button let go over it. The drag ends over what the host left, with
// nothing of the editor touched once it went, and no table comes of a model the editor no
// longer holds.
#include "editor_fixture.h"

#include "linkeditor/generic_drop_target.h"
#include "linkeditor/vl_collection.h"

#include "uilib/dragdrop/drag_loop.h"
#include "uilib/window_messages.h"

#include <QPointer>
#include <QTimer>

#include <memory>
#include <string>

namespace
{

enum class HostAct { letEditorGo, deleteForm, endWindow, dropModel, replaceModel };
enum class HandThen { moveOnSurface, moveOff, rest, drop };
enum class Over { surface, fieldList };

struct HostDragCase {
    Over over;
    HostAct act;
    HandThen then;
};

std::string HostDragName(const ::testing::TestParamInfo<HostDragCase>& info)
{
    static const char* const acts[] = {"LetsTheEditorGo", "DeletesTheForm", "EndsTheWindow", "DropsTheModel",
                                       "ReplacesTheModel"};
    static const char* const thens[] = {"ThenMovesOnTheSurface", "ThenMovesOff", "ThenRests", "ThenDrops"};
    return std::string(info.param.over == Over::surface ? "ATable" : "AField") + acts[int(info.param.act)] +
           thens[int(info.param.then)];
}

std::vector<HostDragCase> HostDragCases()
{
    std::vector<HostDragCase> cases;
    for (Over over : {Over::surface, Over::fieldList})
        for (HostAct act : {HostAct::letEditorGo, HostAct::deleteForm, HostAct::endWindow, HostAct::dropModel,
                            HostAct::replaceModel})
            for (HandThen then : {HandThen::moveOnSurface, HandThen::moveOff, HandThen::rest, HandThen::drop})
                cases.push_back({over, act, then});
    return cases;
}

class HostDrag : public EditorFixture, public ::testing::WithParamInterface<HostDragCase>
{
  protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        Open(kChainSchema, {"A", "B"});
        if (HasFatalFailure())
            return;
        other_ = schemamodel::SchemaModel::Open(folder_.filePath("schema.db"), {"C"}, nullptr);
        ASSERT_TRUE(other_);
        events_.Unadvise();
        host_.ReleaseControl();
        form_ = std::make_unique<uilib::ControlHost>();
        form_->resize(900, 600);
        form_->show();
        ASSERT_EQ(form_->AttachControl(editor_.get()), S_OK);
        ASSERT_EQ(editor_->put_Model(model_.get()), S_OK);
        QApplication::processEvents();
    }
    void TearDown() override
    {
        uilib::SetDragScript({});
        if (editor_)
            editor_->put_Model(nullptr);
        form_.reset();
        editor_.Release();
        self_ = nullptr;
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        other_.Release();
        EditorFixture::TearDown();
    }
    void Act()
    {
        switch (GetParam().act) {
        case HostAct::letEditorGo:
            form_->ReleaseControl();
            self_ = nullptr;
            editor_.Release();
            break;
        case HostAct::deleteForm:
            self_ = nullptr;
            editor_.Release();
            form_.reset();
            break;
        case HostAct::endWindow:
            form_->ReleaseControl();
            break;
        case HostAct::dropModel:
            editor_->put_Model(nullptr);
            break;
        case HostAct::replaceModel:
            editor_->put_Model(other_.get());
            break;
        }
    }

    std::unique_ptr<uilib::ControlHost> form_;
    CComPtr<ILinkEditorModel> other_;
};

TEST_P(HostDrag, TheDragEndsOverWhatTheHostLeft)
{
    const bool table = GetParam().over == Over::surface;
    CComPtr<IDataObject> data;
    QPoint onSurface;
    if (table) {
        ASSERT_EQ(model_->CreateTableDataObject(CComBSTR(u"D"), &data), S_OK);
        onSurface = Surface()->mapToGlobal(QPoint(600, 300));
    } else {
        CComPtr<IVLCollection> fields;
        ASSERT_EQ(linkeditor::MakeFieldCollection(&fields), S_OK);
        fields->Add(Field(u"A", u"id").get());
        ASSERT_EQ(model_->CreateFieldDataObject(fields.get(), &data), S_OK);
        QListWidget* list = Window(u"B")->List();
        onSurface = list->viewport()->mapToGlobal(list->visualItemRect(list->item(1)).center());
    }
    LONG linksBefore = 0;
    schema_->LinkCollection()->get_Count(&linksBefore);
    bool offered = false;
    uilib::SetDragScript([&](uilib::DragSession& drag) {
        drag.MoveTo(onSurface, uilib::MK_LBUTTON);
        // A list marks the row under the cursor at the first move over it.
        drag.MoveTo(onSurface + QPoint(1, 0), uilib::MK_LBUTTON);
        offered = self_ && (table ? !self_->DropOutline().isEmpty() : !Window(u"B")->SelectedRows().empty());
        // A timer of the host's, run by the drag's loop.
        QTimer::singleShot(0, [&] { Act(); });
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        switch (GetParam().then) {
        case HandThen::moveOnSurface:
            drag.MoveTo(onSurface + QPoint(2, 1), uilib::MK_LBUTTON);
            break;
        case HandThen::moveOff:
            drag.MoveTo(QPoint(-4000, -4000), uilib::MK_LBUTTON);
            break;
        case HandThen::rest:
            drag.Rest();
            break;
        case HandThen::drop:
            break;
        }
        drag.ChangeKeys(0);
    });
    com::Object<linkeditor::GenericDropSource>* source = nullptr;
    ASSERT_EQ(com::Object<linkeditor::GenericDropSource>::Make(&source), S_OK);
    const CComPtr<IDropSource> held(source);
    DWORD effect = DROPEFFECT_NONE;
    uilib::DoDragDrop(data.get(), held.get(), DROPEFFECT_COPY, &effect);
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(offered) << "the editor did not offer to take the drop";
    // The model the editor let go gains no table nor link from a drop on it.
    if (GetParam().act == HostAct::dropModel || GetParam().act == HostAct::replaceModel) {
        LONG links = 0;
        schema_->LinkCollection()->get_Count(&links);
        EXPECT_FALSE(schema_->Table(u"D")) << "the table went to a model the editor no longer holds";
        EXPECT_EQ(links, linksBefore) << "a link went to a model the editor no longer holds";
    }
    if (self_)
        EXPECT_TRUE(self_->DropOutline().isEmpty()) << "the outline of the drag stays";
}

INSTANTIATE_TEST_SUITE_P(Hosts, HostDrag, ::testing::ValuesIn(HostDragCases()), HostDragName);

} // namespace
