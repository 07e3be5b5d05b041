// A client that shows a box, or runs the event loop, inside a call out of the link editor:
// a selection change raised by a press on a field row, a table's fields or name read. In
// that loop the client replaces or drops the model, ends the editor's window or deletes the
// form it stands on. The command that called out ends over what is left, with nothing freed
// touched, and what the screen shows once the events have run is what the editor holds.
#include "editor_fixture.h"

#include "editors/tests/stopped_command.h"
#include "gridcontrol/tests/client_loop.h"
#include "tests/client_fuzz.h"

#include "com/tests/hostile_client.h"
#include "linkeditor/schemamodel/schema_items.h"
#include "linkeditor/vl_collection.h"

#include "uilib/dragdrop/drag_loop.h"

#include <QListWidget>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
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
        Run(&onFields);
        return SchemaTable::get_TableFields(fields);
    }
    HRESULT get_TableName(BSTR* text) override
    {
        Run(&onName);
        return SchemaTable::get_TableName(text);
    }
    HRESULT get_TableDim(BSTR* dim) override
    {
        Run();
        return SchemaTable::get_TableDim(dim);
    }
    HRESULT put_TableDim(BSTR dim) override
    {
        Run();
        return SchemaTable::put_TableDim(dim);
    }
    HRESULT get_TableId(BSTR* id) override
    {
        Run();
        return SchemaTable::get_TableId(id);
    }
    // Once each, the first time the table is read so.
    std::function<void()> onFields;
    std::function<void()> onName;
    // At every read and write of the table.
    std::function<void()> everyRead;

  private:
    void Run(std::function<void()>* once = nullptr)
    {
        if (once)
            if (auto hook = std::exchange(*once, nullptr))
                hook();
        if (const std::function<void()> hook = everyRead)
            hook();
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
    // The put the client stopped says so.
    EXPECT_TRUE(stoppedcommand::StoppedBecause(editor_->put_Model(model_.get()), u"Model",
                                               stoppedcommand::Stop::ModelPut,
                                               u"QuarzelReports10.CommonControl.LinkEditor.1"));
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(dropped);
    EXPECT_GT(shownBefore, 0u) << "a model let go outside a read leaves its tables shown";
    EXPECT_TRUE(self_->TableWindows().empty());
    EXPECT_TRUE(Surface()->findChildren<linkeditor::TableWindow*>().empty()) << "a table left on the surface";
    EXPECT_TRUE(clientfuzz::ScreenShowsWhatItPaints(*host_.ControlWindow()));
}

// The user presses on a table that is not the active one (its caption, or a field row of its
// list) and lets the button go while the client, inside the selection change the press
// raised, runs the event loop or shows a box. Nothing the press started outlives the button:
// a move afterwards neither carries the table nor starts a drag of its fields, and the next
// press and release on the caption leave the table where it was.
TEST_F(EditorFixture, APressLetGoWhileItsSelectionChangeRunsALoopCarriesNothingAfter)
{
    const hostile::Watchdog watchdog;
    Open(kChainSchema);
    enum class On { caption, fieldRow };
    for (const On on : {On::caption, On::fieldRow})
        for (const bool box : {false, true}) {
            SCOPED_TRACE(std::string(on == On::caption ? "the caption" : "a field row") +
                         (box ? ", a box" : ", the event loop"));
            linkeditor::TableWindow* b = Window(u"B");
            ASSERT_NE(b, nullptr);
            self_->ActivateTable(Window(u"A"));
            QApplication::processEvents();
            QWidget& pressed = on == On::caption ? static_cast<QWidget&>(*b) : *b->List()->viewport();
            const QPoint at =
                on == On::caption ? QPoint(20, 8) : b->List()->visualItemRect(b->List()->item(0)).center();
            const QRect before = b->geometry();
            bool released = false;
            events_.On(kOnSelectionChange, [&](DISPPARAMS&) {
                if (released)
                    return S_OK;
                released = true;
                const auto letGo = [&] { clientloop::Release(pressed, at); };
                if (box)
                    clientloop::ShowBox(letGo);
                else
                    clientloop::RunEventLoop(letGo);
                return S_OK;
            });
            const clientloop::StrayDragWatch stray;
            clientloop::Press(pressed, at);
            events_.On(kOnSelectionChange, [](DISPPARAMS&) { return S_OK; });
            EXPECT_TRUE(released) << "the press raised no selection change";
            clientloop::Move(pressed, at + QPoint(40, 30));
            clientloop::Move(pressed, at + QPoint(80, 60));
            EXPECT_FALSE(stray.Ran()) << "a drag of the fields ran with no button held";
            EXPECT_EQ(b->geometry(), before) << "the table went on moving with no button held";

            const QPoint caption(20, 8);
            clientloop::Press(*b, caption);
            clientloop::Release(*b, caption);
            EXPECT_EQ(b->geometry(), before) << "the next click";
            EXPECT_FALSE(stray.Ran());
        }
}

