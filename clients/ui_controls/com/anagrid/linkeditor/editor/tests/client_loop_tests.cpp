// A client that shows a box, or runs the event loop, inside a call out of the link editor:
// a selection change raised by a press on a field row, a table's fields or name read. In
// that loop the client replaces or drops the model, ends the editor's window or deletes the
// form it stands on. The command that called out ends over what is left, with nothing freed
// touched, and what the screen shows once the events have run is what the editor holds.
#include "editor_fixture.h"

#include "tests/client_fuzz.h"

#include "com/tests/hostile_client.h"
#include "linkeditor/schemamodel/schema_items.h"
#include "linkeditor/vl_collection.h"

#include <QListWidget>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace client_loops
{

// A schema table whose fields read and name read run the client's code once each.
class LoopingTable : public schemamodel::SchemaTable
{
  public:
    static CComPtr<IVLTable> Make(const std::u16string& name, LoopingTable** self)
    {
        com::Object<LoopingTable>* table = nullptr;
        if (FAILED(com::Object<LoopingTable>::Make(&table)) || !table)
            return {};
        CComPtr<IVLTable> result(static_cast<IVLTable*>(table));
        if (FAILED(com::Create<linkeditor::CVLCollection>(nullptr, IVLCollection::iid, table->fields.out())))
            return {};
        table->name = name;
        table->fields->Add(schemamodel::SchemaField::Make(name, u"id").get());
        *self = table;
        return result;
    }
    HRESULT get_TableFields(IVLCollection** fields) override
    {
        Run(onFields);
        return SchemaTable::get_TableFields(fields);
    }
    HRESULT get_TableName(BSTR* text) override
    {
        Run(onName);
        return SchemaTable::get_TableName(text);
    }
    std::function<void()> onFields;
    std::function<void()> onName;

  private:
    static void Run(std::function<void()>& hook)
    {
        if (auto once = std::exchange(hook, nullptr))
            once();
    }
};

enum class Loop { box, eventLoop };
enum class Client { replaceModel, dropModel, endWindow, deleteForm };

struct LoopCase {
    Loop loop;
    Client client;
};

std::string LoopName(const ::testing::TestParamInfo<LoopCase>& info)
{
    static const char* const clients[] = {"ReplacesTheModel", "DropsTheModel", "EndsTheWindow",
                                          "DeletesTheForm"};
    return std::string(info.param.loop == Loop::box ? "InABox" : "InTheEventLoop") +
           clients[int(info.param.client)];
}

std::vector<LoopCase> LoopCases()
{
    std::vector<LoopCase> cases;
    for (Loop loop : {Loop::box, Loop::eventLoop})
        for (Client client : {Client::replaceModel, Client::dropModel, Client::endWindow, Client::deleteForm})
            cases.push_back({loop, client});
    return cases;
}

// The editor over the chain schema on a form of its own, which the client may delete.
class ClientLoop : public EditorFixture, public ::testing::WithParamInterface<LoopCase>
{
  protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        Open(kChainSchema);
        if (HasFatalFailure())
            return;
        other_ = schemamodel::SchemaModel::Open(folder_.filePath("schema.db"), {"D"}, nullptr);
        ASSERT_TRUE(other_);
        events_.Unadvise();
        host_.ReleaseControl();
        form_ = std::make_unique<uilib::ControlHost>();
        form_->resize(900, 600);
        form_->show();
        ASSERT_EQ(form_->AttachControl(editor_.get()), S_OK);
        ASSERT_EQ(events_.Advise(editor_.get()), S_OK);
        ASSERT_EQ(editor_->put_Model(model_.get()), S_OK);
        QApplication::processEvents();
    }
    void TearDown() override
    {
        events_.Unadvise();
        if (editor_)
            editor_->put_Model(nullptr);
        form_.reset();
        editor_.Release();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        other_.Release();
        EditorFixture::TearDown();
    }
    // The client's loop with its act inside; the user's button released meanwhile.
    void RunLoop(const std::function<void()>& postInput)
    {
        const Client client = GetParam().client;
        const auto act = [this, client, postInput] {
            if (postInput)
                postInput();
            switch (client) {
            case Client::replaceModel:
                editor_->put_Model(other_.get());
                break;
            case Client::dropModel:
                editor_->put_Model(nullptr);
                break;
            case Client::endWindow:
                form_->ReleaseControl();
                break;
            case Client::deleteForm:
                form_.reset();
                break;
            }
        };
        if (GetParam().loop == Loop::box) {
            clientfuzz::ShowBox(true, act);
        } else {
            QTimer::singleShot(0, act);
            QApplication::processEvents();
        }
    }
    // The events have run: the editor, if it still has a window, shows what it holds.
    void ExpectSettled()
    {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const QPointer<linkeditor::TableWindow>& table : self_->TableWindows())
            EXPECT_TRUE(table) << "a table the editor keeps went";
        if (QWidget* window = form_ ? form_->ControlWindow() : nullptr; window && window->isVisible())
            EXPECT_TRUE(clientfuzz::ScreenShowsWhatItPaints(*window));
    }

    std::unique_ptr<uilib::ControlHost> form_;
    CComPtr<ILinkEditorModel> other_;
};

