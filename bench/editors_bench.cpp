// Anagrid's editors as a host drives them, offscreen:
//  - BrowseValues: a field-range editor whose model offers 10,000 browse values, the value
//    box's drop-down list opened (and closed) with the model saying the values are stale,
//    so that every opening fetches and puts all of them into the box.
//  - ItemEditRebuild: an item editor over 1,000 items rebuilding its text after the model
//    said its items changed.
//  - ItemEditSelPos, ItemEditCursorIndex, ItemEditSetSel: one call on those 1,000 tokens
//    with the last ten selected.
// Each beside its floor, the Qt widget the editor stands on doing the same in the same run: a
// plain QComboBox filled with the 10,000 values as its list opens; a plain QTextEdit whose
// text of 1,000 names with separators is cleared and inserted again through one cursor and
// laid out, its selection read (start, end, position) and set.
#include "paired_timing.h"
#include "qt_bench_main.h"
#include "register_module.h"

#include "editors/fieldrange/field_range_contract.h"
#include "editors/samples/field_range_sample_model.h"
#include "editors/samples/item_edit_sample_model.h"

#include "uilib/control/control_host.h"

#include "com/library.h"
#include "com/module.h"
#include "com/runtime.h"
#include "com/utf.h"

#include <QApplication>
#include <QComboBox>
#include <QTextCursor>
#include <QTextEdit>

#include <filesystem>
#include <string>

namespace
{
com::ModuleBase benchModule;

// A registry of its own with Anagrid registered in it.
struct Registered : PrivateRegistry {
    Registered() : PrivateRegistry(ANAGRID_MODULE, "editors-bench", COINIT_APARTMENTTHREADED) {}
};

void BrowseValues(benchmark::State& state)
{
    Registered registered;
    editorsamples::RangeModel* model = nullptr;
    CComPtr<IFieldRangeEditorModel> modelObject = editorsamples::RangeModel::Make(&model);
    model->relations = {{u"equal to", FRCAT_SINGLE}};
    for (long i = 0; i < state.range(0); ++i)
        model->browse.push_back(u"Value " + com::ToUtf16(std::to_string(i)));
    model->browseStale = true;
    {
        uilib::ControlHost host;
        host.resize(485, 180);
        if (FAILED(host.CreateControl(u"QuarzelReports10.CommonControl.FieldRangeEditor.1")))
            std::abort();
        host.show();
        host.Control<IFieldRangeEditor>()->put_Model(modelObject);
        auto* box = host.ControlWindow()->findChild<QComboBox*>(QStringLiteral("203"));
        // The floor: a plain box of the same size whose list is filled with the model's values,
        // made into Qt's strings, as it opens.
        QWidget floorWindow;
        floorWindow.resize(485, 180);
        QComboBox plain(&floorWindow);
        plain.setGeometry(box->geometry());
        floorWindow.show();
        bench::Paired paired;
        for (auto _ : state)
            paired.run(
                state,
                [&] {
                    box->showPopup();
                    box->hidePopup();
                },
                [&] {
                    QStringList values;
                    values.reserve(qsizetype(model->browse.size()));
                    for (const std::u16string& value : model->browse)
                        values.push_back(QString::fromStdU16String(value));
                    plain.clear();
                    plain.addItems(values);
                    plain.showPopup();
                    plain.hidePopup();
                });
        paired.report(state);
        if (box->count() != state.range(0))
            state.SkipWithError("the box does not hold every value");
        host.Control<IFieldRangeEditor>()->put_Model(nullptr);
    }
}
BENCHMARK(BrowseValues)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);

// An item editor hosted over `count` items named "Item n", shown with its text built.
struct HostedItems {
    Registered registered;
    editorsamples::ItemsModel* model = nullptr;
    CComPtr<IItemEditModel> modelObject;
    uilib::ControlHost host;
    CComPtr<IItemEdit> editor;
    explicit HostedItems(long count)
    {
        std::vector<std::u16string> names;
        for (long i = 0; i < count; ++i)
            names.push_back(u"Item " + com::ToUtf16(std::to_string(i)));
        modelObject = editorsamples::ItemsModel::Make(&model, names);
        host.resize(600, 400);
        if (FAILED(host.CreateControl(u"QuarzelReports10.CommonControl.ItemEdit.1")))
            std::abort();
        host.show();
        editor = host.Control<IItemEdit>();
        editor->put_Model(modelObject);
        QApplication::processEvents();
        editor->SetSel(count - 10, 10);
    }
    ~HostedItems() { editor->put_Model(nullptr); }
};