// Seeded rounds of a client that answers every event of the editor, and every read of two of
// the model's tables, with an action drawn from the whole set: the editor's requests, the
// model showing or hiding tables, dropping or replacing the model, hiding the editor, ending
// its window, letting it go, deleting its form; each inside a box of the client's, inside an
// event of a loop it runs, or at once, while the user's input arrives (a table's caption
// pressed, moved with or without the button, the button released, Tab and Delete typed). The
// editor's own message boxes run a loop too. The work under way goes on over what the client
// left or stops; under the address sanitizer any touch of what went ends the test. Once a
// round's events have run, the editor's tables are alive on its surface and the screen shows
// what its window paints.
class ClientFuzz : public EditorFixture
{
  protected:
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
    QWidget* SurfaceNow() const { return self_ ? self_->Surface() : nullptr; }
    // A table window of the editor's now, drawn among them.
    linkeditor::TableWindow* SomeTable()
    {
        if (!self_ || self_->TableWindows().empty())
            return nullptr;
        return self_->TableWindows()[size_t(client_.Pick(int(self_->TableWindows().size())))];
    }
    // The user's input, posted to a table or to the surface.
    void PostInput()
    {
        linkeditor::TableWindow* table = SomeTable();
        QWidget* surface = SurfaceNow();
        const QPoint caption(20, 8);
        switch (client_.Pick(5)) {
        case 0:
            clientfuzz::PostMouse(table, QEvent::MouseButtonPress, caption, Qt::LeftButton);
            break;
        case 1:
            clientfuzz::PostMouse(table, QEvent::MouseMove,
                                  caption + QPoint(client_.Pick(60), client_.Pick(60)),
                                  client_.OneIn(2) ? Qt::LeftButton : Qt::NoButton);
            break;
        case 2:
            clientfuzz::PostButtonReleased(table, caption);
            break;
        case 3:
            if (table && table->List())
                clientfuzz::PostMouse(table->List()->viewport(), QEvent::MouseButtonPress, QPoint(10, 5),
                                      Qt::LeftButton);
            break;
        default:
            clientfuzz::PostKey(surface, client_.OneIn(2) ? Qt::Key_Tab : Qt::Key_Delete);
            break;
        }
    }
    void Act()
    {
        if (!editor_)
            return;
        const int drawn = client_.Pick(11);
        clientfuzz::ActSomehow(
            client_, [this] { PostInput(); },
            [this, drawn] {
                if (editor_)
                    Action(drawn);
            });
    }
    void Action(int drawn)
    {
        static const std::array tables{u"A", u"B", u"C", u"D"};
        switch (drawn) {
        case 0:
            editor_->put_Model(client_.OneIn(3) ? nullptr : client_.OneIn(2) ? model_.get() : other_.get());
            break;
        case 1:
            schema_->ShowTable(tables[size_t(client_.Pick(4))]);
            break;
        case 2:
            schema_->HideTable(tables[size_t(client_.Pick(4))]);
            break;
        case 3:
            clientfuzz::RunEventLoop([this] { PostInput(); });
            break;
        case 4:
            if (QWidget* window = form_ ? form_->ControlWindow() : nullptr)
                window->setVisible(client_.OneIn(2));
            break;
        case 5:
            if (client_.OneIn(2)) { // the host lets the editor go
                events_.Unadvise();
                self_ = nullptr;
                editor_.Release();
                form_->ReleaseControl();
            }
            break;
        case 6:
            if (client_.OneIn(2)) { // the host deletes the editor's form
                events_.Unadvise();
                self_ = nullptr;
                editor_.Release();
                form_.reset();
            }
            break;
        case 7:
            editor_->RemoveTable(CComVariant(true), VARIANT_FALSE);
            break;
        case 8:
            editor_->RefreshNames();
            break;
        case 9:
            if (self_)
                self_->RequestAddLink(Field(u"A", u"id"), Field(u"B", u"a_id"), false);
            break;
        default:
            clientfuzz::ShowBox(client_.OneIn(2), [this] { PostInput(); });
            break;
        }
    }
    // A new editor on a new form when the last round let it go, ended its window or deleted
    // the form.
    void Renew()
    {
        if (editor_ && form_ && form_->ControlWindow() && form_->ControlWindow()->isVisible())
            return;
        events_.Unadvise();
        if (form_)
            form_->ReleaseControl();
        editor_.Release();
        self_ = nullptr;
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!form_) {
            form_ = std::make_unique<uilib::ControlHost>();
            form_->resize(900, 600);
        }
        form_->show();
        ASSERT_EQ(com::Create<linkeditor::CLinkEditor>(nullptr, ILinkEditor::iid, editor_.out()), S_OK);
        self_ = static_cast<linkeditor::CLinkEditor*>(editor_.get());
        ASSERT_EQ(form_->AttachControl(editor_.get()), S_OK);
    }

    std::unique_ptr<uilib::ControlHost> form_;
    CComPtr<ILinkEditorModel> other_;
    std::vector<LoopingTable*> looping_;
    clientfuzz::Choices client_;
};

