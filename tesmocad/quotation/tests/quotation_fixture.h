// A fresh application folder with the program's services started, and the databases of the
// quotation engines at hand for filling fixtures and reading results.
#pragma once

#include "core/modPrincipale.h"
#include "core/tests/fixture.h"
#include "dao/dao.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <ostream>

// Readable texts in the messages of failing expectations.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

// The offer the cases fill: outdoor unit UE1 of layer L1 of project P1.
inline const QString kOfferta = "P1-L1-UE1";

class QuotationTest : public ProgramTest
{
  protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        StartServices();
        report = dao::OpenDatabase(folder->File("Archivi/Report.mdb"));
        offerte = dao::OpenDatabase(folder->File("Archivi/Offerte.mdb"));
        catalogo = dao::OpenDatabase(folder->File("Archivi/Refrigeratori.mdb"));
        listino = dao::OpenDatabase(folder->File("Archivi/Listino.mdb"));
        anagrafe = dao::OpenDatabase(folder->File("Archivi/Anagrafe.mdb"));
        // The fixtures set the prices they need; a code left out is missing from the list.
        listino->Execute("DELETE FROM Listino WHERE CodiceProdotto LIKE 'NOTA-%'");
    }
    void TearDown() override
    {
        report.reset();
        offerte.reset();
        catalogo.reset();
        listino.reset();
        anagrafe.reset();
        ProgramTest::TearDown();
    }

    // The values of one column of a query, as texts ("<null>" for Null).
    static QStringList colonna(dao::Database& db, const QString& sql, const QVariantList& params = {})
    {
        QStringList out;
        auto rs = db.OpenRecordset(sql, params);
        for (; !rs->EOF_(); rs->MoveNext())
            out << (rs->Value(0).isNull() ? QStringLiteral("<null>") : rs->Value(0).toString());
        return out;
    }
    static int conta(dao::Database& db, const QString& sql, const QVariantList& params = {})
    {
        auto rs = db.OpenRecordset(sql, params);
        return rs->Value(0).toInt();
    }
    void prezzo(const QString& codice, double valore)
    {
        listino->Execute("INSERT OR REPLACE INTO Listino (CodiceProdotto, Prezzo) VALUES (?, ?)",
                         {codice, valore});
    }
    void scheda(const QString& codice, const QStringList& linee)
    {
        report->Execute("INSERT OR REPLACE INTO Schede (Lingua, CodScheda, Contenuto) VALUES (0, ?, ?)",
                        {codice, linee.join("\r\n")});
    }
    void posizione(const QString& offerta, const QString& pos, const QString& modello,
                   const QString& codDescr, const QString& codScheda, int tipoUnita, int quant,
                   double listinoMak)
    {
        offerte->Execute(
            "INSERT INTO Posizioni (Offerta, Posizione, COD, codDescr, codScheda, TipoUnita, Quant, "
            "ListinoMaK) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            {offerta, pos, modello, codDescr, codScheda, tipoUnita, quant, listinoMak});
    }
    void accessorio(const QString& offerta, const QString& pos, const QString& codice, int quant,
                    double prezzoAcc)
    {
        offerte->Execute("INSERT INTO PosizioniAcc (offerta, Posizione, CodMak, codDescr, Quant, Listino) "
                         "VALUES (?, ?, ?, ?, ?, ?)",
                         {offerta, pos, codice, codice, quant, prezzoAcc});
    }

    std::shared_ptr<dao::Database> report, offerte, catalogo, listino, anagrafe;
};
