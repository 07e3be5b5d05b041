// A client whose model objects (the tables the model hands the editor) act while the
// editor reads them: the reads that build a table's window are calls out too, and the
// editor must show what the client left, never a mix, never run on under something freed.
#include "editor_fixture.h"

#include "linkeditor/link_editor_interfaces.h"

#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <utility>

namespace
{

// A schema table whose reads run the client's code once.
class HostileTable : public schemamodel::SchemaTable
{
  public:
    static CComPtr<IVLTable> Make(const std::u16string& name, HostileTable** self)
    {
        com::Object<HostileTable>* table = nullptr;
        if (FAILED(com::Object<HostileTable>::Make(&table)) || !table)
            return {};
        CComPtr<IVLTable> result(static_cast<IVLTable*>(table));
        if (FAILED(com::Create<linkeditor::CVLCollection>(nullptr, IVLCollection::iid, table->fields.out())))
            return {};
        table->name = name;
        table->fields->Add(schemamodel::SchemaField::Make(name, u"id").get());
        *self = table;
        return result;
    }
    HRESULT get_TableDim(BSTR* dim) override
    {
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
    if (FAILED(model->QueryInterface(IConnectionPointContainer::iid, container.out())) ||
        FAILED(container->FindConnectionPoint(DIID__ILinkEditorModelEvents,
                                              reinterpret_cast<IConnectionPoint**>(point.out()))) ||
        FAILED(point->EnumConnections(reinterpret_cast<IEnumConnections**>(connections.out()))))
        return E_FAIL;
    std::vector<CComPtr<IUnknown>> sinks;
    CONNECTDATA data{};
    while (connections->Next(1, &data, nullptr) == S_OK) {
        sinks.emplace_back(data.pUnk);
        data.pUnk->Release();
    }
    CComPtr<IDispatch> object;
    argument->QueryInterface(IDispatch::iid, object.out());
    VARIANT value;
    value.vt = VT_DISPATCH;
    value.pdispVal = object.get();
    return com::FireEvent(sinks, id, std::span<VARIANT>(&value, 1));
}

enum class Client { AttachOther, DropModel, ReleaseControl, RunEventLoop };
enum class Read { Dim, Name };
enum class Path { Reread, AddTableEvent, RefreshNames };

struct Case {
    const char* what;
    Path path;
    Read read;
    Client client;
};

// A read the client's answers keep going forever (a model attached again in each) ends the
// test program instead of hanging the run.
class HangGuard
{
  public:
    HangGuard()
    {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [] {
            ADD_FAILURE() << "the editor never came back from the client's answers";
            std::abort();
        });
        timer_.start(20000);
    }

