// A client whose model objects (the tables the model hands the editor) act while the
// editor reads them: the reads that build a table's window are calls out too, and the
// editor must show what the client left, never a mix, never run on under something freed.
#include "editor_fixture.h"

#include "field_pictures.h"

#include "editors/tests/stopped_command.h"

#include "linkeditor/link_editor_interfaces.h"
#include "linkeditor/vl_collection.h"

#include "com/undo.h"
#include "forms/dialogs.h"
#include "ruzo_zedu/lib/property_bag.h"
#include "testmain/watchdog.h"
#include "uilib/dragdrop/drag_loop.h"
#include "uilib/window_messages.h"

#include <QDialog>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <utility>

namespace
{

// A schema table whose reads run the client's code once.
class HostileTable : public schemamodel::SchemaTable
{
  public:
    // *self is set only when the table and its field collection were both made; on failure it is
    // left as it was and an empty pointer is returned.
    static CComPtr<IVLTable> Make(const std::u16string& name, HostileTable** self)
    {
        com::Object<HostileTable>* table = nullptr;
        if (FAILED(com::Object<HostileTable>::Make(&table)) || !table)
            return {};
        // result takes the reference before the collection is made, so an early return below
        // releases the new table.
        CComPtr<IVLTable> result(static_cast<IVLTable*>(table));
        if (FAILED(com::Create<linkeditor::CVLCollection>(nullptr, IVLCollection::iid, table->fields.out())))
            return {};
        table->name = name;
        // One field, "id", so the table's window has a row to show.
        table->fields->Add(schemamodel::SchemaField::Make(name, u"id").get());
        *self = table;
        return result;
    }
    HRESULT get_TableDim(BSTR* dim) override
    {
        // The client's action runs while the editor is inside this read, and the answer then comes
        // from the base table, whatever the action changed.
        Run(onDim);
        return SchemaTable::get_TableDim(dim);
    }
    HRESULT get_TableName(BSTR* text) override
    {
        Run(onName);
        return SchemaTable::get_TableName(text);
    }
    std::function<void()> onDim;
    std::function<void()> onName;

