// A host's road through the link editor on a schema without foreign keys, with the user
// played by scripts: a field dragged onto another table's field, a table dragged in onto a
// scrolled surface, a table that the model removes and its undo step, Locate Table.
#include "editor_fixture.h"

#include "linkeditor/editor/locate_table_dialog.h"
#include "linkeditor/generic_drop_target.h"

#include "com/client_query.h"
#include "com/font.h"
#include "com/undo.h"
#include "ruzo_zedu/lib/property_bag.h"
#include "uilib/control/window_handle.h"
#include "uilib/dragdrop/drag_loop.h"
#include "uilib/ole_font.h"
#include "uilib/window_messages.h"

#include "field_pictures.h"

#include <QDir>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <filesystem>

using linkeditor::TableWindow;

namespace
{

// No table here has a foreign key, so B.a_id is only a plain integer and the schema alone gives
// the editor no link between any two tables.
constexpr const char* kLooseSchema = R"(
    CREATE TABLE A(id INTEGER PRIMARY KEY, name TEXT);
    CREATE TABLE B(id INTEGER PRIMARY KEY, a_id INTEGER, note TEXT);
    CREATE TABLE C(id INTEGER PRIMARY KEY, code TEXT, size REAL);
    CREATE TABLE D(id INTEGER PRIMARY KEY, code TEXT);
)";

// visualItemRect is in the list's viewport coordinates, so the centre is mapped through the
// viewport to get the global point that drag moves expect.
QPoint RowCentre(TableWindow* window, int row)
{
    QListWidget* list = window->List();
    return list->viewport()->mapToGlobal(list->visualItemRect(list->item(row)).center());
}

} // namespace

class EditorRoad : public EditorFixture
{
  protected:
    // Every drag script captures the test's locals by reference, so it is cleared before the
    // fixture goes down; a later drag then cannot run a script whose locals are gone.
    void TearDown() override
    {
        uilib::SetDragScript({});
        EditorFixture::TearDown();
    }
};

