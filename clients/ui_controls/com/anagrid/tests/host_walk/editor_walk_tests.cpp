// The item editor, the field-range editor and the multi field-range editor in a form of the
// client's own, each given a model of a few thousand entries. The first time a read or a call
// of the model's reaches the case's site, the model's owner shows a box, runs the event loop,
// replaces or drops the model, lets the editor go or closes the form, while the user clicks
// and types. After the walk the editor answers, holds no grab, a put that stopped says why,
// and the screen shows what a full repaint shows.
#include "host_form.h"

#include "editors/samples/field_range_sample_model.h"
#include "editors/samples/item_edit_sample_model.h"
#include "editors/samples/multi_sample_model.h"
#include "gridcontrol/tests/client_loop.h"

#include "com/error_info.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace hostwalk::editorwalk
{

using editorsamples::ItemsModel;
using editorsamples::MultiModel;
using editorsamples::RangeModel;

enum class Editor { Item, FieldRange, MultiFieldRange };
enum class Act { Box, Loop, OtherModel, DropModel, LetGo, CloseForm };
enum class Input { Click, Keys };

// Name turns an enumerator into the text used in the generated test names by indexing an array
// with the enumerator's value, so each array must list its names in the same order as the enum
// declares them.
const char* Name(Editor e)
{
    const char* names[] = {"Item", "FieldRange", "MultiFieldRange"};
    return names[int(e)];
}
const char* Name(Act a)
{
    const char* names[] = {"Box", "Loop", "OtherModel", "DropModel", "LetGo", "CloseForm"};
    return names[int(a)];
}
const char* Name(Input i)
{
    const char* names[] = {"Click", "Keys"};
    return names[int(i)];
}

// One parameter of the suite. `site` is compared as a prefix of the text a model reports, so
// "GetItem" also matches reads such as "GetItemCount" or "GetItemName", and the case acts on
// whichever of them comes first.
struct EditorCase {
    Editor editor;
    const char* site; // the model's read or call where the owner acts
    Act act;
    Input input;
};

// For example, Numbered(u"Item", 12) gives u"Item12": the number goes through std::to_string, then
// through com::ToUtf16, and is appended to the stem.
std::u16string Numbered(const char16_t* stem, int n)
{
    return stem + com::ToUtf16(std::to_string(n));
}

// A model of each kind with `entries` entries; `hook` runs inside each read and call.
struct Models {
    CComPtr<IUnknown> first, second;
    std::function<void(const std::string&)> hook;

    // Builds two models for the case's editor. `first` has `entries` entries and is the one the
    // test puts. `second` has only 3 and is what OtherModel puts in the middle of the walk. Both
    // are hooked, so once `second` is put its reads also pass through `hook`. The test's `acted`
    // flag keeps that from acting twice.
    void Make(Editor editor, int entries)
    {
        // Each callback checks `hook` when it runs rather than when it is wired. Setting `hook` to
        // null therefore silences every model at once, with no rewiring.
        const auto hookOf = [this](auto& model) {
            model.duringRead = [this](const char* read) {
                if (hook)
                    hook(read);
            };
            model.duringCall = [this](const std::string& call) {
                if (hook)
                    hook(call);
            };
        };
        for (int made = 0; made < 2; ++made) {
            // On the first pass `slot` points at `first`, and on the second pass at `second`.
            CComPtr<IUnknown>& slotRef = made == 0 ? first : second;
            CComPtr<IUnknown>* slot = std::addressof(slotRef);
            const int count = made == 0 ? entries : 3;
            switch (editor) {
            case Editor::Item: {
                std::vector<std::u16string> names;
                for (int i = 0; i < count; ++i)
                    names.push_back(Numbered(u"Item", i));
                // Make hands back the concrete model through this pointer, which the following
                // lines use to fill it and hook it.
                ItemsModel* model = nullptr;
                *slot = CComPtr<IUnknown>(ItemsModel::Make(&model, names).get());
                hookOf(*model);
                break;
            }
            case Editor::FieldRange: {
                RangeModel* model = nullptr;
                *slot = CComPtr<IUnknown>(RangeModel::Make(&model).get());
                model->relations = {
                    {u"equal to", FRCAT_SINGLE}, {u"between", FRCAT_RANGE}, {u"in", FRCAT_SELECTION}};
                model->selections = {u"Europe", u"Asia"};
                for (int i = 0; i < count; ++i)
                    model->browse.push_back(Numbered(u"Town", i));
                // "Town7" is among the browse entries of the 3000-entry model but not of `second`,
                // whose entries are Town0 to Town2.
                model->value = u"Town7";
                hookOf(*model);
                break;
            }
            case Editor::MultiFieldRange: {
                std::vector<std::u16string> names;
                // The multi model's names are capped at 40, so `first` holds 40 ranges and
                // `second` holds 3.
                for (int i = 0; i < std::min(count, 40); ++i)
                    names.push_back(Numbered(u"Range", i));
                MultiModel* model = nullptr;
                *slot = CComPtr<IUnknown>(MultiModel::Make(&model, names, true).get());
                // Every inner range is hooked as well as the multi model itself, so a read made on
                // any range can also reach the case's site.
                for (auto& entry : model->entries) {
                    entry.range->relations = {{u"equal to", FRCAT_SINGLE}};
                    hookOf(*entry.range);
                }
                hookOf(*model);
                break;
            }
            }
        }
    }
};

class EditorWalk : public HostWalk, public ::testing::WithParamInterface<EditorCase>
{
  protected:
    void SetUp() override
    {
        HostWalk::SetUp();
        // The current flash time is kept so TearDown can restore it after the test sets it to 0.
        flash_ = QApplication::cursorFlashTime();
        QApplication::setCursorFlashTime(0); // the caret shows steadily on both pictures
        form = std::make_unique<HostForm>();
        const char16_t* names[] = {u"ItemEdit", u"FieldRangeEditor", u"MultiFieldRangeEditor"};
        // The names follow the Editor enum's order. HostForm::Create wraps the chosen name into a
        // ProgID such as "QuarzelReports10.CommonControl.ItemEdit.1".
        ASSERT_EQ(form->Create(names[int(GetParam().editor)]), S_OK);
        control = form->host->Control<IUnknown>();
        ASSERT_TRUE(control);
        models.Make(GetParam().editor, 3000);
    }
    void TearDown() override
    {
        // The hook captures the test's locals by reference. Clearing it first keeps any read the
        // editor makes while it is released or torn down from reaching them.
        models.hook = nullptr;
        control.Release();
        form.reset();
        QApplication::setCursorFlashTime(flash_);
        HostWalk::TearDown();
    }

    // Returns null once the form is closed or its host is gone. Every caller checks for that, so
    // input arriving after CloseForm is skipped.
    QWidget* Window() { return form->Open() && form->host ? form->host->ControlWindow() : nullptr; }

    template <class I> HRESULT PutAs(IUnknown* model)
    {
        CComPtr<I> editor;
        if (!control || FAILED(control->QueryInterface(I::iid, reinterpret_cast<void**>(editor.out()))))
            return E_NOINTERFACE;
        return editor->put_Model(model);
    }
    template <class I> HRESULT GetAs(IUnknown** model)
    {
        CComPtr<I> editor;
        if (!control || FAILED(control->QueryInterface(I::iid, reinterpret_cast<void**>(editor.out()))))
            return E_NOINTERFACE;
        return editor->get_Model(model);
    }
    // Put and Get pick the editor's interface from the case's parameter; MultiFieldRange falls to
    // the default branch.
    HRESULT Put(IUnknown* model)
    {
        switch (GetParam().editor) {
        case Editor::Item:
            return PutAs<IItemEdit>(model);
        case Editor::FieldRange:
            return PutAs<IFieldRangeEditor>(model);
        default:
            return PutAs<IMultiFieldRangeEditor>(model);
        }
    }
    HRESULT Get(IUnknown** model)
    {
        switch (GetParam().editor) {
        case Editor::Item:
            return GetAs<IItemEdit>(model);
        case Editor::FieldRange:
            return GetAs<IFieldRangeEditor>(model);
        default:
            return GetAs<IMultiFieldRangeEditor>(model);
        }
    }

    // The input is returned as a closure and does nothing until it is invoked. The window is
    // looked up only then, so input that comes after the form has closed does nothing.
    std::function<void()> UserInput()
    {
        return [this] {
            QWidget* window = Window();
            if (!window)
                return;
            if (GetParam().input == Input::Click) {
                clientloop::Press(*window, QPoint(30, 12));
                clientloop::Release(*window, QPoint(30, 12));
            } else {
                clientloop::Type(Qt::Key_End);
                clientloop::Type(Qt::Key_Down);
                clientloop::Type(Qt::Key_Backspace);
            }
        };
    }

    // Act runs inside a model read or call, that is, re-entrantly inside the editor's outer put.
    // Box only passes the user input to the box. Every other act first runs the event loop with
    // that input, then changes what the client gives or holds.
    void Act()
    {
        const std::function<void()> meanwhile = UserInput();
        switch (GetParam().act) {
        case Act::Box:
            clientloop::ShowBox(meanwhile);
            break;
        case Act::Loop:
            clientloop::RunEventLoop(meanwhile);
            break;
        case Act::OtherModel:
            clientloop::RunEventLoop(meanwhile);
            // `expected` follows the client's last put whether or not this nested put succeeds,
            // and the final check compares the editor's model against it.
            expected = models.second;
            Put(models.second);
            break;
        case Act::DropModel:
            clientloop::RunEventLoop(meanwhile);
            // After a drop, a successful outer put must leave the editor holding no model.
            expected.Release();
            Put(nullptr);
            break;
        case Act::LetGo:
            clientloop::RunEventLoop(meanwhile);
            // The fixture's reference goes first. Because `control` is null afterwards, the test
            // stops before its checks on the editor.
            control.Release();
            if (form->Open())
                form->host->ReleaseControl();
            break;
        case Act::CloseForm:
            clientloop::RunEventLoop(meanwhile);
            control.Release();
            form->Close();
            break;
        }
    }

    std::unique_ptr<HostForm> form;
    CComPtr<IUnknown> control;
    Models models;
    CComPtr<IUnknown> expected; // the model the client last gave
    int flash_ = 0;
};

// The user's walk: the client gives the model, the user clicks, types and turns the wheel;
// the owner acts once, inside the first read or call of its site.
TEST_P(EditorWalk, EditorAnswersAndShowsWhatItHoldsAfterTheWalk)
{
    const EditorCase c = GetParam();
    bool acted = false;
    // Acts only on the first reported read or call that begins with the site. `acted` is set
    // before Act, so reads the editor makes during Act itself do not act again.
    models.hook = [&](const std::string& call) {
        if (acted || call.rfind(c.site, 0) != 0)
            return;
        acted = true;
        Act();
    };
    expected = models.first;
    // The client holds the editor while it calls it, as any caller does.
    const CComPtr<IUnknown> calling = control;
    // The thread's error info is cleared so that a description found after a failed put belongs to
    // this put.
    SetErrorInfo(0, nullptr);
    const HRESULT put = Put(models.first);
    CComPtr<IErrorInfo> info;
    CComBSTR said;
    // A description is read only for a failed put that left error info behind. If it stays empty,
    // the next expectation fails.
    if (FAILED(put) && GetErrorInfo(0, &info) == S_OK && info)
        info->GetDescription(&said);
    if (FAILED(put))
        EXPECT_FALSE(said.view().empty()) << "a put that failed said nothing, 0x" << std::hex << put;
    // S_OK is counted as wrong only when the control was let go or the form closed while the put
    // was filling.
    if (put == S_OK && acted && (c.act == Act::LetGo || c.act == Act::CloseForm))
        ADD_FAILURE() << "the put answered S_OK though the editor was let go while it filled";
    // The user's clicks, drag and keys after the put run only while the form is still open.
    if (QWidget* window = Window()) {
        window->activateWindow();
        window->setFocus();
        clientloop::Press(*window, QPoint(40, 14));
        clientloop::Move(*window, QPoint(90, 16));
        clientloop::Release(*window, QPoint(90, 16));
        clientloop::Type(Qt::Key_Home);
        clientloop::Type(Qt::Key_Right, Qt::ShiftModifier);
        clientloop::Type(Qt::Key_Delete);
        clientloop::Type(Qt::Key_Tab);
    }
    Settle();
    // Cleared before the checks so that the Get and the repaints below run no client action.
    models.hook = nullptr;
    // Some site texts are never read for a given editor or walk; such cases are skipped rather
    // than failed.
    if (!acted)
        GTEST_SKIP() << "the walk never reached " << c.site;
    QWidget* window = Window();
    // After LetGo or CloseForm there is nothing left to check.
    if (!window || !control)
        return;
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr) << "the editor still holds the mouse";
    CComPtr<IUnknown> shown;
    EXPECT_EQ(Get(reinterpret_cast<IUnknown**>(shown.out())), S_OK) << "the editor still answers";
    // On success the editor must hold `expected`: models.second after OtherModel, null after
    // DropModel, models.first otherwise.
    if (put == S_OK)
        EXPECT_EQ(shown.get(), expected.get()) << "the editor holds another model than the client's last";
    EXPECT_EQ(ScreenBesideFullRepaint(*window), 0) << "pixels the screen shows otherwise than a full repaint";
}

