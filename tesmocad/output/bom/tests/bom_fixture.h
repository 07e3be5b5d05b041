// A fresh application folder with the services started, and hands to put a small layer into
// the project database (units and networks as the layer saves them), to run the bill of
// materials and to read the report work tables back.
#pragma once

#include "core/tests/fixture.h"

#include "core/clsTraduzioni.h"
#include "core/modPrincipale.h"
#include "dao/dao.h"
#include "output/bom/clsPrint_Tesmo.h"

#include <vector>

namespace bom_test
{

// One indoor unit as addUnit stores it in UInterne. The cases in the tests show what the defaults
// mean. A superMaster of -1 gives an ordinary unit, billed with the controller. A card, interface
// or valve board left at its default adds no row. A super master with price 0 and an empty c1
// takes the price list's price and description.
struct Unit {
    int superMaster = -1;
    int serialCard = 0;
    int interface = -1;
    int sv = 0;
    int probes = 0;
    float price = 0;
    QString c1;
};

// One row of RetiCB or RetiTL. The length is stored exactly as given, whatever the drawing unit of
// the layer.
struct Network {
    const char* table; // "RetiCB" or "RetiTL"
    QString cable;
    float length; // metres
    int terminals;
};

// One row of List as read back. The defaulted == compares every field, so a test's expected vector
// must also follow list()'s ID order.
struct ListRow {
    QString code;
    double price;
    QString description;
    qint64 quantity;
    bool operator==(const ListRow&) const = default;
};

// Lets a failing EXPECT_EQ print the rows as readable text rather than as raw bytes.
inline void PrintTo(const ListRow& r, std::ostream* os)
{
    *os << "{" << r.code.toStdString() << ", " << r.price << ", " << r.description.toStdString() << ", "
        << r.quantity << "}";
}

class BomTest : public ProgramTest
{
  protected:
    // The base SetUp creates the fresh application folder first, so the services started next work
    // on that folder.
    void SetUp() override
    {
        ProgramTest::SetUp();
        StartServices();
    }

    // Each call opens its own connection to a file below the test folder. Callers keep it only for
    // the statements they run.
    std::shared_ptr<dao::Database> database(const char* relative)
    {
        return dao::OpenDatabase(folder->File(QLatin1String(relative)));
    }

    // A project with one layer drawn in `unit` (0 mm, 1 cm, 2 m).
    void addLayer(const QString& project, const QString& layer, int unit = 0)
    {
        // OR IGNORE lets a test add several layers to one project, such as C1, C2… of P1: a clash
        // on the project row is skipped instead of failing the insert.
        auto db = database("Progetti/Progetti.mdb");
        db->Execute(QStringLiteral(
                        "INSERT OR IGNORE INTO Progetti (codProgetto, Denominazione, Cliente, Progettista) "
                        "VALUES (?, ?, ?, ?)"),
                    {project, QStringLiteral("Uffici Via Roma"), QStringLiteral("Cliente Esempio Srl"),
                     QStringLiteral("Ing. Bianchi")});
        db->Execute(QStringLiteral("INSERT INTO Layers (codProgetto, codLayer, Descrizione, UMSelected) "
                                   "VALUES (?, ?, ?, ?)"),
                    {project, layer, QStringLiteral("Piano terra"), unit});
    }

    // Each unit gets a fresh id U1, U2… from units_. The counter is not reset when a test deletes
    // UInterne, so ids stay distinct across its cases.
    void addUnit(const Unit& u, const QString& project = QStringLiteral("P1"),
                 const QString& layer = QStringLiteral("L1"))
    {
        auto db = database("Progetti/Progetti.mdb");
        db->Execute(QStringLiteral(
                        "INSERT INTO UInterne (codProgetto, codLayer, IDComponente, SuperMaster, SerialCard, "
                        "Interface, SV, NumeroSonde, Prezzo, C1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {project, layer, QStringLiteral("U%1").arg(++units_), u.superMaster, u.serialCard,
                     u.interface, u.sv, u.probes, u.price, u.c1});
    }

    void addNetwork(const Network& n, const QString& project = QStringLiteral("P1"),
                    const QString& layer = QStringLiteral("L1"))
    {
        auto db = database("Progetti/Progetti.mdb");
        // The table name is put into the text because a placeholder cannot name a table. The
        // values are still bound.
        db->Execute(
            QStringLiteral(
                "INSERT INTO %1 (codProgetto, codLayer, IDGrafico, LungRete, KindOfCable, NTerminali) "
                "VALUES (?, ?, ?, ?, ?, ?)")
                .arg(QLatin1String(n.table)),
            {project, layer, QStringLiteral("N%1").arg(++networks_), n.length, n.cable, n.terminals});
    }

    // Runs the bill as the application does: language from traduzioni, OpenDb before CreaStampa
    // and CloseDb after. An exception from CreaStampa reaches the calling test.
    void runBom(const QString& project = QStringLiteral("P1"), const QString& layer = QStringLiteral("L1"))
    {
        clsPrint_Tesmo bom;
        bom.Traduzioni = traduzioni.get();
        bom.path = percorsoApp;
        bom.codProgetto = project;
        bom.codLayer = layer;
        bom.OpenDb();
        bom.CreaStampa();
        bom.CloseDb();
    }

    // Rows come in ID order, that is the order in which the bill wrote them.
    std::vector<ListRow> list()
    {
        std::vector<ListRow> rows;
        auto rs =
            database("Archivi/Offerte.mdb")->OpenRecordset(QStringLiteral("SELECT * FROM List ORDER BY ID"));
        for (; !rs->EOF_(); rs->MoveNext())
            rows.push_back({rs->Value(QStringLiteral("CodProdotto")).toString(),
                            rs->Value(QStringLiteral("Prezzo")).toDouble(),
                            rs->Value(QStringLiteral("Descr")).toString(),
                            rs->Value(QStringLiteral("Qta")).toLongLong()});
        return rows;
    }

    std::vector<std::pair<QString, double>> cables()
    {
        std::vector<std::pair<QString, double>> rows;
        auto rs =
            database("Archivi/Offerte.mdb")->OpenRecordset(QStringLiteral("SELECT * FROM Cavi ORDER BY ID"));
        for (; !rs->EOF_(); rs->MoveNext())
            rows.emplace_back(rs->Value(QStringLiteral("CodProdotto")).toString(),
                              rs->Value(QStringLiteral("L")).toDouble());
        return rows;
    }

    // Only the first column is read, as text. For example, a Lingua value of 0 comes back as "0".
    QStringList column(const char* relative, const QString& sql)
    {
        QStringList values;
        auto rs = database(relative)->OpenRecordset(sql);
        for (; !rs->EOF_(); rs->MoveNext())
            values << rs->Value(0).toString();
        return values;
    }

  private:
    // Id counters for addUnit and addNetwork, living as long as one test.
    int units_ = 0;
    int networks_ = 0;
};

} // namespace bom_test
