// A layer copied while it holds a save the program was killed in, after the save's rows were
// committed and before its drawing took their place: the copy takes the drawing of the rows it
// copies, and the layer copied keeps the drawing of its own rows.
#include "core/layers/CopiaLayer.h"
#include "core/tests/unfinished_save.h"

#include <gtest/gtest.h>

namespace
{

class LayerCopyOfAnUnfinishedSaveTest : public UnfinishedSaveTest
{
  protected:
    // Layer `codice` of project P1 as the plan window opens it, its sheet open on a fresh engine.
    clsLayer* apri(const QString& codice)
    {
        ReloadOnAFreshEngine();
        for (int k = 1; k <= edificio->nLayer; ++k) {
            edificio->setLayerIdx(k);
            if (edificio->curLayer->NomeLayer == codice)
                return &OpenCurrentLayer();
        }
        ADD_FAILURE() << "no layer " << codice.toStdString();
        return nullptr;
    }
};

TEST_F(LayerCopyOfAnUnfinishedSaveTest, TheCopyHasTheDrawingOfTheRowsItCopies)
{
    ASSERT_NO_FATAL_FAILURE(SaveKilledAfterItsRows(openNewLayer(QStringLiteral("A"))));

    ASSERT_EQ(CopiaLayer(db(), folder->Path())
                  .copia(QStringLiteral("P1"), QStringLiteral("A"), QStringLiteral("B")),
              CopiaLayer::Esito::Copiato);

    for (const char* codice : {"B", "A"}) {
        SCOPED_TRACE(codice);
        const clsLayer* aperto = apri(QString::fromLatin1(codice));
        ASSERT_NE(aperto, nullptr);
        ASSERT_NO_FATAL_FAILURE(ExpectBothSavesDrawn(*aperto));
    }
}

} // namespace