// The floor of the item editor: a plain QTextEdit of the same size holding the same names with
// separators as plain text, the last ten selected.
struct PlainItems {
    QStringList names;
    QTextEdit edit;
    explicit PlainItems(long count)
    {
        for (long i = 0; i < count; ++i)
            names.push_back(QStringLiteral("Item %1").arg(i));
        edit.resize(600, 400);
        edit.show();
        Rebuild();
        QApplication::processEvents();
        Select(count - 10, 10);
    }
    // The text cleared and the names inserted with their separators through one cursor.
    void Rebuild()
    {
        edit.clear();
        QTextCursor cursor(edit.document());
        cursor.beginEditBlock();
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (i > 0)
                cursor.insertText(QStringLiteral("; "));
            cursor.insertText(names[i]);
        }
        cursor.endEditBlock();
    }
    // From the first character of item `first` to the end of the item `count` further on.
    void Select(long first, long count)
    {
        int from = 0;
        for (long i = 0; i < first; ++i)
            from += int(names[i].size()) + 2;
        int to = from;
        for (long i = first; i < first + count; ++i)
            to += int(names[i].size()) + (i > first ? 2 : 0);
        QTextCursor cursor(edit.document());
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        edit.setTextCursor(cursor);
    }
};

void ItemEditRebuild(benchmark::State& state)
{
    HostedItems items(state.range(0));
    PlainItems plain(state.range(0));
    bench::Paired paired;
    for (auto _ : state)
        paired.run(
            state,
            [&] {
                items.model->Fire(DISPID_OnItemsChanged, {-1, 0});
                QApplication::processEvents();
            },
            [&] {
                plain.Rebuild();
                QApplication::processEvents();
            });
    paired.report(state);
    LONG first = 0, end = 0;
    items.editor->SetSel(LONG(state.range(0)) - 1, 1);
    if (items.editor->GetSelPos(&first, &end) != S_OK || end != state.range(0))
        state.SkipWithError("the text does not hold every item");
}
BENCHMARK(ItemEditRebuild)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);

void ItemEditSelPos(benchmark::State& state)
{
    HostedItems items(state.range(0));
    PlainItems plain(state.range(0));
    LONG first = 0, end = 0;
    bench::Paired paired;
    for (auto _ : state)
        paired.run(
            state, [&] { items.editor->GetSelPos(&first, &end); },
            [&] {
                const QTextCursor cursor = plain.edit.textCursor();
                benchmark::DoNotOptimize(cursor.selectionStart());
                benchmark::DoNotOptimize(cursor.selectionEnd());
            });
    paired.report(state);
    if (first != state.range(0) - 10 || end != state.range(0))
        state.SkipWithError("wrong selection");
}
BENCHMARK(ItemEditSelPos)->Arg(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

void ItemEditCursorIndex(benchmark::State& state)
{
    HostedItems items(state.range(0));
    PlainItems plain(state.range(0));
    LONG index = 0;
    bench::Paired paired;
    for (auto _ : state)
        paired.run(
            state, [&] { items.editor->GetCursorIndex(&index); },
            [&] { benchmark::DoNotOptimize(plain.edit.textCursor().selectionStart()); });
    paired.report(state);
    if (index != state.range(0) - 10)
        state.SkipWithError("wrong cursor index");
}
BENCHMARK(ItemEditCursorIndex)->Arg(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

void ItemEditSetSel(benchmark::State& state)
{
    HostedItems items(state.range(0));
    PlainItems plain(state.range(0));
    bench::Paired paired;
    for (auto _ : state)
        paired.run(
            state, [&] { items.editor->SetSel(LONG(state.range(0)) - 10, 10); },
            [&] { plain.Select(state.range(0) - 10, 10); });
    paired.report(state);
}
BENCHMARK(ItemEditSetSel)->Arg(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);
} // namespace

com::ModuleBase& com::ThisModule()
{
    return benchModule;
}

int main(int argc, char** argv)
{
    return bench::runWithQt<QApplication>(argc, argv);
}