TEST_F(EditorRoad, AFieldDroppedOnAnotherTablesFieldBecomesASelectedLink)
{
    Open(kLooseSchema, {"A", "B"});
    TableWindow* a = Window(u"A");
    TableWindow* b = Window(u"B");
    // The call log is emptied so that the check below sees only the calls the drag itself made.
    schema_->ClearCalls();
    std::vector<std::string> effects;
    // The script stands in for the user while the drag loop runs; each MoveTo is a cursor move
    // with the left button held down.
    uilib::SetDragScript([&](uilib::DragSession& drag) {
        // Over a's own rows no drop is offered; over b's a_id row a link is.
        drag.MoveTo(RowCentre(a, 1), uilib::MK_LBUTTON);
        effects.push_back(a->SelectedRows() == std::vector<int>{0} ? "own row kept" : "own row lost");
        drag.MoveTo(RowCentre(b, 1), uilib::MK_LBUTTON);
        drag.MoveTo(RowCentre(b, 1) + QPoint(1, 0), uilib::MK_LBUTTON);
        effects.push_back(b->SelectedRows() == std::vector<int>{1} ? "target row marked" : "no target row");
        // With no button held, GenericDropSource::QueryContinueDrag answers DRAGDROP_S_DROP, so
        // the drag ends with a drop over b's row 1.
        drag.ChangeKeys(0);
    });
    a->SelectOnly(0); // A.id
    // A move with the left button down, made over the selected row, starts the drag. The scripted
    // loop runs inside sendEvent, so effects and the call log are complete when it returns.
    const QPoint start = a->List()->visualItemRect(a->List()->item(0)).center();
    QMouseEvent move(QEvent::MouseMove, start, a->List()->viewport()->mapToGlobal(start), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(a->List()->viewport(), &move);
    EXPECT_EQ(effects, (std::vector<std::string>{"own row kept", "target row marked"}));
    EXPECT_EQ(schema_->Calls(),
              (std::vector<std::string>{"CreateFieldDataObject", "GetFieldIdOfDataObject",
                                        "GetFieldIdOfDataObject", "Options", "QueryAddLink", "AddLink"}));
    ASSERT_EQ(self_->LinkRecords().size(), 1u);
    const linkeditor::LinkRecord* link = self_->LinkRecords()[0].get();
    EXPECT_EQ(self_->SelectedRecord(), link);
    EXPECT_EQ(link->source, a);
    EXPECT_EQ(link->target, b);
    EXPECT_EQ(link->targetRow, 1);
    // Drawn in blue.
    linkdiagram::LinkPath path;
    ASSERT_TRUE(self_->RecordPath(*link, path));
    const QImage shot = Surface()->grab().toImage();
    // The pixel tested is six to the left of the path's end and on its row, so it lies on the
    // drawn link.
    EXPECT_EQ(shot.pixelColor(path.end.x - 6, path.end.y), QColor(0, 0, 255));
}

TEST_F(EditorRoad, ATableDraggedOntoAScrolledSurfaceLandsAtTheCursor)
{
    // A host this small leaves the tables taller than the surface, so there is room for the
    // vertical scroll of three units checked next.
    host_.resize(420, 200);
    Open(kLooseSchema, {"A", "B", "C"});
    ASSERT_GE(self_->Scroll().MaximumV(), 3);
    self_->ScrollTo(0, 3);
    CComPtr<IDataObject> data;
    ASSERT_EQ(model_->CreateTableDataObject(CComBSTR(u"D"), &data), S_OK);
    const QPoint cursor(250, 20); // in the surface's client area, right of the tables
    bool outlined = false;
    uilib::SetDragScript([&](uilib::DragSession& drag) {
        drag.MoveTo(Surface()->mapToGlobal(cursor), uilib::MK_LBUTTON);
        // The outline is the default table size, 170 by 115, set at the cursor in the surface's
        // client coordinates and not in scrolled content coordinates.
        outlined = self_->DropOutline() == QRect(cursor, QSize(170, 115));
        drag.ChangeKeys(0);
    });
    com::Object<linkeditor::GenericDropSource>* source = nullptr;
    ASSERT_EQ(com::Object<linkeditor::GenericDropSource>::Make(&source), S_OK);
    CComPtr<IDropSource> held(source);
    DWORD effect = DROPEFFECT_NONE;
    // The drag uses GenericDropSource, so the script's ChangeKeys(0) is what turns the drag into a
    // drop.
    EXPECT_EQ(uilib::DoDragDrop(data.get(), held.get(), DROPEFFECT_COPY, &effect), DRAGDROP_S_DROP);
    EXPECT_EQ(effect, DROPEFFECT_COPY);
    EXPECT_TRUE(outlined);
    EXPECT_TRUE(self_->DropOutline().isEmpty());
    ASSERT_NE(Window(u"D"), nullptr);
    // The view is scrolled down 3 units of 10 pixels, so client y 20 becomes content y 20 + 30 =
    // 50, while x stays at 250 because there is no horizontal scroll.
    EXPECT_EQ(Content(u"D"), QRect(250, 20 + 30, 170, 115)) << "content top = client y + 3 units of 10";
    CComBSTR dim;
    schema_->Table(u"D")->get_TableDim(&dim);
    // The stored dimensions are the content rectangle, in the form "x,y,width,height".
    EXPECT_EQ(dim.view(), u"250,50,170,115");
    EXPECT_TRUE(Window(u"D")->IsActive());
}

TEST_F(EditorRoad, ATableTheModelRemovesLeavesAnUndoStepForItsPlace)
{
    Open(kLooseSchema, {"A", "B", "C"});
    CComPtr<IOleUndoManager> manager;
    ASSERT_EQ(CreateOleUndoManager(&manager), S_OK);
    // The undo manager is offered as a container service before anything is removed, and the
    // editor then hands back that very object.
    host_.AddService(SID_SOleUndoManager, manager.get());
    CComPtr<IUnknown> offered;
    ASSERT_EQ(editor_->get_UndoManager(&offered), S_OK);
    EXPECT_TRUE(com::SameObject(offered.get(), manager.get())) << "the container's";

    const QRect place = Content(u"B");
    ASSERT_EQ(schema_->HideTable(u"B"), S_OK);
    CComBSTR description;
    ASSERT_EQ(manager->GetLastUndoDescription(&description), S_OK);
    EXPECT_EQ(description.view(), u"Remove Table.");
    CComPtr<IEnumOleUndoUnits> units;
    ASSERT_EQ(manager->EnumUndoable(&units), S_OK);
    CComPtr<IOleUndoUnit> unit;
    ULONG fetched = 0;
    ASSERT_EQ(units->Next(1, &unit, &fetched), S_OK);
    // Once the one unit has been taken, Skip(1) returns S_FALSE, which shows that the removal left
    // exactly one step.
    EXPECT_EQ(units->Skip(1), S_FALSE) << "one step";
    CLSID type{};
    LONG id = 0;
    ASSERT_EQ(unit->GetUnitType(&type, &id), S_OK);
    EXPECT_EQ(type, CLSID_LinkEditor);
    EXPECT_EQ(id, 401);
    // Performing it: the next table the model adds stands where B stood.
    ASSERT_EQ(unit->Do(manager.get()), S_OK);
    ASSERT_EQ(schema_->ShowTable(u"D"), S_OK);
    EXPECT_EQ(Content(u"D"), place);
    // Only the next one.
    ASSERT_EQ(schema_->ShowTable(u"B"), S_OK);
    // The place is used up by D, so B, shown again afterwards, does not get its old place back.
    EXPECT_NE(Content(u"B"), place);
}

// Shrinking the editor below its tables shows the bars that scroll to them at the first
// resize, whichever bars it takes, and every bar shown is laid out where the user can reach it.
TEST_F(EditorRoad, TheFirstShrinkBelowTheTablesShowsTheBarsToReachThem)
{
    Open(kLooseSchema);
    const QSize sizes[] = {{700, 300}, {300, 560}, {860, 120}, {250, 120}};
    int shown = 0;
    for (const QSize size : sizes) {
        SCOPED_TRACE(std::to_string(size.width()) + " x " + std::to_string(size.height()));
        // Each size starts again from 900 by 600, and events are processed after each resize, so
        // every shrink is a first resize below the tables from a laid-out editor.
        host_.resize(900, 600);
        QApplication::processEvents();
        host_.resize(size);
        QApplication::processEvents();
        QWidget* editor = Surface()->parentWidget();
        const QRect surface = Surface()->geometry();
        for (QScrollBar* bar : editor->findChildren<QScrollBar*>(Qt::FindDirectChildrenOnly)) {
            const bool horizontal = bar->orientation() == Qt::Horizontal;
            int extent = 0;
            // The extent is the furthest right or bottom edge of any table's content, plus one
            // because QRect's right() and bottom() are inclusive. A table at x 30 with width 170
            // has right() 199, which gives an extent of 200.
            for (const char16_t* table : {u"A", u"B", u"C", u"D"})
                extent =
                    std::max(extent, horizontal ? Content(table).right() + 1 : Content(table).bottom() + 1);
            const bool needed = extent > (horizontal ? surface.width() : surface.height());
            EXPECT_EQ(bar->isVisible(), needed) << (horizontal ? "horizontal" : "vertical");
            if (!bar->isVisible())
                continue;
            ++shown;
            EXPECT_GT(bar->maximum(), 0);
            EXPECT_TRUE(editor->rect().contains(bar->geometry())) << "a bar outside the editor";
            EXPECT_FALSE(bar->geometry().intersects(surface)) << "a bar under the surface";
            EXPECT_GE(horizontal ? bar->height() : bar->width(), bar->sizeHint().width() / 2)
                << "a bar too thin to reach";
        }
    }
    EXPECT_GT(shown, 0) << "no size needed a bar";
}

// A new font gives the rows new heights: the links that meet them are drawn again at once,
// not when the layout next changes.
TEST_F(EditorRoad, ANewFontRedrawsTheLinksAtTheRowsNewPlaces)
{
    Open(kLooseSchema);
    QApplication::processEvents();
    const int before = Window(u"B")->AnchorY(1);
    // The filter only counts paint events on the surface. It returns false, so each paint still
    // reaches the surface.
    struct PaintCount : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } count;
    Surface()->installEventFilter(&count);
    CComPtr<IFont> font;
    // In FONTDESC the size is a CY, scaled by 10000, so 240000 is a 24-point font.
    FONTDESC description{sizeof(FONTDESC),
                         const_cast<LPOLESTR>(u"Sans"),
                         CY{240000},
                         FW_NORMAL,
                         DEFAULT_CHARSET,
                         FALSE,
                         FALSE,
                         FALSE};
    ASSERT_EQ(OleCreateFontIndirect(&description, IFont::iid, reinterpret_cast<void**>(font.out())), S_OK);
    CComPtr<IFontDisp> shown;
    // The font is passed to put_Font as its IFontDisp.
    ASSERT_EQ(com::QueryClient(font.get(), shown), S_OK);
    ASSERT_EQ(editor_->put_Font(shown.get()), S_OK);
    QApplication::processEvents();
    EXPECT_GT(Window(u"B")->AnchorY(1), before) << "the rows kept their height";
    EXPECT_GT(count.paints, 0) << "the links were left where the rows were";
    Surface()->removeEventFilter(&count);
}

