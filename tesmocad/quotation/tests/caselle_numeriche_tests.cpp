// Every number box of the program, typed into as a user types, in both languages of the
// windows: a text that reads as a number within the limits its message names is stored; any
// other is refused with that message, the box keeps the text and the stored value stays.
// This program links every window of the program, the economic summary's among them.
#include "plan/dialogs/tests/dialog_fixture.h"

#include "core/CasellaNumerica.h"
#include "core/Windows.h"
#include "core/clsTraduzioni.h"
#include "core/layers/frmNewLayer.h"
#include "drawing/clsGRAVIK.h"
#include "drawing/dialogs/frmMoveArrow.h"
#include "output/printing/PenTable.h"
#include "output/printing/frmPenne.h"
#include "output/printing/frmStampa.h"
#include "plan/clsBuffer.h"
#include "plan/dialogs/frmPipeLenght.h"
#include "plan/dialogs/frmUE.h"
#include "plan/dialogs/frmUI.h"
#include "plan/window/frmPianta.h"
#include "plan/wizard/frmWizard.h"
#include "quotation/frmGestOfferta.h"

#include "core/NumeroDigitato.h"
#include "forms/testing.h"
#include "grvocx/grvocx.h"
#include "output/bom/clsPrint_Tesmo.h"

#include <rapidcheck/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableWidget>

#include <cmath>
#include <cstring>
#include <functional>
#include <iomanip>
#include <limits>
#include <stdexcept>

using namespace dialog_test;

namespace
{

constexpr double kSenzaFine = std::numeric_limits<float>::max();

// What a box stores, or none when nothing is stored there yet.
using Memoria = std::optional<double>;

// One box: where it is, what its message says it takes, and how the user reaches it.
struct Casella {
    const char* nome;
    LimitiCasella limiti;
    const char* messaggio;
    // Opens the box's window, types the text into the emptied box, confirms as the user does
    // and closes the window; returns the box's text as it was after the confirmation.
    std::function<QString(const QString&)> digita;
    std::function<Memoria()> memoria;
    // What the window holds from the case before is set back first; none: nothing to set.
    std::function<void()> prepara = {};
    // A point typed becomes the decimal sign of the windows' language (the move step).
    bool puntoInSegno = false;
};

// The texts every box gets, with what they read as in an Italian and in an English window.
struct Testo {
    const char* testo;
    std::optional<double> italiano, inglese;
};
const Testo kTesti[] = {
    {"1.500", {}, 1.5},
    {"1,500", 1.5, {}},
    {"1e3", {}, {}},
    {"abc", {}, {}},
    {"\u0661\u0662", {}, {}},
    {"0,5", 0.5, 0.5},
    {"2,7", 2.7, 2.7},
    {"-5", -5, -5},
    {"", {}, {}},
    {"3", 3, 3},
    // Decimals written with a trailing zero.
    {"1.50", 1.5, 1.5},
    {"1,50", 1.5, 1.5},
};

// The entry of `text` in the table above.
const Testo& voce(const QString& text)
{
    for (const Testo& t : kTesti)
        if (QString::fromUtf8(t.testo) == text)
            return t;
    throw std::logic_error("a text the table does not hold");
}

// The number a box takes from the text, as its message states it.
std::optional<double> preso(const Testo& t, int16_t lingua, const LimitiCasella& l)
{
    if (QString::fromUtf8(t.testo).isEmpty())
        return l.vuoto;
    const std::optional<double> v = lingua == 0 ? t.italiano : t.inglese;
    if (!v || *v < l.minimo || *v > l.massimo || (l.intero && std::trunc(*v) != *v))
        return std::nullopt;
    return v;
}

// A null text types nothing: the box is confirmed as the window filled it.
void scrivi(forms::Control& box, const QString& text)
{
    if (text.isNull())
        return;
    box.SetText(QString());
    type(box, text);
}

class CaselleNumericheTest : public PlanDialogTest
{
  protected:
    void SetUp() override
    {
        PlanDialogTest::SetUp();
        unita = &placeUnit(*layer, 2, 2);
        buffer->resetBuffer();
        buffer->SuperMaster = 1;
        buffer->TipoTerminale = 5;
        buffer->CodComponente = QStringLiteral("SM1");
        double x = 8, y = 2;
        ASSERT_TRUE(layer->addUI(x, y, *buffer, QStringLiteral("add"), 1));
        superMaster = layer->curui;
        ASSERT_TRUE(edificio->saveLayer());
        db().Execute(QStringLiteral("INSERT INTO Pipe (codProgetto, CodLayer, Tratto, IDTratto, Metri, LEff) "
                                    "VALUES ('P1', 'L1', 1, 'x', 4, 4)"));
        offerte = dao::OpenDatabase(folder->File(QStringLiteral("Archivi/Offerte.mdb")));
        offerte->Execute(
            QStringLiteral("INSERT INTO RiepEconomico (Offerta, CodProdotto, Qta, Listino, ScontoMak, "
                           "Netto, IDParagrafo) VALUES ('P1-L1-SM1', 'MOD', 1, 1000, 10, 900, '1.1')"));
        penTable().setWidthMm(1, 0.25);
    }
    void TearDown() override
    {
        offerte.reset();
        if (frmPianta* p = Windows::Existing<frmPianta>(); p && p->IsLoaded())
            p->Unload();
        PlanDialogTest::TearDown();
    }

    Memoria cella(const char* colonna, const QString& tabella, const QString& chiave, const QVariant& valore,
                  dao::Database& database)
    {
        auto rs = database.OpenRecordset(
            QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(QLatin1String(colonna), tabella, chiave),
            {valore});
        return rs->EOF_() || rs->Value(0).isNull() ? Memoria() : Memoria(rs->Value(0).toDouble());
    }
    Memoria colonnaUnita(const clsIndoorUnit& u, const char* colonna)
    {
        return cella(colonna, QStringLiteral("UInterne"), QStringLiteral("IDComponente"), u.IDGrafico, db());
    }