TEST_F(ClientFuzz, EveryCommandHoldsWhateverTheClientDoesInItsEventsAndReads)
{
    Open(kChainSchema);
    other_ = schemamodel::SchemaModel::Open(folder_.filePath("schema.db"), {"D"}, nullptr);
    ASSERT_TRUE(other_);
    std::vector<CComPtr<IVLTable>> extra;
    for (const char16_t* name : {u"E", u"F"}) {
        LoopingTable* table = nullptr;
        extra.push_back(LoopingTable::Make(name, &table));
        ASSERT_TRUE(extra.back());
        looping_.push_back(table);
        table->everyRead = [this] { client_.MaybeAct([this] { Act(); }); };
    }
    events_.Unadvise();
    host_.ReleaseControl();
    editor_.Release();
    self_ = nullptr;
    const clientfuzz::BoxesThatRunALoop boxes([this] { return client_.OneIn(2); },
                                              [this] {
                                                  PostInput();
                                                  client_.Act([this] { Act(); });
                                              });
    uilib::SetDragScript([](uilib::DragSession& drag) { drag.ChangeKeys(0); });
    const auto pressAndMove = [&](bool onList) {
        linkeditor::TableWindow* table = self_ ? Window(u"B") : nullptr;
        QPointer<QWidget> target =
            table ? (onList ? table->List()->viewport() : static_cast<QWidget*>(table)) : nullptr;
        const QPoint at = onList ? QPoint(10, 5) : QPoint(20, 8);
        for (const auto& [type, buttons, shift] :
             {std::tuple{QEvent::MouseButtonPress, Qt::LeftButton, QPoint()},
              std::tuple{QEvent::MouseMove, Qt::LeftButton, QPoint(30, 20)},
              std::tuple{QEvent::MouseButtonRelease, Qt::NoButton, QPoint(30, 20)}}) {
            if (!target)
                return;
            QMouseEvent event(type, at + shift, target->mapToGlobal(at + shift),
                              type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                              Qt::MouseButtons(buttons), Qt::NoModifier);
            QApplication::sendEvent(target, &event);
        }
    };
    const std::pair<const char*, std::function<void()>> commands[] = {
        {"put_Model", [&] { editor_->put_Model(model_.get()); }},
        {"a table shown", [&] { schema_->ShowTable(u"D"); }},
        {"a click on the surface",
         [&] {
             // The surface may go, with the editor, between press and release.
             const QPointer<QWidget> surface = SurfaceNow();
             const QPoint at(surface ? surface->width() / 3 : 0, 40);
             for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                 if (!surface)
                     return;
                 QMouseEvent event(type, at, surface->mapToGlobal(at), Qt::LeftButton,
                                   type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                   Qt::NoModifier);
                 QApplication::sendEvent(surface, &event);
             }
         }},
        {"a link asked for", [&] { self_->RequestAddLink(Field(u"A", u"id"), Field(u"B", u"a_id"), false); }},
        {"a press on a field row", [&] { pressAndMove(true); }},
        {"a table moved by its caption", [&] { pressAndMove(false); }},
        {"Delete on the surface",
         [&] {
             if (QWidget* surface = SurfaceNow()) {
                 QKeyEvent key(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
                 QApplication::sendEvent(surface, &key);
             }
         }},
        {"the names refreshed", [&] { editor_->RefreshNames(); }},
        {"smart linking", [&] { editor_->SmartLinking(CComVariant(u"A")); }},
    };
    for (size_t command = 0; command < std::size(commands); ++command)
        for (unsigned seed = 1; seed <= 20; ++seed) {
            const auto& [name, run] = commands[command];
            SCOPED_TRACE(std::string(name) + " seed " + std::to_string(seed));
            client_.EndRound();
            Renew();
            if (HasFatalFailure())
                break;
            // The client answers every event of the editor (while its budget lasts).
            events_.OnAny([&](DISPID, DISPPARAMS&) { return client_.Act([this] { Act(); }), S_OK; });
            ASSERT_EQ(events_.Advise(editor_.get()), S_OK);
            for (const char16_t* table : {u"A", u"B", u"C"})
                schema_->ShowTable(table);
            for (const CComPtr<IVLTable>& table : extra)
                if (schema_->TableCollection())
                    schema_->TableCollection()->Add(table.get());
            ASSERT_EQ(editor_->put_Model(nullptr), S_OK);
            ASSERT_EQ(editor_->put_Model(model_.get()), S_OK);
            client_.StartRound(seed + 1000 * unsigned(command), 25);
            if (editor_)
                run();
            QApplication::processEvents();
            client_.EndRound();
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            for (const CComPtr<IVLTable>& table : extra)
                for (LONG at = 0; schema_->TableCollection() && at >= 0;) {
                    if (FAILED(schema_->TableCollection()->FindIndexOf(table.get(), &at)) || at < 0)
                        break;
                    schema_->TableCollection()->Remove(at);
                }
            EXPECT_TRUE(client_.Settled()) << "the calls did not settle";
            if (!self_)
                continue;
            for (const QPointer<linkeditor::TableWindow>& table : self_->TableWindows()) {
                ASSERT_TRUE(table) << "a table the editor keeps went";
                EXPECT_EQ(table->parentWidget(), self_->Surface());
            }
            if (QWidget* window = form_ ? form_->ControlWindow() : nullptr; window && window->isVisible())
                EXPECT_TRUE(clientfuzz::ScreenShowsWhatItPaints(*window));
        }
    uilib::SetDragScript({});
    for (LoopingTable* table : looping_)
        table->everyRead = nullptr;
}

} // namespace client_loops
