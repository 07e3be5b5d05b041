// The editors in Italian: Anagrid copied beside its Italian satellite, the user's locale
// Italian. Also pictures of the editors in both languages for a person to look at.
#include "editors/samples/item_edit_sample_model.h"
#include "editors/samples/multi_sample_model.h"

#include "com/tests/module_copy.h"
#include "com/tests/registry_fixture.h"

#include "forms/testing.h"
#include "uilib/control/control_host.h"

#include "com/ptr.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QMessageBox>
#include <QTabBar>

#include <gtest/gtest.h>

#include <filesystem>

using editorsamples::MultiModel;

namespace
{
class ItalianEditors : public ModuleCopyTest
{
  protected:
    void install(const char* locale, bool withSatellite)
    {
        setenv("LC_ALL", locale, 1);
        std::vector<std::string> besides;
        if (withSatellite)
            besides.push_back((std::filesystem::path(SATELLITES) / "ita/Anagrid_RES_ITA.so").string());
        installCopy(ANAGRID_MODULE, std::string(locale) + (withSatellite ? "-ita" : ""), besides);
    }
    // The multi editor over items "Country" and "Year" whose relations are "one of",
    // the first with Italy and France, the second with none.
    std::unique_ptr<uilib::ControlHost> hostMulti(CComPtr<IMultiFREditorModel>& modelObject,
                                                  MultiModel** model)
    {
        auto host = std::make_unique<uilib::ControlHost>();
        host->resize(438, 218);
        EXPECT_EQ(host->CreateControl(u"QuarzelReports10.CommonControl.MultiFieldRangeEditor.1"), S_OK);
        modelObject = MultiModel::Make(model, {u"Country", u"Year"}, true);
        for (auto& entry : (*model)->entries)
            entry.range->relations = {{u"one of", FRCAT_MULTIPLE}, {u"between", FRCAT_RANGE}};
        (*model)->entries[0].range->values = {u"Italy", u"France"};
        host->show();
        EXPECT_EQ(host->Control<IMultiFieldRangeEditor>()->put_Model(modelObject), S_OK);
        return host;
    }
};
} // namespace

TEST_F(ItalianEditors, TextsComeFromTheSatellite)
{
    const struct {
        const char* locale;
        bool satellite;
        QString newTab;
        QString missing;
        QStringList dialog; // the range's "AND", the buttons "Add" and "Delete"
    } cases[] = {
        {"it_IT.UTF-8",
         true,
         "Nuovo",
         "impossibile impostare il valore: valore mancante.",
         {"E", "Aggiungi", "Elimina"}},
        {"C", true, "New", "failed to set value: Missing value.", {"AND", "Add", "Delete"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        install(c.locale, c.satellite);
        forms::testing::ScriptedMessageBoxes boxes;
        CComPtr<IMultiFREditorModel> modelObject;
        MultiModel* model = nullptr;
        auto host = hostMulti(modelObject, &model);
        QTabBar* tabs = host->ControlWindow()->findChild<QTabBar*>(QStringLiteral("504"));
        ASSERT_NE(tabs, nullptr);
        EXPECT_EQ(tabs->tabText(2), c.newTab);
        QStringList dialog;
        for (const char* id : {"205", "506", "507"}) {
            QWidget* control = host->ControlWindow()->findChild<QWidget*>(QString::fromLatin1(id));
            ASSERT_NE(control, nullptr) << id;
            dialog << control->property("text").toString();
        }
        EXPECT_EQ(dialog, c.dialog);
        auto editor = host->Control<IMultiFieldRangeEditor>();
        EXPECT_EQ(editor->put_CurrentTabIndex(1), S_OK);
        EXPECT_EQ(editor->Accept(), E_FAIL) << "Year holds no value";
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].prompt, c.missing);
        editor.Release();
        host.reset();
    }
}

// Plays the message boxes: notes what the tab bar shows while a refusal is on screen, and
// saves a picture of the box and of the editor behind it when asked to.
class RefusalWatcher : public forms::MessageBoxes
{
  public:
    RefusalWatcher(QTabBar* tabs, QWidget* editor, QString pictures)
        : tabs_(tabs), editor_(editor), pictures_(std::move(pictures)),
          previous_(forms::InstalledMessageBoxes())
    {
        forms::SetMessageBoxes(this);
    }
    ~RefusalWatcher() override { forms::SetMessageBoxes(previous_); }
    int Show(const QString& prompt, int style, const QString& title) override
    {
        prompts.push_back(prompt);
        tabsShown.push_back(tabs_->currentIndex());
        if (!pictures_.isEmpty()) {
            QMessageBox box(QMessageBox::Critical, title, prompt, QMessageBox::Ok);
            box.show();
            QApplication::processEvents();
            box.grab().save(pictures_ + QStringLiteral("/refusal_%1_it.png").arg(prompts.size()));
            editor_->grab().save(pictures_ + QStringLiteral("/refusal_%1_editor_it.png").arg(prompts.size()));
        }
        return forms::msg::Ok;
    }
    QStringList prompts;
    std::vector<int> tabsShown;