    // The user's hand in a modal dialog: types into the box, presses OK, and the quit button
    // when the dialog stays open; `rimasto` gets the box's text as OK left it.
    static std::function<void(forms::Form&)> mano(const char* box, const QString& text, QString& rimasto,
                                                  const char* ok = "cmdConferma",
                                                  const char* quit = "cmdAnnulla")
    {
        return [=, &rimasto](forms::Form& d) {
            scrivi(d(QString::fromLatin1(box)), text);
            press(d, ok);
            rimasto = d(QString::fromLatin1(box)).Text();
            if (d.IsLoaded())
                press(d, quit);
        };
    }

    // The indoor-unit dialog on the placed unit; the plan window applies the buffer and the
    // layer is saved, whatever the dialog's result.
    QString unitaInterna(const char* box, const QString& text)
    {
        QString rimasto;
        layer->curui = unita;
        modals.On(QStringLiteral("frmUI"), mano(box, text, rimasto));
        Windows::Get<frmUI>().ShowModal();
        layer->curui = unita;
        layer->aggiornaUI(*buffer);
        EXPECT_TRUE(edificio->saveLayer());
        return rimasto;
    }

    QString prezzoSuperMaster(const QString& text)
    {
        QString rimasto;
        buffer->resetBuffer();
        layer->curui = superMaster;
        modals.On(QStringLiteral("frmUE"), mano("txtPrezzo", text, rimasto));
        esitoDialogo.clear();
        Windows::Get<frmUE>().ShowModal();
        if (esitoDialogo == QLatin1String("Conferma")) {
            layer->curui = superMaster;
            layer->aggiornaUI(*buffer);
        }
        EXPECT_TRUE(edificio->saveLayer());
        return rimasto;
    }

    QString lunghezzaTubo(const QString& text)
    {
        QString rimasto;
        modals.On(QStringLiteral("frmPipeLenght"), [&](forms::Form& d) {
            forms::Control& box = d(QStringLiteral("txtLenght"));
            scrivi(box, text);
            pressKey(box, Qt::Key_Return);
            rimasto = box.Text();
            d.Unload();
        });
        Windows::Get<frmPipeLenght>().ShowModal();
        return rimasto;
    }

    // The wizard's count boxes: "&Avanti >" stays off while the text is no number at all.
    QString procedura(const char* box, const QString& text)
    {
        QString rimasto;
        modals.On(QStringLiteral("frmWizard"), [&](forms::Form& w) {
            auto next = [&] { press(w, "cmdNav", 3); };
            if (QLatin1String(box) == QLatin1String("txtNZone")) {
                scrivi(w(QStringLiteral("txtNFC")), QStringLiteral("12"));
                next();
            }
            const int passoPrima = passo(w);
            scrivi(w(QString::fromLatin1(box)), text);
            avantiSpento = !w(QStringLiteral("cmdNav"), 3).Enabled();
            next();
            rimasto = w(QString::fromLatin1(box)).Text();
            if (passo(w) == passoPrima) {
                press(w, "cmdNav", 1);
                return;
            }
            if (QLatin1String(box) == QLatin1String("txtNFC"))
                scrivi(w(QStringLiteral("txtNZone")), QStringLiteral("1"));
            next();
            static_cast<QRadioButton*>(w(QStringLiteral("optInterface"), 1).widget())->click();
            next();
            static_cast<QRadioButton*>(w(QStringLiteral("optCentral"), 1).widget())->click();
            next();
            static_cast<QRadioButton*>(w(QStringLiteral("optacc"), 0).widget())->click();
            if (w(QStringLiteral("cmdNav"), 4).Enabled())
                press(w, "cmdNav", 4);
            else
                press(w, "cmdNav", 1);
        });
        Windows::Get<frmWizard>().ShowModal();
        return rimasto;
    }

    static int passo(forms::Form& w)
    {
        for (int i = 0; i <= 4; ++i)
            if (w(QStringLiteral("picStep"), i).Visible())
                return i;
        return -1;
    }

    // The plan window's boxes confirm with Enter.
    QString pianta(const char* box, const QString& text)
    {
        frmPianta& p = Windows::Get<frmPianta>();
        p.Load();
        forms::Control& b = p(QString::fromLatin1(box));
        scrivi(b, text);
        pressKey(b, Qt::Key_Return);
        return b.Text();
    }

    // Step boxes of the move-and-rotate dialog, on the placed unit: one step right, or one
    // rotation to the left, from the point and angle of the opening.
    void apriSpostamento()
    {
        frmMoveArrow& d = Windows::Get<frmMoveArrow>();
        if (!d.IsLoaded())
            d.Load();
        cad().IDSelected = unita->IDGrafico;
        cad().layerSelected = clsGRAVIK::oLayerBlocchi;
        d.XOrigine = d.XMod = 2;
        d.YOrigine = d.YMod = 2;
        d.Gradi = 0;
    }
    QString spostamento(const char* box, const QString& text)
    {
        frmMoveArrow& d = Windows::Get<frmMoveArrow>();
        scrivi(d(QString::fromLatin1(box)), text);
        if (QLatin1String(box) == QLatin1String("txtDelta"))
            press(d, "cmdArrow", 1);
        else
            press(d, "cmdRotate", 0);
        return d(QString::fromLatin1(box)).Text();
    }
    Memoria passoFatto()
    {
        const frmMoveArrow& d = Windows::Get<frmMoveArrow>();
        return d.XMod - d.XOrigine;
    }

    // The print dialog: the print button with no plan to print, so that only its reading runs;
    // what it keeps is what the print job would get.
    QString stampa(int opzione, const char* box, int index, const QString& text)
    {
        frmStampa& d = Windows::Get<frmStampa>();
        if (!d.IsLoaded())
            d.Load();
        static_cast<QRadioButton*>(d(QStringLiteral("Option3"), opzione).widget())->click();
        d(QStringLiteral("Check2")).SetValue(opzione == 1 ? 0 : 1);
        // The other position box holds what a case before typed, maybe in the other language.
        for (int i = 0; i < 2; ++i)
            d(QStringLiteral("Text2"), i).SetText(QString());
        scrivi(d(QString::fromLatin1(box), index), text);
        grvocx::Grvocx* motore = cad().schema;
        cad().schema = nullptr;
        press(d, "Command1", 1);
        cad().schema = motore;
        // Taken when the button said nothing; then read as the print job reads it.
        if (messages.Shown().empty())
            scelteStampa = d.leggiScelte();
        return d(QString::fromLatin1(box), index).Text();
    }

