// The browser played as a new user would: opened from the start page, clicked, typed into and
// answered through scripted windows and message boxes.
#include "core/Windows.h"
#include "core/browser/AnteprimaLayer.h"
#include "core/browser/frmOpen.h"
#include "core/browser/tests/browser_fixture.h"
#include "core/clsEdificio.h"
#include "core/clsTraduzioni.h"
#include "core/frmStart.h"
#include "dao/dao.h"
#include "drawing/clsGRAVIK.h"
#include "forms/form.h"
#include "grvocx/grvocx.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace
{

// Clicks a push button named button, where index picks an element of a control array. The cast
// assumes the widget is a QPushButton. The tests check results right after the click, so any
// scripted modal window is answered within this call.
void premi(forms::Form& form, const QString& button, int index = -1)
{
    static_cast<QPushButton*>(form(button, index).widget())->click();
}

// Keys as the keyboard sends them, one press per character.
void digita(forms::Form& form, const QString& box, const QString& text)
{
    // Clearing first means the typed keys replace the text already there, so the same box can be
    // typed into again; the height is retyped after each refusal.
    form(box).SetText(QString()); // a one-line or a multi-line box
    for (const QChar ch : text) {
        // The key code is 0 and only the character's text is sent, the way a typed character
        // reaches the box; sendEvent delivers each press immediately.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(form(box).widget(), &press);
    }
}

// Picks a combo entry by its shown text and emits activated, the signal a user's choice sends.
// setCurrentIndex alone does not emit it. The ASSERT returns early when the text is missing.
void scegli(forms::Form& form, const QString& comboName, const QString& text)
{
    auto* box = static_cast<QComboBox*>(form(comboName).widget());
    const int index = box->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    box->setCurrentIndex(index);
    emit box->activated(index);
}

// Counts what the engine asks the preview to repaint.
struct Ridisegni : grvocx::GrvocxObserver {
    int volte = 0;
    void redrawRequested(int) override { ++volte; }
};

// Helpers that reach the browser's controls by name and read the project store's database
// directly.
class BrowserRoadTest : public BrowserTest
{
  protected:
    static QTableWidget& griglia(frmOpen& b)
    {
        return *static_cast<QTableWidget*>(b(QStringLiteral("flxProgetti")).widget());
    }
    static QListWidget& layers(frmOpen& b)
    {
        return *static_cast<QListWidget*>(b(QStringLiteral("lstLayer")).widget());
    }
    // The texts of column c in the order the grid shows them, so sorts and filters can be
    // compared; column 0 holds the project codes.
    static QStringList colonna(frmOpen& b, int c = 0)
    {
        QStringList out;
        for (int r = 0; r < griglia(b).rowCount(); ++r)
            out << griglia(b).item(r, c)->text();
        return out;
    }
    // The layer list's entries as shown, of the form "code: description".
    static QStringList voci(frmOpen& b)
    {
        QStringList out;
        for (int i = 0; i < layers(b).count(); ++i)
            out << layers(b).item(i)->text();
        return out;
    }
    // True only when all four layer commands are enabled; false shows that no layer entry is
    // current.
    static bool comandiLayer(frmOpen& b)
    {
        return b(QStringLiteral("cmdOpenLayer")).Enabled() && b(QStringLiteral("cmdSaveLayer")).Enabled() &&
               b(QStringLiteral("cmdDelLayers")).Enabled() && b(QStringLiteral("cmdLayerData")).Enabled();
    }
    // The caption of lbProgetto: the code of the selected project.
    static QString selezionato(frmOpen& b) { return b(QStringLiteral("lbProgetto")).Caption(); }

    // Opens the store's database again on each call, so every read sees what the browser has
    // written.
    std::shared_ptr<dao::Database> db() const
    {
        return dao::OpenDatabase(folder->File(QStringLiteral("Progetti/Progetti.mdb")));
    }
    // The first column of the first row as an int, used for counts and single values.
    int conta(const QString& sql, const QVariantList& params = {}) const
    {
        return db()->OpenRecordset(sql, params)->Value(0).toInt();
    }
    // Returns -1 when no row matches, so a test can check that a layer is gone.
    int idLayer(const QString& prj, const QString& code) const
    {
        auto rs = db()->OpenRecordset(
            QStringLiteral("SELECT ID FROM Layers WHERE codProgetto = ? AND codLayer = ?"), {prj, code});
        return rs->EOF_() ? -1 : rs->Value(0).toInt();
    }
    // Files in Progetti named "L", the ID padded to seven digits, then "_". ID 42 gives the
    // pattern "L0000042_*".
    QStringList fileDi(int id) const
    {
        return QDir(folder->File(QStringLiteral("Progetti")))
            .entryList({QStringLiteral("L%1_*").arg(id, 7, 10, QLatin1Char('0'))}, QDir::Files);
    }
    // A new layer through the browser's NEW, typed as the user types it.
    void nuovoLayer(frmOpen& b, const QString& code, const QString& description, int unit)
    {
        // Registered before the click that opens the window; it types the code and description,
        // picks unit option unit and saves.
        modals.On(QStringLiteral("frmNewLayer"), [=](forms::Form& w) {
            digita(w, QStringLiteral("txtLayerCode"), code);
            digita(w, QStringLiteral("txtLayerDescription"), description);
            static_cast<QRadioButton*>(w(QStringLiteral("optUM"), unit).widget())->click();
            premi(w, QStringLiteral("cmdSave"));
        });
        premi(b, QStringLiteral("cmdNewLayer"));
    }
    // Project 100 in the browser with one layer, P1 "Ground", whose files its first preview
    // made; no entry current.
    frmOpen& apriConLayerP1()
    {
        progetto(QStringLiteral("100"));
        frmOpen& b = apri();
        nuovoLayer(b, QStringLiteral("P1"), QStringLiteral("Ground"), 2);
        layers(b).setCurrentRow(0); // the first preview makes the layer's files
        // The sheet is closed and the selection cleared, so the layer's files are on disk but
        // nothing is open. A later setCurrentRow(0) is then a change and opens the preview again.
        b.anteprima().chiudiFoglio();
        layers(b).setCurrentRow(-1);
        return b;
    }
    // The prompts of the message boxes shown since the last Clear, in order.
    QStringList testi() const
    {
        QStringList out;
        for (const auto& m : messages.Shown())
            out << m.prompt;
        return out;
    }
};

// Three projects with distinct customers, designers and dates, so each sort column gives its own
// order. C3 is given a layer through the building object rather than through the browser.
TEST_F(BrowserRoadTest, ListsSortsAndFiltersAsTheUserChooses)
{
    progetto(QStringLiteral("A1"), QStringLiteral("B"), QStringLiteral("Rossi"),
             QStringLiteral("05/03/2024"));
    progetto(QStringLiteral("B2"), QStringLiteral("B"), QStringLiteral("Verdi"),
             QStringLiteral("01/03/2024"));
    progetto(QStringLiteral("C3"), QStringLiteral("A"), QStringLiteral("Bianchi"),
             QStringLiteral("09/01/2025"));
    // The layer is made and saved outside the browser, so the list shows it as "P1: P1", with its
    // code standing in the description's place.
    edificio->setProgetto(QStringLiteral("C3"));
    edificio->addLayer(QStringLiteral("P1"));
    edificio->saveLayer();

    frmOpen& b = apri();
    EXPECT_EQ(colonna(b), QStringList({"A1", "B2", "C3"}));
    EXPECT_EQ(colonna(b, 3), QStringList({"05/03/2024", "01/03/2024", "09/01/2025"}));
    // The browser opens on the last row, C3, and lists its layers. No layer entry is current yet,
    // so the layer commands are off and the preview is hidden.
    EXPECT_EQ(griglia(b).currentRow(), 2);
    EXPECT_EQ(selezionato(b), QStringLiteral("C3"));
    EXPECT_EQ(voci(b), QStringList({"P1: P1"}));
    EXPECT_FALSE(comandiLayer(b));
    EXPECT_FALSE(b(QStringLiteral("dbPreview")).Visible());

    // The column is the index of the cmdOrdina button. Ties keep an order of their own: sorting by
    // customer puts C3 (A) first, then B2 before A1 (both B). Sorting by date gives B2 01/03/2024,
    // then A1 05/03/2024, then C3 09/01/2025.
    const struct {
        int column;
        QStringList order;
    } sorts[] = {
        {1, {"C3", "B2", "A1"}}, {0, {"A1", "B2", "C3"}}, {2, {"C3", "A1", "B2"}}, {3, {"B2", "A1", "C3"}}};
    for (const auto& s : sorts) {
        premi(b, QStringLiteral("cmdOrdina"), s.column);
        EXPECT_EQ(colonna(b), s.order) << s.column;
        EXPECT_EQ(selezionato(b), s.order.back()) << "the last row is selected";
    }

    // A field refills only the values; a value filters; the selected project keeps its row.
    griglia(b).setCurrentCell(1, 0); // A1
    EXPECT_EQ(selezionato(b), QStringLiteral("A1"));
    // Choosing the customers' field only refills the value box; the rows stay in the date order.
    scegli(b, QStringLiteral("cmbCampoFiltro"), b(QStringLiteral("lbTitolo"), 1).Caption());
    EXPECT_EQ(colonna(b), QStringList({"B2", "A1", "C3"}));
    // Value B keeps A1 and B2, the two projects of customer B, and A1 stays selected on its own
    // row.
    scegli(b, QStringLiteral("cmbValoreCampo"), QStringLiteral("B"));
    EXPECT_EQ(colonna(b), QStringList({"A1", "B2"}));
    EXPECT_EQ(selezionato(b), QStringLiteral("A1"));
    EXPECT_EQ(griglia(b).item(griglia(b).currentRow(), 0)->text(), QStringLiteral("A1"));
    // Filtering by C3's date leaves only C3, and the selection moves to it because A1 is gone.
    scegli(b, QStringLiteral("cmbCampoFiltro"), b(QStringLiteral("lbTitolo"), 3).Caption());
    scegli(b, QStringLiteral("cmbValoreCampo"), QStringLiteral("09/01/2025"));
    EXPECT_EQ(colonna(b), QStringList({"C3"}));
    EXPECT_EQ(selezionato(b), QStringLiteral("C3"))
        << "the project filtered out is no longer the selected one";
    // The field entry captioned with message Avv14 drops the filter, and all three rows return.
    scegli(b, QStringLiteral("cmbCampoFiltro"), traduzioni->GetMessage(QStringLiteral("Avv14")));
    EXPECT_EQ(colonna(b), QStringList({"A1", "B2", "C3"}));
}

// A layer is made, refused, previewed, edited and copied, and then everything is checked again
// after a restart.
TEST_F(BrowserRoadTest, NewLayerPreviewLayerDataAndSaveLayerAs)
{
    progetto(QStringLiteral("100"));
    frmOpen& b = apri();

    // An empty code is refused with a message and adds no entry.
    nuovoLayer(b, QString(), QStringLiteral("x"), 1);
    // The code "a1 " is stored as "A1", trimmed and upper-cased.
    nuovoLayer(b, QStringLiteral("a1 "), QStringLiteral("Ground floor"), 1);
    EXPECT_EQ(voci(b), QStringList({"A1: Ground floor"}));
    // After NEW no entry is current, so no preview has opened yet.
    EXPECT_EQ(layers(b).currentRow(), -1);
    // A1 is taken, so this one is refused too. The messages come in order: 012 for the empty code,
    // then 011 for the taken one.
    nuovoLayer(b, QStringLiteral("A1"), QStringLiteral("again"), 2);
    EXPECT_EQ(testi(), QStringList({traduzioni->GetMessage("012"), traduzioni->GetMessage("011")}));
    EXPECT_EQ(voci(b), QStringList({"A1: Ground floor"}));
    const int id = idLayer(QStringLiteral("100"), QStringLiteral("A1"));
    ASSERT_GT(id, 0);
    // Unit option 1 is stored as UMSelected = 1.
    EXPECT_EQ(conta(QStringLiteral("SELECT UMSelected FROM Layers WHERE ID = ?"), {id}), 1);

    // The preview opens the layer's sheet and draws it.
    Ridisegni ridisegni;
    // The observer is attached before the selection, so the redraws of the first preview are
    // counted.
    b.anteprima().motore().addObserver(&ridisegni);
    messages.Clear();
    layers(b).setCurrentRow(0);
    // Selecting the entry must open the preview without any message.
    EXPECT_TRUE(testi().isEmpty()) << testi().join(' ').toStdString();
    EXPECT_TRUE(comandiLayer(b));
    EXPECT_TRUE(b(QStringLiteral("dbPreview")).Visible());
    EXPECT_GT(ridisegni.volte, 0);
    // The sheet's path ends with "L" and the layer ID padded to seven digits; ID 3 gives
    // "L0000003".
    EXPECT_TRUE(b.anteprima().foglio().endsWith(QStringLiteral("L%1").arg(id, 7, 10, QLatin1Char('0'))));
    // The first preview is expected to have made at least six files for the layer.
    EXPECT_GE(fileDi(id).size(), 6);
    // The observer is detached here, so later redraws in this test are not counted.
    b.anteprima().motore().removeObserver(&ridisegni);

    // Layer data shows the layer's unit and keeps it. A height that is no number, out of
    // range or a description longer than its column is refused and said; the height is read
    // in the user's locale.
    bool centimetri = false;
    // A default-constructed QLocale copies the current default; it is saved to be restored after
    // the window closes.
    const QLocale locale;
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    QStringList rifiuti;
    modals.On(QStringLiteral("frmNewLayer"), [&](forms::Form& w) {
        // Records whether option 1 is set when the window opens, that is, whether the stored unit
        // is shown.
        centimetri = w(QStringLiteral("optUM"), 1).Value() == 1;
        EXPECT_FALSE(w(QStringLiteral("txtLayerCode")).Enabled());
        // Its own caption, and a description of several lines.
        EXPECT_EQ(w.Caption(), traduzioni->GetMessage(QStringLiteral("Avv16")));
        EXPECT_TRUE(qobject_cast<QPlainTextEdit*>(w(QStringLiteral("txtLayerDescription")).widget()));
        // Each case is refused in turn. "abc" is not a number, "1e40" and "-2" are out of range,
        // and the 400-character description is too long even with a valid height.
        const struct {
            QString description, height;
        } refused[] = {{QStringLiteral("First floor"), QStringLiteral("abc")},
                       {QStringLiteral("First floor"), QStringLiteral("1e40")},
                       {QStringLiteral("First floor"), QStringLiteral("-2")},
                       {QString(400, QLatin1Char('d')), QStringLiteral("2,7")}};
        for (const auto& r : refused) {
            w(QStringLiteral("txtLayerDescription")).SetText(r.description);
            // digita clears the height box first, so each try replaces the previous one. The
            // description is set directly with SetText.
            digita(w, QStringLiteral("txtLayerHeight"), r.height);
            premi(w, QStringLiteral("cmdSave"));
            // A window still loaded after Save means the values were refused.
            EXPECT_TRUE(w.IsLoaded()) << r.height.toStdString();
        }
        // The messages are captured inside the handler, before the valid save.
        rifiuti = testi();
        digita(w, QStringLiteral("txtLayerDescription"), QStringLiteral("First floor"));
        digita(w, QStringLiteral("txtLayerHeight"), QStringLiteral("2,7"));
        premi(w, QStringLiteral("cmdSave"));
    });
    messages.Clear();
    premi(b, QStringLiteral("cmdLayerData"));
    // Restored only after premi returns, because the handler ran inside the click.
    QLocale::setDefault(locale);
    EXPECT_TRUE(centimetri);
    const QString altezza = traduzioni->GetMessage("ROB05"), descrizione = traduzioni->GetMessage("ROB06");
    // The three height refusals each give ROB05, and the long description gives ROB06.
    EXPECT_EQ(rifiuti, QStringList({altezza, altezza, altezza, descrizione}));
    EXPECT_EQ(voci(b), QStringList({"A1: First floor"}));
    // The height is compared within 1e-6, since the stored 2.7 is a floating-point value.
    EXPECT_EQ(
        conta(QStringLiteral(
                  "SELECT COUNT(*) FROM Layers WHERE ID = ? AND UMSelected = 1 AND abs(Altezza - 2.7) < 1e-6 "
                  "AND Descrizione = 'First floor'"),
              {id}),
        1);

    // The height is read in the language of the windows, whatever the system's locale: the
    // numbers its message gives as examples are taken, and a text that reads as a grouped whole
    // number as well as a decimal one is refused rather than stored a thousand times off.
    const struct {
        // A lingua of 0 is Italian and 1 is English, as the trace shows.
        int16_t lingua;
        const char* height;
        std::optional<double> stored;
    } heights[] = {{0, "0,500", 0.5}, {0, "1.500", {}}, {1, "3.5", 3.5}, {1, "2,700", {}}, {0, "2,7", 2.7}};
    // The height in thousandths, rounded to an integer, so the checks avoid comparing
    // floating-point values; 2.7 gives 2700.
    const QString kMillimetri =
        QStringLiteral("SELECT CAST(ROUND(Altezza * 1000) AS INTEGER) FROM Layers WHERE ID = ?");
    // Every height case is run under four system locales, to show that the system locale does not
    // change the result.
    for (const char* system : {"C", "en_US", "it_IT", "de_DE"}) {
        for (const auto& h : heights) {
            SCOPED_TRACE(std::string(system) + (h.lingua ? " English " : " Italian ") + h.height);
            // The value before the edit is kept, because a refused height must leave it unchanged.
            const int before = conta(kMillimetri, {id});
            QLocale::setDefault(QLocale(QString::fromLatin1(system)));
            traduzioni->linguaVideo = h.lingua;
            bool rifiutata = false;
            modals.On(QStringLiteral("frmNewLayer"), [&](forms::Form& w) {
                digita(w, QStringLiteral("txtLayerHeight"), QString::fromLatin1(h.height));
                premi(w, QStringLiteral("cmdSave"));
                // If the window is still loaded after Save, the height was refused and cmdFine
                // closes it.
                rifiutata = w.IsLoaded();
                if (rifiutata)
                    premi(w, QStringLiteral("cmdFine"));
            });
            messages.Clear();
            premi(b, QStringLiteral("cmdLayerData"));
            // The shown texts and the expected ROB05 are both read before linguaVideo is reset, so
            // both come from the same language setting.
            const QStringList detti = testi();
            const QString altezzaRifiutata = traduzioni->GetMessage("ROB05");
            traduzioni->linguaVideo = 0;
            QLocale::setDefault(locale);
            EXPECT_EQ(rifiutata, !h.stored);
            EXPECT_EQ(detti, h.stored ? QStringList() : QStringList({altezzaRifiutata}));
            // A stored height of 2.7 must read back as lround(2700.0) = 2700. A refused one must
            // leave the earlier value.
            EXPECT_EQ(conta(kMillimetri, {id}), h.stored ? std::lround(*h.stored * 1000) : before);
            // The entry is made current again, so the next Layer data has a layer to act on.
            layers(b).setCurrentRow(0);
        }
    }

    // Save layer as: a taken code is refused, a new one copied with its rows and files.
    modals.On(QStringLiteral("frmCopyLayer"), [&](forms::Form& w) {
        EXPECT_EQ(w(QStringLiteral("lbCurrentLayer")).Caption(), QStringLiteral("A1"));
        // digita clears the box, so only "A1" is left: the layer's own code.
        digita(w, QStringLiteral("txtLayerCode"), QStringLiteral("a1x"));
        digita(w, QStringLiteral("txtLayerCode"), QStringLiteral("A1"));
        premi(w, QStringLiteral("cmdCopy")); // the same code: nothing, the window closes
    });
    messages.Clear();
    premi(b, QStringLiteral("cmdSaveLayer"));
    // Copying onto the current code shows no message and copies nothing.
    EXPECT_TRUE(messages.Shown().empty());
    EXPECT_EQ(voci(b), QStringList({"A1: First floor"}));
    EXPECT_FALSE(comandiLayer(b)) << "the list was filled again: nothing is selected";
    EXPECT_FALSE(b(QStringLiteral("dbPreview")).Visible());

    layers(b).setCurrentRow(0);
    modals.On(QStringLiteral("frmCopyLayer"), [&](forms::Form& w) {
        // The code "b1" is stored as B1.
        digita(w, QStringLiteral("txtLayerCode"), QStringLiteral("b1"));
        premi(w, QStringLiteral("cmdCopy"));
    });
    premi(b, QStringLiteral("cmdSaveLayer"));
    EXPECT_EQ(voci(b), QStringList({"A1: First floor", "B1: First floor"}));
    const int copia = idLayer(QStringLiteral("100"), QStringLiteral("B1"));
    // The copy is a new row with a larger ID.
    EXPECT_GT(copia, id);
    // The expected names are the original's with the ID prefix swapped, for example "L0000001_x"
    // becoming "L0000002_x".
    QStringList attesi = fileDi(id);
    attesi.replaceInStrings(QStringLiteral("L%1").arg(id, 7, 10, QLatin1Char('0')),
                            QStringLiteral("L%1").arg(copia, 7, 10, QLatin1Char('0')));
    EXPECT_EQ(fileDi(copia), attesi);

    // After a restart the browser shows the same.
    Windows::ReleaseAll();
    RilasciaGlobali();
    StartServices();
    frmOpen& again = apri();
    // Project 100 is the only one, so it is the one selected.
    EXPECT_EQ(selezionato(again), QStringLiteral("100"));
    EXPECT_EQ(voci(again), QStringList({"A1: First floor", "B1: First floor"}));
    layers(again).setCurrentRow(1);
    EXPECT_TRUE(again(QStringLiteral("dbPreview")).Visible());
}

// The size, position and bold of key controls are compared between a first and a second opening of
// the browser.
TEST_F(BrowserRoadTest, ASecondOpeningIsScaledLikeTheFirst)
{
    progetto(QStringLiteral("100"));
    struct Look {
        double left, top, width, height;
        bool bold;
        bool operator==(const Look&) const = default;
    };
    // An index of -1 names a single control; other values pick an element of a control array.
    const auto look = [](frmOpen& b, const QString& name, int index = -1) {
        const forms::Control& c = b(name, index);
        return Look{c.Left(), c.Top(), c.Width(), c.Height(), c.widget()->font().bold()};
    };
    const QStringList names = {QStringLiteral("lstLayer"), QStringLiteral("dbPreview"),
                               QStringLiteral("cmdFine"), QStringLiteral("flxProgetti")};
    frmOpen& first = apri();
    std::vector<Look> before;
    for (const QString& name : names)
        before.push_back(look(first, name));
    const Look heading = look(first, QStringLiteral("lbDescr"), 1);
    const Look project = look(first, QStringLiteral("lbProgetto"));
    // The first browser is unloaded, so apri opens a new one.
    first.Unload();

    frmOpen& second = apri();
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_TRUE(look(second, names[i]) == before[i]) << names[i].toStdString();
    EXPECT_TRUE(look(second, QStringLiteral("lbDescr"), 1) == heading);
    EXPECT_TRUE(heading.bold);
    // The project label is left as designed: its size and its bold.
    EXPECT_TRUE(look(second, QStringLiteral("lbProgetto")) == project);
    // Exact designed values, which the second opening must not change.
    EXPECT_EQ(project.width, 3600);
    EXPECT_EQ(project.height, 285);
    EXPECT_TRUE(project.bold);
}

// A click on a row that is already current must act again, which setCurrentRow alone does not do.
TEST_F(BrowserRoadTest, AClickOnTheCurrentRowReadsItAgain)
{
    progetto(QStringLiteral("100"));
    frmOpen& b = apri();
    // Shown, so the browser's dialogs open with it as their owner.
    b.Show();
    // A dialog of the browser opens in front of it.
    const forms::Form* owner = nullptr;
    // This handler only records the owner and saves nothing.
    modals.On(QStringLiteral("frmNewLayer"), [&](forms::Form& w) { owner = w.Owner(); });
    premi(b, QStringLiteral("cmdNewLayer"));
    EXPECT_EQ(owner, &b);
    nuovoLayer(b, QStringLiteral("P1"), QStringLiteral("Ground"), 2);
    layers(b).setCurrentRow(0);
    ASSERT_FALSE(b.anteprima().foglio().isEmpty());
    // A real mouse click at the item's centre goes through the view's click handling even when the
    // current item does not change.
    const auto clic = [](QAbstractItemView& view, const QModelIndex& index) {
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(index).center());
    };

    // The layer entry already current: its preview comes back.
    b.anteprima().chiudiFoglio();
    clic(layers(b), layers(b).model()->index(0, 0));
    EXPECT_FALSE(b.anteprima().foglio().isEmpty());

    // The project row already current: its layers are listed again.
    ASSERT_EQ(griglia(b).currentRow(), 0);
    // The list is emptied by hand, so only the click on the current project row can refill it.
    layers(b).clear();
    clic(griglia(b), griglia(b).model()->index(0, 0));
    EXPECT_EQ(voci(b), QStringList({"P1: Ground"}));
}

