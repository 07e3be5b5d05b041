// The item editor hosted as a host hosts it, over a model of the tests: tokens and their
// selection, deletions reaching the model, the model's events, and copying, pasting,
// dragging and dropping as a user does them.
#include "com/tests/hostile_client.h"
#include "contract_tables.h"
#include "editors/samples/item_edit_sample_model.h"
#include "editors_fixture.h"
#include "gridcontrol/tests/client_loop.h"
#include "owner_rounds.h"
#include "stopped_command.h"

#include "editors/itemedit/item_edit_data.h"

#include "com/stream.h"

#include "uilib/clipboard/ole_clipboard.h"
#include "uilib/clipboard/system_clipboard.h"
#include "uilib/dragdrop/drag_loop.h"
#include "uilib/window_messages.h"

#include <QApplication>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using editorsamples::ItemsModel;

namespace
{
// Each item shows in the field as one object replacement character, so counting this character
// counts the tokens.
const QChar token = QChar::ObjectReplacementCharacter;

// Hosts the control by its ProgID at 300 by 60; SetUp points the system clipboard at an in-memory
// store, so the CF_TEXT checks read store_.
class ItemEditor : public HostedEditor<IItemEdit>
{
  protected:
    ItemEditor() : HostedEditor(u"QuarzelReports10.CommonControl.ItemEdit.1", QSize(300, 60)) {}
    void SetUp() override
    {
        HostedEditor::SetUp();
        clipboard::SystemClipboard::Instance().SetStore(store_);
    }
    void TearDown() override
    {
        // Clears the drag script, the OLE clipboard and the store before the host goes; the model
        // reference is dropped last, once the editor no longer holds it.
        uilib::SetDragScript({});
        OleSetClipboard(nullptr);
        clipboard::SystemClipboard::Instance().SetStore(nullptr);
        HostedEditor::TearDown();
        modelObject_.Release();
    }
    void attach(std::vector<std::u16string> names)
    {
        // Make also fills model_, the sample model whose recorded calls and items the tests read.
        modelObject_ = ItemsModel::Make(&model_, names);
        ASSERT_EQ(editor_->put_Model(modelObject_), S_OK);
        // Lets the editor's queued rebuild run; clearing the calls afterwards leaves each test
        // only the calls it causes.
        QApplication::processEvents();
        model_->calls.clear();
    }
    // Finds the editor's text field inside the hosted window by its object name.
    QTextEdit* field() { return host_->ControlWindow()->findChild<QTextEdit*>(QStringLiteral("20482")); }
    void select(int from, int to)
    {
        QTextCursor cursor = field()->textCursor();
        // The anchor goes to `from` and the position to `to`, so a `to` below `from` gives a
        // backward selection.
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        field()->setTextCursor(cursor);
    }
    std::pair<int, int> selection()
    {
        return {field()->textCursor().selectionStart(), field()->textCursor().selectionEnd()};
    }
    std::pair<LONG, LONG> selPos()
    {
        // GetSelPos overwrites both values; the pair is the (first, end) item range it reports.
        LONG first = 0, end = 0;
        EXPECT_EQ(editor_->GetSelPos(&first, &end), S_OK);
        return {first, end};
    }
    // The screen point of the caret place before character `position`.
    static QPoint pointAt(QTextEdit* edit, int position)
    {
        QTextCursor cursor(edit->document());
        cursor.setPosition(position);
        // cursorRect is in viewport coordinates, so the centre is mapped to the screen.
        return edit->viewport()->mapToGlobal(edit->cursorRect(cursor).center());
    }
    // The calls that change something or ask for it, in order.
    std::vector<std::string> changes() const
    {
        std::vector<std::string> kept;
        // rfind with position 0 tests for a prefix: every OnSelChange call and OnRequestResize are
        // left out.
        for (const std::string& call : model_->calls)
            if (call.rfind("OnSelChange", 0) != 0 && call != "OnRequestResize")
                kept.push_back(call);
        return kept;
    }
    // Presses on the selection and moves away: the drag runs `script`.
    void dragSelection(const uilib::DragScript& script)
    {
        uilib::SetDragScript(script);
        QWidget* viewport = field()->viewport();
        // Three pixels right of the caret place lands on the first selected token rather than on
        // its left edge.
        const QPoint on =
            viewport->mapFromGlobal(pointAt(field(), field()->textCursor().selectionStart())) + QPoint(3, 0);
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, on);
        // The move is 30 pixels down with the left button held in its buttons state, so the field
        // takes it as the start of a drag and runs `script`.
        QMouseEvent move(QEvent::MouseMove, on + QPoint(0, 30), viewport->mapToGlobal(on + QPoint(0, 30)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
    }

    ItemsModel* model_ = nullptr;
    CComPtr<IItemEditModel> modelObject_;
    std::shared_ptr<clipboard::MemoryStore> store_ = std::make_shared<clipboard::MemoryStore>();
};

// Empty when the clipboard cannot be read; otherwise whatever block ReadItemEditBlock finds in the
// data.
std::optional<itemedit::ItemEditBlock> clipboardBlock()
{
    CComPtr<IDataObject> data;
    if (OleGetClipboard(&data) != S_OK)
        return std::nullopt;
    return itemedit::ReadItemEditBlock(data.get());
}
} // namespace

TEST(ItemEditContract, TablesHaveThePartsIdsInOrder)
{
    // Names repeat for a property's get and put entries; the negative ids are the standard stock
    // property ids, the positive ones the editor's own.
    ExpectContract(itemedit::itemEditTable, com::Guid("{D81116B6-6388-4305-AA43-9B362CBBC12B}"),
                   {{u"BackColor", -501},
                    {u"BackColor", -501},
                    {u"Font", -512},
                    {u"Font", -512},
                    {u"Font", -512},
                    {u"ForeColor", -513},
                    {u"ForeColor", -513},
                    {u"Enabled", -514},
                    {u"Enabled", -514},
                    {u"TabStop", -516},
                    {u"TabStop", -516},
                    {u"Text", -517},
                    {u"Text", -517},
                    {u"Caption", -518},
                    {u"Caption", -518},
                    {u"BorderVisible", -519},
                    {u"BorderVisible", -519},
                    {u"Model", 1},
                    {u"Model", 1},
                    {u"ReadOnly", 2},
                    {u"ReadOnly", 2},
                    {u"GetNaturalHeight", 3},
                    {u"ShowScrollBar", 4},
                    {u"GetSelPos", 6},
                    {u"RemoveSelectedItems", 7},
                    {u"DoCopy", 8},
                    {u"DoPaste", 9},
                    {u"SetSel", 10},
                    {u"GetItemRect", 11},
                    {u"GetCursorIndex", 12}});
    ExpectContract(
        itemedit::itemEditModelEventsTable, com::Guid("{5B4933CF-BBBF-458F-983A-91540C9450CC}"),
        {{u"OnItemsChanged", 1}, {u"OnItemsAdded", 2}, {u"OnItemsRemoved", 3}, {u"OnItemsMoved", 4}});
    // Flattens each enumeration into its name and (constant, value) pairs so one comparison checks
    // them all.
    std::vector<std::pair<std::u16string, std::vector<std::pair<std::u16string, LONG>>>> enumerations;
    for (const auto& table : itemedit::ItemEditEnumerations()) {
        enumerations.push_back({table.name, {}});
        for (const auto& constant : table.constants)
            enumerations.back().second.push_back({constant.name, constant.value});
    }
    EXPECT_EQ(
        enumerations,
        (decltype(enumerations){
            {u"EI_STATUS",
             {{u"IES_UNKNOWN", 0}, {u"IES_RESOLVED", 1}, {u"IES_MULTICHIOCES", 2}, {u"IES_LASTCHIOCE", 3}}},
            {u"DISPID_IItemEditModelEventsEnum",
             {{u"DISPID_OnItemsChanged", 1},
              {u"DISPID_OnItemsAdded", 2},
              {u"DISPID_OnItemsRemoved", 3},
              {u"DISPID_OnItemsMoved", 4}}}}));
}

TEST_F(ItemEditor, ItemsShowAsTokensAndSelectionsMapToItems)
{
    attach({u"A", u"B", u"C"});
    // Three items give seven characters: tokens at 0, 3 and 6, each followed by ", " except the
    // last.
    EXPECT_EQ(field()->toPlainText(), QString(token) + ", " + token + ", " + token);

    // Character ranges mapped to the (first, end) item range GetSelPos reports; a range that
    // covers no whole token, or starts on a separator character, gives (-1, -1).
    const struct {
        int from, to;
        std::pair<LONG, LONG> items;
    } selections[] = {
        {3, 4, {1, 2}},   // B
        {3, 7, {1, 3}},   // B, its separator and C
        {4, 4, {-1, -1}}, // a caret
        {2, 4, {1, 2}},   // the blank in front of B and B
        {1, 4, {-1, -1}}, // from the separator character
    };
    for (const auto& s : selections) {
        select(s.from, s.to);
        EXPECT_EQ(selPos(), s.items) << s.from << ".." << s.to;
    }
    select(4, 4);
    // With the caret at 4, just after B, the cursor index is 2.
    LONG cursor = -1;
    EXPECT_EQ(editor_->GetCursorIndex(&cursor), S_OK);
    EXPECT_EQ(cursor, 2) << "the caret after the second token";

    const struct {
        LONG first, count;
        std::pair<int, int> characters;
    } sets[] = {{1, 1, {3, 4}}, {5, 1, {7, 7}}, {-1, 0, {0, 0}}, {0, 9, {0, 7}}};
    for (const auto& s : sets) {
        EXPECT_EQ(editor_->SetSel(s.first, s.count), S_OK);
        EXPECT_EQ(selection(), s.characters) << "SetSel(" << s.first << ", " << s.count << ")";
    }

    LONG left, right, top, bottom;
    EXPECT_EQ(editor_->GetItemRect(1, &left, &right, &top, &bottom), S_OK);
    // The right and bottom values are exclusive, so one is taken off each to build an inclusive
    // QRect.
    const QRect b = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
    EXPECT_TRUE(b.contains(pointAt(field(), 3) + QPoint(2, 0)));
    // Item 3 does not exist among three items: E_INVALIDARG, with left set to -1.
    EXPECT_EQ(editor_->GetItemRect(3, &left, &right, &top, &bottom), E_INVALIDARG);
    EXPECT_EQ(left, -1);
}

TEST_F(ItemEditor, DeletedTokensReachTheModelAsJoinedRemovals)
{
    // With four items, A is at 0, B at 3, C at 6 and D at 9: deleting 3..7 takes B and C as one
    // removal, while deleting D and then B gives two removals, the higher first.
    const struct {
        std::vector<std::pair<int, int>> deleted; // characters, deleted one after the other
        std::vector<std::string> calls;
        std::vector<std::u16string> left;
    } cases[] = {
        {{{3, 7}}, {"RemoveItems(1, 2)"}, {u"A", u"D"}},
        {{{9, 10}, {3, 4}}, {"RemoveItems(3, 1)", "RemoveItems(1, 1)"}, {u"A", u"C"}},
    };
    for (const auto& c : cases) {
        attach({u"A", u"B", u"C", u"D"});
        for (const auto& [from, to] : c.deleted) {
            select(from, to);
            ASSERT_EQ(editor_->RemoveSelectedItems(), S_OK);
        }
        // The removals are posted and reach the model only once events are processed.
        QApplication::processEvents();
        EXPECT_EQ(changes(), c.calls);
        EXPECT_EQ(model_->Names(), c.left);
        // After the rebuild the field shows one token per remaining item.
        EXPECT_EQ(field()->toPlainText().count(token), qsizetype(c.left.size()));
    }
    // Every call carries the same identity, its own to this editor.
    EXPECT_TRUE(std::all_of(model_->callers.begin(), model_->callers.end(),
                            [&](LONG id) { return id == model_->callers.front() && id != 0; }));
}

TEST_F(ItemEditor, ReadOnlyStopsTypingButNotDeleting)
{
    attach({u"A", u"B", u"C"});
    ASSERT_EQ(editor_->put_ReadOnly(VARIANT_TRUE), S_OK);
    field()->setFocus();
    // Selects B, the one item that the Delete key should then remove.
    ASSERT_EQ(editor_->SetSel(1, 1), S_OK);
    const QString before = field()->toPlainText();
    // Typed characters are dropped while read-only, so the text stays as it was.
    QTest::keyClicks(field(), "xy");
    EXPECT_EQ(field()->toPlainText(), before);
    QTest::keyClick(field(), Qt::Key_Delete);
    QApplication::processEvents();
    EXPECT_EQ(changes(), std::vector<std::string>{"RemoveItems(1, 1)"});
    EXPECT_EQ(model_->Names(), (std::vector<std::u16string>{u"A", u"C"}));
}

TEST_F(ItemEditor, ARefusedRemovalIsShownAndTheTokenComesBack)
{
    attach({u"A", u"B", u"C"});
    // The model refuses the next RemoveItems with E_ACCESSDENIED.
    model_->removeResult = E_ACCESSDENIED;
    select(3, 4);
    ASSERT_EQ(editor_->RemoveSelectedItems(), S_OK);
    QApplication::processEvents();
    // A second pass runs the work the first pass queued.
    QApplication::processEvents();
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    EXPECT_EQ(boxes_.Shown()[0].title, "Error Message");
    // The refused token is shown again: three tokens, as before.
    EXPECT_EQ(field()->toPlainText().count(token), 3);
}

TEST_F(ItemEditor, ModelEventsRebuildOnceOrRenameInPlace)
{
    attach({u"A", u"B", u"C"});
    // Baseline of the model's item-count reads, to count the rebuilds that follow.
    const int reads = model_->countReads;
    model_->items.push_back(editorsamples::NamedItem::Make(u"D"));
    // Three events for the same addition before the loop runs still cause a single rebuild.
    for (int i = 0; i < 3; ++i)
        model_->Fire(DISPID_OnItemsAdded, {3, 1});
    QApplication::processEvents();
    EXPECT_EQ(model_->countReads, reads + 1) << "one rebuild";
    EXPECT_EQ(field()->toPlainText().count(token), 4);

    // Renames B inside the model; OnItemsChanged for item 1 updates its token without reading the
    // count again.
    static_cast<editorsamples::NamedItem*>(model_->items[1].get())->name = u"Bee";
    model_->Fire(DISPID_OnItemsChanged, {1, 1});
    QApplication::processEvents();
    EXPECT_EQ(model_->countReads, reads + 1) << "renamed, not rebuilt";
    select(3, 4);
    // Emptying the clipboard first makes sure the CF_TEXT read comes from this copy.
    ASSERT_EQ(OleSetClipboard(nullptr), S_OK);
    QTest::keyClick(field(), Qt::Key_C, Qt::ControlModifier);
    CComPtr<IDataObject> copied;
    ASSERT_EQ(OleGetClipboard(&copied), S_OK);
    // The copied text is the new name, so the rename reached the token itself.
    EXPECT_EQ(store_->Read().at("CF_TEXT"), "Bee");

    // Items that need a second line: the model hears the size the content wants.
    model_->calls.clear();
    // Twenty more items no longer fit on one line, so the editor asks the model for a new size.
    for (int i = 0; i < 20; ++i)
        model_->items.push_back(editorsamples::NamedItem::Make(u"Item"));
    model_->Fire(DISPID_OnItemsAdded, {4, 20});
    QApplication::processEvents();
    EXPECT_NE(std::find(model_->calls.begin(), model_->calls.end(), "OnRequestResize"), model_->calls.end());

    ASSERT_EQ(editor_->put_Model(nullptr), S_OK);
    // Without a model the field holds no tokens and no text.
    EXPECT_TRUE(field()->toPlainText().isEmpty());
}

TEST_F(ItemEditor, CopiedTokensCarryTheirTextAndThisEditorsBlock)
{
    attach({u"A", u"B", u"C"});
    field()->setFocus();
    // Characters 3..7 cover B, its separator and C.
    select(3, 7);
    QTest::keyClick(field(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(store_->Read().at("CF_TEXT"), "B, C");
    const auto block = clipboardBlock();
    ASSERT_TRUE(block);
    // The block names this editor by the same id the model receives with its calls, along with the
    // first item and the count.
    EXPECT_EQ(block->editor, std::uint32_t(model_->callers.back()));
    EXPECT_EQ(block->count, 2);
    EXPECT_EQ(block->first, 1);
    EXPECT_EQ(changes(), std::vector<std::string>{"Copy(1, 2)"});

    // A range without a token: no block, no text.
    select(1, 3);
    QTest::keyClick(field(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_FALSE(clipboardBlock());
    EXPECT_EQ(store_->Read().at("CF_TEXT"), "");

    // DoCopy puts the model's data alone, and with only a caret empties the clipboard.
    CComPtr<IDataObject> modelData;
    ASSERT_EQ(itemedit::MakeItemEditData({u"model's", {}, {}}, &modelData), S_OK);
    // With copyData set, the clipboard gets the model's data alone, so CF_TEXT is the model's text
    // rather than the token names.
    model_->copyData = modelData;
    select(3, 4);
    EXPECT_EQ(editor_->DoCopy(), S_OK);
    EXPECT_EQ(store_->Read().at("CF_TEXT"), "model's");
    // A caret alone selects no item, and DoCopy leaves the store empty.
    select(4, 4);
    EXPECT_EQ(editor_->DoCopy(), S_OK);
    EXPECT_TRUE(store_->Read().empty());
}

TEST_F(ItemEditor, PastingGoesToTheModel)
{
    attach({u"A", u"B", u"C"});
    CComPtr<IDataObject> data;
    // The clipboard holds the text "X, Y", which the sample model pastes as the two items X and Y.
    ASSERT_EQ(itemedit::MakeItemEditData({u"X, Y", {}, {}}, &data), S_OK);
    ASSERT_EQ(OleSetClipboard(data.get()), S_OK);

    // DoPaste with only a caret, then over the selected B: the selection leaves first.
    select(4, 4);
    // With only a caret, nothing is removed, and X and Y end up after C.
    EXPECT_EQ(editor_->DoPaste(), S_OK);
    EXPECT_EQ(model_->Names(), (std::vector<std::u16string>{u"A", u"B", u"C", u"X", u"Y"}));
    QApplication::processEvents();
    model_->calls.clear();
    // Selects B: the paste asks CanPaste, removes B, then pastes at its index.
    ASSERT_EQ(editor_->SetSel(1, 1), S_OK);
    EXPECT_EQ(editor_->DoPaste(), S_OK);
    EXPECT_EQ(changes(), (std::vector<std::string>{"CanPaste", "RemoveItems(1, 1)", "Paste(1)"}));
    EXPECT_EQ(model_->Names(), (std::vector<std::u16string>{u"A", u"X", u"Y", u"C", u"X", u"Y"}));

    // Refused: E_FAIL and nothing changes; Ctrl+V pastes at the caret's item.
    model_->pasteAnswer = FALSE;
    EXPECT_EQ(editor_->DoPaste(), E_FAIL);
    model_->pasteAnswer = TRUE;
    QApplication::processEvents();
    model_->calls.clear();
    field()->setFocus();
    // Caret at character 3, in front of the item at index 1: Ctrl+V asks and pastes there, with
    // nothing to remove.
    select(3, 3);
    QTest::keyClick(field(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(changes(), (std::vector<std::string>{"CanPaste", "Paste(1)"}));

    // A failing paste: DoPaste returns it, through the keyboard it is shown.
    model_->pasteResult = E_ACCESSDENIED;
    EXPECT_EQ(editor_->DoPaste(), E_ACCESSDENIED);
    EXPECT_TRUE(boxes_.Shown().empty());
    QTest::keyClick(field(), Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    EXPECT_EQ(boxes_.Shown()[0].title, "Error Message");
    model_->pasteResult = S_OK;

    // Without a model the field takes the text itself.
    ASSERT_EQ(editor_->put_Model(nullptr), S_OK);
    // Without a model DoPaste returns E_UNEXPECTED, and Ctrl+V lets the text field paste the plain
    // text itself.
    EXPECT_EQ(editor_->DoPaste(), E_UNEXPECTED);
    QTest::keyClick(field(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field()->toPlainText(), "X, Y");
}

TEST_F(ItemEditor, DraggedTokensMoveWithinTheEditorAndArePastedElsewhere)
{
    const struct {
        int dropAt;
        std::vector<std::string> last; // the last calls of the drag
        bool asked;                    // whether a move was asked at all
        std::vector<std::u16string> names;
    } cases[] = {
        {7, {"CanMove(0, 2, 1)", "MoveItems(0, 2, 1)"}, true, {u"C", u"A", u"B", u"D"}},
        {6, {"CanPaste", "Paste(2)"}, false, {u"A", u"B", u"A", u"B", u"C", u"D"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dropAt);
        attach({u"A", u"B", u"C", u"D"});
        // Selects A and B, the tokens the drag carries.
        ASSERT_EQ(editor_->SetSel(0, 2), S_OK);
        model_->calls.clear();
        HRESULT result = E_FAIL;
        dragSelection([&](uilib::DragSession& drag) {
            drag.MoveTo(pointAt(field(), c.dropAt), uilib::MK_LBUTTON);
            // Lifting all keys drops at the last point, and the session's result is read after the
            // drop.
            drag.ChangeKeys(0);
            result = drag.Result();
        });
        EXPECT_EQ(result, DRAGDROP_S_DROP);
        const std::vector<std::string> calls = changes();
        // Only the tail of the calls is compared, since the drag's earlier calls come before the
        // move or paste itself.
        ASSERT_GE(calls.size(), c.last.size());
        EXPECT_EQ(std::vector<std::string>(calls.end() - c.last.size(), calls.end()), c.last);
        EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                                [](const std::string& call) { return call.rfind("CanMove", 0) == 0; }) > 0,
                  c.asked);
        EXPECT_EQ(model_->Names(), c.names);
        // The field is rebuilt from the model only after the events run, so the tokens are counted
        // afterwards.
        QApplication::processEvents();
        EXPECT_EQ(field()->toPlainText().count(token), qsizetype(c.names.size()));
    }

    // Into another editor the same drag is a paste, never a move.
    uilib::ControlHost other;
    other.resize(300, 60);
    // The second editor sits 100 pixels below the first, so a point on its field is outside the
    // source.
    other.move(host_->geometry().bottomLeft() + QPoint(0, 100));
    ASSERT_EQ(other.CreateControl(u"QuarzelReports10.CommonControl.ItemEdit.1"), S_OK);
    other.show();
    ItemsModel* otherModel = nullptr;
    CComPtr<IItemEditModel> otherObject = ItemsModel::Make(&otherModel, {u"P"});
    ASSERT_EQ(other.Control<IItemEdit>()->put_Model(otherObject), S_OK);
    QApplication::processEvents();
    auto* target = other.ControlWindow()->findChild<QTextEdit*>(QStringLiteral("20482"));
    ASSERT_NE(target, nullptr);
    attach({u"A", u"B", u"C", u"D"});
    ASSERT_EQ(editor_->SetSel(0, 2), S_OK);
    dragSelection([&](uilib::DragSession& drag) {
        drag.MoveTo(pointAt(target, 1), uilib::MK_LBUTTON);
        drag.ChangeKeys(0);
    });
    // The other editor gets a paste at item 1 and never a CanMove, while the source keeps all four
    // items.
    EXPECT_EQ(otherModel->calls.back(), "Paste(1)");
    EXPECT_EQ(std::count(otherModel->calls.begin(), otherModel->calls.end(), std::string("CanMove(0, 2, 1)")),
              0);
    EXPECT_EQ(otherModel->Names(), (std::vector<std::u16string>{u"P", u"A", u"B"}));
    EXPECT_EQ(model_->Names(), (std::vector<std::u16string>{u"A", u"B", u"C", u"D"}))
        << "the source keeps its items";
    EXPECT_NE(otherModel->callers.back(), model_->callers.back()) << "each editor its own identity";
    // The second control is released before the fixture tears down the first.
    other.ReleaseControl();
}

// The model's owner lets the model go from inside the model's answer to a paste, a removal
// or a move: the editor asks that model nothing more and the work under way stops.
TEST_F(ItemEditor, AnOwnerLettingTheModelGoWhileItAnswersStopsTheWorkUnderWay)
{
    CComPtr<IDataObject> data;
    ASSERT_EQ(itemedit::MakeItemEditData({u"X, Y", {}, {}}, &data), S_OK);
    const struct {
        const char* what;
        std::string during;
        std::function<void()> act;
    } cases[] = {
        {"DoPaste, asked whether it may paste", "CanPaste", [&] { editor_->DoPaste(); }},
        {"DoPaste over a selection, removing it", "RemoveItems", [&] { editor_->DoPaste(); }},
        {"Ctrl+V, asked whether it may paste", "CanPaste",
         [&] {
             field()->setFocus();
             QTest::keyClick(field(), Qt::Key_V, Qt::ControlModifier);
         }},
        {"tokens dragged among themselves, asked whether they may move", "CanMove",
         [&] {
             dragSelection([&](uilib::DragSession& drag) {
                 drag.MoveTo(pointAt(field(), 7), uilib::MK_LBUTTON);
                 drag.ChangeKeys(0);
             });
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        attach({u"A", u"B", u"C", u"D"});
        ASSERT_EQ(OleSetClipboard(data.get()), S_OK);
        // A and B are selected, so a paste must remove them first and a drag has tokens to carry.
        ASSERT_EQ(editor_->SetSel(0, 2), S_OK);
        model_->calls.clear();
        bool letGo = false;
        // On the first call that starts with `during`, the hook detaches the model; letGo keeps it
        // from acting again.
        model_->duringCall = [&](const std::string& call) {
            if (!letGo && call.starts_with(c.during)) {
                letGo = true;
                editor_->put_Model(nullptr);
            }
        };
        c.act();
        // Processing events brings out any posted work that would still reach the model.
        QApplication::processEvents();
        model_->duringCall = nullptr;
        // The case counts only if the editor really made the call the owner acts in.
        ASSERT_TRUE(letGo);
        const std::vector<std::string> calls = changes();
        ASSERT_FALSE(calls.empty());
        // The call the owner acted in must be the last change the model heard.
        EXPECT_TRUE(calls.back().starts_with(c.during)) << "nothing asked after it: " << calls.back();
    }
}

// The host releases the editor, and with it the last reference, from inside the model's
// answer to the user's input: editor and window stay until the input is handled, then go,
// and the model is asked nothing more.
TEST_F(ItemEditor, AHostReleasingTheEditorWhileTheModelAnswersEndsTheWindowAfterTheWork)
{
    CComPtr<IDataObject> data;
    ASSERT_EQ(itemedit::MakeItemEditData({u"X, Y", {}, {}}, &data), S_OK);
    const struct {
        const char* what;
        std::string during;
        std::function<void()> act;
    } cases[] = {
        {"Ctrl+V, asked whether it may paste", "CanPaste",
         [&] {
             field()->setFocus();
             QTest::keyClick(field(), Qt::Key_V, Qt::ControlModifier);
         }},
        {"tokens dragged among themselves, asked whether they may move", "CanMove",
         [&] {
             dragSelection([&](uilib::DragSession& drag) {
                 drag.MoveTo(pointAt(field(), 7), uilib::MK_LBUTTON);
                 drag.ChangeKeys(0);
             });
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts on a fresh host and editor, since the previous case released both.
        rehost();
        attach({u"A", u"B", u"C", u"D"});
        ASSERT_EQ(OleSetClipboard(data.get()), S_OK);
        ASSERT_EQ(editor_->SetSel(0, 2), S_OK);
        model_->calls.clear();
        bool released = false;
        model_->duringCall = [&](const std::string& call) {
            if (!released && call.starts_with(c.during)) {
                released = true;
                // Drops the test's reference and the host's control from inside the model's call,
                // so the editor loses its last outside references while its work is still on the
                // stack.
                editor_.Release();
                host_->ReleaseControl();
            }
        };
        EXPECT_TRUE(windowEndsAfterTheWork(c.act, released));
        model_->duringCall = nullptr;
        const std::vector<std::string> calls = changes();
        ASSERT_FALSE(calls.empty());
        EXPECT_TRUE(calls.back().starts_with(c.during)) << "nothing asked after it: " << calls.back();
    }
}

// A member whose call out the client answers by putting a model (another, or none) or by
// ending the editor's window stops there and says so; it leaves no half of its work behind
// for the model the client left, and the clipboard as it was.
TEST_F(ItemEditor, ACommandItsClientStopsSaysSo)
{
    enum class Client { putsAnother, putsNone, endsWindow };
    // What the clipboard holds before: tokens of another editor.
    CComPtr<IDataObject> marker;
    // The clipboard starts with a block from an editor with id 99; each case ends by checking that
    // this block is still there, so no stopped command left a partial copy.
    ASSERT_EQ(itemedit::MakeItemEditData({u"X, Y", {99, 2, 0}, {}}, &marker), S_OK);
    ItemsModel* second = nullptr;
    const CComPtr<IItemEditModel> secondObject = ItemsModel::Make(&second, {u"P", u"Q"});
    ItemsModel* other = nullptr;
    const CComPtr<IItemEditModel> otherObject = ItemsModel::Make(&other, {u"R"});
    const struct {
        const char16_t* command;
        std::string during; // the call or read of the model the client acts in
        Client client;
        std::function<HRESULT()> run;
        stoppedcommand::Stop why;
        // An empty neverAfter turns off the check at the end of the loop.
        std::string neverAfter; // a call no model hears once the command stopped
        // Done first: a deletion of the selected tokens waits to reach the model.
        bool deletionWaits = false;
    } cases[] = {
        {u"Model", "GetSeparator", Client::putsAnother, [&] { return editor_->put_Model(secondObject); },
         stoppedcommand::Stop::ModelPut, "GetItemCount"},
        {u"Model", "GetSeparator", Client::endsWindow, [&] { return editor_->put_Model(secondObject); },
         stoppedcommand::Stop::WindowEnded, "GetItemCount"},
        {u"DoCopy", "Copy", Client::putsNone, [&] { return editor_->DoCopy(); },
         stoppedcommand::Stop::ModelPut, ""},
        {u"DoCopy", "Copy", Client::endsWindow, [&] { return editor_->DoCopy(); },
         stoppedcommand::Stop::WindowEnded, ""},
        {u"DoPaste", "CanPaste", Client::putsAnother, [&] { return editor_->DoPaste(); },
         stoppedcommand::Stop::ModelPut, "Paste"},
        {u"DoPaste", "RemoveItems", Client::endsWindow, [&] { return editor_->DoPaste(); },
         stoppedcommand::Stop::WindowEnded, "Paste"},
        {u"RemoveSelectedItems", "OnSelChange", Client::putsAnother,
         [&] { return editor_->RemoveSelectedItems(); }, stoppedcommand::Stop::ModelPut, "RemoveItems"},
        {u"SetSel", "OnSelChange", Client::endsWindow, [&] { return editor_->SetSel(3, 1); },
         stoppedcommand::Stop::WindowEnded, ""},
        {u"SetSel", "OnSelChange", Client::putsAnother, [&] { return editor_->SetSel(0, 1); },
         stoppedcommand::Stop::ModelPut, "RemoveItems", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromStdU16String(c.command).toStdString() + " in " + c.during);
        // A case that ended the window leaves no control window, so the next case builds and shows
        // a new one.
        if (!host_->ControlWindow()) {
            rehost();
            host_->show();
        }
        attach({u"A", u"B", u"C", u"D"});
        ASSERT_EQ(editor_->SetSel(0, 2), S_OK);
        ASSERT_EQ(OleSetClipboard(marker.get()), S_OK);
        // The removal is only posted; the SetSel case then swaps the model during OnSelChange, and
        // the waiting RemoveItems must reach neither model.
        if (c.deletionWaits)
            ASSERT_EQ(editor_->RemoveSelectedItems(), S_OK);
        for (ItemsModel* m : {model_, second, other})
            m->calls.clear();
        bool acted = false;
        const auto act = [&](std::string_view call) {
            // Acts once, on the first call or read whose name starts with `during`.
            if (acted || !call.starts_with(c.during))
                return;
            acted = true;
            if (c.client == Client::endsWindow)
                host_->ReleaseControl();
            else
                editor_->put_Model(c.client == Client::putsAnother ? otherObject.get() : nullptr);
        };
        // Hooks go on model_ and second, the models a command may be talking to; `other` has none,
        // so putting it never triggers the client again.
        for (ItemsModel* m : {model_, second}) {
            m->duringCall = [&](const std::string& call) { act(call); };
            m->duringRead = [&](const char* read) { act(read); };
        }
        const HRESULT hr = c.run();
        ASSERT_TRUE(acted);
        // The returned HRESULT must report that this command stopped for this reason, naming the
        // control's ProgID.
        EXPECT_TRUE(stoppedcommand::StoppedBecause(hr, c.command, c.why,
                                                   u"QuarzelReports10.CommonControl.ItemEdit.1"));
        // Posted work runs before the calls are checked, so a late call to any model would show.
        QApplication::processEvents();
        for (ItemsModel* m : {model_, second}) {
            m->duringCall = nullptr;
            m->duringRead = nullptr;
        }
        for (ItemsModel* m : {model_, second, other})
            for (const std::string& call : m->calls)
                EXPECT_TRUE(c.neverAfter.empty() || !call.starts_with(c.neverAfter)) << call;
        const std::optional<itemedit::ItemEditBlock> held = clipboardBlock();
        EXPECT_TRUE(held && held->editor == 99) << "the clipboard holds what it held";
    }
}

TEST_F(ItemEditor, TheUsersOtherInputReachesTheModel)
{
    attach({u"A", u"B", u"C"});
    ASSERT_EQ(editor_->SetSel(1, 1), S_OK);
    ASSERT_EQ(editor_->SetSel(1, 1), S_OK);
    // Setting the same selection twice notifies the model once, with the item range (1, 2).
    EXPECT_EQ(model_->calls, std::vector<std::string>{"OnSelChange(1, 2)"})
        << "once per change of the selection";

    model_->calls.clear();
    QWidget* viewport = field()->viewport();
    const QPoint onB = viewport->mapFromGlobal(pointAt(field(), 3)) + QPoint(3, 0);
    // A double click on B reports item 1 to the model and selects B.
    QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, onB);
    EXPECT_EQ(changes(), std::vector<std::string>{"OnDoubleClick(1)"});
    EXPECT_EQ(selPos(), (std::pair<LONG, LONG>{1, 2}));

    model_->calls.clear();
    QContextMenuEvent menu(QContextMenuEvent::Mouse, onB, viewport->mapToGlobal(onB));
    QApplication::sendEvent(viewport, &menu);
    // The context menu event goes to the model as OnContextMenu; the field shows no menu of its
    // own.
    EXPECT_EQ(changes(), std::vector<std::string>{"OnContextMenu"}) << "the model decides about the menu";

    // Measuring asks the model nothing and leaves the editor as it was.
    model_->calls.clear();
    const QSize size = field()->size();
    LONG wide = 0, narrow = 0;
    EXPECT_EQ(editor_->GetNaturalHeight(200, &wide), S_OK);
    // Heights for 200 and 20 pixels of width: at 20 the tokens wrap, so the height grows.
    EXPECT_EQ(editor_->GetNaturalHeight(20, &narrow), S_OK);
    EXPECT_GT(wide, 3);
    EXPECT_GT(narrow, wide) << "narrow, the tokens wrap";
    EXPECT_EQ(field()->size(), size);
    EXPECT_TRUE(model_->calls.empty());
}

TEST_F(ItemEditor, StockPropertiesAreKeptAndPersisted)
{
    ASSERT_EQ(editor_->put_Caption(CComBSTR(u"Items")), S_OK);
    ASSERT_EQ(editor_->put_Text(CComBSTR(u"A, B")), S_OK);
    ASSERT_EQ(editor_->put_BorderVisible(VARIANT_TRUE), S_OK);
    ASSERT_EQ(editor_->put_TabStop(VARIANT_FALSE), S_OK);
    ASSERT_EQ(editor_->put_BackColor(0x00FF00), S_OK);
    CComPtr<IPersistStreamInit> saving;
    ASSERT_EQ(editor_->QueryInterface(IPersistStreamInit::iid, saving.out()), S_OK);
    CComPtr<IStream> stream;
    ASSERT_EQ(com::CreateMemoryStream(&stream), S_OK);
    ASSERT_EQ(saving->Save(stream, TRUE), S_OK);

    auto loaded = make<IItemEdit>(CLSID_ItemEdit);
    CComPtr<IPersistStreamInit> loading;
    ASSERT_EQ(loaded->QueryInterface(IPersistStreamInit::iid, loading.out()), S_OK);
    LARGE_INTEGER start{};
    // The stream is rewound after saving so Load reads from the start.
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    ASSERT_EQ(loading->Load(stream), S_OK);
    CComBSTR caption, text;
    // Each value starts opposite to the expected one, so a passing check shows it came from the
    // loaded editor.
    VARIANT_BOOL border = VARIANT_FALSE, tabStop = VARIANT_TRUE, enabled = VARIANT_FALSE;
    LONG back = 0;
    loaded->get_Caption(&caption);
    loaded->get_Text(&text);
    loaded->get_BorderVisible(&border);
    loaded->get_TabStop(&tabStop);
    loaded->get_Enabled(&enabled);
    loaded->get_BackColor(&back);
    EXPECT_EQ(caption.view(), u"Items");
    EXPECT_EQ(text.view(), u"A, B");
    EXPECT_EQ(border, VARIANT_TRUE);
    EXPECT_EQ(tabStop, VARIANT_FALSE);
    EXPECT_EQ(enabled, VARIANT_TRUE);
    // The colour was not persisted, so the loaded editor reports its default instead of 0x00FF00.
    EXPECT_EQ(back, LONG(0x80000005)) << "the colours are not persisted";
    CComPtr<IFontDisp> font;
    EXPECT_EQ(loaded->get_Font(&font), S_OK);
    EXPECT_TRUE(font) << "the font comes back with the rest";

    // Its only connection point is the property notifications'.
    CComPtr<IConnectionPointContainer> points;
    ASSERT_EQ(loaded->QueryInterface(IConnectionPointContainer::iid, points.out()), S_OK);
    CComPtr<IConnectionPoint> point;
    EXPECT_EQ(points->FindConnectionPoint(IPropertyNotifySink::iid, &point), S_OK);
    point.Release();
    // Property notifications have a connection point; the editor's own events interface does not.
    EXPECT_EQ(points->FindConnectionPoint(DIID__IItemEditEvents, &point), CONNECT_E_NOCONNECTION);
}

// Seeded rounds of an owner acting inside the model (owner_rounds.h), here also removing and
// copying the selection, the user's keys, clicks and drags, and the model's own change events.
TEST_F(ItemEditor, EveryCommandHoldsWhateverTheOwnerDoesInsideTheModel)
{
    attach({u"Name", u"Size", u"Notes", u"Price"});
    ItemsModel* other = nullptr;
    const CComPtr<IItemEditModel> otherObject = ItemsModel::Make(&other, {u"Town", u"Road"});
    OwnerRounds<IItemEdit> rounds(editor_, host_, [this] { rehost(); });
    // Returns null once the round has ended the window, so every action below checks for it.
    const auto edit = [&]() -> QTextEdit* {
        QWidget* window = rounds.Window();
        return window ? window->findChild<QTextEdit*>(QStringLiteral("20482")) : nullptr;
    };
    const auto somewhere = [&](QWidget* on) {
        return QPoint(rounds.Pick(on->width()), rounds.Pick(on->height()));
    };
    const auto pressKey = [&] {
        // The key click can end the window, and the QPointer drops to null when the field is
        // deleted.
        if (const QPointer<QTextEdit> field = edit())
            QTest::keyClick(field,
                            std::array{Qt::Key_Delete, Qt::Key_Backspace, Qt::Key_Left,
                                       Qt::Key_End}[size_t(rounds.Pick(4))],
                            rounds.Pick(2) ? Qt::ShiftModifier : Qt::NoModifier);
    };
    const auto fireChange = [&] {
        // Fires any of the four change events with a random first index, a count of 1 to 3, and a
        // third value.
        model_->Fire(std::array{DISPID_OnItemsChanged, DISPID_OnItemsAdded, DISPID_OnItemsRemoved,
                                DISPID_OnItemsMoved}[size_t(rounds.Pick(4))],
                     {LONG(rounds.Pick(4)), LONG(1 + rounds.Pick(3)), LONG(rounds.Pick(3))});
    };
    const auto selectAll = [&] {
        if (QTextEdit* field = edit())
            field->selectAll();
    };
    // What the user does meanwhile: keys typed, the button pressed, moved with or released.
    rounds.SetUserInput([&] {
        QTextEdit* field = edit();
        if (!field)
            return;
        QWidget* viewport = field->viewport();
        const QPoint at = somewhere(viewport);
        switch (rounds.Pick(5)) {
        case 0:
            clientfuzz::PostKey(field,
                                std::array{Qt::Key_Delete, Qt::Key_Backspace, Qt::Key_Right, Qt::Key_C,
                                           Qt::Key_V}[size_t(rounds.Pick(5))],
                                rounds.Pick(2) ? Qt::ControlModifier : Qt::ShiftModifier);
            break;
        case 1:
            clientfuzz::PostMouse(viewport, QEvent::MouseButtonPress, at, Qt::LeftButton);
            break;
        case 2:
            clientfuzz::PostMouse(viewport, QEvent::MouseMove, at,
                                  rounds.Pick(2) ? Qt::LeftButton : Qt::NoButton);
            break;
        case 3:
            clientfuzz::PostMouse(viewport, QEvent::MouseButtonDblClick, at, Qt::LeftButton);
            break;
        default:
            clientfuzz::PostButtonReleased(viewport, at);
            break;
        }
    });
    // A drag the user lets go of, or carries onto the tokens and drops.
    uilib::SetDragScript([&](uilib::DragSession& drag) {
        // Half of the drags carry the point onto a random place in the field before dropping; the
        // rest drop where they started.
        if (QTextEdit* field = edit(); field && rounds.Pick(2))
            drag.MoveTo(field->viewport()->mapToGlobal(somewhere(field->viewport())), uilib::MK_LBUTTON);
        drag.ChangeKeys(0);
    });
    // A box and the event loop are what owners do most: each stands for two draws.
    rounds.SetActions(16, {rounds.PutModel(modelObject_, otherObject),
                           [&] { editor_->RemoveSelectedItems(); }, rounds.RunEventLoop(),
                           rounds.RunEventLoop(), pressKey, fireChange, rounds.ShowOrHide(),
                           rounds.Deactivate(), rounds.LetGo(), [&] { editor_->DoCopy(); }, selectAll,
                           rounds.DeleteForm(), [&] { editor_->SetSel(rounds.Pick(5) - 1, rounds.Pick(3)); },
                           [&] { editor_->DoPaste(); }, rounds.ShowBox()});
    for (ItemsModel* m : {model_, other}) {
        // Every call to either model and every read of either model gives the owner a chance to
        // act.
        m->duringCall = [&](const std::string&) { rounds.Act(); };
        m->duringRead = [&](const char*) { rounds.Act(); };
    }
    const auto sendToField = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        if (QTextEdit* field = edit()) {
            // Press, double-click and release name the left button as the one that changed;
            // `buttons` gives the held state.
            QMouseEvent event(type, at, field->viewport()->mapToGlobal(at),
                              type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                              Qt::NoModifier);
            QApplication::sendEvent(field->viewport(), &event);
        }
    };
    // A token and its separator text ", " take three characters.
    const auto onToken = [&](int token) {
        QTextEdit* field = edit();
        // Token n starts at character 3 * n; no field gives a null point.
        return field ? field->viewport()->mapFromGlobal(pointAt(field, 3 * token)) + QPoint(3, 0) : QPoint();
    };
    rounds.Run({{"put_Model", [&] { editor_->put_Model(modelObject_); }},
                {"the model's items changed",
                 [&] {
                     model_->Fire(DISPID_OnItemsChanged, {0, 3});
                 }},
                {"the selection deleted",
                 [&] {
                     // selectAll can notify the model, and the owner can end the field while it
                     // answers, so the field is checked again before the key.
                     if (QPointer<QTextEdit> field = edit()) {
                         field->selectAll();
                         if (field)
                             QTest::keyClick(field, Qt::Key_Delete);
                     }
                 }},
                {"a copy", [&] { editor_->DoCopy(); }},
                {"a paste",
                 [&] {
                     editor_->DoCopy();
                     // The copy can end the editor, so the paste runs only if the editor is still
                     // there.
                     if (editor_)
                         editor_->DoPaste();
                 }},
                {"tokens dragged",
                 [&] {
                     // Selects Size and Notes, then presses on Size, moves 30 pixels down and
                     // releases: a drag within the field.
                     if (editor_ && SUCCEEDED(editor_->SetSel(1, 2))) {
                         sendToField(QEvent::MouseButtonPress, onToken(1), Qt::LeftButton);
                         sendToField(QEvent::MouseMove, onToken(1) + QPoint(0, 30), Qt::LeftButton);
                         sendToField(QEvent::MouseButtonRelease, onToken(1) + QPoint(0, 30), Qt::NoButton);
                     }
                 }},
                {"a token double-clicked",
                 [&] { sendToField(QEvent::MouseButtonDblClick, onToken(2), Qt::LeftButton); }}},
               30, [&](unsigned) {
                   model_->items.clear();
                   for (const char16_t* item : {u"Name", u"Size", u"Notes", u"Price"})
                       model_->items.push_back(editorsamples::NamedItem::Make(item));
                   ASSERT_EQ(editor_->put_Model(nullptr), S_OK);
                   ASSERT_EQ(editor_->put_Model(modelObject_), S_OK);
                   QApplication::processEvents();
               });
    for (ItemsModel* m : {model_, other}) {
        m->duringCall = nullptr;
        m->duringRead = nullptr;
    }
    // A round may have released the editor, so the model is detached only if it still exists.
    if (editor_)
        editor_->put_Model(nullptr);
}

// The host ends the editor inside the model's Copy that makes the data of a drag: the drag
// does not start over the editor that went.
TEST_F(ItemEditor, AnEditorEndedWhileItsDragDataIsMadeStartsNoDrag)
{
    const hostile::Watchdog watchdog;
    attach({u"A", u"B", u"C"});
    ASSERT_EQ(editor_->SetSel(0, 2), S_OK);
    // The QPointer goes null once the field is deleted, which the last check relies on.
    const QPointer<QTextEdit> shown = field();
    ASSERT_TRUE(shown);
    const QPoint at = pointAt(shown, 1);
    bool ended = false;
    model_->duringCall = [&](const std::string& call) {
        // Acts only on the first call to Copy, the one that makes the drag's data.
        if (ended || call.rfind("Copy", 0) != 0)
            return;
        ended = true;
        host_->ReleaseControl();
        editor_.Release();
    };
    bool dragged = false;
    dragSelection([&](uilib::DragSession& drag) {
        dragged = true;
        drag.MoveTo(at, uilib::MK_LBUTTON);
        drag.ChangeKeys(0);
    });
    model_->duringCall = nullptr;
    EXPECT_TRUE(ended) << "the drag's data was not asked of the model";
    // The drag script sets `dragged` only if a drag session actually runs.
    EXPECT_FALSE(dragged) << "a drag ran over the editor the host ended";
    // Deferred deletes are delivered here, so the ended window's field is gone before the check.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(shown);
}

// The user presses on the selected tokens and moves away with the button down; the model's
// owner runs the event loop or shows a box while the model makes the drag's data, and the
// user lets the button go meanwhile. No drag runs without its button: the tokens stay as
// they were, a move afterwards carries nothing, and the next click places the caret.
TEST_F(ItemEditor, ADragWhoseButtonIsLetGoWhileTheModelMakesItsDataNeverRuns)
{
    const hostile::Watchdog watchdog;
    for (const bool box : {false, true}) {
        SCOPED_TRACE(box ? "the owner shows a box" : "the owner runs the event loop");
        attach({u"A", u"B", u"C", u"D"});
        ASSERT_EQ(editor_->SetSel(0, 2), S_OK);
        QWidget& viewport = *field()->viewport();
        const QPoint on = viewport.mapFromGlobal(pointAt(field(), 0)) + QPoint(3, 0);
        const QPoint away = on + QPoint(0, 30);
        bool released = false;
        // During Copy, which makes the drag's data, the owner runs a nested loop or a box, and the
        // button is released inside it.
        model_->duringCall = [&](const std::string& call) {
            if (released || call.rfind("Copy", 0) != 0)
                return;
            released = true;
            const auto letGo = [&] { clientloop::Release(viewport, away); };
            if (box)
                clientloop::ShowBox(letGo);
            else
                clientloop::RunEventLoop(letGo);
        };
        // Records whether any drag session runs from here on.
        const clientloop::StrayDragWatch stray;
        clientloop::Press(viewport, on);
        clientloop::Move(viewport, away);
        model_->duringCall = nullptr;
        EXPECT_TRUE(released) << "the drag's data was not asked of the model";
        // A later move with no button held must not start the drag that was put off.
        clientloop::Move(viewport, away + QPoint(40, 0));
        EXPECT_FALSE(stray.Ran()) << "a drag ran with no button held";
        // The tokens keep their order, so no move reached the model.
        EXPECT_EQ(model_->Names(), (std::vector<std::u16string>{u"A", u"B", u"C", u"D"}));

        // A click at character 3 must leave only a caret there, with no selection and no drag.
        const QPoint next = viewport.mapFromGlobal(pointAt(field(), 3));
        clientloop::Press(viewport, next);
        clientloop::Release(viewport, next);
        EXPECT_FALSE(field()->textCursor().hasSelection()) << "the next click";
        EXPECT_FALSE(stray.Ran()) << "the next click started a drag";
    }
}
