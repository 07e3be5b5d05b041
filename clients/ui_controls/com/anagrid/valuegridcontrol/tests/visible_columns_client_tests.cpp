// The visible columns are a client's collection, and the fields it hands out are its objects:
// the control asks them for the header's names and the column map while it paints or takes
// them, and the source for its fields and listeners. A client that lets the control go, or
// drops or replaces the source or the columns from inside one of those answers finds the
// control running nothing on over what it freed and showing what the client left.
#include "com/tests/hostile_client.h"
#include "hosted_value_grid.h"

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>

namespace valuegridtest
{
namespace
{

// The client's action, run the first time the member named is called.
std::function<void(std::string_view)> Once(std::string member, std::function<void()> action)
{
    auto left = std::make_shared<std::function<void()>>(std::move(action));
    return [member = std::move(member), left](std::string_view called) {
        if (called != member || !*left)
            return;
        const std::function<void()> run = std::move(*left);
        *left = nullptr;
        run();
    };
}

enum ClientAction { LetGo, DropSource, DropVisibleColumns };

class VisibleColumnsClient : public HostedValueGrid
{
  protected:
    // The action, noting that it ran.
    std::function<void()> Run(ClientAction action)
    {
        return [this, action] {
            acted_ = true;
            switch (action) {
            case LetGo: // the host lets the control go and the client drops its own references
                events_.Unadvise();
                grid_.Release();
                control_.Release();
                host_.ReleaseControl();
                gridWindow_ = nullptr;
                break;
            case DropSource:
                control_->put_ValueGrid(nullptr);
                break;
            case DropVisibleColumns:
                control_->put_VisibleColumns(nullptr);
                break;
            }
        };
    }
    void Settle()
    {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // What the grid shows after the client's action: no column without a source, all the
    // source's columns without visible columns.
    void ExpectTheGridShowsWhatTheClientLeft(ClientAction action)
    {
        if (action == LetGo)
            return;
        paint();
        LONG cols = -1;
        grid_->get_Cols(&cols);
        EXPECT_EQ(cols, action == DropSource ? 0 : LONG(kFixtureFields.size()));
        CComPtr<IQZXFields> visible;
        CComPtr<ISAValueGrid> source;
        control_->get_VisibleColumns(&visible);
        control_->get_ValueGrid(&source);
        EXPECT_EQ(visible.get() == nullptr, action == DropVisibleColumns);
        EXPECT_EQ(source.get() == nullptr, action == DropSource);
        if (action != DropVisibleColumns)
            return;
        // Each column is the source's own again, under its own name.
        CComPtr<IGridValueModel> model;
        grid_->get_GridValueModel(&model);
        ASSERT_TRUE(model);
        CComVariant name, first;
        model->GetGridValue(0, 4, &name);
        model->GetGridValue(1, 0, &first);
        ASSERT_EQ(name.vt, VT_BSTR);
        EXPECT_EQ(std::u16string_view(name.bstrVal), u"Price");
        ASSERT_EQ(first.vt, VT_BSTR);
        EXPECT_EQ(std::u16string_view(first.bstrVal), u"Unit 1");
    }
    // The source's last two columns, in reverse order.
    CComPtr<HookedFields> TwoColumns()
    {
        CComPtr<IQZXField> price, installed;
        source_.fields->get_Item(4, &price);
        source_.fields->get_Item(3, &installed);
        return CComPtr<HookedFields>(new HookedFields(MakeFields({price, installed})));
    }
    bool acted_ = false;
};

// The header's names come from the visible columns' items while the grid paints.
class HeaderPaintClient : public VisibleColumnsClient, public ::testing::WithParamInterface<ClientAction>
{
};

TEST_P(HeaderPaintClient, ClientActingInsideTheHeadersItemLeavesThePaintWhole)
{
    const hostile::Watchdog watchdog;
    ASSERT_EQ(control_->put_ValueGrid(&source_), S_OK);
    CComPtr<HookedFields> visible = TwoColumns();
    ASSERT_EQ(control_->put_VisibleColumns(visible), S_OK);
    paint();
    QApplication::processEvents();

    // A fresh paint asks for every header again.
    ASSERT_EQ(grid_->ResizeGrid(-1, -1, 1, 0, VARIANT_TRUE, qgse_SetAllDeferred), S_OK);
    visible->onCall = Once("get_Item", Run(GetParam()));
    host_.grab();
    Settle();
    EXPECT_TRUE(acted_) << "the paint did not ask the visible columns";
    ExpectTheGridShowsWhatTheClientLeft(GetParam());
    if (GetParam() != LetGo)
        EXPECT_EQ(control_->Refresh(), S_OK);
}

INSTANTIATE_TEST_SUITE_P(EveryAction, HeaderPaintClient,
                         ::testing::Values(LetGo, DropSource, DropVisibleColumns));

// A double click on a memo asks the visible columns for the clicked column's field before it
// shows the whole text; a client that let the control go or dropped its source or columns
// there gets neither a crash nor a window over what it left.
class DoubleClickClient : public VisibleColumnsClient, public ::testing::WithParamInterface<ClientAction>
{
};

TEST_P(DoubleClickClient, ClientActingWhileTheClickedFieldIsFoundLeavesTheControlWhole)
{
    const hostile::Watchdog watchdog;
    ASSERT_EQ(control_->put_ValueGrid(&source_), S_OK);
    CComPtr<HookedFields> visible(new HookedFields(source_.fields));
    ASSERT_EQ(control_->put_VisibleColumns(visible), S_OK);
    paint();
    QApplication::processEvents();
    const QPoint memo = cellPoint(1, 1);
    ASSERT_GE(memo.x(), 0);
    visible->onCall = Once("get_Item", Run(GetParam()));
    doubleClick(memo);
    Settle();
    EXPECT_TRUE(acted_) << "the double click did not ask the visible columns";
    EXPECT_EQ(user_.shown, 0) << "the whole text was shown over what the client left";
    ExpectTheGridShowsWhatTheClientLeft(GetParam());
}

INSTANTIATE_TEST_SUITE_P(EveryAction, DoubleClickClient,
                         ::testing::Values(LetGo, DropSource, DropVisibleColumns));

// Taking the visible columns asks them for their count and items, and the source's fields
// where each one is.
class TakenColumnsClient : public VisibleColumnsClient,
                           public ::testing::WithParamInterface<std::tuple<const char*, ClientAction>>
{
};

TEST_P(TakenColumnsClient, ClientActingWhileTheControlTakesTheColumnsLeavesItWhole)
{
    const auto [hookAt, action] = GetParam();
    const hostile::Watchdog watchdog;
    ASSERT_EQ(control_->put_ValueGrid(&source_), S_OK);
    CComPtr<HookedFields> visible = TwoColumns();
    // The source's own fields answer FindIndexOf.
    CComPtr<HookedFields> sourceFields(new HookedFields(source_.fields));
    const CComPtr<IQZXFields> fixtureFields = source_.fields;
    source_.fields = static_cast<IQZXFields*>(sourceFields.get());
    (std::string_view(hookAt) == "FindIndexOf" ? sourceFields : visible)->onCall = Once(hookAt, Run(action));
    // As a script calls it: through the host's reference alone.
    ISAValueGridControl* raw = control_.get();
    EXPECT_EQ(raw->put_VisibleColumns(visible), S_OK);
    Settle();
    EXPECT_TRUE(acted_) << "the control did not make that call";
    ExpectTheGridShowsWhatTheClientLeft(action);
    source_.fields = fixtureFields;
}

INSTANTIATE_TEST_SUITE_P(EveryCollectionCall, TakenColumnsClient,
                         ::testing::Combine(::testing::Values("get_Count", "get_Item", "FindIndexOf"),
                                            ::testing::Values(LetGo, DropSource, DropVisibleColumns)));

// A client that sets another source from inside the old source's Unadvise, or the new
// one's Advise: its own source stands, the only one the control listens to, and the grid
// shows it.
TEST_F(VisibleColumnsClient, ASourceSetInsideTheChangeOfSourceStandsAlone)
{
    struct Case {
        const char* what;
        bool inUnadvise;
    } const cases[] = {{"in the old source's Unadvise", true}, {"in the new source's Advise", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const hostile::Watchdog watchdog;
        LazySource given{kFixtureFields, 250, 100}, clients{{kFixtureFields[0]}, 20, 20};
        ASSERT_EQ(control_->put_ValueGrid(&source_), S_OK);
        bool once = true;
        (c.inUnadvise ? source_.duringUnadvise : given.duringAdvise) = [&] {
            if (std::exchange(once, false))
                control_->put_ValueGrid(&clients);
        };
        EXPECT_EQ(control_->put_ValueGrid(&given), S_OK);
        CComPtr<ISAValueGrid> held;
        control_->get_ValueGrid(&held);
        EXPECT_EQ(held.get(), static_cast<ISAValueGrid*>(&clients));
        EXPECT_TRUE(source_.listeners.empty());
        EXPECT_TRUE(given.listeners.empty()) << "the control listens to a source it does not hold";
        EXPECT_EQ(clients.listeners.size(), 1u);
        paint();
        LONG cols = 0;
        grid_->get_Cols(&cols);
        EXPECT_EQ(cols, 1);
        EXPECT_EQ(rows(), 21);
        ASSERT_EQ(control_->put_ValueGrid(nullptr), S_OK);
        EXPECT_TRUE(clients.listeners.empty());
        source_.duringUnadvise = nullptr;
    }
}

// The toolbar's buttons and the context menu's items are enabled by what the visible
// columns and the source answer. A host that ends the control's window inside one of those
// answers, and runs the deletions that follow, leaves no toolbar or menu being updated over
// what went: the control opens no menu and raises nothing more.
TEST_F(VisibleColumnsClient, AWindowEndedWhileTheCommandsStatesAreAskedTakesNoPassOverIt)
{
    struct Case {
        const char* what;
        std::function<void()> ask;
    } const cases[] = {
        {"the toolbar, after the selection changed", [this] { control_->PutCurrentSelection(3, 0, 1, 1); }},
        {"the context menu on a cell",
         [this] {
             const QPoint onCell = cellPoint(2, 0);
             QContextMenuEvent menu(QContextMenuEvent::Mouse, onCell, gridWindow_->mapToGlobal(onCell));
             QApplication::sendEvent(gridWindow_, &menu);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const hostile::Watchdog watchdog;
        if (!host_.ControlWindow()) {
            // The last case's control, its window ended, goes; the host makes another.
            Run(LetGo)();
            Settle();
            CComPtr<IUnknown> made;
            ASSERT_EQ(CreateValueGridControl(nullptr, IUnknown::iid, made.out()), S_OK);
            ASSERT_EQ(host_.AttachControl(made), S_OK);
            control_ = host_.Control<ISAValueGridControl>();
            ASSERT_TRUE(control_);
            gridHost_ = host_.ControlWindow()->findChild<uilib::ControlHost*>(QStringLiteral("gridHost"));
            ASSERT_NE(gridHost_, nullptr);
            grid_ = gridHost_->Control<IQuarzelGridControl>();
            for (auto* widget : gridHost_->findChildren<uilib::MessageWidget*>())
                gridWindow_ = widget;
        }
        ASSERT_EQ(control_->put_ValueGrid(&source_), S_OK);
        CComPtr<HookedFields> visible(new HookedFields(source_.fields));
        ASSERT_EQ(control_->put_VisibleColumns(visible), S_OK);
        paint();
        const int menusBefore = menus_.opened;
        acted_ = false;
        visible->onCall = Once("get_Count", [this] {
            acted_ = true;
            CComPtr<IOleInPlaceObject> inPlace;
            control_->QueryInterface(IOleInPlaceObject::iid, reinterpret_cast<void**>(inPlace.out()));
            inPlace->InPlaceDeactivate();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        });
        c.ask();
        Settle();
        EXPECT_TRUE(acted_) << "the states were not asked of the visible columns";
        EXPECT_EQ(menus_.opened, menusBefore) << "a menu opened over a window the host ended";
        EXPECT_EQ(host_.ControlWindow(), nullptr);
        visible->onCall = nullptr;
        control_->put_VisibleColumns(nullptr);
        control_->put_ValueGrid(nullptr);
    }
}

} // namespace
} // namespace valuegridtest