TEST_F(BrowserRoadTest, ADamagedLayerRowIsNamedAndTheOthersAreListed)
{
    progetto(QStringLiteral("100"));
    // A second project, so the browser can be switched to a project whose layers cannot be read.
    progetto(QStringLiteral("200"), QStringLiteral("06/03/2024"));
    frmOpen& b = apri();
    griglia(b).setCurrentCell(0, 0);
    ASSERT_EQ(selezionato(b), QStringLiteral("100"));
    nuovoLayer(b, QStringLiteral("P1"), QStringLiteral("Ground"), 2);
    nuovoLayer(b, QStringLiteral("P2"), QStringLiteral("First"), 2);
    // A height that is not a number makes P1's row unreadable, while P2's row stays readable.
    db()->Execute(QStringLiteral("UPDATE Layers SET Altezza = 'alto' WHERE codLayer = 'P1'"));

    const auto clic = [](QAbstractItemView& view, const QModelIndex& index) {
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(index).center());
    };
    messages.Clear();
    clic(griglia(b), griglia(b).model()->index(0, 0));
    EXPECT_EQ(voci(b), QStringList({"P2: First"}));
    ASSERT_EQ(messages.Shown().size(), 1u);
    // The message is Avv11, then a blank line, then the code of the damaged layer.
    EXPECT_EQ(messages.Shown()[0].prompt,
              traduzioni->GetMessage(QStringLiteral("Avv11")) + QStringLiteral("\n\nP1"));

    // Layers that cannot be read at all: the other project's layers are not left listed.
    db()->Execute(QStringLiteral("ALTER TABLE Layers RENAME TO LayersAltrove"));
    messages.Clear();
    clic(griglia(b), griglia(b).model()->index(1, 0));
    EXPECT_EQ(selezionato(b), QStringLiteral("200"));
    EXPECT_FALSE(messages.Shown().empty());
    EXPECT_EQ(voci(b), QStringList());
    // The name is restored for the rest of the test.
    db()->Execute(QStringLiteral("ALTER TABLE LayersAltrove RENAME TO Layers"));
}