TEST_F(EditorRoad, LocateTableSelectsTheTableAndItsFields)
{
    // The names differ in case on purpose. A plain character order would put "Mid" and "Zeta"
    // before "alpha", so the expected list below shows the dialog sorting without regard to case.
    Open(R"(
        CREATE TABLE Zeta(z INTEGER);
        CREATE TABLE alpha(a INTEGER, b INTEGER);
        CREATE TABLE Mid(m INTEGER);
    )");
    // The editor's order is the model's; the dialog sorts by name.
    std::vector<std::string> listed;
    bool chosen = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* list = dialog->findChild<QListWidget*>();
        for (int i = 0; i < list->count(); ++i)
            listed.push_back(list->item(i)->text().toStdString());
        // Picking a row acts at once while the dialog stays open. The checks require that alpha
        // becomes the active table and that both of its fields, rows 0 and 1, are selected.
        list->setCurrentRow(0); // "alpha"
        chosen = self_->ActiveTable() == Window(u"alpha") &&
                 Window(u"alpha")->SelectedRows() == std::vector<int>{0, 1};
        EXPECT_TRUE(dialog->isVisible()) << "the dialog stays open";
        // The dialog's first push button closes it, and that lets PromptLocateTable return.
        dialog->findChild<QPushButton*>()->click();
    });
    EXPECT_EQ(editor_->PromptLocateTable(), S_OK);
    EXPECT_EQ(listed, (std::vector<std::string>{"alpha", "Mid", "Zeta"}));
    EXPECT_TRUE(chosen);
}