  private:
    QTabBar* tabs_;
    QWidget* editor_;
    QString pictures_;
    forms::MessageBoxes* previous_;
};

// Leaving a tab whose range is refused: while the refusal is on screen the bar still shows
// the refused tab, where it stays.
TEST_F(ItalianEditors, ARefusalStandsOverItsOwnTab)
{
    install("it_IT.UTF-8", true);
    CComPtr<IMultiFREditorModel> modelObject;
    MultiModel* model = nullptr;
    auto host = hostMulti(modelObject, &model);
    QTabBar* tabs = host->ControlWindow()->findChild<QTabBar*>(QStringLiteral("504"));
    ASSERT_NE(tabs, nullptr);
    auto editor = host->Control<IMultiFieldRangeEditor>();
    ASSERT_EQ(editor->put_CurrentTabIndex(1), S_OK);
    QApplication::processEvents();
    const QString pictures = qEnvironmentVariable("TESMOCAD_SCREENSHOTS");
    if (!pictures.isEmpty())
        QDir().mkpath(pictures);
    RefusalWatcher boxes(tabs, host.get(), pictures);

    tabs->setCurrentIndex(0); // the user clicks "Country" while "Year" holds no value
    ASSERT_EQ(boxes.prompts.size(), 1);
    EXPECT_EQ(boxes.prompts[0], QStringLiteral("impossibile impostare il valore: valore mancante."));
    EXPECT_EQ(boxes.tabsShown, std::vector<int>{1});
    EXPECT_EQ(tabs->currentIndex(), 1);
    editor.Release();
    host.reset();
}

// Pictures of the editors for a person to look at, in English and in Italian. Only when
// TESMOCAD_SCREENSHOTS names a folder (under a real display, e.g. xvfb-run with
// QT_QPA_PLATFORM=xcb).
TEST_F(ItalianEditors, Screenshots)
{
    const QString target = qEnvironmentVariable("TESMOCAD_SCREENSHOTS");
    if (target.isEmpty())
        GTEST_SKIP() << "TESMOCAD_SCREENSHOTS is not set";
    QDir().mkpath(target);
    for (const auto& [language, locale] : {std::pair{"en", "C"}, std::pair{"it", "it_IT.UTF-8"}}) {
        install(locale, true);
        CComPtr<IMultiFREditorModel> modelObject;
        MultiModel* model = nullptr;
        auto host = hostMulti(modelObject, &model);
        QApplication::processEvents();
        host->grab().save(target + QStringLiteral("/multi_field_range_editor_%1.png").arg(language));

        // The range of the second item, in the field-range editor alone.
        auto single = std::make_unique<uilib::ControlHost>();
        single->resize(485, 180);
        ASSERT_EQ(single->CreateControl(u"QuarzelReports10.CommonControl.FieldRangeEditor.1"), S_OK);
        single->show();
        editorsamples::RangeModel* range = model->entries[1].range;
        range->fieldName = u"Year";
        range->relation = 1;
        range->value = u"1990";
        range->value2 = u"2000";
        CComPtr<IFieldRangeEditorModel> rangeObject;
        model->entries[1].item->GetFieldRangeEditorModel(&rangeObject);
        ASSERT_EQ(single->Control<IFieldRangeEditor>()->put_Model(rangeObject), S_OK);
        QApplication::processEvents();
        single->grab().save(target + QStringLiteral("/field_range_editor_range_%1.png").arg(language));
        range->relation = 0;
        range->values = {u"1990", u"1995", u"2000"};
        ASSERT_EQ(single->Control<IFieldRangeEditor>()->put_Model(nullptr), S_OK);
        ASSERT_EQ(single->Control<IFieldRangeEditor>()->put_Model(rangeObject), S_OK);
        QApplication::processEvents();
        single->grab().save(target + QStringLiteral("/field_range_editor_values_%1.png").arg(language));
        single.reset();
        host.reset();

        // The item editor with a few items, the second one selected.
        editorsamples::ItemsModel* items = nullptr;
        CComPtr<IItemEditModel> itemsObject = editorsamples::ItemsModel::Make(
            &items, {u"Region", u"Country", u"City", u"Product line", u"Year", u"Quarter", u"Sales"});
        auto itemHost = std::make_unique<uilib::ControlHost>();
        itemHost->resize(320, 64);
        ASSERT_EQ(itemHost->CreateControl(u"QuarzelReports10.CommonControl.ItemEdit.1"), S_OK);
        itemHost->show();
        auto itemEditor = itemHost->Control<IItemEdit>();
        ASSERT_EQ(itemEditor->put_Model(itemsObject), S_OK);
        QApplication::processEvents();
        itemHost->ControlWindow()->setFocus();
        ASSERT_EQ(itemEditor->SetSel(1, 1), S_OK);
        QApplication::processEvents();
        itemHost->grab().save(target + QStringLiteral("/item_editor_%1.png").arg(language));
        itemEditor->put_Model(nullptr);
        itemEditor.Release();
        itemHost.reset();
    }
}