// A damaged layer row is not listed, but it keeps its code and its units: no new layer takes
// the code, and deleting a layer removes the one row the user chose.
TEST_F(BrowserRoadTest, ADamagedLayerRowKeepsItsCodeAndItsUnits)
{
    progetto(QStringLiteral("100"));
    frmOpen& b = apri();
    griglia(b).setCurrentCell(0, 0);
    nuovoLayer(b, QStringLiteral("P1"), QStringLiteral("Ground"), 2);
    nuovoLayer(b, QStringLiteral("P2"), QStringLiteral("First"), 2);
    // A units row for P1, which must survive the later delete.
    db()->Execute(QStringLiteral("INSERT INTO UInterne (codProgetto, codLayer) VALUES ('100', 'P1')"));
    db()->Execute(QStringLiteral("UPDATE Layers SET Altezza = 'alto' WHERE codLayer = 'P1'"));
    // Clicks project row 0, which is current, so its layers are listed again.
    const auto rilista = [&] { // a click on the project lists its layers again
        QAbstractItemView& view = griglia(b);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                          view.visualRect(view.model()->index(0, 0)).center());
    };
    rilista();
    ASSERT_EQ(voci(b), QStringList({"P2: First"}));
    const QString righeP1 = QStringLiteral("SELECT COUNT(*) FROM Layers WHERE codLayer = 'P1'");
    const QString unitaP1 = QStringLiteral("SELECT COUNT(*) FROM UInterne WHERE codLayer = 'P1'");

    messages.Clear();
    // "p1" becomes P1, the damaged row's code, so it is refused with 011 and no second row is
    // added.
    nuovoLayer(b, QStringLiteral("p1"), QStringLiteral("Again"), 2);
    EXPECT_EQ(testi(), QStringList({traduzioni->GetMessage("011")}));
    EXPECT_EQ(conta(righeP1), 1);
    EXPECT_EQ(voci(b), QStringList({"P2: First"}));

    // A second row of the code, left by an older version: deleting it leaves the damaged row
    // and the units, which may be that row's.
    db()->Execute(QStringLiteral("INSERT INTO Layers (codProgetto, codLayer, Descrizione, UMSelected) VALUES "
                                 "('100', 'P1', 'Copy', 2)"));
    rilista();
    ASSERT_EQ(voci(b), QStringList({"P1: Copy", "P2: First"}));
    layers(b).setCurrentRow(0);
    messages.Clear();
    // The Yes answer is queued before the delete asks its question.
    messages.Answer(forms::msg::Yes);
    premi(b, QStringLiteral("cmdDelLayers"));
    EXPECT_EQ(voci(b), QStringList({"P2: First"}));
    // Only the readable row is deleted: the damaged row and its units row stay.
    EXPECT_EQ(conta(righeP1), 1);
    EXPECT_EQ(conta(righeP1 + QStringLiteral(" AND Altezza = 'alto'")), 1);
    EXPECT_EQ(conta(unitaP1), 1);
}