  private:
    // The hook is emptied before it runs, so a read re-entered from the action runs nothing; each
    // hook fires at most once.
    static void Run(std::function<void()>& hook)
    {
        if (auto once = std::exchange(hook, nullptr))
            once();
    }
};

// Fires a model event to the sinks connected to the model, as the model itself would.
HRESULT FireModelEvent(ILinkEditorModel* model, DISPID id, IUnknown* argument)
{
    CComPtr<IConnectionPointContainer> container;
    CComPtr<IConnectionPoint> point;
    CComPtr<IEnumConnections> connections;
    // If any of the three lookups fails, no sink is called and the answer is E_FAIL.
    if (FAILED(model->QueryInterface(IConnectionPointContainer::iid, container.out())) ||
        FAILED(container->FindConnectionPoint(DIID__ILinkEditorModelEvents,
                                              reinterpret_cast<IConnectionPoint**>(point.out()))) ||
        FAILED(point->EnumConnections(reinterpret_cast<IEnumConnections**>(connections.out()))))
        return E_FAIL;
    // Sinks are gathered first and fired after, so a handler that connects or disconnects does not
    // change the list being walked.
    std::vector<CComPtr<IUnknown>> sinks;
    CONNECTDATA data{};
    while (connections->Next(1, &data, nullptr) == S_OK) {
        sinks.emplace_back(data.pUnk);
        data.pUnk->Release();
    }
    CComPtr<IDispatch> object;
    // The argument goes as its IDispatch in one VT_DISPATCH value. An object without IDispatch is
    // sent as null.
    argument->QueryInterface(IDispatch::iid, object.out());
    VARIANT value;
    value.vt = VT_DISPATCH;
    value.pdispVal = object.get();
    return com::FireEvent(sinks, id, std::span<VARIANT>(&value, 1));
}

// Each value names an action the client takes from inside a call the editor makes to it.
// ClientAction turns it into code.
enum class Client {
    AttachOther,
    DropModel,
    ReleaseControl,
    RunEventLoop,
    EndWindow,
    AttachOtherAndRunLoop,
    PutSameAgain
};
enum class Read { Dim, Name };
// Reread puts the model again after the hostile table is inserted. AddTableEvent appends it and
// fires the model's add-table event. RefreshNames has the editor read names again over windows
// already shown.
enum class Path { Reread, AddTableEvent, RefreshNames };

struct Case {
    const char* what;
    Path path;
    Read read;
    Client client;
};

// The editor over the chain schema, and a second model of the client's (tables X and Y).
class ClientModels : public EditorFixture
{
  protected:
    CComPtr<ILinkEditorModel> OpenOther()
    {
        // A second database with tables X and Y, opened as a model the client can attach in place
        // of the chain schema.
        const QString path = folder_.filePath("other.db");
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        sqlite3_exec(db, "CREATE TABLE X(id INTEGER PRIMARY KEY); CREATE TABLE Y(id INTEGER PRIMARY KEY);",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
        schemamodel::SchemaModel* self = nullptr;
        return schemamodel::SchemaModel::Open(path, {}, &self);
    }
    // What a client does in an answer of its own code.
    std::function<void()> ClientAction(Client client)
    {
        switch (client) {
        case Client::AttachOther:
            return [this] { editor_->put_Model(other_.get()); };
        case Client::DropModel:
            return [this] { editor_->put_Model(nullptr); };
        case Client::ReleaseControl:
            // released_ tells the test the editor is gone. Events are unadvised before the
            // release, and self_ is cleared so nothing reads the editor through it after its last
            // reference goes.
            return [this] {
                released_ = true;
                events_.Unadvise();
                host_.ReleaseControl();
                self_ = nullptr;
                editor_.Release();
            };
        case Client::RunEventLoop:
            // An empty timer is queued, then pending events and deferred deletes run, so work the
            // editor posted runs inside the call it made.
            return [] {
                QTimer::singleShot(0, [] {});
                QApplication::processEvents();
                QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            };
        case Client::EndWindow:
            return [this] { host_.ReleaseControl(); };
        case Client::AttachOtherAndRunLoop:
            // Both parts are captured by value, so the combined action keeps working after this
            // call returns.
            return [attach = ClientAction(Client::AttachOther), run = ClientAction(Client::RunEventLoop)] {
                attach();
                run();
            };
        case Client::PutSameAgain:
            // How a client has the editor show its model afresh.
            return [this] { editor_->put_Model(model_.get()); };
        }
        // An empty function, which Run and Probe::Hit treat as no action.
        return {};
    }
    // How many windows show each table, by its id.
    std::map<std::string, int> Shown() const
    {
        // A live window that has no table is still counted, under an empty id; a deleted window is
        // not counted.
        std::map<std::string, int> shown;
        for (const QPointer<linkeditor::TableWindow>& window : self_->TableWindows()) {
            CComBSTR id;
            if (window && window->Table())
                window->Table()->get_TableId(&id);
            if (window)
                ++shown[id.utf8()];
        }
        return shown;
    }
    CComPtr<ILinkEditorModel> other_;
    bool released_ = false;
};

class HostileModelObjects : public ClientModels, public ::testing::WithParamInterface<Case>
{
};

TEST_P(HostileModelObjects, ShowsWhatTheClientLeft)
{
    const testmain::Watchdog hang("the editor among the client's answers");

    const Case& c = GetParam();
    Open(kChainSchema);
    other_ = OpenOther();
    ASSERT_TRUE(other_);
    HostileTable* hostile = nullptr;
    CComPtr<IVLTable> table = HostileTable::Make(u"H", &hostile);
    ASSERT_TRUE(table);
    // For RefreshNames the hook is set only after the first put_Model, so the read that first
    // shows the table does not fire it.
    auto& hook = c.read == Read::Dim ? hostile->onDim : hostile->onName;
    if (c.path != Path::RefreshNames)
        hook = ClientAction(c.client);

    if (c.path == Path::RefreshNames) {
        // The hostile table's window is the first the editor names again.
        ASSERT_EQ(schema_->TableCollection()->Insert(0, table.get()), S_OK);
        editor_->put_Model(model_.get());
        ASSERT_TRUE(Window(u"H"));
        hook = ClientAction(c.client);
        // A model the client put, or the window it ended, stops the reads, and the answer says so.
        const stoppedcommand::Stop why = c.client == Client::AttachOther || c.client == Client::PutSameAgain
                                             ? stoppedcommand::Stop::ModelPut
                                         : c.client == Client::ReleaseControl
                                             ? stoppedcommand::Stop::WindowEnded
                                             : stoppedcommand::Stop::None;
        const HRESULT hr = editor_->RefreshNames();
        if (why == stoppedcommand::Stop::None)
            EXPECT_EQ(hr, S_OK);
        else
            EXPECT_TRUE(stoppedcommand::StoppedBecause(hr, u"RefreshNames", why,
                                                       u"QuarzelReports10.CommonControl.LinkEditor.1"));
    } else if (c.path == Path::Reread) {
        // The hostile table is read first, the schema's four after it.
        ASSERT_EQ(schema_->TableCollection()->Insert(0, table.get()), S_OK);
        // The insert may already have moved the editor through a model event, so the editor is
        // used only while editor_ still holds it.
        if (editor_)
            editor_->put_Model(model_.get());
    } else {
        // The table is appended and the add-table event fired by hand, as the model itself would
        // announce it.
        ASSERT_EQ(schema_->TableCollection()->Add(table.get()), S_OK);
        FireModelEvent(model_.get(), kOnAddTable, table.get());
    }
    // Windows the editor queued for deletion are deleted before anything is counted.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    if (released_)
        return; // survived
    std::vector<std::string> shown;
    // Names are tried in a fixed order, so shown lists them in that order and compares with a
    // sorted vector.
    for (const char16_t* name : {u"A", u"B", u"C", u"D", u"H", u"X", u"Y"})
        if (Window(name))
            shown.push_back(QString::fromUtf16(name).toStdString());
    switch (c.client) {
    case Client::AttachOther:
        // Only the model the client attached; the read of the one it replaced stops.
        EXPECT_EQ(shown, (std::vector<std::string>{"X", "Y"})) << c.what;
        break;
    case Client::DropModel:
        // Windows already shown stay without a model, but a read of the dropped model stops:
        // the tables after the one in hand are not read into the diagram.
        if (c.path == Path::Reread)
            EXPECT_TRUE(shown.empty() || shown == std::vector<std::string>{"H"})
                << c.what << ": " << testing::PrintToString(shown);
        break;
    case Client::RunEventLoop:
        // Running the loop changes no model, so all four schema tables and H stay shown.
        EXPECT_EQ(shown, (std::vector<std::string>{"A", "B", "C", "D", "H"})) << c.what;
        break;
    case Client::PutSameAgain:
        // The model put again shows whole, each table once; the read under way stops.
        EXPECT_EQ(Shown(), (std::map<std::string, int>{{"A", 1}, {"B", 1}, {"C", 1}, {"D", 1}, {"H", 1}}))
            << c.what;
        break;
    // For these clients surviving is the whole check.
    case Client::ReleaseControl:
    case Client::EndWindow:
    case Client::AttachOtherAndRunLoop:
        break;
    }
}

const Case kCases[] = {
    {"reread, dim, attach other", Path::Reread, Read::Dim, Client::AttachOther},
    {"reread, name, attach other", Path::Reread, Read::Name, Client::AttachOther},
    {"reread, dim, drop model", Path::Reread, Read::Dim, Client::DropModel},
    {"reread, name, drop model", Path::Reread, Read::Name, Client::DropModel},
    {"reread, dim, release", Path::Reread, Read::Dim, Client::ReleaseControl},
    {"reread, name, release", Path::Reread, Read::Name, Client::ReleaseControl},
    {"reread, name, event loop", Path::Reread, Read::Name, Client::RunEventLoop},
    {"add event, dim, attach other", Path::AddTableEvent, Read::Dim, Client::AttachOther},
    {"add event, name, attach other", Path::AddTableEvent, Read::Name, Client::AttachOther},
    {"add event, dim, drop model", Path::AddTableEvent, Read::Dim, Client::DropModel},
    {"add event, name, drop model", Path::AddTableEvent, Read::Name, Client::DropModel},
    {"add event, dim, release", Path::AddTableEvent, Read::Dim, Client::ReleaseControl},
    {"add event, name, release", Path::AddTableEvent, Read::Name, Client::ReleaseControl},
    {"add event, name, event loop", Path::AddTableEvent, Read::Name, Client::RunEventLoop},
    {"reread, dim, put the same again", Path::Reread, Read::Dim, Client::PutSameAgain},
    {"reread, name, put the same again", Path::Reread, Read::Name, Client::PutSameAgain},
    {"add event, dim, put the same again", Path::AddTableEvent, Read::Dim, Client::PutSameAgain},
    {"add event, name, put the same again", Path::AddTableEvent, Read::Name, Client::PutSameAgain},
    {"refresh names, attach other", Path::RefreshNames, Read::Name, Client::AttachOther},
    {"refresh names, release", Path::RefreshNames, Read::Name, Client::ReleaseControl},
    {"refresh names, event loop", Path::RefreshNames, Read::Name, Client::RunEventLoop},
    {"refresh names, put the same again", Path::RefreshNames, Read::Name, Client::PutSameAgain},
};

// Cases are named by their index in kCases.
INSTANTIATE_TEST_SUITE_P(Clients, HostileModelObjects, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

} // namespace

// The Locate Table dialog is modal over the editor's surface; its loop runs the client's
// timers, and each pick raises the editor's selection change.
namespace
{

enum class LocateWhen { whileUp, inSelectionChange };
enum class LocateAct { releaseWindow, attachOther, attachOtherAndRunLoop };

struct LocateCase {
    const char* what;
    LocateWhen when;
    LocateAct act;
};

class LocateClient : public ClientModels, public ::testing::WithParamInterface<LocateCase>
{
};

TEST_P(LocateClient, ThePickShowsWhatTheListNamesOrNothing)
{
    const testmain::Watchdog hang("the editor among the client's answers");

    const LocateCase& c = GetParam();
    Open(kChainSchema);
    other_ = OpenOther();
    ASSERT_TRUE(other_);
    bool acted = false;
    // acted makes the action run once only, even if both the timer and a selection change reach
    // it.
    const auto act = [&] {
        if (std::exchange(acted, true))
            return;
        switch (c.act) {
        case LocateAct::releaseWindow:
            host_.ReleaseControl();
            break;
        case LocateAct::attachOther:
            editor_->put_Model(other_.get());
            break;
        case LocateAct::attachOtherAndRunLoop:
            editor_->put_Model(other_.get());
            // The loop run here is only the delivery of deferred deletes.
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            break;
        }
    };
    com::EventSink selection{DIID__ILinkEditorEvents};
    if (c.when == LocateWhen::inSelectionChange) {
        selection.On(kOnSelectionChange, [&](DISPPARAMS&) {
            act();
            return S_OK;
        });
        ASSERT_EQ(selection.Advise(editor_.get()), S_OK);
    }
    std::string picked, active;
    // The timer fires inside the modal loop that PromptLocateTable, called below, runs.
    QTimer::singleShot(0, [&] {
        // A QPointer, so it turns null if the client's action deletes the dialog.
        QPointer<QDialog> dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        if (c.when == LocateWhen::whileUp)
            act();
        // The action may have taken the dialog down together with the editor's window.
        if (!dialog)
            return;
        const auto activeName = [&] {
            std::string name;
            for (const char16_t* table : {u"A", u"B", u"C", u"D", u"X", u"Y"})
                if (Window(table) && self_->ActiveTable() == Window(table))
                    name = QString::fromUtf16(table).toStdString();
            return name;
        };
        const std::string before = activeName(); // the last table read is active
        auto* list = dialog->findChild<QListWidget*>();
        list->setCurrentRow(0); // "A"
        // Picking a row raises the selection change, where the client may act and close the
        // dialog.
        if (!dialog)
            return;
        picked = list->currentItem()->text().toStdString();
        active = activeName();
        if (active == before)
            active.clear(); // the pick changed nothing
        // Clicking the dialog's push button ends the prompt, so PromptLocateTable returns.
        dialog->findChild<QPushButton*>()->click();
    });
    // A window the client ended stops the prompt, which says so; a model it attached does not:
    // the pick works over the windows shown.
    const HRESULT hr = editor_->PromptLocateTable();
    if (c.act == LocateAct::releaseWindow)
        EXPECT_TRUE(stoppedcommand::StoppedBecause(hr, u"PromptLocateTable",
                                                   stoppedcommand::Stop::WindowEnded,
                                                   u"QuarzelReports10.CommonControl.LinkEditor.1"));
    else
        EXPECT_EQ(hr, S_OK);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The sink leaves the editor before the checks, so no later event runs the action again.
    selection.Unadvise();
    EXPECT_TRUE(acted) << c.what;
    // Inside the selection change the client's own change is what shows; while the dialog is
    // merely up, a pick activates the table it names or none.
    if (c.when == LocateWhen::whileUp && !picked.empty() && !active.empty())
        EXPECT_EQ(active, picked) << c.what << ": the table made active is not the one picked";
}

const LocateCase kLocateCases[] = {
    {"attach other while up", LocateWhen::whileUp, LocateAct::attachOther},
    {"attach other, run loop, while up", LocateWhen::whileUp, LocateAct::attachOtherAndRunLoop},
    {"release the window in selection change", LocateWhen::inSelectionChange, LocateAct::releaseWindow},
    {"attach other in selection change", LocateWhen::inSelectionChange, LocateAct::attachOther},
    {"attach other, run loop, in selection change", LocateWhen::inSelectionChange,
     LocateAct::attachOtherAndRunLoop},
};

INSTANTIATE_TEST_SUITE_P(Clients, LocateClient, ::testing::ValuesIn(kLocateCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

} // namespace

// A field drag from a table window while the client, from a timer that the drag's loop
// runs, replaces the model or lets the editor's window go; the user then goes on dragging
// over what is left and drops.
namespace
{

enum class DragAct { attachOtherAndRunLoop, releaseWindow, dropModelAndReattach };

struct DragCase {
    const char* what;
    DragAct act;
};

class DragClient : public ClientModels, public ::testing::WithParamInterface<DragCase>
{
  protected:
    void TearDown() override
    {
        // The script is cleared so it cannot drive a drag in a later test.
        uilib::SetDragScript({});
        ClientModels::TearDown();
    }
};

TEST_P(DragClient, TheDragEndsOverWhatIsLeft)
{
    const testmain::Watchdog hang("the editor among the client's answers");

    const DragCase& c = GetParam();
    Open(kChainSchema);
    other_ = OpenOther();
    ASSERT_TRUE(other_);
    QPointer<linkeditor::TableWindow> a = Window(u"A");
    QPointer<linkeditor::TableWindow> b = Window(u"B");
    ASSERT_TRUE(a && b);
    // The centre of a list row, in global coordinates, as the drag session moves the cursor.
    const auto rowCentre = [](linkeditor::TableWindow* window, int row) {
        QListWidget* list = window->List();
        return list->viewport()->mapToGlobal(list->visualItemRect(list->item(row)).center());
    };
    // The centre of B's second row, index 1, where the field from A is dragged.
    const QPoint overB = rowCentre(b, 1);
    bool acted = false;
    // The script runs inside the drag that the mouse move below starts. The client acts after the
    // first move over B, and the user then goes on moving and drops.
    uilib::SetDragScript([&](uilib::DragSession& drag) {
        drag.MoveTo(overB, uilib::MK_LBUTTON);
        acted = true;
        switch (c.act) {
        case DragAct::attachOtherAndRunLoop:
            editor_->put_Model(other_.get());
            break;
        case DragAct::releaseWindow:
            host_.ReleaseControl();
            break;
        case DragAct::dropModelAndReattach:
            editor_->put_Model(nullptr);
            editor_->put_Model(model_.get());
            break;
        }
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Two more moves over what the client left, then the button is let go to drop.
        drag.MoveTo(overB + QPoint(1, 0), uilib::MK_LBUTTON);
        drag.MoveTo(overB + QPoint(2, 0), uilib::MK_LBUTTON);
        drag.ChangeKeys(0); // drop
    });
    // Row 0 of A is selected, so the drag carries that field.
    a->SelectOnly(0);
    const QPoint start = a->List()->visualItemRect(a->List()->item(0)).center();
    // A move with the left button held over a selected row starts the drag. start is in the
    // viewport's coordinates, and its global point is worked out for the event.
    QMouseEvent move(QEvent::MouseMove, start, a->List()->viewport()->mapToGlobal(start), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(a->List()->viewport(), &move);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(acted) << c.what << ": no drag started";
    // A link dropped after the client replaced the model is between tables the model shows.
    if (self_ && c.act == DragAct::attachOtherAndRunLoop)
        for (const auto& record : self_->LinkRecords())
            EXPECT_TRUE(record->Drawable()) << c.what;
}

const DragCase kDragCases[] = {
    {"attach other, run loop", DragAct::attachOtherAndRunLoop},
    {"release the window", DragAct::releaseWindow},
    {"drop model and attach it again", DragAct::dropModelAndReattach},
};

INSTANTIATE_TEST_SUITE_P(Clients, DragClient, ::testing::ValuesIn(kDragCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

} // namespace

// A client whose every model object (tables, fields, their collections, field and table
// links, the renderer of field pictures) and every event of the editor answer one call with a
// client's action: the run is made once to count the calls a path makes, then again for a
// seeded choice of the call that acts, with each action. Whatever the client left, the editor
// goes on without running on under something freed, shows only the model it holds, and a
// paint calls nobody.
namespace
{

// Counts the client's calls and acts in the one chosen.
struct Probe {
    // calls is raised before the compare, so the first call is number 1.
    long calls = 0;
    // With actAt at 0 no call matches, because calls is already 1 at the first compare.
    long actAt = 0; // none when 0
    std::function<void()> act;

    void Hit()
    {
        // The action is taken out before it runs, so calls made by the action itself are counted
        // but cannot fire it again.
        if (++calls == actAt && act)
            std::exchange(act, nullptr)();
    }
};

Probe& TheProbe()
{
    // One probe shared by every probe object and the event sink. TearDown and RunPath reset it.
    static Probe probe;
    return probe;
}

class ProbeField : public schemamodel::SchemaField
{
  public:
    static CComPtr<IVLField> Make(const std::u16string& table, const std::u16string& column)
    {
        com::Object<ProbeField>* made = nullptr;
        if (FAILED(com::Object<ProbeField>::Make(&made)) || !made)
            return {};
        made->table = table;
        made->column = column;
        return CComPtr<IVLField>(static_cast<IVLField*>(made));
    }
    // The comma operator counts the call first, then gives the base field's answer.
    HRESULT get_FieldId(BSTR* id) override { return TheProbe().Hit(), SchemaField::get_FieldId(id); }
    HRESULT get_FieldName(BSTR* name) override { return TheProbe().Hit(), SchemaField::get_FieldName(name); }
};

class ProbeCollection : public linkeditor::CVLCollection
{
  public:
    static CComPtr<IVLCollection> Make()
    {
        com::Object<ProbeCollection>* made = nullptr;
        if (FAILED(com::Object<ProbeCollection>::Make(&made)) || !made)
            return {};
        return CComPtr<IVLCollection>(static_cast<IVLCollection*>(made));
    }
    HRESULT get_Count(LONG* count) override { return TheProbe().Hit(), CVLCollection::get_Count(count); }
    HRESULT get_Item(LONG index, IUnknown** item) override
    {
        return TheProbe().Hit(), CVLCollection::get_Item(index, item);
    }
    HRESULT FindIndexOfById(BSTR id, LONG* index) override
    {
        return TheProbe().Hit(), CVLCollection::FindIndexOfById(id, index);
    }
    HRESULT Add(IUnknown* item) override { return TheProbe().Hit(), CVLCollection::Add(item); }
    HRESULT RemoveAll() override { return TheProbe().Hit(), CVLCollection::RemoveAll(); }
};

class ProbeTable : public schemamodel::SchemaTable
{
  public:
    static CComPtr<IVLTable> Make(const std::u16string& name, const std::vector<std::u16string>& columns)
    {
        com::Object<ProbeTable>* made = nullptr;
        if (FAILED(com::Object<ProbeTable>::Make(&made)) || !made)
            return {};
        // result takes the reference before the fields are added, so an early return would release
        // the table.
        CComPtr<IVLTable> result(static_cast<IVLTable*>(made));
        made->name = name;
        // The field collection is a probe too, so the editor's counts, item reads and lookups on
        // it are the client's calls.
        made->fields = ProbeCollection::Make();
        for (const std::u16string& column : columns)
            made->fields->Add(ProbeField::Make(name, column).get());
        return result;
    }
    HRESULT get_TableId(BSTR* id) override { return TheProbe().Hit(), SchemaTable::get_TableId(id); }
    HRESULT get_TableName(BSTR* text) override { return TheProbe().Hit(), SchemaTable::get_TableName(text); }
    HRESULT get_TableFields(IVLCollection** items) override
    {
        return TheProbe().Hit(), SchemaTable::get_TableFields(items);
    }
    HRESULT get_TableDim(BSTR* text) override { return TheProbe().Hit(), SchemaTable::get_TableDim(text); }
    HRESULT put_TableDim(BSTR text) override { return TheProbe().Hit(), SchemaTable::put_TableDim(text); }
};

class ProbeLink : public schemamodel::SchemaLink
{
  public:
    static CComPtr<IVLLink> Make(IVLField* from, IVLField* to)
    {
        com::Object<ProbeLink>* made = nullptr;
        if (FAILED(com::Object<ProbeLink>::Make(&made)) || !made)
            return {};
        made->from = from;
        made->to = to;
        return CComPtr<IVLLink>(static_cast<IVLLink*>(made));
    }
    HRESULT get_FromField(IVLField** field) override
    {
        return TheProbe().Hit(), SchemaLink::get_FromField(field);
    }
    HRESULT get_ToField(IVLField** field) override
    {
        return TheProbe().Hit(), SchemaLink::get_ToField(field);
    }
    HRESULT get_ArrowDirection(VLLinkArrowDirection* direction) override
    {
        return TheProbe().Hit(), SchemaLink::get_ArrowDirection(direction);
    }
};

// A table link made from scratch, with a dispatch interface. Each of its reads is a client call,
// and its arrow always points both ways.
class ProbeTableLink : public com::ObjectRoot,
                       public com::DispatchImpl<IVLTableLink, linkeditor::vlTableLinkTable>
{
  public:
    void* FindInterface(REFIID iid)
    {
        return com::FindIn<ProbeTableLink, IVLTableLink, com::Via<IDispatch, IVLTableLink>>(this, iid);
    }
    static CComPtr<IVLTableLink> Make(IVLTable* from, IVLTable* to)
    {
        com::Object<ProbeTableLink>* made = nullptr;
        if (FAILED(com::Object<ProbeTableLink>::Make(&made)) || !made)
            return {};
        made->from_ = from;
        made->to_ = to;
        return CComPtr<IVLTableLink>(static_cast<IVLTableLink*>(made));
    }
    // CopyTo hands the stored table to the caller, or a null one if none was set.
    HRESULT get_FromTable(IVLTable** table) override { return TheProbe().Hit(), from_.CopyTo(table); }
    HRESULT get_ToTable(IVLTable** table) override { return TheProbe().Hit(), to_.CopyTo(table); }
    HRESULT get_ArrowDirection(VLLinkArrowDirection* direction) override
    {
        TheProbe().Hit();
        return direction ? (*direction = vlArrowTwoWay, S_OK) : E_POINTER;
    }

  private:
    CComPtr<IVLTable> from_;
    CComPtr<IVLTable> to_;
};

class ProbeRenderer : public com::ObjectRoot, public IVLImageListRenderer
{
  public:
    void* FindInterface(REFIID iid) { return com::FindIn<ProbeRenderer, IVLImageListRenderer>(this, iid); }
    static CComPtr<IVLImageListRenderer> Make()
    {
        com::Object<ProbeRenderer>* made = nullptr;
        if (FAILED(com::Object<ProbeRenderer>::Make(&made)) || !made)
            return {};
        made->pictures_ = FieldPictures::Make();
        return CComPtr<IVLImageListRenderer>(made);
    }
    // The list and its pictures come from FieldPictures, after the call is counted.
    HRESULT get_ImageList(LONG* list) override { return TheProbe().Hit(), pictures_->get_ImageList(list); }
    HRESULT GetImageFromField(IVLField* field, LONG* index) override
    {
        return TheProbe().Hit(), pictures_->GetImageFromField(field, index);
    }

  private:
    CComPtr<IVLImageListRenderer> pictures_;
};

enum class ProbePath {
    Reread,
    Paint,
    RefreshNames,
    SortFields,
    Locate,
    RemoveTableAndUndo,
    DragField,
    Arrange,
    SmartLinking,
    SaveAndLoadLayout,
    SelectedFields
};

struct ProbeCase {
    const char* what;
    ProbePath path;
    // The member whose answer says the client stopped it; none for a path the user drives.
    const char16_t* member = nullptr;
    // Whether a model put inside stops it: the prompt works over the windows shown, not the model.
    bool modelPutStops = true;
    // Whether it lays out the tables it counted first, and stops when the model hides one meanwhile.
    bool laysOutCounted = false;
};

class ClientProbe : public ClientModels, public ::testing::WithParamInterface<ProbeCase>
{
  protected:
    void TearDown() override
    {
        // The shared probe is reset so an action left in it cannot fire in another test.
        TheProbe() = {};
        uilib::SetDragScript({});
        Close();
        ClientModels::TearDown();
    }

    // The chain schema's tables, fields and links as the client's objects; the editor shows them.
    void OpenProbed()
    {
        Open(kChainSchema);
        other_ = OpenOther();
        ASSERT_TRUE(other_);
        // B's index 1 is a_id and C's index 1 is b_id. The field links below join A.id to B.a_id
        // and B.id to C.b_id.
        const std::pair<const char16_t*, std::vector<std::u16string>> columns[] = {
            {u"A", {u"id", u"name"}},
            {u"B", {u"id", u"a_id", u"note"}},
            {u"C", {u"id", u"b_id"}},
            {u"D", {u"id", u"code"}}};
        std::map<std::u16string, CComPtr<IVLTable>> tables;
        // The model's own tables and links are replaced by the probe objects, so every read the
        // editor makes goes through the probe.
        ASSERT_EQ(schema_->TableCollection()->RemoveAll(), S_OK);
        for (const auto& [name, fields] : columns) {
            tables[name] = ProbeTable::Make(name, fields);
            ASSERT_EQ(schema_->TableCollection()->Add(tables[name].get()), S_OK);
        }
        // The field at an index in a table's collection, read without checks; the indexes below
        // all exist.
        const auto field = [&](const char16_t* table, LONG index) {
            CComPtr<IVLCollection> fields;
            CComPtr<IUnknown> item;
            CComPtr<IVLField> result;
            tables[table]->get_TableFields(&fields);
            fields->get_Item(index, &item);
            item->QueryInterface(IVLField::iid, result.out());
            return result;
        };
        IVLCollection* links = schema_->LinkCollection();
        ASSERT_EQ(links->RemoveAll(), S_OK);
        links->Add(ProbeLink::Make(field(u"A", 0), field(u"B", 1)).get());
        links->Add(ProbeLink::Make(field(u"B", 0), field(u"C", 1)).get());
        // A table link from C to A, so the editor also meets a link with no fields.
        links->Add(ProbeTableLink::Make(tables[u"C"], tables[u"A"]).get());
        ASSERT_EQ(editor_->put_Renderer(ProbeRenderer::Make().get()), S_OK);
        // The undo manager is offered to the editor as a host service, so a removal can leave an
        // undo unit.
        ASSERT_EQ(CreateOleUndoManager(&undo_), S_OK);
        host_.AddService(SID_SOleUndoManager, undo_.get());
        ASSERT_EQ(editor_->put_Model(model_.get()), S_OK);
        // Four tables and three links: two field links and the table link.
        ASSERT_EQ(self_->TableWindows().size(), 4u);
        ASSERT_EQ(self_->LinkRecords().size(), 3u);
        heard_.clear();
        // Every event the editor fires to this sink counts as a client call too.
        clientEvents_.OnAny([](DISPID, DISPPARAMS&) {
            TheProbe().Hit();
            return S_OK;
        });
        ASSERT_EQ(clientEvents_.Advise(editor_.get()), S_OK);
    }

    // The client's sink goes first, then the model, the host and the references. released_ is
    // reset so each run starts fresh.
    void Close()
    {
        clientEvents_.Unadvise();
        events_.Unadvise();
        if (editor_)
            editor_->put_Model(nullptr);
        host_.ReleaseControl();
        editor_.Release();
        self_ = nullptr;
        model_.Release();
        other_.Release();
        undo_.Release();
        // This reset lets a Close after an action that released the editor leave the next run
        // unmarked.
        released_ = false;
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // What the path needs that the client's objects answer is read before the client acts.
    // The answer of the path's member (the first that failed, for two), S_OK for the others.
    HRESULT RunPath(ProbePath path, long actAt, std::function<void()> act)
    {
        HRESULT answer = S_OK;
        RunPath(path, actAt, std::move(act), answer);
        return answer;
    }
    void RunPath(ProbePath path, long actAt, std::function<void()> act, HRESULT& answer)
    {
        // The member's error information stays the thread's through the calls after it.
        CComPtr<IErrorInfo> info;
        // The member's answer is kept, with the thread's error information read right after it.
        // The calls after the member may replace that information, so it is put back at the end.
        const auto answered = [&](HRESULT hr) {
            answer = hr;
            info.Release();
            GetErrorInfo(0, &info);
        };
        QPoint dragFrom, dragTo;
        QPointer<linkeditor::TableWindow> a = Window(u"A");
        QPointer<linkeditor::TableWindow> b = Window(u"B");
        ASSERT_TRUE(a && b);
        // Each window is moved by (300, 200) first, so AutoArrange has something to lay out.
        if (path == ProbePath::Arrange)
            for (const QPointer<linkeditor::TableWindow>& table : self_->TableWindows())
                self_->PlaceTable(table, self_->ContentRect(table).translated(300, 200)); // out of order
        if (path == ProbePath::SelectedFields) {
            // B is the active table with its second row selected, so SelectedFields has a field to
            // give.
            self_->ActivateTable(b);
            b->SelectOnly(1);
        }
        if (path == ProbePath::DragField) {
            dragFrom = a->List()->visualItemRect(a->List()->item(0)).center();
            dragTo =
                b->List()->viewport()->mapToGlobal(b->List()->visualItemRect(b->List()->item(1)).center());
        }
        CComPtr<IPersistPropertyBag> persist;
        CComPtr<IPropertyBag> bag;
        if (path == ProbePath::SaveAndLoadLayout) {
            ASSERT_EQ(editor_->QueryInterface(IPersistPropertyBag::iid, persist.out()), S_OK);
            ASSERT_EQ(propertybag::CreatePropertyBag(&bag), S_OK);
        }
        // Counting restarts here, so calls made while the fixture and the path were being set up
        // are neither counted nor able to act.
        TheProbe() = {0, actAt, std::move(act)};
        VARIANT argument;
        switch (path) {
        case ProbePath::Reread:
            answered(editor_->put_Model(model_.get()));
            break;
        case ProbePath::Paint:
            Paint();
            break;
        case ProbePath::RefreshNames:
            answered(editor_->RefreshNames());
            break;
        case ProbePath::SortFields:
            // The answer of put_SortFields is not kept; RefreshNames is the member the case
            // checks.
            editor_->put_SortFields(VARIANT_TRUE);
            answered(editor_->RefreshNames());
            break;
        case ProbePath::Locate:
            // Row 1 and then row 0 are picked, each raising a selection change the probe counts.
            // The dialog is checked before each step because a client's action may delete it.
            QTimer::singleShot(0, [] {
                QPointer<QDialog> dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                if (!dialog)
                    return;
                dialog->findChild<QListWidget*>()->setCurrentRow(1);
                if (dialog)
                    dialog->findChild<QListWidget*>()->setCurrentRow(0);
                if (dialog)
                    dialog->findChild<QPushButton*>()->click();
            });
            answered(editor_->PromptLocateTable());
            break;
        case ProbePath::RemoveTableAndUndo: {
            argument.vt = VT_BSTR;
            CComBSTR id(u"B");
            argument.bstrVal = id.get();
            // RemoveTable with VARIANT_TRUE, then the first undoable unit is done, if there is
            // one. ShowTable brings B back whatever the undo did.
            answered(editor_->RemoveTable(argument, VARIANT_TRUE));
            CComPtr<IEnumOleUndoUnits> units;
            CComPtr<IOleUndoUnit> unit;
            ULONG fetched = 0;
            if (SUCCEEDED(undo_->EnumUndoable(&units)) && units && units->Next(1, &unit, &fetched) == S_OK)
                unit->Do(undo_.get());
            schema_->ShowTable(u"B");
            break;
        }
        case ProbePath::DragField: {
            // The script runs inside sendEvent below, while dragTo is still in scope. It is
            // cleared as soon as sendEvent returns.
            uilib::SetDragScript([&](uilib::DragSession& drag) {
                drag.MoveTo(dragTo, uilib::MK_LBUTTON);
                drag.MoveTo(dragTo + QPoint(1, 0), uilib::MK_LBUTTON);
                drag.ChangeKeys(0); // drop
            });
            a->SelectOnly(0);
            QMouseEvent move(QEvent::MouseMove, dragFrom, a->List()->viewport()->mapToGlobal(dragFrom),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(a->List()->viewport(), &move);
            uilib::SetDragScript({});
            break;
        }
        case ProbePath::Arrange:
            answered(editor_->AutoArrange());
            break;
        case ProbePath::SmartLinking:
            argument.vt = VT_BOOL;
            argument.boolVal = VARIANT_FALSE;
            answered(editor_->SmartLinking(argument));
            break;
        case ProbePath::SelectedFields: {
            CComPtr<IVLCollection> fields;
            answered(editor_->get_SelectedFields(&fields));
            break;
        }
        case ProbePath::SaveAndLoadLayout:
            answered(persist->Save(bag.get(), TRUE, TRUE));
            // Load runs even when Save failed, but its answer replaces the answer only after a
            // save that succeeded, so the first failure is kept.
            if (const HRESULT loaded = persist->Load(bag.get(), nullptr); SUCCEEDED(answer))
                answered(loaded);
            break;
        }
        // The action is dropped, so a call made later, such as a paint, cannot run it.
        TheProbe().act = nullptr;
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The member's error information is put back for the caller, undoing what the deferred
        // deletes may have set.
        SetErrorInfo(0, info.get());
    }

    // Paints the surface and every table window with its list, now.
    void Paint()
    {
        // Nothing is painted once the editor or its surface is gone.
        if (!self_ || !Surface())
            return;
        Surface()->repaint();
        for (const QPointer<linkeditor::TableWindow>& table : self_->TableWindows())
            if (table) {
                table->repaint();
                table->List()->viewport()->repaint();
            }
    }

    com::EventSink clientEvents_{DIID__ILinkEditorEvents};
    CComPtr<IOleUndoManager> undo_;
};

TEST_P(ClientProbe, TheEditorGoesOnOverWhatTheClientLeft)
{
    const testmain::Watchdog hang("the editor among the client's answers");
    const ProbeCase& c = GetParam();
    OpenProbed();
    // A first run with no action counts the client calls the path makes.
    RunPath(c.path, 0, nullptr);
    const long calls = TheProbe().calls;
    Close();
    if (c.path == ProbePath::Paint) {
        EXPECT_EQ(calls, 0) << "a paint calls the client";
        return;
    }
    ASSERT_GT(calls, 0) << c.what << ": the path calls none of the client's objects";

    // The call that acts: the first, the last, and a few between them, the same in every run.
    std::mt19937 pick(7321);
    // The set always holds 1 and the last call. More draws are added until it has eight, or every
    // call when there are fewer. With 5 calls all of 1 to 5 act; with 2 only 1 and 2 act, since
    // the loop does not run; with 1 the set is {1}.
    std::set<long> at{1, std::max(1L, calls)};
    // The cap of calls entries lets the loop end when fewer than eight distinct calls exist.
    while (calls > 2 && at.size() < std::min<size_t>(8, size_t(calls)))
        at.insert(std::uniform_int_distribution<long>(1, calls)(pick));
    const Client clients[] = {Client::AttachOther,  Client::DropModel, Client::ReleaseControl,
                              Client::RunEventLoop, Client::EndWindow, Client::AttachOtherAndRunLoop,
                              Client::PutSameAgain};
    for (const long actAt : at)
        for (const Client client : clients) {
            SCOPED_TRACE(std::string(c.what) + ", call " + std::to_string(actAt) + ", client " +
                         std::to_string(int(client)));
            OpenProbed();
            if (HasFatalFailure())
                return;
            RunPath(c.path, actAt, ClientAction(client));
            // The count before the paint; a paint after any action must not move it.
            const long before = TheProbe().calls;
            Paint();
            EXPECT_EQ(TheProbe().calls, before) << "a paint calls the client";
            if ((client == Client::AttachOther || client == Client::AttachOtherAndRunLoop) && self_ &&
                Surface()) {
                // Only the model attached last shows.
                for (const char16_t* name : {u"A", u"C", u"D"})
                    EXPECT_FALSE(Window(name)) << "a table of the model replaced";
                EXPECT_TRUE(Window(u"X") && Window(u"Y"));
            }
            // Whatever the action was, no table may have two windows.
            if (self_)
                for (const auto& [id, windows] : Shown())
                    EXPECT_EQ(windows, 1) << "table " << id << " shown more than once";
            Close();
        }
}

// The member answers what stopped it: a model the client put, or the window it ended, at the
// first call of the client's objects; one the client only ran its loop in went through.
TEST_P(ClientProbe, AMemberTheClientStoppedSaysSo)
{
    const testmain::Watchdog hang("the editor among the client's answers");
    const ProbeCase& c = GetParam();
    if (!c.member)
        return;
    const struct {
        const char* client;
        std::function<void()> act;
        stoppedcommand::Stop why;
        // applies is false for the hide, except on a path that lays out the tables it counted
        // first.
        bool applies = true;
    } clients[] = {
        {"attaches another model", ClientAction(Client::AttachOther),
         c.modelPutStops ? stoppedcommand::Stop::ModelPut : stoppedcommand::Stop::None},
        {"ends the window", ClientAction(Client::EndWindow), stoppedcommand::Stop::WindowEnded},
        {"runs its loop", ClientAction(Client::RunEventLoop), stoppedcommand::Stop::None},
        {"hides a table", [this] { schema_->HideTable(u"D"); }, stoppedcommand::Stop::TablesChanged,
         c.laysOutCounted},
    };
    for (const auto& client : clients) {
        if (!client.applies)
            continue;
        const stoppedcommand::Stop why = client.why;
        SCOPED_TRACE(std::string(c.what) + ", the client " + client.client);
        OpenProbed();
        if (HasFatalFailure())
            return;
        // The error information is cleared first, so StoppedBecause reads only what the member
        // set.
        SetErrorInfo(0, nullptr);
        // The client acts at the first call the path makes to its objects.
        const HRESULT hr = RunPath(c.path, 1, client.act);
        if (why == stoppedcommand::Stop::None)
            EXPECT_EQ(hr, S_OK);
        else
            EXPECT_TRUE(stoppedcommand::StoppedBecause(hr, c.member, why,
                                                       u"QuarzelReports10.CommonControl.LinkEditor.1"));
        Close();
    }
}

const ProbeCase kProbeCases[] = {
    {"read the model again", ProbePath::Reread, u"Model"},
    {"paint", ProbePath::Paint},
    {"refresh names", ProbePath::RefreshNames, u"RefreshNames"},
    {"sort fields", ProbePath::SortFields, u"RefreshNames"},
    {"locate a table", ProbePath::Locate, u"PromptLocateTable", false},
    {"remove a table and undo", ProbePath::RemoveTableAndUndo, u"RemoveTable"},
    {"drag a field onto another", ProbePath::DragField},
    {"arrange", ProbePath::Arrange, u"AutoArrange", true, true},
    {"smart linking", ProbePath::SmartLinking, u"SmartLinking"},
    {"save and load the layout", ProbePath::SaveAndLoadLayout, u"Save"},
    {"the selected fields", ProbePath::SelectedFields, u"SelectedFields"},
};

INSTANTIATE_TEST_SUITE_P(Clients, ClientProbe, ::testing::ValuesIn(kProbeCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

} // namespace

// The model's consent comes with a message; while its box is up the client attaches another
// model. The model that was asked is not told to make the change: the editor shows the model
// attached last, and a change made to the one replaced would be lost to the user.
namespace
{

enum class Change { RemoveTable, RemoveLink, AddLink };

struct ConsentCase {
    const char* what;
    Change change;
    const char* asked;      // the call the replaced model must not get
    const char16_t* member; // the member that says the client stopped it; none for a drop's request
};

class ConsentClient : public ClientModels, public ::testing::WithParamInterface<ConsentCase>
{
};

TEST_P(ConsentClient, AModelReplacedWhileItsMessageIsUpIsNotChanged)
{
    const ConsentCase& c = GetParam();
    Open(kChainSchema);
    other_ = OpenOther();
    ASSERT_TRUE(other_);
    // Consent with a message, for all three changes, so a message box comes up before any of them
    // goes ahead.
    const schemamodel::Verdict yes{S_OK, u"Go on?"};
    schema_->consent.removeTable = schema_->consent.removeLink = schema_->consent.addLink = yes;
    // The link of the first record the editor shows, to remove by its object.
    const CComPtr<IUnknown> link = self_->LinkRecords().front()->link;
    const CComPtr<IVLField> from = Field(u"A", u"name");
    const CComPtr<IVLField> to = Field(u"D", u"code");
    ASSERT_TRUE(link && from && to);
    // Only calls made during the change are counted against the model.
    schema_->ClearCalls();
    // While the next message box is up, the client attaches the second model.
    boxes_.WhileNextShown(ClientAction(Client::AttachOther));
    // RequestAddLink answers only whether the link was added, so for AddLink there is no member
    // answer to check.
    bool done = true;
    HRESULT answer = S_OK;
    switch (c.change) {
    case Change::RemoveTable:
        answer = editor_->RemoveTable(CComVariant(u"B"), VARIANT_FALSE);
        done = answer == S_OK;
        break;
    case Change::RemoveLink:
        answer = editor_->RemoveLink(CComVariant(link.get()), VARIANT_FALSE);
        done = answer == S_OK;
        break;
    case Change::AddLink:
        done = self_->RequestAddLink(from.get(), to.get(), false);
        break;
    }
    EXPECT_FALSE(done) << c.what;
    if (c.member)
        EXPECT_TRUE(stoppedcommand::StoppedBecause(answer, c.member, stoppedcommand::Stop::ModelPut,
                                                   u"QuarzelReports10.CommonControl.LinkEditor.1"));
    const auto& calls = schema_->Calls();
    // The model that was asked must not get the call that makes the change.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), std::string(c.asked)), 0) << c.what;
    // X and Y show because the second model is attached; B does not, because the chain schema is
    // no longer shown.
    EXPECT_TRUE(Window(u"X") && Window(u"Y") && !Window(u"B")) << c.what;
}

const ConsentCase kConsentCases[] = {
    {"remove a table", Change::RemoveTable, "RemoveTable", u"RemoveTable"},
    {"remove a link", Change::RemoveLink, "RemoveLink", u"RemoveLink"},
    {"add a link", Change::AddLink, "AddLink", nullptr},
};

INSTANTIATE_TEST_SUITE_P(Clients, ConsentClient, ::testing::ValuesIn(kConsentCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

} // namespace
