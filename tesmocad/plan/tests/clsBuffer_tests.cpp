/*
 * Checks clsBuffer's two ways of emptying itself: creation names the buffer "Buffer Locale" and
 * gives the per-unit fields their empty values, while resetBuffer restores those same values but
 * keeps the fields set once per session. fillAll first puts a value in every field that neither
 * path gives, so any field a reset leaves alone still shows it afterwards.
 */
#include "plan/clsBuffer.h"

#include <gtest/gtest.h>

namespace
{

// Fills every field with a value that no reset or creation gives.
void fillAll(clsBuffer& b)
{
    b.Name = "x";
    b.Modello = b.DescFc = b.C1 = b.C2 = b.C3 = b.C4 = "x";
    b.Serie = b.Versione = b.CodProdotto = b.CodComponente = "x";
    b.Bit = b.IDGrafico = b.codLocale = b.Descrizione = b.NomeBloccoW = b.NomeBloccoP = b.Gruppo = "x";
    // 7, 7.5 and 70000 differ from every value that creation or a reset gives.
    b.TipoTerminale = b.NumeroSonde = b.SerialCard = b.Ordine = 7;
    b.RE = b.CTB = b.SV = b.SuperMaster = 7;
    b.W_NFanCoil = b.W_NZone = b.W_Interface = 7;
    b.Pf = b.Pt = b.Ps = b.Prezzo = b.L = b.h = 7.5f;
    b.ID_UI = 70000;
    b.W_Centralizzare = b.W_ACC = b.W_Fine = true;
}

// The empty values: "-" for names and codes, empty notes, "000000" switches, zero for numbers, -1
// for SuperMaster.
void expectUnitFieldsEmpty(const clsBuffer& b)
{
    EXPECT_EQ(b.Modello, "-");
    EXPECT_EQ(b.DescFc, "-");
    EXPECT_EQ(b.IDGrafico, "-");
    EXPECT_EQ(b.codLocale, "-");
    EXPECT_EQ(b.Descrizione, "-");
    EXPECT_EQ(b.NomeBloccoW, "-");
    EXPECT_EQ(b.Gruppo, "-");
    for (const QString* c : {&b.C1, &b.C2, &b.C3, &b.C4})
        EXPECT_EQ(*c, "");
    EXPECT_EQ(b.Bit, "000000");
    for (float v : {b.Pf, b.Pt, b.Ps, b.Prezzo, b.L, b.h})
        EXPECT_EQ(v, 0.0f);
    for (int16_t v : {b.NumeroSonde, b.SerialCard, b.Ordine, b.RE, b.CTB, b.SV})
        EXPECT_EQ(v, 0);
    EXPECT_EQ(b.ID_UI, 0);
    EXPECT_EQ(b.SuperMaster, -1); // an ordinary indoor unit, not a super master of type 0
}

TEST(clsBuffer, CreationNamesTheBufferAndEmptiesIt)
{
    clsBuffer b;
    EXPECT_EQ(b.Name, "Buffer Locale");
    expectUnitFieldsEmpty(b);
}

TEST(clsBuffer, ResetEmptiesUnitFieldsAndKeepsSessionFields)
{
    clsBuffer b;
    fillAll(b);
    b.resetBuffer();
    expectUnitFieldsEmpty(b);

    // What the dialogs and the wizard set once per session survives the reset.
    EXPECT_EQ(b.Name, "x");
    // The terminal type is kept across resets, which is why the dialog tests set it explicitly.
    EXPECT_EQ(b.TipoTerminale, 7);
    for (const QString* s : {&b.Serie, &b.Versione, &b.CodProdotto, &b.CodComponente, &b.NomeBloccoP})
        EXPECT_EQ(*s, "x");
    EXPECT_EQ(b.W_NFanCoil, 7);
    EXPECT_EQ(b.W_NZone, 7);
    EXPECT_EQ(b.W_Interface, 7);
    EXPECT_TRUE(b.W_Centralizzare);
    EXPECT_TRUE(b.W_ACC);
    EXPECT_TRUE(b.W_Fine);
}

} // namespace
