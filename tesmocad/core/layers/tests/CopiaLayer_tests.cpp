// The layer copy: complete, consistent, and all or nothing.
#include "core/CopieInterrotte.h"
#include "core/layers/CopiaArchivio.h"
#include "core/layers/CopiaLayer.h"
#include "core/layers/tests/copy_fixture.h"
#include "testmain/child_process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

// The project code that every test below creates and copies within.
const QString kP = QStringLiteral("100");

// The step of the copy at which the child kills itself.
const char* passoFatale = nullptr;

// Installed as the step observer in the forked child: when the named step is reached it dies by
// SIGKILL, so no destructor or cleanup runs, just as when the program is killed. A null
// passoFatale never matches, so the copy runs to its end.
void uccidiAlPassoFatale(const char* passo)
{
    if (passoFatale && std::strcmp(passo, passoFatale) == 0)
        ::raise(SIGKILL);
}

// Keeps the CopiaLayer of the last copy so that a test can read motivo() and nuovoId() afterwards;
// each call builds a new one.
class LayerCopyTest : public CopyTest
{
  protected:
    CopiaLayer::Esito copia(const QString& from, const QString& to)
    {
        copier = std::make_unique<CopiaLayer>(*db, folder->Path());
        return copier->copia(kP, from, to);
    }
    std::unique_ptr<CopiaLayer> copier;
};

TEST_F(LayerCopyTest, CopiesEveryRowAndEveryFileUnderANewId)
{
    progetto(kP);
    const int p1 = layer(kP, QStringLiteral("P1"));
    layer(kP, QStringLiteral("P3"));

    // The spaces around " P2 " check the trimming: the rows and the layer get the code P2.
    ASSERT_EQ(copia(QStringLiteral("P1"), QStringLiteral(" P2 ")), CopiaLayer::Esito::Copiato)
        << copier->motivo().toStdString();
    const int p2 = copier->nuovoId();
    EXPECT_GT(p2, p1);

    for (const char* table : CopiaArchivio::tabelleLayer()) {
        const QString t = QString::fromLatin1(table);
        const QString where = QStringLiteral("codProgetto = ? AND codLayer = ?");
        QStringList original = righe(t, where, {kP, QStringLiteral("P1")});
        // "odLayer=P1" matches both codLayer and the CodLayer column of Pipe, so the original rows
        // become exactly the rows the copy must have.
        original.replaceInStrings(QStringLiteral("odLayer=P1"), QStringLiteral("odLayer=P2"));
        // An empty table would make the equality below pass with nothing copied.
        EXPECT_FALSE(original.isEmpty()) << table;
        EXPECT_EQ(righe(t, where, {kP, QStringLiteral("P2")}), original) << table;
    }
    // The copied units are on networks of the copy.
    EXPECT_EQ(
        conta(QStringLiteral("UInterne u"),
              QStringLiteral("u.codLayer = 'P2' AND EXISTS (SELECT 1 FROM RetiCB n WHERE n.codProgetto = "
                             "u.codProgetto AND n.codLayer = 'P2' AND n.IDGrafico = u.IDCanBus)"),
              {}),
        2);
    // The Layers row of the copy has the ID that nuovoId() reports.
    EXPECT_EQ(
        db->OpenRecordset(QStringLiteral("SELECT ID FROM Layers WHERE codLayer = 'P2'"))->Value(0).toInt(),
        p2);

    // The fixture writes the layer's id into each file, so equal contents show that the files were
    // copied as they are, not written anew.
    for (const QString& suffix : suffissi())
        for (const char* ext : {".dbf", ".ndx"}) {
            const QString e = QString::fromLatin1(ext);
            EXPECT_EQ(leggi(file(p2, suffix, e)), leggi(file(p1, suffix, e))) << suffix.toStdString() << ext;
            EXPECT_FALSE(leggi(file(p1, suffix, e)).isEmpty());
        }
}

TEST_F(LayerCopyTest, AMissingFileIsLeftOutAndTheRestCopied)
{
    progetto(kP);
    const int p1 = layer(kP, QStringLiteral("P1"), {QStringLiteral("_CBas")});
    // The set of P1 lacks the two _CBas files, so both sets hold 20 of the 22 files, and the copy
    // still succeeds.
    ASSERT_EQ(copia(QStringLiteral("P1"), QStringLiteral("P2")), CopiaLayer::Esito::Copiato);
    EXPECT_EQ(fileDi(copier->nuovoId()).size(), fileDi(p1).size());
    EXPECT_FALSE(QFile::exists(file(copier->nuovoId(), QStringLiteral("_CBas"), QStringLiteral(".dbf"))));
}

