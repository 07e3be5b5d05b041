// Filling every stored member of a unit or network with distinct values, and comparing every
// stored member, written out member by member so that a column the storage forgets shows.
#pragma once

#include "plan/clsIndoorUnit.h"
#include "plan/clsReti.h"

#include <gtest/gtest.h>

// Every stored member of a unit, different per unit and per member.
inline void fillUnit(clsIndoorUnit& u, int n)
{
    // Strings carry n and numbers are offset by n, so two units filled with different n differ in
    // every member but the fixed ones.
    const QString s = QString::number(n);
    u.Modello = "M" + s;
    u.Pf = 1.1f + n;
    u.Pt = 2.2f + n;
    u.Ps = 3.3f + n;
    u.DescFc = "Desc " + s;
    u.C1 = "c1 " + s;
    u.C2 = "c2 " + s;
    u.C3 = "c3 " + s;
    u.C4 = "c4 " + s;
    u.Prezzo = 1234.5678f + n;
    u.CodProdotto = "P" + s;
    u.posTL = static_cast<int16_t>(n + 1);
    u.posCB = static_cast<int16_t>(n + 2);
    u.NumeroSonde = static_cast<int16_t>(n + 3);
    u.NomeBloccoW = "W" + s;
    u.NomeBloccoP = "BP" + s;
    // Six characters, the last 0 or 1 by parity of n.
    u.Bit = "10100" + QString::number(n % 2);
    u.codUE = "UE" + s;
    u.IDCanBus = "CB" + s;
    u.IDT_Lan = "TL" + s;
    u.MyAddress = static_cast<int16_t>(20 + n);
    u.MyFatherAddress = static_cast<int16_t>(21 + n);
    u.nSlave = static_cast<int16_t>(n + 4);
    u.Gruppo = "G" + s;
    u.Ordine = static_cast<int16_t>(n + 5);
    // Terminal type cycles 0 to 5, interface 0 to 3 and super master -1 to 1, so every value stays
    // small.
    u.TipoTerminale = static_cast<int16_t>(n % 6);
    u.Interface = static_cast<int16_t>(n % 4);
    // Serial card, valves, `RE` and `CTB` are the same for every n, so they cannot tell two units
    // apart.
    u.SerialCard = 2;
    u.SuperMaster = static_cast<int16_t>(n % 3 - 1);
    u.SV = 2;
    u.RE = 1;
    u.CTB = 1;
    u.X = 123.456789f + n; // needs all nine digits of a float to come back
    // Negative for n > 0 and 0 for n = 0, a small value that a short decimal form would not keep
    // exact.
    u.Y = -0.000123457f * n;
    u.IDLocale = "R" + s;
}

// Floats are compared exactly, so a stored value must come back bit for bit; `IDGrafico` is
// compared although `fillUnit` leaves it to the caller.
inline void expectSameUnit(const clsIndoorUnit& a, const clsIndoorUnit& b)
{
    EXPECT_EQ(a.IDGrafico, b.IDGrafico);
    EXPECT_EQ(a.Modello, b.Modello);
    EXPECT_EQ(a.Pf, b.Pf);
    EXPECT_EQ(a.Pt, b.Pt);
    EXPECT_EQ(a.Ps, b.Ps);
    EXPECT_EQ(a.DescFc, b.DescFc);
    EXPECT_EQ(a.C1, b.C1);
    EXPECT_EQ(a.C2, b.C2);
    EXPECT_EQ(a.C3, b.C3);
    EXPECT_EQ(a.C4, b.C4);
    EXPECT_EQ(a.Prezzo, b.Prezzo);
    EXPECT_EQ(a.CodProdotto, b.CodProdotto);
    EXPECT_EQ(a.posTL, b.posTL);
    EXPECT_EQ(a.posCB, b.posCB);
    EXPECT_EQ(a.NumeroSonde, b.NumeroSonde);
    EXPECT_EQ(a.NomeBloccoW, b.NomeBloccoW);
    EXPECT_EQ(a.NomeBloccoP, b.NomeBloccoP);
    EXPECT_EQ(a.Bit, b.Bit);
    EXPECT_EQ(a.codUE, b.codUE);
    EXPECT_EQ(a.IDCanBus, b.IDCanBus);
    EXPECT_EQ(a.IDT_Lan, b.IDT_Lan);
    EXPECT_EQ(a.MyAddress, b.MyAddress);
    EXPECT_EQ(a.MyFatherAddress, b.MyFatherAddress);
    EXPECT_EQ(a.nSlave, b.nSlave);
    EXPECT_EQ(a.Gruppo, b.Gruppo);
    EXPECT_EQ(a.Ordine, b.Ordine);
    EXPECT_EQ(a.TipoTerminale, b.TipoTerminale);
    EXPECT_EQ(a.Interface, b.Interface);
    EXPECT_EQ(a.SerialCard, b.SerialCard);
    EXPECT_EQ(a.SuperMaster, b.SuperMaster);
    EXPECT_EQ(a.SV, b.SV);
    EXPECT_EQ(a.RE, b.RE);
    EXPECT_EQ(a.CTB, b.CTB);
    EXPECT_EQ(a.X, b.X);
    EXPECT_EQ(a.Y, b.Y);
    EXPECT_EQ(a.IDLocale, b.IDLocale);
}

inline void fillNetwork(clsReti& r, int n)
{
    const QString s = QString::number(n);
    r.Name = "Rete " + s;
    // Odd n gives RS485 and even n C-Bus; `Full_CB` follows the same parity and `Full_TL` is true
    // when n is a multiple of 3.
    r.Tipo = n % 2 ? "RS485" : "C-Bus";
    r.Protocollo = "proto " + s;
    r.Full_CB = n % 2 == 1;
    r.Full_TL = n % 3 == 0;
    r.NTerminali = static_cast<int16_t>(n + 7);
    r.LungRete = 98.7654321f + n;
    r.KindOfCable = "K" + s;
    r.nMaster = static_cast<int16_t>(n + 1);
    r.nSuperMaster = static_cast<int16_t>(n + 2);
}

// Like `expectSameUnit`: `IDGrafico` comes from the caller, and length is compared as an exact
// float.
inline void expectSameNetwork(const clsReti& a, const clsReti& b)
{
    EXPECT_EQ(a.IDGrafico, b.IDGrafico);
    EXPECT_EQ(a.Name, b.Name);
    EXPECT_EQ(a.Tipo, b.Tipo);
    EXPECT_EQ(a.Protocollo, b.Protocollo);
    EXPECT_EQ(a.Full_CB, b.Full_CB);
    EXPECT_EQ(a.Full_TL, b.Full_TL);
    EXPECT_EQ(a.NTerminali, b.NTerminali);
    EXPECT_EQ(a.LungRete, b.LungRete);
    EXPECT_EQ(a.KindOfCable, b.KindOfCable);
    EXPECT_EQ(a.nMaster, b.nMaster);
    EXPECT_EQ(a.nSuperMaster, b.nSuperMaster);
}
