// The link editor on a schema model: what it shows, what a click hits, and how every change
// goes through the model's consent.
#include "editor_fixture.h"

#include "field_pictures.h"

#include "editors/tests/stopped_command.h"
#include "linkeditor/editor/editor_texts.h"
#include "linkeditor/editor/frame_metrics.h"
#include "linkeditor/vl_collection.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <array>
#include <functional>
#include <random>
#include <utility>

using linkeditor::LinkRecord;
using linkeditor::TableWindow;

namespace
{

// Wraps a bool in a VARIANT. The RemoveTable cases pass Bool(true) as the table argument when the
// active table is meant rather than a table named by text.
CComVariant Bool(bool value)
{
    return CComVariant(value);
}
// Wraps a UTF-16 table name in a VARIANT, the form RemoveTable takes when a table is named.
CComVariant Text(const char16_t* text)
{
    return CComVariant(text);
}

} // namespace

TEST_F(EditorFixture, ShowsTheSchemaArrangedAlongItsForeignKeys)
{
    // kChainSchema has four tables and two foreign keys, so four table windows and two link
    // records are expected.
    Open(kChainSchema);
    ASSERT_EQ(self_->TableWindows().size(), 4u);
    ASSERT_EQ(self_->LinkRecords().size(), 2u);
    EXPECT_EQ(Window(u"A")->Caption(), "A");
    // A window's rows list its columns in declaration order.
    EXPECT_EQ(Rows(Window(u"B")), (std::vector<std::string>{"id", "a_id", "note"}));
    // A -> B -> C along the first row; D alone in the first column below.
    EXPECT_EQ(Content(u"A"), QRect(30, 10, 170, 115));
    // Tables along the first row sit 30 pixels apart. B's left edge, 230, is A's 30 plus its width
    // 170 plus the 30 gap, and C follows at 230 + 170 + 30 = 430.
    EXPECT_EQ(Content(u"B"), QRect(230, 10, 170, 115));
    EXPECT_EQ(Content(u"C"), QRect(430, 10, 170, 115));
    // D opens a second row 10 pixels below the first: 10 + 115 + 10 = 135.
    EXPECT_EQ(Content(u"D"), QRect(30, 135, 170, 115));
    CComBSTR dim;
    // The model's TableDim holds the window's content rectangle as "x,y,width,height" text, so the
    // layout is also written back into the model.
    ASSERT_EQ(schema_->Table(u"B")->get_TableDim(&dim), S_OK);
    EXPECT_EQ(dim.view(), u"230,10,170,115");
    // The referenced table is the link's source. A.id is row 0 of A, and B.a_id, the referring
    // column, is row 1 of B.
    const LinkRecord& first = *self_->LinkRecords()[0];
    EXPECT_EQ(first.source, Window(u"A"));
    EXPECT_EQ(first.target, Window(u"B"));
    EXPECT_EQ(first.sourceRow, 0);
    EXPECT_EQ(first.targetRow, 1);
}

// What the schema model reads: tables and views with their columns in order, SQLite's own
// tables left out, and a key that names no column pointing at its parent's first column.
TEST_F(EditorFixture, TheSchemaShowsTablesAndViewsAndKeysWithoutAColumn)
{
    // AUTOINCREMENT makes SQLite create its sqlite_sequence table, which the test expects to see
    // left out. "REFERENCES A" names no column, so the key should fall back to A's first column,
    // code.
    Open(R"(
        CREATE TABLE A(code INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT);
        CREATE TABLE B(id INTEGER PRIMARY KEY, a_code INTEGER REFERENCES A, note TEXT);
        CREATE VIEW V AS SELECT name, code FROM A;
    )");
    std::vector<std::string> captions;
    for (const auto& window : self_->TableWindows())
        captions.push_back(window->Caption().toStdString());
    // Window order is not part of the contract here, so the captions are sorted before comparing.
    std::sort(captions.begin(), captions.end());
    EXPECT_EQ(captions, (std::vector<std::string>{"A", "B", "V"})) << "no sqlite_sequence";
    // A view's rows follow its SELECT list (name, then code), not the order of the underlying
    // table's columns.
    EXPECT_EQ(Rows(Window(u"V")), (std::vector<std::string>{"name", "code"}));
    ASSERT_EQ(self_->LinkRecords().size(), 1u);
    const LinkRecord& key = *self_->LinkRecords()[0];
    EXPECT_EQ(key.source, Window(u"A"));
    EXPECT_EQ(key.sourceRow, 0) << "A's first column, code";
    EXPECT_EQ(key.target, Window(u"B"));
    EXPECT_EQ(key.targetRow, 1);
}

TEST_F(EditorFixture, AClickSelectsALinkWithinTwoPixelsOfItsLine)
{
    Open(kChainSchema);
    // Link record 0 is the A to B key from kChainSchema.
    const LinkRecord* link = self_->LinkRecords()[0].get();
    linkdiagram::LinkPath path;
    // RecordPath fills path with the link's drawn geometry and reports whether it has one. The hit
    // points below are derived from path.end.
    ASSERT_TRUE(self_->RecordPath(*link, path));
    // The end piece runs from 10 pixels before the target's edge to the edge.
    const QPoint end(path.end.x - 5, path.end.y);
    struct Case {
        int dy;
        bool hit;
    };
    // The cases place the click 0, 2 or 3 pixels above or below the end piece. Offsets up to 2
    // must select the link and 3 must miss, which fixes the tolerance at two pixels.
    for (const Case c : {Case{-2, true}, Case{-3, false}, Case{2, true}, Case{3, false}, Case{0, true}}) {
        SCOPED_TRACE(c.dy);
        // An empty spot is clicked first in every round to clear the selection, so a miss is seen
        // as nothing selected rather than as the earlier hit kept.
        ClickSurface(QPoint(0, 0) + QPoint(5, 400)); // nothing there: no link
        ASSERT_EQ(self_->SelectedRecord(), nullptr);
        ClickSurface(end + QPoint(0, c.dy));
        // The last case (dy 0) hits, so the link is still selected when the surface is grabbed
        // below.
        EXPECT_EQ(self_->SelectedRecord() == link, c.hit);
    }
    // The selected link is drawn in blue, three pixels thick; the other one in black.
    const QImage shot = Surface()->grab().toImage();
    const int middle = (path.start.x + path.end.x) / 2;
    auto colourNear = [&](int x, int y) { return shot.pixelColor(x, y); };
    // Six pixels before the end, both the row above and the row below the line are blue. A
    // one-pixel line would leave them unpainted, so this shows the thicker selected stroke.
    EXPECT_EQ(colourNear(path.end.x - 6, path.end.y - 1), QColor(0, 0, 255));
    EXPECT_EQ(colourNear(path.end.x - 6, path.end.y + 1), QColor(0, 0, 255));
    (void)middle;
    CComPtr<IUnknown> selected;
    // get_SelectedLink hands back the model's link object. COM identity is compared, not raw
    // pointers, since the two may be different interfaces of one object.
    ASSERT_EQ(editor_->get_SelectedLink(&selected), S_OK);
    EXPECT_TRUE(com::SameObject(selected.get(), link->link.get()));
    // Link ends take the rows they join: a_id in B, id in A.
    EXPECT_EQ(Window(u"A")->SelectedRows(), (std::vector<int>{0}));
    EXPECT_EQ(Window(u"B")->SelectedRows(), (std::vector<int>{1}));
}