TEST_F(LayerCopyTest, RefusedCodesCopyNothing)
{
    progetto(kP);
    layer(kP, QStringLiteral("P1"));
    layer(kP, QStringLiteral("P3"));
    const struct {
        const char* code;
        CopiaLayer::Esito esito;
    } cases[] = {
        {"", CopiaLayer::Esito::CodiceVuoto},       {"   ", CopiaLayer::Esito::CodiceVuoto},
        {"P3", CopiaLayer::Esito::CodiceEsistente}, {"p3", CopiaLayer::Esito::CodiceEsistente},
        {"P1", CopiaLayer::Esito::StessoCodice},
    };
    for (const auto& c : cases) {
        // "p3" counts as the existing P3. After every case the store still has 2 layers and 4
        // units (2 for each layer).
        EXPECT_EQ(copia(QStringLiteral("P1"), QString::fromLatin1(c.code)), c.esito) << c.code;
        EXPECT_EQ(conta(QStringLiteral("Layers"), QStringLiteral("1"), {}), 2) << c.code;
        EXPECT_EQ(conta(QStringLiteral("UInterne"), QStringLiteral("1"), {}), 4) << c.code;
    }
}

TEST_F(LayerCopyTest, AProjectWithAHundredLayersTakesNoMore)
{
    progetto(kP);
    layer(kP, QStringLiteral("P1"));
    // P1 plus X2..X100 make 100 layers, so even the new code P2 is refused as CodiceEsistente.
    for (int i = 2; i <= 100; ++i)
        db->Execute(QStringLiteral("INSERT INTO Layers (codProgetto, codLayer) VALUES (?, ?)"),
                    {kP, QStringLiteral("X%1").arg(i)});
    EXPECT_EQ(copia(QStringLiteral("P1"), QStringLiteral("P2")), CopiaLayer::Esito::CodiceEsistente);
}

TEST_F(LayerCopyTest, AFailureMidwayLeavesNoRowAndNoFileAndSaysWhy)
{
    progetto(kP);
    const int p1 = layer(kP, QStringLiteral("P1"));
    const int next = prossimoIdLayer();
    // A folder holding a file sits where the copy's _TLan.dbf would go, under the ID the copy is
    // about to take.
    blocca(next, QStringLiteral("_TLan"));

    EXPECT_EQ(copia(QStringLiteral("P1"), QStringLiteral("P2")), CopiaLayer::Esito::Errore);
    EXPECT_TRUE(copier->motivo().contains(QStringLiteral("_TLan"))) << copier->motivo().toStdString();
    // No table has a P2 row, the only entry under that ID is the blocking folder (fileDi lists
    // folders too), and the 22 files of P1 are untouched.
    for (const char* table : CopiaArchivio::tabelleLayer())
        EXPECT_EQ(conta(QString::fromLatin1(table), QStringLiteral("codLayer = 'P2'"), {}), 0) << table;
    EXPECT_EQ(fileDi(next),
              QStringList{QFileInfo(file(next, QStringLiteral("_TLan"), QStringLiteral(".dbf"))).fileName()});
    EXPECT_EQ(fileDi(p1).size(), 2 * suffissi().size());

    // Once the way is clear the same copy goes through.
    QDir(file(next, QStringLiteral("_TLan"), QStringLiteral(".dbf"))).removeRecursively();
    // With the folder gone the same copy succeeds, so the failed one left nothing in its way.
    EXPECT_EQ(copia(QStringLiteral("P1"), QStringLiteral("P2")), CopiaLayer::Esito::Copiato);
}

TEST_F(LayerCopyTest, StaleFilesUnderTheNewIdDoNotJoinTheCopy)
{
    progetto(kP);
    layer(kP, QStringLiteral("P1"), {QStringLiteral("_Loc")});
    const int next = prossimoIdLayer();
    // P1 has no _Loc files, so a _Loc.dbf found under the new ID is not part of P1's set.
    scrivi(file(next, QStringLiteral("_Loc"), QStringLiteral(".dbf")), QStringLiteral("left over"));
    ASSERT_EQ(copia(QStringLiteral("P1"), QStringLiteral("P2")), CopiaLayer::Esito::Copiato);
    EXPECT_FALSE(QFile::exists(file(next, QStringLiteral("_Loc"), QStringLiteral(".dbf"))));
}