TEST_F(BrowserRoadTest, SaveLayerAsAfterAFailedPreviewSaysWhy)
{
    frmOpen& b = apriConLayerP1();
    const QStringList files = fileDi(idLayer(QStringLiteral("100"), QStringLiteral("P1")));
    ASSERT_FALSE(files.isEmpty());
    // Every drawing file of P1 is overwritten with text that is not a drawing.
    for (const QString& name : files) { // every drawing file of the layer damaged
        QFile file(folder->File(QStringLiteral("Progetti/") + name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("not a drawing file");
    }
    // The preview fails: it shows messages and leaves no sheet open.
    layers(b).setCurrentRow(0);
    ASSERT_FALSE(messages.Shown().empty()); // the preview could not open
    ASSERT_TRUE(b.anteprima().foglio().isEmpty());

    messages.Clear();
    // Save layer as then shows only Avv13 with the layer's entry, and never opens the copy window.
    premi(b, QStringLiteral("cmdSaveLayer"));
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].prompt,
              traduzioni->GetMessage(QStringLiteral("Avv13")) + QStringLiteral("\n\nP1: Ground"));
    EXPECT_FALSE(modals.Ran().contains(QStringLiteral("frmCopyLayer"), Qt::CaseInsensitive));
}

// A preview holds what it changed in the layer's drawing until it closes (here the block library
// a blocks file made without it is given); a file that can then no longer be written is told,
// naming the layer, and nothing of the sheet stays bound in the preview's engine.
TEST_F(BrowserRoadTest, APreviewWhoseDrawingCannotBeWrittenAsItClosesSaysSo)
{
    frmOpen& b = apriConLayerP1();
    // The path is "L", the layer ID padded to seven digits, and "_Blocchi".
    const QString blocchi =
        folder->File(QStringLiteral("Progetti/L%1_Blocchi")
                         .arg(idLayer(QStringLiteral("100"), QStringLiteral("P1")), 7, 10, QLatin1Char('0')));
    {
        // A separate engine writes the blocks file. It is destroyed at the end of the block,
        // before the preview opens the file.
        grvocx::Grvocx senzaLibreria;
        senzaLibreria.SetCurrentLayer(clsGRAVIK::oLayerBlocchi);
        senzaLibreria.CreateLayerFile(blocchi.toStdString(), 50);
    }
    messages.Clear();
    layers(b).setCurrentRow(0);
    ASSERT_FALSE(b.anteprima().foglio().isEmpty()) << testi().join(' ').toStdString();
    // After the preview has opened, the .dbf is moved aside and a directory takes its name, so
    // writing it back when the preview closes fails.
    ASSERT_TRUE(QFile::rename(blocchi + QStringLiteral(".dbf"), blocchi + QStringLiteral(".kept")));
    ASSERT_TRUE(QDir().mkdir(blocchi + QStringLiteral(".dbf")));

    // Unloading closes the preview, which writes back what it held.
    b.Unload();
    // One message: Avv18, a blank line and the layer code.
    EXPECT_EQ(testi(),
              QStringList({traduzioni->GetMessage(QStringLiteral("Avv18")) + QStringLiteral("\n\nP1")}));
    // None of these six layers of the engine may still be bound once the preview has closed.
    for (int16_t layer : {clsGRAVIK::oLayerBlocchi, clsGRAVIK::oLayerEtichette, clsGRAVIK::oLayerLoc,
                          clsGRAVIK::oLayerUt, clsGRAVIK::oLayerC_Bas, clsGRAVIK::oLayerT_Lan}) {
        const grvocx::DrawingLayer* bound = b.anteprima().motore().layer(layer);
        EXPECT_FALSE(bound && bound->bound()) << layer << " stays bound";
    }
    // The directory is removed and the file moved back.
    ASSERT_TRUE(QDir().rmdir(blocchi + QStringLiteral(".dbf")));
    ASSERT_TRUE(QFile::rename(blocchi + QStringLiteral(".kept"), blocchi + QStringLiteral(".dbf")));
}