    QString spessore(const QString& text)
    {
        frmPenne& d = Windows::Get<frmPenne>();
        d.Load();
        auto& lista = *static_cast<QListWidget*>(d(QStringLiteral("LstPens")).widget());
        lista.clearSelection();
        lista.item(0)->setSelected(true);
        static_cast<QRadioButton*>(d(QStringLiteral("OptCustom")).widget())->click();
        scrivi(d(QStringLiteral("TxtNumPenna")), text);
        press(d, "CmdOK");
        const QString rimasto = d(QStringLiteral("TxtNumPenna")).Text();
        d.Unload();
        return rimasto;
    }

    // The economic summary of the super master's quotation: the line's discount or net price,
    // then Save.
    QString riepilogo(int colonna, const QString& text)
    {
        frmGestOfferta d;
        d.Offerta = QStringLiteral("P1-L1-SM1");
        d.Show();
        emit d.griglia().cellClicked(1, colonna);
        forms::Control& box = d(QStringLiteral("txtValore"));
        scrivi(box, text);
        press(d, "cmdSalva");
        return box.Text();
    }
    Memoria rigaRiepilogo(const char* colonna)
    {
        return cella(colonna, QStringLiteral("RiepEconomico"), QStringLiteral("Offerta"),
                     QStringLiteral("P1-L1-SM1"), *offerte);
    }

    // The layer window on the current layer, as the browser's "Layer data" opens it.
    QString altezzaLayer(const QString& text)
    {
        QString rimasto;
        modals.On(QStringLiteral("frmNewLayer"), mano("txtLayerHeight", text, rimasto, "cmdSave", "cmdFine"));
        frmNewLayer& w = Windows::Get<frmNewLayer>();
        w.Load();
        w.TipoView = QStringLiteral("Edit");
        w.preparaModifica(*layer);
        w.ShowModal();
        return rimasto;
    }

    // The plan window's rotation: Modify > Rotate, the angle typed, a click on the placed unit,
    // whose block is set back to no angle first (the drawing keeps six decimal places of it).
    grvocx::Grvocx& bloccoUnita()
    {
        grvocx::Grvocx& e = *cad().schema;
        e.SetCurrentLayer(clsGRAVIK::oLayerBlocchi);
        e.SeekEntity("E" + unita->IDGrafico.toStdString());
        return e;
    }
    void angoloDaCapo()
    {
        frmPianta& p = Windows::Get<frmPianta>();
        if (!p.IsLoaded())
            p.Load();
        bloccoUnita().SetField("RAD", "0");
    }
    QString rotazione(const QString& text)
    {
        frmPianta& p = Windows::Get<frmPianta>();
        angoloDaCapo();
        forms::testing::click(p, "mnModifica", 4);
        forms::Control& b = p(QStringLiteral("txtRot"));
        scrivi(b, text);
        p.MouseClick(1, unita->X, unita->Y); // the move step's cases move it
        return b.Text();
    }
    Memoria angoloUnita() { return QString::fromStdString(bloccoUnita().GetField("RAD")).toDouble(); }

    // The bill of materials of the layer, as the Print command builds it: the price on the
    // line of the super master's controller.
    std::optional<double> prezzoInDistinta()
    {
        EXPECT_TRUE(edificio->saveLayer());
        clsPrint_Tesmo distinta;
        distinta.Traduzioni = traduzioni.get();
        distinta.path = percorsoApp;
        distinta.codProgetto = QStringLiteral("P1");
        distinta.codLayer = QStringLiteral("L1");
        distinta.OpenDb();
        distinta.CreaStampa();
        distinta.CloseDb();
        auto listino = dao::OpenDatabase(folder->File(QStringLiteral("Archivi/Listino.mdb")));
        auto codice = listino->OpenRecordset(
            QStringLiteral("SELECT Codice FROM Controllori WHERE ID = ? ORDER BY Riga"),
            {superMaster->SuperMaster});
        if (codice->EOF_())
            return std::nullopt;
        auto riga = offerte->OpenRecordset(QStringLiteral("SELECT Prezzo FROM List WHERE CodProdotto = ?"),
                                           {codice->Value(0)});
        return riga->EOF_() ? std::nullopt : std::optional<double>(riga->Value(0).toDouble());
    }

    clsIndoorUnit* unita = nullptr;
    clsIndoorUnit* superMaster = nullptr;
    std::shared_ptr<dao::Database> offerte;
    std::optional<PlanPrintChoices> scelteStampa;
    bool avantiSpento = false; // the wizard's "&Avanti >" was off when the user reached for it
};

} // namespace