  private:
    QTimer timer_;
};

// The editor over the chain schema, and a second model of the client's (tables X and Y).
class ClientModels : public EditorFixture
{
  protected:
    CComPtr<ILinkEditorModel> OpenOther()
    {
        const QString path = folder_.filePath("other.db");
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        sqlite3_exec(db, "CREATE TABLE X(id INTEGER PRIMARY KEY); CREATE TABLE Y(id INTEGER PRIMARY KEY);",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
        schemamodel::SchemaModel* self = nullptr;
        return schemamodel::SchemaModel::Open(path, {}, &self);
    }
    CComPtr<ILinkEditorModel> other_;
};

class HostileModelObjects : public ClientModels, public ::testing::WithParamInterface<Case>
{
  protected:
    std::function<void()> ClientAction(Client client)
    {
        switch (client) {
        case Client::AttachOther:
            return [this] { editor_->put_Model(other_.get()); };
        case Client::DropModel:
            return [this] { editor_->put_Model(nullptr); };
        case Client::ReleaseControl:
            return [this] {
                released_ = true;
                events_.Unadvise();
                host_.ReleaseControl();
                self_ = nullptr;
                editor_.Release();
            };
        case Client::RunEventLoop:
            return [] {
                QTimer::singleShot(0, [] {});
                QApplication::processEvents();
                QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            };
        }
        return {};
    }
    bool released_ = false;
};

TEST_P(HostileModelObjects, ShowsWhatTheClientLeft)
{
    const HangGuard hang;

    const Case& c = GetParam();
    Open(kChainSchema);
    other_ = OpenOther();
    ASSERT_TRUE(other_);
    HostileTable* hostile = nullptr;
    CComPtr<IVLTable> table = HostileTable::Make(u"H", &hostile);
    ASSERT_TRUE(table);
    auto& hook = c.read == Read::Dim ? hostile->onDim : hostile->onName;
    if (c.path != Path::RefreshNames)
        hook = ClientAction(c.client);

    if (c.path == Path::RefreshNames) {
        // The hostile table's window is the first the editor names again.
        ASSERT_EQ(schema_->TableCollection()->Insert(0, table.get()), S_OK);
        editor_->put_Model(model_.get());
        ASSERT_TRUE(Window(u"H"));
        hook = ClientAction(c.client);
        EXPECT_EQ(editor_->RefreshNames(), S_OK);
    } else if (c.path == Path::Reread) {
        // The hostile table is read first, the schema's four after it.
        ASSERT_EQ(schema_->TableCollection()->Insert(0, table.get()), S_OK);
        if (editor_)
            editor_->put_Model(model_.get());
    } else {
        ASSERT_EQ(schema_->TableCollection()->Add(table.get()), S_OK);
        FireModelEvent(model_.get(), kOnAddTable, table.get());
    }
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    if (released_)
        return; // survived
    std::vector<std::string> shown;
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
        EXPECT_EQ(shown, (std::vector<std::string>{"A", "B", "C", "D", "H"})) << c.what;
        break;
    case Client::ReleaseControl:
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
    {"refresh names, attach other", Path::RefreshNames, Read::Name, Client::AttachOther},
    {"refresh names, release", Path::RefreshNames, Read::Name, Client::ReleaseControl},
    {"refresh names, event loop", Path::RefreshNames, Read::Name, Client::RunEventLoop},
};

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
    const HangGuard hang;

    const LocateCase& c = GetParam();
    Open(kChainSchema);
    other_ = OpenOther();
    ASSERT_TRUE(other_);
    bool acted = false;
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
    QTimer::singleShot(0, [&] {
        QPointer<QDialog> dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        if (c.when == LocateWhen::whileUp)
            act();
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
        if (!dialog)
            return;
        picked = list->currentItem()->text().toStdString();
        active = activeName();
        if (active == before)
            active.clear(); // the pick changed nothing
        dialog->findChild<QPushButton*>()->click();
    });
    EXPECT_EQ(editor_->PromptLocateTable(), S_OK);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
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
        uilib::SetDragScript({});
        ClientModels::TearDown();
    }
};

TEST_P(DragClient, TheDragEndsOverWhatIsLeft)
{
    const HangGuard hang;

    const DragCase& c = GetParam();
    Open(kChainSchema);
    other_ = OpenOther();
    ASSERT_TRUE(other_);
    QPointer<linkeditor::TableWindow> a = Window(u"A");
    QPointer<linkeditor::TableWindow> b = Window(u"B");
    ASSERT_TRUE(a && b);
    const auto rowCentre = [](linkeditor::TableWindow* window, int row) {
        QListWidget* list = window->List();
        return list->viewport()->mapToGlobal(list->visualItemRect(list->item(row)).center());
    };
    const QPoint overB = rowCentre(b, 1);
    bool acted = false;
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
        drag.MoveTo(overB + QPoint(1, 0), uilib::MK_LBUTTON);
        drag.MoveTo(overB + QPoint(2, 0), uilib::MK_LBUTTON);
        drag.ChangeKeys(0); // drop
    });
    a->SelectOnly(0);
    const QPoint start = a->List()->visualItemRect(a->List()->item(0)).center();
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