TEST_F(EditorFixture, RemovingATableAsksTheModelFirst)
{
    // Each case sets the active table and the model's verdict first, then checks the HRESULT, any
    // message box, and whether D's window is gone.
    Open(kChainSchema);
    struct Case {
        const char* name;
        CComVariant table;
        bool activeD; // D is the active table before the call
        schemamodel::Verdict verdict;
        HRESULT expected;
        int boxStyle; // -1: no message box
        bool removed;
    };
    // These cases are expected to show the following. With Bool(true) and no active table, nothing
    // is asked and S_FALSE returns. A refusal with text shows an exclamation box. E_FAIL with
    // empty text still gives S_FALSE and no box. A null IDispatch is E_INVALIDARG. Consent with
    // text shows an OK-only box and removes D. The removing case comes last, because D is gone
    // after it.
    const Case cases[] = {
        {"no active table", Bool(true), false, {}, S_FALSE, -1, false},
        {"refused with a message",
         Bool(true),
         true,
         {S_FALSE, u"D is in use."},
         S_FALSE,
         forms::msg::Exclamation,
         false},
        {"refused without a message", Text(u"D"), false, {E_FAIL, u""}, S_FALSE, -1, false},
        {"a table object is no table argument",
         CComVariant(static_cast<IDispatch*>(nullptr)),
         true,
         {},
         E_INVALIDARG,
         -1,
         false},
        {"allowed with a message", Text(u"D"), false, {S_OK, u"D goes."}, S_OK, forms::msg::OkOnly, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Message boxes are scripted, so each case starts from an empty record of what was shown.
        boxes_.Clear();
        self_->ActivateTable(c.activeD ? Window(u"D") : nullptr);
        // consent.removeTable is what the schema model answers when the editor asks to remove a
        // table. The verdict's message becomes the prompt of the box.
        schema_->consent.removeTable = c.verdict;
        ASSERT_EQ(self_->ActiveTable(), c.activeD ? Window(u"D") : nullptr);
        EXPECT_EQ(editor_->RemoveTable(c.table, VARIANT_FALSE), c.expected);
        if (c.boxStyle < 0) {
            EXPECT_TRUE(boxes_.Shown().empty());
        } else {
            ASSERT_EQ(boxes_.Shown().size(), 1u);
            // The box prompt is exactly the model's message, and its title is the editor caption
            // read from the resource module.
            EXPECT_EQ(boxes_.Shown()[0].prompt.toStdU16String(), c.verdict.message);
            EXPECT_EQ(boxes_.Shown()[0].style, c.boxStyle);
            EXPECT_EQ(boxes_.Shown()[0].title, "Rozida Zuzivev Iravar");
        }
        EXPECT_EQ(Window(u"D") == nullptr, c.removed);
    }
    // Silent: a refusal shows nothing.
    boxes_.Clear();
    // With the silent flag (VARIANT_TRUE), a refusal that carries text must still show no box.
    schema_->consent.removeTable = {S_FALSE, u"No."};
    EXPECT_EQ(editor_->RemoveTable(Text(u"C"), VARIANT_TRUE), S_FALSE);
    EXPECT_TRUE(boxes_.Shown().empty());
}

TEST_F(EditorFixture, ALinkThatWouldCloseACycleIsRefusedWhenTheModelAsks)
{
    // With options 1, the editor itself refuses a link that would close a cycle or join a table to
    // itself, before the model is consulted. With options 0 the model decides alone.
    Open(kChainSchema);
    struct Case {
        const char* name;
        LONG options;
        const char16_t *fromTable, *fromColumn, *toTable, *toColumn;
        bool reachesModel;
        bool added;
    };
    // A -> B and B -> C are there.
    const Case cases[] = {
        {"C to A closes a cycle", 1, u"C", u"id", u"A", u"name", false, false},
        {"a table to itself", 1, u"A", u"name", u"A", u"id", false, false},
        {"without the option the model decides", 0, u"C", u"id", u"A", u"name", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes_.Clear();
        // The model's call log is cleared so only this case's calls are checked for QueryAddLink.
        schema_->ClearCalls();
        schema_->consent.options = c.options;
        // A refused request must leave the number of link records unchanged, and an accepted one
        // adds exactly one.
        const size_t before = self_->LinkRecords().size();
        EXPECT_EQ(
            self_->RequestAddLink(Field(c.fromTable, c.fromColumn), Field(c.toTable, c.toColumn), false),
            c.added);
        const bool asked = std::find(schema_->Calls().begin(), schema_->Calls().end(), "QueryAddLink") !=
                           schema_->Calls().end();
        EXPECT_EQ(asked, c.reachesModel);
        EXPECT_EQ(self_->LinkRecords().size(), before + (c.added ? 1 : 0));
        if (!c.reachesModel) {
            ASSERT_EQ(boxes_.Shown().size(), 1u);
            EXPECT_EQ(boxes_.Shown()[0].prompt, "Link cycle will be created.");
            EXPECT_EQ(boxes_.Shown()[0].style, forms::msg::Exclamation);
        }
    }
    // A second way down, A -> C, is no cycle: the model is asked, adds it, and the new link
    // is the selected one.
    Open(kChainSchema);
    schema_->consent.options = 1;
    schema_->ClearCalls();
    // A.id to C.b_id adds a second path from A to C. With A to B to C already there, this is not a
    // cycle because links have a direction.
    EXPECT_TRUE(self_->RequestAddLink(Field(u"A", u"id"), Field(u"C", u"b_id"), false));
    // The expected order is that the editor reads Options, asks QueryAddLink, and only then calls
    // AddLink.
    EXPECT_EQ(schema_->Calls(), (std::vector<std::string>{"Options", "QueryAddLink", "AddLink"}));
    ASSERT_NE(self_->SelectedRecord(), nullptr);
    // The link just added becomes the selected one and is the last record.
    EXPECT_EQ(self_->SelectedRecord(), self_->LinkRecords().back().get());
}

TEST_F(EditorFixture, WithoutAModelEveryRequestSaysSo)
{
    Open(kChainSchema);
    // Dropping the model keeps the windows already shown. A request made afterwards is answered
    // with the "Model not installed." box and S_FALSE.
    ASSERT_EQ(editor_->put_Model(nullptr), S_OK);
    EXPECT_EQ(self_->TableWindows().size(), 4u) << "the tables stay until the next reload";
    EXPECT_EQ(editor_->RemoveTable(Text(u"A"), VARIANT_FALSE), S_FALSE);
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    EXPECT_EQ(boxes_.Shown()[0].prompt, "Model not installed.");
    // The model is no longer followed: its events reach no editor.
    EXPECT_EQ(schema_->HideTable(u"D"), S_OK);
    EXPECT_NE(Window(u"D"), nullptr);
}

TEST_F(EditorFixture, TheModelsEventsKeepTheSurfaceInStep)
{
    Open(kChainSchema);
    // Removing B takes its two links with it.
    EXPECT_EQ(schema_->HideTable(u"B"), S_OK);
    // B's window is deleted later, so pending deferred deletes are run before checking that it is
    // gone.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Window(u"B"), nullptr);
    EXPECT_TRUE(self_->LinkRecords().empty());
    // Shown again, below the others, and active.
    EXPECT_EQ(schema_->ShowTable(u"B"), S_OK);
    ASSERT_NE(Window(u"B"), nullptr);
    // The lowest table, D, spans y 135 to 250, so B reappears at 135 + 115 + 10 = 260 in the first
    // column.
    EXPECT_EQ(Content(u"B"), QRect(30, 260, 170, 115)) << "10 below the lowest table, D";
    EXPECT_TRUE(Window(u"B")->IsActive());
    // The links between two tables replaced at once: none of them selected.
    ASSERT_EQ(self_->RequestAddLink(Field(u"A", u"id"), Field(u"B", u"a_id"), true), true);
    ASSERT_EQ(self_->RequestAddLink(Field(u"A", u"name"), Field(u"B", u"note"), true), true);
    ASSERT_EQ(self_->LinkRecords().size(), 2u);
    CComPtr<IVLCollection> links;
    // A new collection holds only the model's item 1. Replacing the links between B and A with it
    // must keep that one link and drop the other.
    ASSERT_EQ(com::Create<linkeditor::CVLCollection>(nullptr, IVLCollection::iid, links.out()), S_OK);
    CComPtr<IUnknown> kept;
    ASSERT_EQ(schema_->LinkCollection()->get_Item(1, &kept), S_OK);
    links->Add(kept.get());
    CComPtr<IConnectionPointContainer> container;
    ASSERT_EQ(self_->OnModifyLinksBetweenTables(CComBSTR(u"B"), CComBSTR(u"A"), links.get()), S_OK);
    ASSERT_EQ(self_->LinkRecords().size(), 1u);
    EXPECT_TRUE(com::SameObject(self_->LinkRecords()[0]->link.get(), kept.get()));
    // Links replaced this way come back unselected.
    EXPECT_EQ(self_->SelectedRecord(), nullptr);
}

TEST_F(EditorFixture, SelectedFieldsComeInRowOrder)
{
    Open(kChainSchema);
    CComPtr<IVLCollection> fields;
    // get_SelectedFields reads the active table's selected rows, so B is made active first. With
    // no rows selected it returns S_OK and a null collection.
    self_->ActivateTable(Window(u"B"));
    ASSERT_EQ(editor_->get_SelectedFields(&fields), S_OK);
    EXPECT_EQ(fields.get(), nullptr) << "none selected";
    // Rows are selected out of order (2, then 0) to check that the collection comes back in row
    // order: id, then note.
    Window(u"B")->List()->item(2)->setSelected(true);
    Window(u"B")->List()->item(0)->setSelected(true);
    ASSERT_EQ(editor_->get_SelectedFields(&fields), S_OK);
    ASSERT_NE(fields.get(), nullptr);
    LONG count = 0;
    fields->get_Count(&count);
    ASSERT_EQ(count, 2);
    std::vector<std::u16string> names;
    for (LONG i = 0; i < count; ++i) {
        CComPtr<IUnknown> item;
        fields->get_Item(i, &item);
        CComPtr<IVLField> field;
        item->QueryInterface(IVLField::iid, field.out());
        CComBSTR name;
        field->get_FieldName(&name);
        names.emplace_back(name.view());
    }
    EXPECT_EQ(names, (std::vector<std::u16string>{u"id", u"note"}));
    CComPtr<IVLTable> table;
    // get_SelectedTable returns the model's table object of the active window.
    ASSERT_EQ(editor_->get_SelectedTable(&table), S_OK);
    EXPECT_TRUE(com::SameObject(table.get(), schema_->Table(u"B").get()));
}

TEST_F(EditorFixture, TabVisitsTablesThenLinksThenLeaves)
{
    // The model starts with only A and B shown, so there is one link, A to B.
    Open(kChainSchema, {"A", "B"});
    ASSERT_EQ(editor_->put_Model(model_.get()), S_OK);
    self_->ActivateTable(nullptr);
    self_->SelectLink(nullptr);
    ASSERT_EQ(self_->LinkRecords().size(), 1u);
    std::vector<std::string> visited;
    // Four Tab presses are expected to step through A, B, the link, and then leave the surface,
    // which is when OnSurfaceKey returns false. A "?" entry would mean a key that was taken while
    // nothing was active or selected.
    for (int step = 0; step < 4; ++step) {
        const bool taken = self_->OnSurfaceKey(Qt::Key_Tab, false);
        if (TableWindow* active = self_->ActiveTable())
            visited.push_back(active->Caption().toStdString());
        else if (self_->SelectedRecord())
            visited.push_back("link");
        else
            visited.push_back(taken ? "?" : "out");
    }
    EXPECT_EQ(visited, (std::vector<std::string>{"A", "B", "link", "out"}));
    // Shift+Tab from the only link goes back to the last table.
    self_->SelectLink(self_->LinkRecords()[0].get());
    EXPECT_TRUE(self_->OnSurfaceKey(Qt::Key_Tab, true));
    EXPECT_EQ(self_->ActiveTable(), Window(u"B"));
}

TEST_F(EditorFixture, SmartLinkingJoinsEqualNamesAndArranges)
{
    // E, F and G share some column names. G spells one of them "CODE", which must not match
    // "code".
    Open(R"(
        CREATE TABLE E(code TEXT, x TEXT);
        CREATE TABLE F(code TEXT, y TEXT);
        CREATE TABLE G(y TEXT, CODE TEXT);
    )");
    // A VARIANT of type VT_ERROR is how a missing optional argument arrives. SmartLinking rejects
    // it with E_INVALIDARG and adds no links.
    CComVariant missing;
    missing.vt = VT_ERROR;
    EXPECT_EQ(editor_->SmartLinking(missing), E_INVALIDARG);
    EXPECT_TRUE(self_->LinkRecords().empty());
    schema_->ClearCalls();
    EXPECT_EQ(editor_->SmartLinking(Bool(false)), S_OK);
    // E drives: E.code -> F.code, then F.y -> G.y; "CODE" is not "code".
    ASSERT_EQ(self_->LinkRecords().size(), 2u);
    EXPECT_EQ(self_->LinkRecords()[0]->source, Window(u"E"));
    EXPECT_EQ(self_->LinkRecords()[0]->target, Window(u"F"));
    EXPECT_EQ(self_->LinkRecords()[1]->source, Window(u"F"));
    // F.y joins G.y, and y is G's first column, so the target row is 0.
    EXPECT_EQ(self_->LinkRecords()[1]->targetRow, 0);
    // After linking, the tables are arranged along their links like foreign keys: E, F and G fill
    // the first row at x 30, 230 and 430.
    EXPECT_EQ(Content(u"E").topLeft(), QPoint(30, 10));
    EXPECT_EQ(Content(u"F").topLeft(), QPoint(230, 10));
    EXPECT_EQ(Content(u"G").topLeft(), QPoint(430, 10));
}

TEST_F(EditorFixture, AnEmptySurfaceShowsItsText)
{
    Open(kChainSchema);
    // With the model dropped and NoModelMsg set, the surface is drawn straight into an image to
    // check for the text, without grabbing the window.
    ASSERT_EQ(editor_->put_Model(nullptr), S_OK);
    CComBSTR text(u"No model");
    ASSERT_EQ(editor_->put_NoModelMsg(text), S_OK);
    QImage plain(Surface()->size(), QImage::Format_RGB32);
    QPainter painter(&plain);
    self_->DrawSurface(painter, plain.rect());
    painter.end();
    // Some dark pixels in the middle row band, none near the edges.
    int dark = 0;
    // A 20-pixel band around the middle row must hold dark pixels (lightness under 100), where the
    // centred text would be drawn.
    for (int x = 0; x < plain.width(); ++x)
        for (int y = plain.height() / 2 - 10; y < plain.height() / 2 + 10; ++y)
            dark += plain.pixelColor(x, y).lightness() < 100;
    EXPECT_GT(dark, 0);
    // Row 5, near the top, must be entirely light, so the text is not drawn at the edge.
    for (int x = 0; x < plain.width(); ++x)
        EXPECT_GT(plain.pixelColor(x, 5).lightness(), 100);
}

TEST_F(EditorFixture, DoubleClickingTheCaptionShrinksAndRestores)
{
    Open(kChainSchema);
    TableWindow* a = Window(u"A");
    // A point 8 pixels down, half way across, falls inside the caption bar.
    const QPoint caption(a->width() / 2, 8);
    QMouseEvent twice(QEvent::MouseButtonDblClick, caption, a->mapToGlobal(caption), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(a, &twice);
    EXPECT_TRUE(a->IsShrunk());
    // A shrunk window keeps only its caption and frame: kShrunkWidth wide, and kCaptionHeight plus
    // the frame above and below high.
    EXPECT_EQ(a->size(),
              QSize(linkeditor::kShrunkWidth, linkeditor::kCaptionHeight + 2 * linkeditor::kDialogFrame));
    QApplication::sendEvent(a, &twice);
    EXPECT_FALSE(a->IsShrunk());
    // A second double click restores the full 170 by 115 size.
    EXPECT_EQ(a->size(), QSize(170, 115));
    // The fixture records each event as its DISPID followed by its arguments' lVal values. "3:1"
    // must appear once per double click.
    EXPECT_EQ(std::count(heard_.begin(), heard_.end(), "3:1"), 2) << "OnDoubleClick(OnTable) each time";
}

TEST_F(EditorFixture, TheEditorsTextsAreTranslated)
{
    // The Italian satellite module is loaded next to the English module the fixture installed.
    // EditorText reads from whichever module ResourceManager holds.
    const HINSTANCE italian = com::LoadModule(std::string(SATELLITES) + "/ita/Anagrid_RES_ITA.so");
    ASSERT_NE(italian, nullptr);
    struct Case {
        UINT id;
        const char16_t* english;
        const char16_t* italianText;
    };
    const Case cases[] = {
        {linkeditor::IDS_REMOVE_TABLE_UNDO, u"Remove Table.", u"Rimuovi tabella."},
        {linkeditor::IDS_MODEL_NOT_INSTALLED, u"Model not installed.", u"Modello non installato."},
        {linkeditor::IDS_LINK_CYCLE, u"Link cycle will be created.",
         u"Verrà creato un ciclo di collegamenti."},
        {linkeditor::IDS_EDITOR_CAPTION, u"Rozida Zuzivev Iravar", u"Rozida Zuzivev Iravar"},
        {linkeditor::IDS_LOCATE_TABLE, u"Locate Table", u"Trova tabella"},
        {linkeditor::IDS_LOCATE_TABLE_DONE, u"Done", u"Fine"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(linkeditor::EditorText(c.id).view(), c.english) << c.id;
    // After Init switches to the Italian module, every id must read its Italian text. The caption
    // text is the same in both modules.
    _res_util::ResourceManager().Init(italian, nullptr);
    for (const Case& c : cases)
        EXPECT_EQ(linkeditor::EditorText(c.id).view(), c.italianText) << c.id;
}

// A command its client stopped names itself and why in the user's language, with the control's
// refusal code of the reason.
TEST_F(EditorFixture, AStoppedCommandSaysSoInTheUsersLanguage)
{
    using stoppedcommand::Stop;
    // SHIPPED_ITALIAN is the Italian module the stopped-command texts are read from after the
    // English pass.
    const HINSTANCE italian = com::LoadModule(SHIPPED_ITALIAN);
    ASSERT_NE(italian, nullptr);
    const struct {
        Stop why;
        const char16_t* italianText;
    } cases[] = {
        {Stop::WindowEnded, u"AutoArrange interrotto: la finestra dell'editor è stata chiusa mentre l'editor "
                            u"attendeva il suo client."},
        {Stop::ModelPut,
         u"AutoArrange interrotto: il modello è stato sostituito o rilasciato mentre l'editor "
         u"attendeva la sua risposta."},
        {Stop::Busy,
         u"AutoArrange non eseguito: l'editor è occupato con lo stesso comando, che attende il suo "
         u"client."},
        {Stop::TablesChanged,
         u"AutoArrange interrotto: il modello ha aggiunto o rimosso tabelle mentre l'editor "
         u"attendeva la sua risposta."},
    };
    // The control is identified by its interface id and ProgID. The ProgID is also what
    // StoppedBecause expects to find in the answer.
    const editorcommands::Control control{ILinkEditor::iid, u"QuarzelReports10.CommonControl.LinkEditor.1"};
    // Reads the description of the thread's current COM error info. It returns an empty string
    // when no error info is set.
    const auto description = [] {
        CComPtr<IErrorInfo> info;
        CComBSTR text;
        if (GetErrorInfo(0, &info) == S_OK && info)
            info->GetDescription(&text);
        return std::u16string(text.view());
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.why));
        // Answer builds the HRESULT for a stopped AutoArrange and sets the error info.
        // StoppedBecause checks that answer against the command name, reason and ProgID, and
        // StopOf maps the HRESULT back to its reason.
        EXPECT_TRUE(stoppedcommand::StoppedBecause(editorcommands::Answer(control, u"AutoArrange", c.why),
                                                   u"AutoArrange", c.why, control.progId));
        EXPECT_EQ(editorcommands::StopOf(editorcommands::Answer(control, u"AutoArrange", c.why)), c.why);
        // The error info is cleared after each case so the next case cannot read a description
        // left over from this one.
        SetErrorInfo(0, nullptr);
    }
    _res_util::ResourceManager().Init(italian, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.why));
        // In Italian the HRESULT is still the reason's own code from AnswerOf. Only the
        // description's language changes.
        EXPECT_EQ(editorcommands::Answer(control, u"AutoArrange", c.why), stoppedcommand::AnswerOf(c.why).hr);
        EXPECT_EQ(description(), c.italianText);
    }
}

TEST_F(EditorFixture, RowsShowTheRenderersPicturesAndSortWhenAsked)
{
    ASSERT_NO_FATAL_FAILURE(Open(R"(
        CREATE TABLE T(zeta TEXT, id INTEGER, Alpha TEXT, nopicture TEXT, beta TEXT);
    )"));
    // FieldPictures gives each row an icon, and the nopicture column gets none.
    CComPtr<IVLImageListRenderer> pictures = FieldPictures::Make();
    ASSERT_EQ(editor_->put_Renderer(pictures.get()), S_OK);
    ASSERT_EQ(editor_->put_SortFields(VARIANT_TRUE), S_OK);
    // Sorting applies to windows made from now on: reload.
    ASSERT_EQ(self_->OnDataChanged(), S_OK);
    TableWindow* t = Window(u"T");
    EXPECT_EQ(Rows(t), (std::vector<std::string>{"Alpha", "beta", "id", "nopicture", "zeta"}));
    // Row 2 is the INTEGER id and row 0 the TEXT Alpha. Their 16-pixel icons must both exist and
    // differ.
    const QImage key = t->List()->item(2)->icon().pixmap(16, 16).toImage();
    const QImage text = t->List()->item(0)->icon().pixmap(16, 16).toImage();
    EXPECT_FALSE(key.isNull());
    EXPECT_FALSE(text.isNull());
    EXPECT_NE(key, text);
    EXPECT_TRUE(t->List()->item(3)->icon().isNull()) << "the renderer gave no picture";
    // The model's fields now stand in the order shown, so that a row is its field.
    for (int row = 0; row < 5; ++row) {
        CComBSTR name;
        t->FieldAt(self_->CallOutToModel(), row)->get_FieldName(&name);
        EXPECT_EQ(QString::fromStdU16String(std::u16string(name.view())).toStdString(), Rows(t)[row]);
    }
}

// A table out of view makes its list only when it comes into view or is asked for it, and
// until then answers where links meet its rows as its list then does. A list takes its rows'
// height from its last row: with a picture, without one, or two lines high.
TEST_F(EditorFixture, TablesOutOfViewAnswerAsTheirListsWill)
{
    // Each table gets a, c0 to c10 and one last column, 13 rows in all. The last column cycles
    // through four kinds: one without a picture, one named like a key, a quoted two-line name, and
    // a plain one. Every row-height case appears among 36 tables, enough to push many tables out
    // of view.
    const char* lastColumns[] = {"nopicture", "t_id", "\"two\nlines\"", "note"};
    std::string schema;
    for (int t = 0; t < 36; ++t) {
        schema += "CREATE TABLE T" + std::to_string(t) + "(a TEXT";
        for (int c = 0; c < 11; ++c)
            schema += ", c" + std::to_string(c) + " TEXT";
        schema += std::string(", ") + lastColumns[t % 4] + " TEXT);\n";
    }
    ASSERT_NO_FATAL_FAILURE(Open(schema.c_str()));
    CComPtr<IVLImageListRenderer> pictures = FieldPictures::Make();
    ASSERT_EQ(editor_->put_Renderer(pictures.get()), S_OK);
    ASSERT_EQ(self_->OnDataChanged(), S_OK);

    // A window has made its list once a QListWidget child exists. Calling List() creates it when
    // needed.
    auto hasList = [](TableWindow* window) { return window->findChild<QListWidget*>() != nullptr; };
    auto anchors = [](TableWindow* window) {
        std::vector<int> ys;
        // Rows -2 to 14 reach past both ends of the 13 rows (0 to 12), so anchors for out-of-range
        // rows are compared too.
        for (int row = -2; row <= 14; ++row)
            ys.push_back(window->AnchorY(row));
        return ys;
    };
    std::vector<TableWindow*> outOfView;
    for (const auto& table : self_->TableWindows()) {
        // A window should have a list exactly when its geometry meets the visible surface.
        const bool inView = table->geometry().intersects(Surface()->rect());
        EXPECT_EQ(hasList(table), inView) << table->Caption().toStdString();
        if (!inView)
            outOfView.push_back(table);
    }
    ASSERT_GE(outOfView.size(), 4u);
    // One out-of-view window is minimized first, so its anchors are checked while minimized as
    // well.
    outOfView[3]->Minimize();
    for (TableWindow* window : outOfView) {
        // Anchors are taken before the list exists and again after List() builds it. They must be
        // equal, so estimated answers match real ones.
        const std::vector<int> before = anchors(window);
        EXPECT_FALSE(hasList(window));
        ASSERT_TRUE(window->List());
        EXPECT_EQ(anchors(window), before) << window->Caption().toStdString();
    }

    // Scrolling brings tables into view, and each shows its rows.
    ASSERT_EQ(self_->OnDataChanged(), S_OK);
    TableWindow* last = self_->TableWindows().back();
    ASSERT_FALSE(hasList(last));
    // Scrolling to the last table's content corner brings it into view and must build its list, as
    // well as the list of every table now visible.
    self_->ScrollTo(self_->ContentRect(last).left(), self_->ContentRect(last).top());
    EXPECT_TRUE(hasList(last));
    for (const auto& table : self_->TableWindows())
        if (table->geometry().intersects(Surface()->rect()))
            EXPECT_TRUE(hasList(table)) << table->Caption().toStdString();
}

TEST_F(EditorFixture, ATableMovedByItsCaptionKeepsItsNewPlace)
{
    Open(kChainSchema);
    TableWindow* d = Window(u"D");
    const QRect before = Content(u"D");
    // Sends a left-button mouse event to D's window at a point in its local coordinates, with the
    // given buttons held.
    auto send = [&](QEvent::Type type, QPoint local, Qt::MouseButtons buttons) {
        QMouseEvent event(type, local, d->mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(d, &event);
    };
    const QPoint caption(d->width() / 2, 8);
    // Pressing on the caption makes D the active table before anything moves.
    send(QEvent::MouseButtonPress, caption, Qt::LeftButton);
    EXPECT_TRUE(d->IsActive());
    send(QEvent::MouseMove, caption + QPoint(100, 50), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, caption + QPoint(100, 50), Qt::NoButton);
    // A 100 by 50 drag moves D from (30,135) to (130,185), which the model's TableDim then
    // records.
    EXPECT_EQ(Content(u"D"), before.translated(100, 50));
    CComBSTR dim;
    schema_->Table(u"D")->get_TableDim(&dim);
    EXPECT_EQ(dim.view(), u"130,185,170,115");
    // D's old bottom is 135 + 115 - 1 = 249. The surface must now reach 249 + 1 + 50 = 300, the
    // moved bottom edge.
    EXPECT_EQ(self_->Scroll().Extent().y, before.bottom() + 1 + 50) << "the surface grows with it";
    // The frame's right edge sizes it.
    const QPoint edge(d->width() - 2, d->height() / 2);
    send(QEvent::MouseButtonPress, edge, Qt::LeftButton);
    send(QEvent::MouseMove, edge + QPoint(30, 0), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, edge + QPoint(30, 0), Qt::NoButton);
    EXPECT_EQ(Content(u"D").size(), QSize(200, 115));
}

TEST_F(EditorFixture, TheViewOptionShrinksEveryTableAndKeepsFullSizes)
{
    Open(kChainSchema);
    // The minimized view shrinks every window but remembers its full 170 by 115 size.
    ASSERT_EQ(editor_->ShowViewOption(vlViewOption_Minimized), S_OK);
    for (const auto& table : self_->TableWindows()) {
        EXPECT_TRUE(table->IsShrunk());
        EXPECT_EQ(table->FullSize(), QSize(170, 115));
    }
    // A table added meanwhile comes shrunk, its full size kept as its place.
    ASSERT_EQ(schema_->HideTable(u"D"), S_OK);
    ASSERT_EQ(schema_->ShowTable(u"D"), S_OK);
    EXPECT_TRUE(Window(u"D")->IsShrunk());
    CComBSTR dim;
    schema_->Table(u"D")->get_TableDim(&dim);
    EXPECT_TRUE(dim.view().ends_with(u",170,115")) << dim.utf8();
    // Maximizing must bring each window back to exactly its remembered full size.
    ASSERT_EQ(editor_->ShowViewOption(vlViewOption_Maximized), S_OK);
    for (const auto& table : self_->TableWindows()) {
        EXPECT_FALSE(table->IsShrunk());
        EXPECT_EQ(table->size(), QSize(170, 115));
    }
}

namespace
{

// How many sinks listen to the model's events.
int Listeners(ILinkEditorModel* model)
{
    // Each step may fail. If it does, -1 is returned, which no test expects as a count.
    CComPtr<IConnectionPointContainer> container;
    CComPtr<IConnectionPoint> point;
    CComPtr<IEnumConnections> connections;
    if (FAILED(model->QueryInterface(IConnectionPointContainer::iid, container.out())) ||
        FAILED(container->FindConnectionPoint(DIID__ILinkEditorModelEvents, &point)) ||
        FAILED(point->EnumConnections(&connections)))
        return -1;
    int count = 0;
    CONNECTDATA data{};
    // Next hands out each connection with a reference on pUnk, so it is released as it is counted.
    while (connections->Next(1, &data, nullptr) == S_OK) {
        data.pUnk->Release();
        ++count;
    }
    return count;
}

} // namespace

TEST_F(EditorFixture, TheEditorListensToOneModelAndStopsWhenItsWindowGoes)
{
    Open(kChainSchema);
    // Once attached, the editor is the model's only event sink.
    EXPECT_EQ(Listeners(model_.get()), 1);
    // A second model: the first one is no longer listened to.
    schemamodel::SchemaModel* second = nullptr;
    // The second model reads the same database with only D shown, so one window is expected after
    // the switch.
    CComPtr<ILinkEditorModel> other =
        schemamodel::SchemaModel::Open(folder_.filePath("schema.db"), {"D"}, &second);
    ASSERT_TRUE(other);
    ASSERT_EQ(editor_->put_Model(other.get()), S_OK);
    // Switching models must unadvise the old one, leaving it with no listener, and advise the new
    // one.
    EXPECT_EQ(Listeners(model_.get()), 0);
    EXPECT_EQ(Listeners(other.get()), 1);
    EXPECT_EQ(self_->TableWindows().size(), 1u);
    // The window goes while the model is still set: the model is left too.
    host_.ReleaseControl();
    EXPECT_EQ(Listeners(other.get()), 0);
    EXPECT_EQ(second->ShowTable(u"A"), S_OK) << "an event that reaches no editor";
}

TEST_F(EditorFixture, LinksOfATableWindowThatWentAreDropped)
{
    Open(kChainSchema);
    ASSERT_EQ(self_->LinkRecords().size(), 2u);
    // Record 1 is B to C and is selected, so removing C's window must drop that link and clear the
    // selection. A to B remains.
    self_->SelectLink(self_->LinkRecords()[1].get()); // B -> C
    self_->RemoveTableWindow(Window(u"C"));
    ASSERT_EQ(self_->LinkRecords().size(), 1u);
    EXPECT_EQ(self_->LinkRecords()[0]->target, Window(u"B"));
    EXPECT_EQ(self_->SelectedRecord(), nullptr);
    Surface()->repaint();
    // (420,60) lies 10 pixels left of C's old left edge (430), in the stretch the removed link's
    // end piece used. After repainting, nothing must be hit there.
    EXPECT_EQ(self_->HitTest(QPoint(420, 60)), nullptr);
}

// The client hears of the selection going while the editor takes the selected link away, and
// hides a table there, taking that table's links with it: the editor goes on over the links
// left and drops none twice.
TEST_F(EditorFixture, AClientHidingATableWhileALinkIsTakenAwayLeavesTheLinksItKept)
{
    Open(kChainSchema);
    // Finds the link joining A and B in either direction, or null when there is none.
    const auto linkAB = [&]() -> const LinkRecord* {
        for (const auto& record : self_->LinkRecords())
            if (record->source == Window(u"A") && record->target == Window(u"B") ||
                record->source == Window(u"B") && record->target == Window(u"A"))
                return record.get();
        return nullptr;
    };
    CComPtr<IVLCollection> none;
    ASSERT_EQ(com::Create<linkeditor::CVLCollection>(nullptr, IVLCollection::iid, none.out()), S_OK);
    // Two ways the model takes the selected A to B link away: removing that one link, or replacing
    // all links between B and A with an empty collection.
    const std::pair<const char*, std::function<void(const LinkRecord&)>> cases[] = {
        {"the model removes the selected link",
         [&](const LinkRecord& link) { self_->OnRemoveLink(link.link.get()); }},
        {"the model empties the links between its tables",
         [&](const LinkRecord&) {
             self_->OnModifyLinksBetweenTables(CComBSTR(u"B"), CComBSTR(u"A"), none.get());
         }},
    };
    for (const auto& [what, takeAway] : cases) {
        SCOPED_TRACE(what);
        // The first case hides B, so the second case shows B again and adds A to B back before
        // taking it away.
        if (!Window(u"B")) {
            ASSERT_EQ(schema_->ShowTable(u"B"), S_OK);
            ASSERT_TRUE(self_->RequestAddLink(Field(u"A", u"id"), Field(u"B", u"a_id"), true));
        }
        const LinkRecord* link = linkAB();
        ASSERT_NE(link, nullptr);
        self_->SelectLink(const_cast<LinkRecord*>(link));
        bool hidden = false;
        // On the first selection change only (std::exchange flips the flag once), the client hides
        // B, which takes B to C too while the editor is still taking A to B away.
        events_.On(kOnSelectionChange, [&](DISPPARAMS&) {
            if (!std::exchange(hidden, true))
                schema_->HideTable(u"B");
            return S_OK;
        });
        takeAway(*link);
        // The handler is put back to a no-op before the deferred deletes run, so no later
        // selection change hides anything.
        events_.On(kOnSelectionChange, [](DISPPARAMS&) { return S_OK; });
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(hidden);
        EXPECT_EQ(Window(u"B"), nullptr);
        EXPECT_EQ(self_->SelectedRecord(), nullptr);
        // Both links ended at B. Hiding B inside the event must leave no record, and none may be
        // dropped twice.
        EXPECT_TRUE(self_->LinkRecords().empty()) << "both links ended at B";
        Surface()->repaint();
    }
}

// A client that drops the model, or attaches another, inside the selection change its own
// put_Model raises: the editor keeps what the client left and reads nothing more of the
// model it was reading (a model let go leaves the tables shown, as put_Model(Nothing) does).
TEST_F(EditorFixture, AClientReplacingTheModelInsideTheSelectionChangeOfPutModelShowsWhatItLeft)
{
    Open(kChainSchema);
    // Each round first drops the model so that putting model_ again starts from an empty editor
    // and raises a selection change.
    for (const bool another : {false, true}) {
        SCOPED_TRACE(another ? "another model attached" : "the model let go");
        ASSERT_EQ(editor_->put_Model(nullptr), S_OK);
        CComPtr<ILinkEditorModel> other =
            schemamodel::SchemaModel::Open(folder_.filePath("schema.db"), {"D"}, nullptr);
        ASSERT_TRUE(other);
        bool replaced = false;
        // Inside that selection change the client puts a model once: null, or the second model
        // showing only D.
        events_.On(kOnSelectionChange, [&](DISPPARAMS&) {
            if (!std::exchange(replaced, true))
                editor_->put_Model(another ? other.get() : nullptr);
            return S_OK;
        });
        // The put the client stopped says so.
        EXPECT_TRUE(stoppedcommand::StoppedBecause(editor_->put_Model(model_.get()), u"Model",
                                                   stoppedcommand::Stop::ModelPut,
                                                   u"QuarzelReports10.CommonControl.LinkEditor.1"));
        events_.On(kOnSelectionChange, [](DISPPARAMS&) { return S_OK; });
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(replaced);
        // The editor ends holding whatever the client put last, and keeps none of model_'s tables
        // or links.
        EXPECT_EQ(self_->Model(), another ? other.get() : nullptr);
        if (another) {
            EXPECT_EQ(self_->TableWindows().size(), 1u) << "the tables of the model attached only";
            EXPECT_TRUE(self_->LinkRecords().empty());
        }
        Surface()->repaint();
    }
}

// Seeded rounds: the client answers every event of the editor with random actions of the
// whole set (the editor's requests, the model showing or hiding tables, dropping or
// replacing the model, clicks on the surface, hiding the editor, ending its window, letting
// it go, running the event loop). The work under way goes on over what the client left or
// stops; under the address sanitizer any touch of what went ends the test.
TEST_F(EditorFixture, EveryCommandHoldsWhateverTheClientDoesInItsEvents)
{
    // kWatchdog caps how often the client acts per round. Once passed, budget drops to 0 so the
    // cascade of nested events dies out.
    constexpr int kWatchdog = 20000;
    Open(kChainSchema);
    CComPtr<ILinkEditorModel> other =
        schemamodel::SchemaModel::Open(folder_.filePath("schema.db"), {"D"}, nullptr);
    ASSERT_TRUE(other);
    // The generator is reseeded per round, so each seed replays the same sequence of client
    // actions.
    std::mt19937 random;
    const auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(random)); };
    int budget = 0, depth = 0, calls = 0;
    // A click on the surface, which may go (with the editor) between press and release.
    const auto click = [&](QPoint at) {
        // A QPointer notices when the surface is deleted between press and release, and the
        // release is then skipped.
        const QPointer<QWidget> surface = self_ ? Surface() : nullptr;
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            if (!surface)
                return;
            QMouseEvent event(type, at, surface->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier);
            QApplication::sendEvent(surface, &event);
        }
    };
    const auto clientActs = [&] {
        if (++calls > kWatchdog)
            budget = 0;
        // The client acts on about one event in three, at most two levels of nesting deep, and
        // only while budget remains and an editor exists.
        if (depth >= 2 || budget <= 0 || pick(3) != 0 || !editor_)
            return;
        ++depth;
        --budget;
        // Cases 0 to 6 cover the actions listed above, and 7 and 8 both fall to default, asking
        // for a link, so link requests come twice as often.
        switch (pick(9)) {
        case 0:
            // One time in three the model is dropped. Otherwise model_ or the second model is put,
            // with equal odds.
            editor_->put_Model(pick(3) == 0 ? nullptr : pick(2) ? model_.get() : other.get());
            break;
        case 1:
            if (pick(2))
                schema_->ShowTable(std::array{u"A", u"B", u"C", u"D"}[size_t(pick(4))]);
            else
                schema_->HideTable(std::array{u"A", u"B", u"C", u"D"}[size_t(pick(4))]);
            break;
        case 2:
            QApplication::processEvents();
            break;
        case 3:
            if (self_ && Surface())
                click(QPoint(pick(std::max(1, Surface()->width())), pick(std::max(1, Surface()->height()))));
            break;
        case 4:
            if (QWidget* window = host_.ControlWindow())
                window->setVisible(pick(2) == 0);
            break;
        case 5:
            if (pick(3) == 0) {
                // Deactivating in place through IOleInPlaceObject, one time in three that case is
                // picked.
                CComPtr<IOleInPlaceObject> inPlace;
                if (SUCCEEDED(editor_->QueryInterface(IOleInPlaceObject::iid,
                                                      reinterpret_cast<void**>(inPlace.out()))))
                    inPlace->InPlaceDeactivate();
            }
            break;
        case 6:
            // The client unadvises, forgets self_ and releases its reference before the host
            // releases the control.
            if (pick(4) == 0) { // the host lets the editor go
                events_.Unadvise();
                self_ = nullptr;
                editor_.Release();
                host_.ReleaseControl();
            }
            break;
        default:
            self_->RequestAddLink(Field(u"A", u"id"), Field(u"B", u"a_id"), true);
            break;
        }
        --depth;
    };
    // Each command is run under eight seeds. The client's random actions come in through every
    // event the command raises.
    const std::pair<const char*, std::function<void()>> commands[] = {
        {"put_Model", [&] { editor_->put_Model(model_.get()); }},
        {"a table shown", [&] { schema_->ShowTable(u"D"); }},
        {"a click on the surface",
         [&] {
             if (Surface())
                 click(QPoint(Surface()->width() / 3, 40));
         }},
        {"a link asked for", [&] { self_->RequestAddLink(Field(u"A", u"id"), Field(u"B", u"a_id"), true); }},
    };
    for (const auto& [name, run] : commands)
        for (unsigned seed = 1; seed <= 8; ++seed) {
            SCOPED_TRACE(std::string(name) + " seed " + std::to_string(seed));
            budget = 0;
            // When a previous round let the editor go or hid its window, a fresh editor is made
            // and hosted before the round starts.
            if (!editor_ || !host_.ControlWindow() || !host_.ControlWindow()->isVisible()) {
                events_.Unadvise();
                host_.ReleaseControl();
                editor_.Release();
                QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                ASSERT_EQ(com::Create<linkeditor::CLinkEditor>(nullptr, ILinkEditor::iid, editor_.out()),
                          S_OK);
                self_ = static_cast<linkeditor::CLinkEditor*>(editor_.get());
                ASSERT_EQ(host_.AttachControl(editor_.get()), S_OK);
                host_.show();
            }
            // Every event of the editor, whatever its DISPID, gives the client a chance to act.
            events_.OnAny([&](DISPID, DISPPARAMS&) { return clientActs(), S_OK; });
            ASSERT_EQ(events_.Advise(editor_.get()), S_OK);
            // A, B and C are shown and the model put afresh, so each round starts from the same
            // tables with budget still 0.
            for (const char16_t* table : {u"A", u"B", u"C"})
                schema_->ShowTable(table);
            ASSERT_EQ(editor_->put_Model(nullptr), S_OK);
            ASSERT_EQ(editor_->put_Model(model_.get()), S_OK);
            random.seed(seed);
            calls = 0;
            // Only the command's own run spends the 25 actions.
            budget = 25;
            run();
            budget = 0;
            events_.Unadvise();
            // Running queued events and deferred deletes after each round lets anything the client
            // released actually go. The address sanitizer then catches any later touch.
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_LE(calls, kWatchdog) << "the calls did not settle";
        }
}