TEST_F(CaselleNumericheTest, EveryBoxTakesWhatItsMessageNamesAndRefusesTheRestAlike)
{
    const LimitiCasella potenza{0, 1000};
    const Casella caselle[] = {
        {"layer height",
         {0, 1000, false, 0.0},
         "ROB05",
         [&](const QString& t) { return altezzaLayer(t); },
         [&] { return cella("Altezza", "Layers", "codLayer", "L1", db()); }},
        {"indoor unit item",
         {0, 32767, true},
         "NUM01",
         [&](const QString& t) { return unitaInterna("txtOrdine", t); },
         [&] { return colonnaUnita(*unita, "Ordine"); }},
        {"indoor unit Pf", potenza, "NUM02", [&](const QString& t) { return unitaInterna("txtPf", t); },
         [&] { return colonnaUnita(*unita, "Pf"); }},
        {"indoor unit Ps", potenza, "NUM02", [&](const QString& t) { return unitaInterna("txtPs", t); },
         [&] { return colonnaUnita(*unita, "Ps"); }},
        {"indoor unit Pt", potenza, "NUM02", [&](const QString& t) { return unitaInterna("txtPt", t); },
         [&] { return colonnaUnita(*unita, "Pt"); }},
        {"super master price",
         {0, 100000},
         "NUM03",
         [&](const QString& t) { return prezzoSuperMaster(t); },
         [&] { return colonnaUnita(*superMaster, "Prezzo"); }},
        {"pipe length",
         {0, 10000},
         "NUM04",
         [&](const QString& t) { return lunghezzaTubo(t); },
         [&] { return cella("LEff", "Pipe", "CodLayer", "L1", db()); }},
        {"wizard fan coils",
         {1, 2000, true},
         "WIZ01",
         [&](const QString& t) { return procedura("txtNFC", t); },
         [&] { return Memoria(buffer->W_NFanCoil); }},
        {"wizard zones",
         {1, 12, true},
         "WIZ02",
         [&](const QString& t) { return procedura("txtNZone", t); },
         [&] { return Memoria(buffer->W_NZone); }},
        {"snap",
         {0, 9999},
         "NUM05",
         [&](const QString& t) { return pianta("txt_SnapVal", t); },
         [&] { return Memoria(cad().SnapVal); }},
        {"grid",
         {0, 9999},
         "NUM06",
         [&](const QString& t) { return pianta("txtGridVal", t); },
         [&] { return Memoria(cad().GridVal); }},
        {"move step",
         {-10000, 10000},
         "017",
         [&](const QString& t) { return spostamento("txtDelta", t); },
         [&] { return passoFatto(); },
         [&] { apriSpostamento(); },
         true},
        {"rotation step",
         {-360, 360},
         "NUM15",
         [&](const QString& t) { return spostamento("txtRotate", t); },
         [&] { return Memoria(Windows::Get<frmMoveArrow>().Gradi); },
         [&] { apriSpostamento(); }},
        {"print scale",
         {1, kSenzaFine},
         "NUM10",
         [&](const QString& t) { return stampa(0, "Combo1", 0, t); },
         [&] { return scelteStampa ? Memoria(scelteStampa->scale) : Memoria(); }},
        {"print reduction",
         {1, kSenzaFine},
         "NUM12",
         [&](const QString& t) { return stampa(2, "Combo1", 2, t); },
         [&] { return scelteStampa ? Memoria(scelteStampa->reduction) : Memoria(); }},
        {"print position X",
         {-10000, 10000, false, 0.0},
         "NUM13",
         [&](const QString& t) { return stampa(1, "Text2", 0, t); },
         [&] { return scelteStampa ? Memoria(scelteStampa->offsetX) : Memoria(); }},
        {"print position Y",
         {-10000, 10000, false, 0.0},
         "NUM13",
         [&](const QString& t) { return stampa(1, "Text2", 1, t); },
         [&] { return scelteStampa ? Memoria(scelteStampa->offsetY) : Memoria(); }},
        {"pen width",
         {0.01, 10},
         "NUM14",
         [&](const QString& t) { return spessore(t); },
         [&] { return penTable().widthMm(1); }},
        {"summary discount",
         {0, 100},
         "NUM08",
         [&](const QString& t) { return riepilogo(3, t); },
         [&] { return rigaRiepilogo("ScontoMak"); }},
        {"summary net price",
         {0, 100000},
         "NUM09",
         [&](const QString& t) { return riepilogo(4, t); },
         [&] { return rigaRiepilogo("Netto"); }},
    };
    for (const Casella& c : caselle) {
        for (const int16_t lingua : {int16_t(0), int16_t(1)}) {
            for (const Testo& digitato : kTesti) {
                SCOPED_TRACE(std::string(c.nome) + (lingua ? " English \"" : " Italian \"") + digitato.testo +
                             "\"");
                QString testo = QString::fromUtf8(digitato.testo);
                if (c.puntoInSegno && lingua == 0)
                    testo.replace(QLatin1Char('.'), QLatin1Char(','));
                const Testo& t = voce(testo); // what the box holds and is read
                traduzioni->linguaVideo = lingua;
                const std::optional<double> atteso = preso(t, lingua, c.limiti);
                if (c.prepara)
                    c.prepara();
                const Memoria prima = c.memoria();
                avantiSpento = false;
                messages.Clear();
                const QString rimasto = c.digita(QString::fromUtf8(digitato.testo));
                const QString messaggio = traduzioni->GetMessage(QString::fromLatin1(c.messaggio));
                QStringList detti;
                for (const auto& m : messages.Shown())
                    detti << m.prompt;
                const Memoria dopo = c.memoria();
                traduzioni->linguaVideo = 0;
                if (atteso) {
                    EXPECT_EQ(detti, QStringList());
                    ASSERT_TRUE(dopo.has_value());
                    EXPECT_NEAR(*dopo, *atteso, 1e-5);
                    continue;
                }
                // The wizard's "&Avanti >" stays off until its box has held a number: then there
                // is nothing to press, and so nothing to refuse.
                EXPECT_EQ(detti, avantiSpento ? QStringList() : QStringList{messaggio});
                EXPECT_EQ(rimasto, testo) << "the box keeps what the user typed";
                EXPECT_EQ(dopo, prima) << "the stored value stays";
            }
        }
    }
}

// A box shows its stored number as it reads it back: confirmed untouched, in either language
// of the windows and under another system locale, it stores the number it showed. 1.125 is
// written "1.125" or "1,125", which read as a thousand times more in the other language.
// A layer's code may be longer than a user types into a new layer's box (its column takes
// fifty characters, as an imported project's may be): the layer window shows it whole, and a
// new layer's box takes again no more than a user may type.
TEST_F(CaselleNumericheTest, TheLayerWindowShowsAStoredCodeWhole)
{
    const QString codice = layer->NomeLayer;
    layer->NomeLayer = QString(50, QLatin1Char('L'));
    frmNewLayer& w = Windows::Get<frmNewLayer>();
    w.Load();
    w.preparaModifica(*layer);
    const QString mostrato = w(QStringLiteral("txtLayerCode")).Text();
    w.Unload();
    layer->NomeLayer = codice;
    EXPECT_EQ(mostrato, QString(50, QLatin1Char('L')));

    w.Load(); // a new layer
    w(QStringLiteral("txtLayerCode")).SetText(QString());
    type(w(QStringLiteral("txtLayerCode")), QStringLiteral("ABCDEFGHIJKL"));
    EXPECT_EQ(w(QStringLiteral("txtLayerCode")).Text(), QStringLiteral("ABCDEFGHIJ"));
    w.Unload();
}