TEST_F(BrowserRoadTest, LayerDataLeavesAnUnchosenUnitUnchosen)
{
    progetto(QStringLiteral("100"));
    // UMSelected = -1 is written directly, a value none of the unit options sets.
    db()->Execute(QStringLiteral("INSERT INTO Layers (codProgetto, codLayer, Descrizione, UMSelected) VALUES "
                                 "('100', 'P1', 'Ground', -1)"));
    frmOpen& b = apri();
    layers(b).setCurrentRow(0);
    int scelte = -1;
    modals.On(QStringLiteral("frmNewLayer"), [&](forms::Form& w) {
        scelte = 0;
        // Adds up the values of the three unit options; 0 means none is shown as chosen.
        for (int i = 0; i < 3; ++i)
            scelte += w(QStringLiteral("optUM"), i).Value();
        digita(w, QStringLiteral("txtLayerDescription"), QStringLiteral("Basement"));
        premi(w, QStringLiteral("cmdSave"));
    });
    premi(b, QStringLiteral("cmdLayerData"));
    EXPECT_EQ(scelte, 0) << "no unit shown as chosen";
    // Saving the description must keep the unchosen unit as -1.
    EXPECT_EQ(conta(QStringLiteral("SELECT UMSelected FROM Layers WHERE codLayer = 'P1'")), -1);
    EXPECT_EQ(voci(b), QStringList({"P1: Basement"}));
}