// In Italian the dialog's title and button are the satellite's; a picture of it when
// TESMOCAD_SCREENSHOTS names a folder.
TEST_F(EditorRoad, LocateTableSpeaksTheUsersLanguage)
{
    // The Italian satellite module is loaded and given to the resource manager, so the dialog
    // takes its strings from it.
    const HINSTANCE italian = com::LoadModule(std::string(SATELLITES) + "/ita/Anagrid_RES_ITA.so");
    ASSERT_NE(italian, nullptr);
    _res_util::ResourceManager().Init(italian, nullptr);
    Open(R"(
        CREATE TABLE Cliente(id INTEGER, nome TEXT);
        CREATE TABLE Ordine(id INTEGER, cliente INTEGER);
        CREATE TABLE Articolo(id INTEGER, codice TEXT);
    )");
    QString title, done;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        done = dialog->findChild<QPushButton*>()->text();
        const QString folder = qEnvironmentVariable("TESMOCAD_SCREENSHOTS");
        if (!folder.isEmpty()) {
            QDir().mkpath(folder);
            QApplication::processEvents();
            dialog->grab().save(folder + "/locate_table_it.png");
        }
        dialog->findChild<QPushButton*>()->click();
    });
    EXPECT_EQ(editor_->PromptLocateTable(), S_OK);
    EXPECT_EQ(title, QStringLiteral("Trova tabella"));
    EXPECT_EQ(done, QStringLiteral("Fine"));
}