// 3 editors × 4 sites × 6 acts × 2 inputs give 144 cases.
std::vector<EditorCase> AllEditorCases()
{
    const std::vector<std::pair<Editor, std::vector<const char*>>> sites = {
        {Editor::Item, {"GetItemCount", "GetItem", "OnSelChange", "RemoveItems"}},
        {Editor::FieldRange, {"GetFieldName", "GetRelationName", "GetValueText", "GetRelation"}},
        {Editor::MultiFieldRange, {"GetNumItems", "GetItemName", "GetItem", "GetFieldName"}},
    };
    std::vector<EditorCase> cases;
    for (const auto& [editor, reads] : sites)
        for (const char* site : reads)
            for (enum Act act :
                 {Act::Box, Act::Loop, Act::OtherModel, Act::DropModel, Act::LetGo, Act::CloseForm})
                for (Input input : {Input::Click, Input::Keys})
                    cases.push_back({editor, site, act, input});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryOwnerAction, EditorWalk, ::testing::ValuesIn(AllEditorCases()),
                         [](const ::testing::TestParamInfo<EditorCase>& info) {
                             // A case's name looks like "Item_GetItem_Box_Click".
                             return std::string(Name(info.param.editor)) + "_" + info.param.site + "_" +
                                    Name(info.param.act) + "_" + Name(info.param.input);
                         });

} // namespace hostwalk::editorwalk