TEST_F(BrowserRoadTest, SaveProjectAsCopiesEverythingAndRefusesATakenCode)
{
    progetto(QStringLiteral("100"));
    progetto(QStringLiteral("300"));
    frmOpen& b = apri();
    griglia(b).setCurrentCell(0, 0);
    nuovoLayer(b, QStringLiteral("P1"), QStringLiteral("Ground"), 0);
    // A row in another table of project 100, to show that the copy takes more than the project and
    // layer rows.
    db()->Execute(
        QStringLiteral("INSERT INTO RetiCB (codProgetto, codLayer, IDGrafico) VALUES ('100', 'P1', 'N1')"));
    layers(b).setCurrentRow(0); // the preview holds the layer's files

    modals.On(QStringLiteral("frmCopyProject"), [&](forms::Form& w) {
        EXPECT_EQ(w(QStringLiteral("lbCurrentPrj")).Caption(), QStringLiteral("100"));
        // 300 is taken: the window stays open with a message, and a new code is then typed.
        digita(w, QStringLiteral("txtProjectCode"), QStringLiteral("300"));
        premi(w, QStringLiteral("cmdCopy"));
        EXPECT_TRUE(w.IsLoaded());
        digita(w, QStringLiteral("txtProjectCode"), QStringLiteral("200"));
        premi(w, QStringLiteral("cmdCopy"));
    });
    premi(b, QStringLiteral("cmdSaveProject"));
    // Only the message for the taken code is shown.
    EXPECT_EQ(testi(), QStringList({traduzioni->GetMessage("021")}));
    EXPECT_EQ(colonna(b), QStringList({"100", "200", "300"}));
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM RetiCB WHERE codProgetto = '200'")), 1);
    const int copia = idLayer(QStringLiteral("200"), QStringLiteral("P1"));
    // The copied layer gets a new, larger ID and as many files as the original.
    EXPECT_GT(copia, idLayer(QStringLiteral("100"), QStringLiteral("P1")));
    EXPECT_EQ(fileDi(copia).size(), fileDi(idLayer(QStringLiteral("100"), QStringLiteral("P1"))).size());

    // Abort reloads nothing.
    modals.On(QStringLiteral("frmCopyProject"),
              [&](forms::Form& w) { premi(w, QStringLiteral("cmdAbort")); });
    premi(b, QStringLiteral("cmdSaveProject"));
    EXPECT_EQ(colonna(b), QStringList({"100", "200", "300"}));
}