TEST_F(EditorRoad, SavedPlacesComeBackAndANewTableGoesBelow)
{
    Open(kLooseSchema, {"A", "B", "C"});
    CComPtr<IPersistPropertyBag> persist;
    ASSERT_EQ(editor_->QueryInterface(IPersistPropertyBag::iid, persist.out()), S_OK);
    // B is moved before saving, so the saved layout holds a place that differs from the first
    // layout.
    self_->PlaceTable(Window(u"B"), QRect(300, 40, 170, 140));
    const QRect a = Content(u"A"), b = Content(u"B"), c = Content(u"C");
    CComPtr<IPropertyBag> bag;
    ASSERT_EQ(propertybag::CreatePropertyBag(&bag), S_OK);
    ASSERT_EQ(persist->Save(bag.get(), TRUE, TRUE), S_OK);
    const std::filesystem::path file = folder_.filePath("layout.xml").toStdString();
    // The bag is written to a file and read back, so the saved places pass through the file form
    // before they are loaded.
    ASSERT_EQ(propertybag::SavePropertyBagFile(bag.get(), file), S_OK);

    // The user moves everything about and the host adds a table; then the layout is loaded.
    self_->PlaceTable(Window(u"A"), QRect(500, 500, 170, 115));
    self_->PlaceTable(Window(u"B"), QRect(10, 600, 90, 90));
    ASSERT_EQ(schema_->ShowTable(u"D"), S_OK);
    CComPtr<IPropertyBag> loaded;
    ASSERT_EQ(propertybag::LoadPropertyBagFile(file, &loaded), S_OK);
    ASSERT_EQ(persist->Load(loaded.get(), nullptr), S_OK);
    EXPECT_EQ(Content(u"A"), a);
    EXPECT_EQ(Content(u"B"), b);
    EXPECT_EQ(Content(u"C"), c);
    const int lowest = std::max({a.bottom(), b.bottom(), c.bottom()}) + 1;
    // With B at (300, 40, 170, 140) as the lowest table, its bottom() is 179, so lowest is 180 and
    // D lands at x 30, top 190, with the default size of 170 by 115.
    EXPECT_EQ(Content(u"D"), QRect(30, lowest + 10, 170, 115)) << "a table without a saved place goes below";
    // Loading a layout leaves no table active.
    EXPECT_EQ(self_->ActiveTable(), nullptr);
}

// Pictures of the editor, for looking at it: one with an active table, one with a selected
// link. Runs only when TESMOCAD_SCREENSHOTS names a folder (on a real display, e.g. under
// xvfb-run with the xcb platform).
TEST_F(EditorRoad, Screenshot)
{
    const QString folder = qEnvironmentVariable("TESMOCAD_SCREENSHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "TESMOCAD_SCREENSHOTS not set";
    QDir().mkpath(folder);
    host_.resize(860, 420);
    ASSERT_NO_FATAL_FAILURE(Open(R"(
        CREATE TABLE Customer(id INTEGER PRIMARY KEY, name TEXT, city TEXT);
        CREATE TABLE Orders(id INTEGER PRIMARY KEY, customer_id INTEGER REFERENCES Customer(id), placed DATE);
        CREATE TABLE Invoice(id INTEGER PRIMARY KEY, customer_id INTEGER REFERENCES Customer(id), total REAL);
        CREATE TABLE Line(id INTEGER PRIMARY KEY, order_id INTEGER REFERENCES Orders(id), product_id INTEGER,
                          quantity INTEGER);
        CREATE TABLE Product(id INTEGER PRIMARY KEY, code TEXT, description TEXT);
    )"));
    CComPtr<IVLImageListRenderer> pictures = FieldPictures::Make();
    ASSERT_EQ(editor_->put_Renderer(pictures.get()), S_OK);
    ASSERT_EQ(self_->OnDataChanged(), S_OK);
    // A Product-to-Line link is added so that the second picture has a link to select.
    ASSERT_TRUE(self_->RequestAddLink(Field(u"Product", u"id"), Field(u"Line", u"product_id"), true));
    self_->ActivateTable(Window(u"Orders"));
    QApplication::processEvents();
    EXPECT_TRUE(host_.grab().save(folder + "/link_editor_active_table.png"));
    self_->SelectLink(self_->LinkRecords()[0].get());
    QApplication::processEvents();
    EXPECT_TRUE(host_.grab().save(folder + "/link_editor_selected_link.png"));
}