TEST_F(LayerCopyTest, CopiedFilesCarryTheNewLayersNameOnlyOnceConfirmed)
{
    progetto(kP);
    const int p1 = layer(kP, QStringLiteral("P1"));
    const int next = prossimoIdLayer();
    {
        // A copy cut short (the program killed before its rows were committed) leaves no file
        // that the layer getting this id next would take for its own.
        CopiaArchivio::CopiaFile copie(folder->File(QStringLiteral("Progetti")));
        // Before conferma no file of the set carries the new layer's name.
        copie.copiaInsieme(p1, next);
        for (const QString& suffix : suffissi())
            for (const char* ext : {".dbf", ".ndx"})
                EXPECT_FALSE(QFile::exists(file(next, suffix, QString::fromLatin1(ext))))
                    << suffix.toStdString() << ext;
        copie.conferma();
    }
    // After conferma all 22 files are there, with P1's contents.
    ASSERT_EQ(fileDi(next).size(), 2 * suffissi().size());
    EXPECT_EQ(leggi(file(next, QStringLiteral("_Loc"), QStringLiteral(".dbf"))),
              leggi(file(p1, QStringLiteral("_Loc"), QStringLiteral(".dbf"))));
    {
        CopiaArchivio::CopiaFile copie(folder->File(QStringLiteral("Progetti")));
        // Destroyed without conferma, so every file it made is removed, whatever its name.
        copie.copiaInsieme(p1, next + 1);
    } // not confirmed: nothing stays, under any name
    EXPECT_EQ(QDir(folder->File(QStringLiteral("Progetti")))
                  .entryList({QStringLiteral("L%1*").arg(next + 1, 7, 10, QLatin1Char('0'))}, QDir::Files),
              QStringList());
}

// A copy killed once its rows are committed, before its files have their names, or right after
// it returned: the next start finds the copy whole, rows and files, and nothing left beside.
TEST_F(LayerCopyTest, ACopyKilledAfterItsCommitIsWholeAtTheNextStart)
{
    progetto(kP);
    const int p1 = layer(kP, QStringLiteral("P1"));
    const QStringList rowsOfP1 = righe(QStringLiteral("UInterne"), QStringLiteral("codLayer = 'P1'"), {});
    // Two runs: one killed at the step "commesso", and one (nullptr) whose observer never fires,
    // so the child dies by the explicit raise right after copia returns. Each run copies under its
    // own code, K1 or K2, and its own ID.
    for (const char* step : {"commesso", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(step ? step : "after the copy");
        const QString code = QStringLiteral("K%1").arg(step ? 1 : 2);
        const int next = prossimoIdLayer();
        // The child runs the copy and must die by SIGKILL; _exit(99) is reached only if raise
        // returned, which the parent's check of the signal then reports.
        const pid_t child = testmain::ForkTiedToThisThread();
        ASSERT_GE(child, 0);
        if (child == 0) {
            passoFatale = step;
            CopieInterrotte::osservaPassi(uccidiAlPassoFatale);
            CopiaLayer(*db, folder->Path()).copia(kP, QStringLiteral("P1"), code);
            ::raise(SIGKILL);
            _exit(99);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ended otherwise";
        // The committed row under the predicted ID is what the next start must complete.
        ASSERT_EQ(conta(QStringLiteral("Layers"), QStringLiteral("ID = ? AND codLayer = ?"), {next, code}), 1)
            << "the rows were committed";

        // The next start.
        EXPECT_EQ(RiprendiCopieInterrotte(folder->File(QStringLiteral("Progetti")), *db), QStringList());
        // After the restart the copy's units equal P1's once the code is replaced.
        QStringList rows = righe(QStringLiteral("UInterne"), QStringLiteral("codLayer = ?"), {code});
        rows.replaceInStrings(QStringLiteral("odLayer=") + code, QStringLiteral("odLayer=P1"));
        EXPECT_EQ(rows, rowsOfP1);
        // Exactly 22 files: the whole set under its final names, and nothing else left beside it.
        EXPECT_EQ(fileDi(next).size(), 2 * suffissi().size()) << fileDi(next).join(' ').toStdString();
        for (const QString& suffix : suffissi())
            for (const char* ext : {".dbf", ".ndx"}) {
                const QString e = QString::fromLatin1(ext);
                EXPECT_EQ(leggi(file(next, suffix, e)), leggi(file(p1, suffix, e)))
                    << suffix.toStdString() << ext;
            }
    }
}

} // namespace