TEST_F(CaselleNumericheTest, AStoredNumberConfirmedUntouchedStaysWhatItWas)
{
    layer->Altezza = 1.125f;
    unita->Pf = 1.125f;
    superMaster->Prezzo = 1.125f;
    ASSERT_TRUE(edificio->saveLayer());
    db().Execute(QStringLiteral("UPDATE Pipe SET Metri = 1.125, LEff = 1.125"));
    const struct {
        const char* nome;
        std::function<QString(const QString&)> conferma;
        std::function<Memoria()> memoria;
    } caselle[] = {
        {"layer height", [&](const QString& t) { return altezzaLayer(t); },
         [&] { return cella("Altezza", "Layers", "codLayer", "L1", db()); }},
        {"indoor unit Pf", [&](const QString& t) { return unitaInterna("txtPf", t); },
         [&] { return colonnaUnita(*unita, "Pf"); }},
        {"super master price", [&](const QString& t) { return prezzoSuperMaster(t); },
         [&] { return colonnaUnita(*superMaster, "Prezzo"); }},
        {"pipe length", [&](const QString& t) { return lunghezzaTubo(t); },
         [&] { return cella("LEff", "Pipe", "CodLayer", "L1", db()); }},
    };
    const QLocale sistema;
    for (const auto& c : caselle) {
        for (const char* locale : {"it_IT", "en_US"}) {
            for (const int16_t lingua : {int16_t(0), int16_t(1)}) {
                SCOPED_TRACE(std::string(c.nome) + " " + locale + (lingua ? " English" : " Italian"));
                QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
                traduzioni->linguaVideo = lingua;
                messages.Clear();
                c.conferma(QString());
                traduzioni->linguaVideo = 0;
                QLocale::setDefault(sistema);
                EXPECT_TRUE(messages.Shown().empty());
                ASSERT_TRUE(c.memoria().has_value());
                EXPECT_NEAR(*c.memoria(), 1.125, 1e-6);
            }
        }
    }
}

namespace
{

// A number a box takes: `unita` units of its last decimal place.
struct Valore {
    int64_t unita;
    int decimali;
    double numero() const { return double(unita) / std::pow(10.0, decimali); }
};

// How the user writes a number: as short as it goes, with every decimal place of the box
// ("2,50"), or with the thousands grouped as well ("1.234,50"; only beside a decimal sign,
// since "1.234" alone reads two ways).
enum class Forma { Breve, Decimali, Raggruppata };

QString scritto(const Valore& v, int16_t lingua, Forma forma)
{
    const QChar decimale = lingua == 0 ? QLatin1Char(',') : QLatin1Char('.');
    const QChar gruppo = lingua == 0 ? QLatin1Char('.') : QLatin1Char(',');
    const int64_t scala = int64_t(std::llround(std::pow(10.0, v.decimali)));
    const int64_t assoluto = v.unita < 0 ? -v.unita : v.unita;
    QString intero = QString::number(assoluto / scala);
    QString frazione = QString::number(assoluto % scala).rightJustified(v.decimali, QLatin1Char('0'));
    if (v.decimali == 0)
        frazione.clear();
    if (forma == Forma::Breve)
        while (frazione.endsWith(QLatin1Char('0')))
            frazione.chop(1);
    if (forma == Forma::Raggruppata && !frazione.isEmpty())
        for (qsizetype at = intero.size() - 3; at > 0; at -= 3)
            intero.insert(at, gruppo);
    QString testo = v.unita < 0 ? QStringLiteral("-") : QString();
    testo += intero;
    if (!frazione.isEmpty())
        testo += decimale + frazione;
    return testo;
}

// What a box's message says it takes beyond its limits: the most decimal places (0 for a whole
// number) and the most digits in all; none when it names no places.
struct Detto {
    std::optional<int> decimali;
    std::optional<int> cifre;
};

Detto dettoDa(const QString& messaggio, int16_t lingua)
{
    const QRegularExpression decimali(lingua == 0 ? QStringLiteral("al più (\\d+) decimali")
                                                  : QStringLiteral("at most (\\d+) (?:of them )?decimals"));
    const QRegularExpression cifre(lingua == 0 ? QStringLiteral("al più (\\d+) cifre")
                                               : QStringLiteral("at most (\\d+) digits"));
    const QRegularExpression intero(lingua == 0 ? QStringLiteral("numero intero")
                                                : QStringLiteral("whole number"));
    Detto d;
    if (const auto m = decimali.match(messaggio); m.hasMatch())
        d.decimali = m.captured(1).toInt();
    if (messaggio.contains(intero))
        d.decimali = 0;
    if (const auto m = cifre.match(messaggio); m.hasMatch())
        d.cifre = m.captured(1).toInt();
    return d;
}

// The decimal places a box takes for `v`: those its message names, fewer when the digits in all
// it names leave fewer beside the whole part.
int postiDa(const Valore& v, const Detto& detto)
{
    int posti = detto.decimali.value_or(v.decimali);
    if (detto.cifre) {
        int intere = 0;
        for (int64_t resto = std::abs(v.unita) / std::llround(std::pow(10.0, v.decimali)); resto > 0;
             resto /= 10)
            ++intere;
        posti = std::min(posti, std::max(0, *detto.cifre - intere));
    }
    return posti;
}

// Whether `memoria` holds `atteso` exactly: a number kept as a single names the decimal typed.
bool tieneEsatto(double memoria, double atteso, bool singolo, double scarto)
{
    if (scarto > 0) // an angle: a whole turn is no turn
        return std::abs(std::remainder(memoria - atteso, 360.0)) <= scarto;
    return singolo ? decimalOfSingle(float(memoria)) == atteso : memoria == atteso;
}

} // namespace

