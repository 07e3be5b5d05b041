// What the unit dialogs' OK puts into the buffer, without the windows.
#include "plan/dialogs/BufferUnita.h"

#include "plan/clsBuffer.h"

#include <gtest/gtest.h>

TEST(BufferUnitaTest, ItemNumberIsRoundedHalfToEvenWithinSixteenBits)
{
    const std::pair<float, int16_t> cases[] = {{2.5f, 2},     {3.5f, 4},       {-2.5f, -2}, {7.4f, 7},
                                               {1e6f, 32767}, {-1e6f, -32768}, {0, 0}};
    for (auto [typed, stored] : cases) {
        clsBuffer buffer;
        DatiUnitaInterna dati;
        dati.ordine = typed;
        confermaUnitaInterna(buffer, dati, PannelloDip{});
        EXPECT_EQ(buffer.Ordine, stored) << typed;
    }
}

TEST(BufferUnitaTest, EachDialogWritesOnlyItsOwnKindOfUnit)
{
    clsBuffer buffer;
    buffer.SuperMaster = 1; // a super master being edited in the indoor-unit dialog
    buffer.CodComponente = QStringLiteral("SM1");
    buffer.C1 = QStringLiteral("note");
    buffer.Prezzo = 300;
    buffer.SerialCard = 2;
    confermaUnitaInterna(buffer, DatiUnitaInterna{}, PannelloDip{});
    EXPECT_EQ(buffer.SuperMaster, -1);
    EXPECT_EQ(buffer.CodComponente, QString());
    EXPECT_EQ(buffer.C1, QString());
    EXPECT_EQ(buffer.Prezzo, 0);
    EXPECT_EQ(buffer.SerialCard, 2); // the unit's card is not the dialog's to take away

    buffer.Modello = QStringLiteral("FCW-20");
    buffer.Bit = QStringLiteral("101000");
    buffer.NumeroSonde = 1; // the probe of the indoor unit edited last
    DatiSuperMaster dati;
    dati.tipo = 3;
    dati.codice = QStringLiteral(" sm4 ");
    dati.note = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")};
    dati.prezzo = 210;
    EXPECT_EQ(confermaSuperMaster(buffer, dati, QString(), nullptr), EsitoSuperMaster::Confermato);
    EXPECT_EQ(buffer.SuperMaster, 3);
    EXPECT_EQ(buffer.TipoTerminale, 5);
    EXPECT_EQ(buffer.CodComponente, QStringLiteral("SM4"));
    EXPECT_EQ(buffer.SerialCard, 0);
    EXPECT_EQ(buffer.NumeroSonde, 0); // a super master has no probe to bill
    EXPECT_EQ(buffer.C4, QStringLiteral("d"));
    EXPECT_EQ(buffer.Modello, QStringLiteral("FCW-20")); // indoor-unit fields are left alone
    EXPECT_EQ(buffer.Bit, QStringLiteral("101000"));

    dati.tipo = -1;
    buffer.SuperMaster = -1;
    EXPECT_EQ(confermaSuperMaster(buffer, dati, QString(), nullptr), EsitoSuperMaster::TipoMancante);
    EXPECT_EQ(buffer.SuperMaster, -1);
}