TEST_F(BrowserRoadTest, DeletesLeaveNoRowAndNoFile)
{
    progetto(QStringLiteral("100"));
    progetto(QStringLiteral("200"));
    frmOpen& b = apri();
    griglia(b).setCurrentCell(0, 0);
    nuovoLayer(b, QStringLiteral("P1"), QStringLiteral("Ground"), 2);
    nuovoLayer(b, QStringLiteral("P2"), QStringLiteral("First"), 2);
    const int p1 = idLayer(QStringLiteral("100"), QStringLiteral("P1"));
    const int p2 = idLayer(QStringLiteral("100"), QStringLiteral("P2"));
    // Selecting P2 and then P1 previews both, so both layers have files on disk.
    layers(b).setCurrentRow(1);
    layers(b).setCurrentRow(0);
    ASSERT_FALSE(fileDi(p1).isEmpty());

    messages.Clear();
    // With the answer No, nothing is deleted, but the preview is hidden.
    messages.Answer(forms::msg::No);
    premi(b, QStringLiteral("cmdDelLayers"));
    // The question names the layer, with No as the default button.
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_TRUE(messages.Shown()[0].prompt.endsWith(QStringLiteral("\n\nP1: Ground")))
        << messages.Shown()[0].prompt.toStdString();
    // The style bits are compared after masking with the mask shown.
    EXPECT_EQ(messages.Shown()[0].style & 0x107, forms::msg::YesNo | forms::msg::DefaultButton2);
    EXPECT_EQ(voci(b).size(), 2);
    EXPECT_FALSE(b(QStringLiteral("dbPreview")).Visible());

    messages.Answer(forms::msg::Yes);
    premi(b, QStringLiteral("cmdDelLayers"));
    EXPECT_EQ(voci(b), QStringList({"P2: First"}));
    // Yes removes P1's row and its files, and leaves no layer entry current.
    EXPECT_EQ(idLayer(QStringLiteral("100"), QStringLiteral("P1")), -1);
    EXPECT_TRUE(fileDi(p1).isEmpty()) << fileDi(p1).join(' ').toStdString();
    EXPECT_FALSE(comandiLayer(b));

    // P2 is made current before the project is deleted.
    layers(b).setCurrentRow(0);
    messages.Clear();
    messages.Answer(forms::msg::Yes);
    premi(b, QStringLiteral("cmdDelProject"));
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_TRUE(messages.Shown()[0].prompt.endsWith(QStringLiteral("\n\n100")));
    EXPECT_EQ(messages.Shown()[0].style & 0x107, forms::msg::YesNo | forms::msg::DefaultButton2);
    EXPECT_EQ(colonna(b), QStringList({"200"}));
    // After 100 is deleted, 200 is listed and selected, and P2's files are gone with its project.
    EXPECT_EQ(selezionato(b), QStringLiteral("200"));
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM Layers WHERE codProgetto = '100'")), 0);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM Progetti WHERE codProgetto = '100'")), 0);
    EXPECT_TRUE(fileDi(p2).isEmpty());

    // The last project listed: the browser closes.
    messages.Answer(forms::msg::Yes);
    // Deleting the last listed project unloads the browser.
    premi(b, QStringLiteral("cmdDelProject"));
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM Progetti")), 0);
    EXPECT_FALSE(b.IsLoaded());
}