// Every number box, for any number within the limits its message names, written as a user of
// either language writes it: the box holds the whole text, nothing is said, the number is
// stored exactly; a box that shows its stored number shows a text that reads back as it, and
// that confirmed untouched stores it again; the super master's price is billed as typed.
TEST_F(CaselleNumericheTest, EveryBoxStoresShowsAndBillsEveryNumberWithinItsLimitsAsTyped)
{
    struct Proprieta {
        const char* nome;
        double minimo, massimo; // as the message names them
        int decimali;           // the places a user may type, as the message names them
        bool singolo;           // kept in single precision
        std::function<QString(const QString&)> digita;
        std::function<Memoria()> memoria;
        std::function<void()> prepara = {};
        bool mostra = false; // reopened, the box shows the stored number
        bool gruppi = true;  // a grouped text is one the box takes (the move step turns "." to ",")
        double scarto = 0;   // an angle, which the drawing turns through radians: back within this
    };
    double ultimoNFC = 12;
    const Proprieta caselle[] = {
        {"layer height",
         0,
         1000,
         4,
         true,
         [&](const QString& t) { return altezzaLayer(t); },
         [&] { return cella("Altezza", "Layers", "codLayer", "L1", db()); },
         {},
         true},
        {"indoor unit item",
         0,
         32767,
         0,
         false,
         [&](const QString& t) { return unitaInterna("txtOrdine", t); },
         [&] { return colonnaUnita(*unita, "Ordine"); },
         {},
         true},
        {"indoor unit Pf",
         0,
         1000,
         4,
         true,
         [&](const QString& t) { return unitaInterna("txtPf", t); },
         [&] { return colonnaUnita(*unita, "Pf"); },
         {},
         true},
        {"indoor unit Ps",
         0,
         1000,
         4,
         true,
         [&](const QString& t) { return unitaInterna("txtPs", t); },
         [&] { return colonnaUnita(*unita, "Ps"); },
         {},
         true},
        {"indoor unit Pt",
         0,
         1000,
         4,
         true,
         [&](const QString& t) { return unitaInterna("txtPt", t); },
         [&] { return colonnaUnita(*unita, "Pt"); },
         {},
         true},
        {"super master price",
         0,
         100000,
         4,
         true,
         [&](const QString& t) { return prezzoSuperMaster(t); },
         [&] { return colonnaUnita(*superMaster, "Prezzo"); },
         {},
         true},
        {"pipe length", 0, 10000, 3, true, [&](const QString& t) { return lunghezzaTubo(t); },
         [&] { return cella("LEff", "Pipe", "CodLayer", "L1", db()); }},
        {"wizard fan coils", 1, 2000, 0, false, [&](const QString& t) { return procedura("txtNFC", t); },
         [&] { return Memoria(buffer->W_NFanCoil); }},
        {"wizard zones", 1, ultimoNFC, 0, false, [&](const QString& t) { return procedura("txtNZone", t); },
         [&] { return Memoria(buffer->W_NZone); }},
        {"snap", 0, 9999, 3, true, [&](const QString& t) { return pianta("txt_SnapVal", t); },
         [&] { return Memoria(cad().SnapVal); }},
        {"grid", 0, 9999, 3, true, [&](const QString& t) { return pianta("txtGridVal", t); },
         [&] { return Memoria(cad().GridVal); }},
        {"plan rotation", -360, 360, 3, false, [&](const QString& t) { return rotazione(t); },
         [&] { return angoloUnita(); }, [&] { angoloDaCapo(); }, // the angle a rotation starts from
         false, true, 1e-9},
        {"move step", -10000, 10000, 3, false, [&](const QString& t) { return spostamento("txtDelta", t); },
         [&] { return passoFatto(); }, [&] { apriSpostamento(); }, false, false},
        {"rotation step", -360, 360, 3, false, [&](const QString& t) { return spostamento("txtRotate", t); },
         [&] { return Memoria(Windows::Get<frmMoveArrow>().Gradi); }, [&] { apriSpostamento(); }},
        {"print scale", 1, 1e9, 3, false, [&](const QString& t) { return stampa(0, "Combo1", 0, t); },
         [&] { return scelteStampa ? Memoria(scelteStampa->scale) : Memoria(); }},
        {"print reduction", 1, 1e9, 3, false, [&](const QString& t) { return stampa(2, "Combo1", 2, t); },
         [&] { return scelteStampa ? Memoria(scelteStampa->reduction) : Memoria(); }},
        {"print position X", -10000, 10000, 3, false,
         [&](const QString& t) { return stampa(1, "Text2", 0, t); },
         [&] { return scelteStampa ? Memoria(scelteStampa->offsetX) : Memoria(); }},
        {"print position Y", -10000, 10000, 3, false,
         [&](const QString& t) { return stampa(1, "Text2", 1, t); },
         [&] { return scelteStampa ? Memoria(scelteStampa->offsetY) : Memoria(); }},
        {"pen width", 0.01, 10, 2, false, [&](const QString& t) { return spessore(t); },
         [&] { return penTable().widthMm(1); }},
        {"summary discount",
         0,
         100,
         2,
         true,
         [&](const QString& t) { return riepilogo(3, t); },
         [&] { return rigaRiepilogo("ScontoMak"); },
         {},
         true},
        {"summary net price",
         0,
         100000,
         2,
         true,
         [&](const QString& t) { return riepilogo(4, t); },
         [&] { return rigaRiepilogo("Netto"); },
         {},
         true},
    };
    // The message each box refuses with; a box whose message names its decimal places, or a
    // count of digits in all, refuses a number with one place more.
    const struct {
        const char* nome;
        const char* codice;
    } messaggi[] = {
        {"layer height", "ROB05"},
        {"indoor unit item", "NUM01"},
        {"indoor unit Pf", "NUM02"},
        {"indoor unit Ps", "NUM02"},
        {"indoor unit Pt", "NUM02"},
        {"super master price", "NUM03"},
        {"pipe length", "NUM04"},
        {"wizard fan coils", "WIZ01"},
        {"wizard zones", "WIZ02"},
        {"snap", "NUM05"},
        {"grid", "NUM06"},
        {"plan rotation", "NUM07"},
        {"move step", "017"},
        {"rotation step", "NUM15"},
        {"print scale", "NUM10"},
        {"print reduction", "NUM12"},
        {"print position X", "NUM13"},
        {"print position Y", "NUM13"},
        {"pen width", "NUM14"},
        {"summary discount", "NUM08"},
        {"summary net price", "NUM09"},
    };
    static_assert(std::size(messaggi) == std::size(caselle));
    const QLocale sistema;
    const bool tenuta = rc::check("every box takes every number within its limits as typed", [&] {
        // Every box alike from the first case on, not the first ones while the size is small.
        const size_t i = *rc::gen::noShrink(
            rc::gen::resize(rc::kNominalSize, rc::gen::inRange<size_t>(0, std::size(caselle))));
        const Proprieta& c = caselle[i];
        RC_ASSERT(QLatin1String(messaggi[i].nome) == QLatin1String(c.nome));
        const auto lingua = *rc::gen::element<int16_t>(0, 1);
        const auto locale = *rc::gen::element<const char*>("it_IT", "en_US");
        traduzioni->linguaVideo = lingua;
        const Detto detto = dettoDa(traduzioni->GetMessage(QString::fromLatin1(messaggi[i].codice)), lingua);
        traduzioni->linguaVideo = 0;
        // What the message names is what the table types: no more places, no fewer.
        if (detto.decimali)
            RC_ASSERT(*detto.decimali == c.decimali);
        const int64_t scala = std::llround(std::pow(10.0, c.decimali));
        Valore v{*rc::gen::inRange<int64_t>(std::llround(c.minimo * double(scala)),
                                            std::llround(c.massimo * double(scala)) + 1),
                 c.decimali};
        // Digits in all: the places the whole part leaves.
        const int posti = postiDa(v, detto);
        const int64_t passo = std::llround(std::pow(10.0, v.decimali - posti));
        v.unita = v.unita / passo * passo;
        const Forma forma =
            *rc::gen::element(Forma::Breve, Forma::Decimali, c.gruppi ? Forma::Raggruppata : Forma::Breve);
        const QString testo = scritto(v, lingua, forma);
        RC_TAG(c.nome);
        RC_LOG() << c.nome << (lingua ? " English " : " Italian ") << locale << " \"" << testo.toStdString()
                 << "\"\n";

        QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
        traduzioni->linguaVideo = lingua;
        if (c.prepara)
            c.prepara();
        messages.Clear();
        const QString tenuto = c.digita(testo);
        const std::vector<forms::testing::ShownMessage> detti = messages.Shown();
        const Memoria memoria = c.memoria();
        QString mostrato;
        Memoria dopoMostrato;
        if (c.mostra) {
            mostrato = c.digita(QString()); // reopened and confirmed untouched
            dopoMostrato = c.memoria();
        }
        std::optional<double> fatturato;
        if (QLatin1String(c.nome) == QLatin1String("super master price"))
            fatturato = prezzoInDistinta();
        const std::optional<double> riletto = parseUserNumber(mostrato, lingua);
        traduzioni->linguaVideo = 0;
        QLocale::setDefault(sistema);

        for (const auto& m : detti)
            RC_LOG() << "said \"" << m.prompt.toStdString() << "\"\n";
        RC_ASSERT(tenuto == testo);
        RC_ASSERT(detti.empty());
        RC_ASSERT(memoria.has_value());
        RC_LOG() << "stored " << std::setprecision(17) << *memoria << "\n";
        RC_ASSERT(tieneEsatto(*memoria, v.numero(), c.singolo, c.scarto));
        if (c.mostra) {
            RC_ASSERT(riletto == std::optional<double>(v.numero()));
            RC_ASSERT(dopoMostrato == memoria);
        }
        if (fatturato && v.unita != 0) // a price of 0 leaves the price list's
            RC_ASSERT(*fatturato == v.numero());
        // The summary works the other value out from the line's list price of 1000, exactly
        // and rounded once to the cent: what it shows is what it holds.
        if (QLatin1String(c.nome) == QLatin1String("summary discount"))
            RC_ASSERT(decimalOfSingle(float(*rigaRiepilogo("Netto"))) == (100000 - v.unita * 10) / 100.0);
        if (QLatin1String(c.nome) == QLatin1String("summary net price"))
            RC_ASSERT(decimalOfSingle(float(*rigaRiepilogo("ScontoMak"))) ==
                      std::round((100000.0 - double(v.unita)) / 10.0) / 100.0);

        // A text beyond what the message names is refused with the message, the box keeps the
        // text and the store what it held.
        const auto rifiutato = [&](const QString& troppo) {
            QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
            traduzioni->linguaVideo = lingua;
            if (c.prepara)
                c.prepara();
            const Memoria prima = c.memoria();
            messages.Clear();
            avantiSpento = false;
            const QString rimasto = c.digita(troppo);
            QStringList rifiuti;
            for (const auto& m : messages.Shown())
                rifiuti << m.prompt;
            const QString messaggio = traduzioni->GetMessage(QString::fromLatin1(messaggi[i].codice));
            const Memoria dopo = c.memoria();
            traduzioni->linguaVideo = 0;
            QLocale::setDefault(sistema);
            RC_LOG() << "typed \"" << troppo.toStdString() << "\"\n";
            // The wizard's "&Avanti >" stays off for a count it would refuse: nothing to press.
            RC_ASSERT(rifiuti == (avantiSpento ? QStringList() : QStringList{messaggio}));
            RC_ASSERT(rimasto == troppo);
            RC_ASSERT(dopo == prima);
        };
        // In half of the cases (to keep the run short) a long text that no double tells from a
        // number the box takes: the number typed with a last digit some 16 to 24 places further
        // ("3,50000000000000001" in Pf, "2,0000000000000001" for a whole number), or a hair
        // below the box's smallest number ("0,99999999999999999999" where 1 is the least).
        const QChar segno = lingua == 0 ? QLatin1Char(',') : QLatin1Char('.');
        if (*rc::gen::arbitrary<bool>()) {
            const int coda = *rc::gen::inRange(15, 24);
            if (detto.decimali && *rc::gen::arbitrary<bool>()) {
                QString lungo = scritto(v, lingua, Forma::Decimali);
                if (v.decimali == 0)
                    lungo += segno;
                rifiutato(lungo + QString(coda, QLatin1Char('0')) + QLatin1Char('1'));
                return;
            }
            const int postiMinimo = std::max(c.decimali, 2);
            const int64_t minimo = std::llround(c.minimo * std::pow(10.0, postiMinimo));
            if (minimo > 0) // the number a unit of the last place below, then nines
                rifiutato(scritto(Valore{minimo - 1, postiMinimo}, lingua, Forma::Decimali) +
                          QString(coda, QLatin1Char('9')));
            else // further below zero by a unit of a far place
                rifiutato(scritto(Valore{minimo, postiMinimo}, lingua, Forma::Decimali)
                              .prepend(minimo == 0 ? QStringLiteral("-") : QString()) +
                          QString(coda, QLatin1Char('0')) + QLatin1Char('1'));
            return;
        }

        // One place more than the message names: refused alike.
        if (!detto.decimali)
            return;
        const int64_t su = v.unita + passo <= std::llround(c.massimo * double(scala)) ? 1 : -1;
        const Valore oltre{v.unita * 10 + su * passo, v.decimali + 1};
        // Below the box's largest number the whole part may lose a digit and leave the place.
        if (postiDa(oltre, detto) > posti)
            return;
        rifiutato(scritto(oltre, lingua, Forma::Breve));
    });
    EXPECT_TRUE(tenuta);
}