TEST_P(ClientLoop, APressOnAFieldRowWhoseSelectionChangeRunsALoopEndsOverWhatIsLeft)
{
    const hostile::Watchdog watchdog;
    linkeditor::TableWindow* b = Window(u"B");
    ASSERT_NE(b, nullptr);
    self_->ActivateTable(Window(u"A"));
    const QPointer<QWidget> rows = b->List()->viewport();
    const QPoint onRow = b->List()->visualItemRect(b->List()->item(0)).center();
    bool ran = false;
    events_.On(kOnSelectionChange, [&](DISPPARAMS&) {
        if (!std::exchange(ran, true))
            RunLoop([&] { clientfuzz::PostButtonReleased(rows, onRow); });
        return S_OK;
    });
    QMouseEvent press(QEvent::MouseButtonPress, onRow, rows->mapToGlobal(onRow), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(rows, &press);
    events_.On(kOnSelectionChange, [](DISPPARAMS&) { return S_OK; });
    EXPECT_TRUE(ran) << "the press raised no selection change";
    ExpectSettled();
}

TEST_P(ClientLoop, ATablesFieldsReadThatRunsALoopEndsOverWhatIsLeft)
{
    const hostile::Watchdog watchdog;
    LoopingTable* looping = nullptr;
    const CComPtr<IVLTable> table = LoopingTable::Make(u"E", &looping);
    ASSERT_TRUE(table);
    schema_->TableCollection()->Add(table.get());
    bool ran = false;
    looping->onFields = [&] {
        ran = true;
        RunLoop({});
    };
    editor_->put_Model(model_.get());
    EXPECT_TRUE(ran) << "the fields were not read";
    ExpectSettled();
}

INSTANTIATE_TEST_SUITE_P(Clients, ClientLoop, ::testing::ValuesIn(LoopCases()), LoopName);

// A client that drops the model inside a table's name read while the model is put: the
// editor shows nothing of the model it let go, neither the tables read before nor after.
TEST_F(EditorFixture, AModelDroppedInsideATableReadLeavesNoTableOfIt)
{
    const hostile::Watchdog watchdog;
    Open(kChainSchema);
    ASSERT_EQ(editor_->put_Model(nullptr), S_OK);
    QApplication::processEvents();
    const size_t shownBefore = self_->TableWindows().size();
    LoopingTable* looping = nullptr;
    const CComPtr<IVLTable> table = LoopingTable::Make(u"E", &looping);
    ASSERT_TRUE(table);
    schema_->TableCollection()->Add(table.get());
    bool dropped = false;
    looping->onName = [&] {
        dropped = true;
        editor_->put_Model(nullptr);
    };
    ASSERT_EQ(editor_->put_Model(model_.get()), S_OK);
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(dropped);
    EXPECT_GT(shownBefore, 0u) << "a model let go outside a read leaves its tables shown";
    EXPECT_TRUE(self_->TableWindows().empty());
    EXPECT_TRUE(Surface()->findChildren<linkeditor::TableWindow*>().empty()) << "a table left on the surface";
    EXPECT_TRUE(clientfuzz::ScreenShowsWhatItPaints(*host_.ControlWindow()));
}

} // namespace client_loops