TEST_F(BrowserRoadTest, CommandsActOnTheProjectTheUserSees)
{
    progetto(QStringLiteral("A1"));
    progetto(QStringLiteral("B2"));
    frmOpen& b = apri();
    ASSERT_EQ(selezionato(b), QStringLiteral("B2"));

    // Another window (a new project saved from the start page) changes the building's project.
    edificio->setProgetto(QStringLiteral("A1"));
    nuovoLayer(b, QStringLiteral("P1"), QStringLiteral("Ground"), 2);
    EXPECT_GT(idLayer(QStringLiteral("B2"), QStringLiteral("P1")), 0);
    EXPECT_EQ(idLayer(QStringLiteral("A1"), QStringLiteral("P1")), -1);

    // The delete removes B2, the project shown, and leaves A1 and its row.
    edificio->setProgetto(QStringLiteral("A1"));
    messages.Answer(forms::msg::Yes);
    premi(b, QStringLiteral("cmdDelProject"));
    EXPECT_EQ(colonna(b), QStringList({"A1"}));
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM Progetti WHERE codProgetto = 'A1'")), 1);
}

TEST_F(BrowserRoadTest, ProjectDataShowsTheSavedValuesInItsRow)
{
    progetto(QStringLiteral("A1"));
    progetto(QStringLiteral("B2"));
    frmOpen& b = apri();
    griglia(b).setCurrentCell(0, 0);
    modals.On(QStringLiteral("frmProject"), [&](forms::Form& w) {
        EXPECT_EQ(w(QStringLiteral("txtProjectCode")).Text(), QStringLiteral("A1"));
        // "Zeta " is trimmed: the row shows "Zeta".
        digita(w, QStringLiteral("txtCliente"), QStringLiteral("Zeta "));
        premi(w, QStringLiteral("cmdSave"));
    });
    premi(b, QStringLiteral("cmdProjectData"));
    EXPECT_EQ(colonna(b, 1), QStringList({"Zeta", "ACME"}));
    // Sorting by customer puts ACME, which is B2, before Zeta, which is A1.
    premi(b, QStringLiteral("cmdOrdina"), 1);
    EXPECT_EQ(colonna(b), QStringList({"B2", "A1"}));
}

} // namespace

// Laid out for the screen it runs on, nothing lies over anything else: the project grid ends
// before the project commands, and the code of the chosen project stays beside its title,
// out of the grid.
TEST_F(BrowserRoadTest, TheProjectGridLeavesRoomForItsCommandsAndTheProjectCode)
{
    progetto(QStringLiteral("100"));
    frmOpen& b = apri();
    griglia(b).setCurrentCell(0, 0);
    const QRect grid = griglia(b).geometry();
    for (const char* command : {"cmdProjectData", "cmdSaveProject", "cmdDelProject"}) {
        const QRect button = b(QString::fromLatin1(command)).widget()->geometry();
        EXPECT_FALSE(grid.intersects(button)) << command;
        // The grid's right edge must lie left of each button's left edge.
        EXPECT_LT(grid.right(), button.left()) << command;
    }
    const QWidget& code = *b(QStringLiteral("lbProgetto")).widget();
    EXPECT_EQ(b(QStringLiteral("lbProgetto")).Caption(), QStringLiteral("100"));
    EXPECT_FALSE(grid.intersects(code.geometry()));
    // The project code sits on the same line as the heading lbDescr(1).
    EXPECT_EQ(code.y(), b(QStringLiteral("lbDescr"), 1).widget()->y());
    EXPECT_EQ(colonna(b, 1), QStringList({"ACME"})) << "the customers' column";
}

// Pictures for looking at them: the browser opened a second time, and the question before a
// layer is deleted as the Italian user sees it (Qt's own message box, answered with Enter).
// Runs only when TESMOCAD_SCREENSHOTS names a folder (under xvfb-run with the xcb platform).
TEST_F(BrowserRoadTest, Screenshots)
{
    // Without a folder named in the variable, the test is skipped.
    const QString cartella = qEnvironmentVariable("TESMOCAD_SCREENSHOTS");
    if (cartella.isEmpty())
        GTEST_SKIP() << "TESMOCAD_SCREENSHOTS not set";
    QDir().mkpath(cartella);
    progetto(QStringLiteral("100"));
    // Opened and unloaded once, so the picture shows a second opening.
    apri().Unload();
    frmOpen& b = apri();
    nuovoLayer(b, QStringLiteral("P1"), QStringLiteral("Piano terra"), 2);
    layers(b).setCurrentRow(0);
    // Pending events are processed, so the browser is painted before it is grabbed.
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    b.grab().save(cartella + QStringLiteral("/browser_seconda_apertura.png"));

    // A null pointer sets Qt's own message box in place of the scripted answers.
    forms::SetMessageBoxes(nullptr); // Qt's own box
    bool vista = false;
    // The timer fires while the question's modal loop is running; it grabs the box and answers it
    // with Enter.
    QTimer::singleShot(500, [&] {
        QWidget* domanda = QApplication::activeModalWidget();
        if (!domanda)
            return;
        vista = true;
        domanda->grab().save(cartella + QStringLiteral("/domanda_elimina_layer.png"));
        QKeyEvent invio(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(domanda, &invio);
    });
    premi(b, QStringLiteral("cmdDelLayers"));
    // The scripted message boxes are restored for the rest of the run.
    forms::SetMessageBoxes(&messages);
    EXPECT_TRUE(vista);
    // The layer is still listed, so Enter took the default button, No.
    EXPECT_EQ(voci(b), QStringList({"P1: Piano terra"})); // Enter answered No
}