// Whatever single a box's store holds within the box's limits (typed, imported, from an older
// file), the box shows it as a text that reads back as that single: confirmed untouched, it
// stores the same single. (The bill prices a stored single as the decimal shown: the report's
// cases.)
TEST_F(CaselleNumericheTest, EveryStoredSingleShowsAsATextTheBoxReadsBack)
{
    // Any single from the smallest to `massimo`, spread over their magnitudes.
    const auto ogniSingolo = [](float massimo) {
        uint32_t ultimo;
        std::memcpy(&ultimo, &massimo, sizeof ultimo);
        return rc::gen::map(rc::gen::inRange<uint32_t>(0, ultimo + 1), [](uint32_t bits) {
            float x;
            std::memcpy(&x, &bits, sizeof x);
            return x;
        });
    };
    // A price in the store holds what the box takes: at most four decimal places.
    const auto ogniPrezzo = rc::gen::map(rc::gen::inRange<int64_t>(0, 1000000001), [](int64_t decimillesimi) {
        return float(double(decimillesimi) / 1e4);
    });
    struct Mostra {
        const char* nome;
        double massimo;
        rc::Gen<float> singoli;
        std::function<void(float)> memorizza;
        std::function<QString(const QString&)> conferma;
        std::function<Memoria()> memoria;
    };
    const Mostra caselle[] = {
        {"layer height", 1000, ogniSingolo(1000), [&](float f) { layer->Altezza = f; },
         [&](const QString& t) { return altezzaLayer(t); },
         [&] { return cella("Altezza", "Layers", "codLayer", "L1", db()); }},
        {"indoor unit Pf", 1000, ogniSingolo(1000), [&](float f) { unita->Pf = f; },
         [&](const QString& t) { return unitaInterna("txtPf", t); },
         [&] { return colonnaUnita(*unita, "Pf"); }},
        {"pipe length", 10000, ogniSingolo(10000),
         [&](float f) { db().Execute(QStringLiteral("UPDATE Pipe SET Metri = ?"), {double(f)}); },
         [&](const QString& t) { return lunghezzaTubo(t); },
         [&] { return cella("LEff", "Pipe", "CodLayer", "L1", db()); }},
        {"summary discount", 100, ogniSingolo(100),
         [&](float f) {
             offerte->Execute(QStringLiteral("UPDATE RiepEconomico SET ScontoMak = ?"), {double(f)});
         },
         [&](const QString& t) { return riepilogo(3, t); }, [&] { return rigaRiepilogo("ScontoMak"); }},
        {"summary net price", 100000, ogniSingolo(100000),
         [&](float f) {
             offerte->Execute(QStringLiteral("UPDATE RiepEconomico SET Netto = ?"), {double(f)});
         },
         [&](const QString& t) { return riepilogo(4, t); }, [&] { return rigaRiepilogo("Netto"); }},
        {"super master price", 100000, ogniPrezzo, [&](float f) { superMaster->Prezzo = f; },
         [&](const QString& t) { return prezzoSuperMaster(t); },
         [&] { return colonnaUnita(*superMaster, "Prezzo"); }},
    };
    const bool tenuta = rc::check("a stored single shows as a text its box reads back", [&] {
        const Mostra& c = caselle[*rc::gen::noShrink(
            rc::gen::resize(rc::kNominalSize, rc::gen::inRange<size_t>(0, std::size(caselle))))];
        const float f = *c.singoli;
        RC_PRE(double(f) <= c.massimo);
        const auto lingua = *rc::gen::element<int16_t>(0, 1);
        RC_TAG(c.nome);
        c.memorizza(f); // as the layer holds it once loaded; the confirmation saves it
        traduzioni->linguaVideo = lingua;
        messages.Clear();
        const QString mostrato = c.conferma(QString());
        const std::optional<double> riletto = parseUserNumber(mostrato, lingua);
        const bool zitto = messages.Shown().empty();
        const Memoria memoria = c.memoria();
        traduzioni->linguaVideo = 0;
        RC_LOG() << c.nome << " " << f << " shown \"" << mostrato.toStdString() << "\"\n";

        RC_ASSERT(!mostrato.contains(QLatin1Char('e')));
        RC_ASSERT(riletto.has_value());
        RC_ASSERT(float(*riletto) == f);
        RC_ASSERT(zitto);
        RC_ASSERT(memoria.has_value());
        RC_ASSERT(float(*memoria) == f);
    });
    EXPECT_TRUE(tenuta);
}
