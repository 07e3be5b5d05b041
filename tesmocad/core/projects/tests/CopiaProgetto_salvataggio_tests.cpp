// A project copied while one of its layers holds a save the program was killed in, after the
// save's rows were committed and before its drawing took their place: the copy takes the drawing
// of the rows it copies, as the layer itself has it when it is opened.
#include "core/projects/CopiaProgetto.h"
#include "core/tests/unfinished_save.h"

#include <gtest/gtest.h>

namespace
{

class CopyOfAnUnfinishedSaveTest : public UnfinishedSaveTest
{
  protected:
    // Project `codice`'s one layer as the plan window opens it, its sheet open on a fresh engine.
    clsLayer& apri(const QString& codice)
    {
        ReloadOnAFreshEngine(codice);
        EXPECT_EQ(edificio->nLayer, 1);
        edificio->setLayerIdx(1);
        return OpenCurrentLayer();
    }
};

TEST_F(CopyOfAnUnfinishedSaveTest, TheCopyHasTheDrawingOfTheRowsItCopies)
{
    if (db().OpenRecordset(QStringLiteral("SELECT 1 FROM Progetti WHERE codProgetto = 'P1'"))->EOF_())
        db().Execute(
            QStringLiteral("INSERT INTO Progetti (codProgetto, Denominazione) VALUES ('P1', 'Offices')"));
    ASSERT_NO_FATAL_FAILURE(SaveKilledAfterItsRows(openNewLayer(QStringLiteral("A"))));

    ASSERT_EQ(CopiaProgetto(db(), folder->Path()).copia(QStringLiteral("P1"), QStringLiteral("P2")),
              CopiaProgetto::Esito::Copiato);

    for (const char* codice : {"P2", "P1"}) {
        SCOPED_TRACE(codice);
        ASSERT_NO_FATAL_FAILURE(ExpectBothSavesDrawn(apri(QString::fromLatin1(codice))));
    }
}

} // namespace
