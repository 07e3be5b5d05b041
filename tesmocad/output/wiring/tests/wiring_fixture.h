// A fresh application folder with the services started, rows of networks and units written
// straight into its project database, and the wiring diagram drawn on an engine without a
// window. What the engine drew is read back from the records of the wiring layer as one line
// of text per entity, in the order drawn.
#pragma once

#include "core/AppPaths.h"
#include "core/modPrincipale.h"
#include "core/tests/fixture.h"
#include "dao/dao.h"
#include "drawing/clsGRAVIK.h"
#include "grvocx/grvocx.h"
#include "output/wiring/clsWiring.h"

#include <QTemporaryDir>

#include <cmath>
#include <string>
#include <vector>

struct UnitRow {
    QString id;
    QString canBus = QStringLiteral("-");
    QString tLan = QStringLiteral("-");
    int posCB = 0;
    int posTL = 0;
    int address = 0;
    int father = 0;
    int superMaster = -1;
    int serialCard = 0;
    int interface = -1;
    int sv = 0;
    int tipologia = 0;
    QString bit = QStringLiteral("000000");
    QString layer = QStringLiteral("L1");
};

struct NetworkRow {
    QString id;
    QString tipo = QStringLiteral("C-Bus");
    double length = 0;
    QString cable = QStringLiteral("-");
    QString layer = QStringLiteral("L1");
};

class WiringTest : public ProgramTest
{
  protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        StartServices();
        db = dao::OpenDatabase(AppPath(percorsoApp, QStringLiteral("Progetti/Progetti.mdb")));
    }
    void TearDown() override
    {
        db.reset();
        ProgramTest::TearDown();
    }

    void layer(const QString& code, const QString& project = QStringLiteral("P1"))
    {
        db->Execute(
            QStringLiteral("INSERT INTO Layers (codProgetto, codLayer, Descrizione) VALUES (?, ?, ?)"),
            {project, code, code});
    }
    void network(const char* table, const NetworkRow& n, const QString& project = QStringLiteral("P1"))
    {
        db->Execute(
            QStringLiteral("INSERT INTO %1 (codProgetto, codLayer, IDGrafico, Name, Full_CB, Full_TL, "
                           "NTerminali, Tipo, LungRete, KindOfCable) VALUES (?, ?, ?, 'Rete', 0, 0, 1, ?, "
                           "?, ?)")
                .arg(QLatin1String(table)),
            {project, n.layer, n.id, n.tipo, n.length, n.cable});
    }
    void cBus(const NetworkRow& n, const QString& project = QStringLiteral("P1"))
    {
        network("RetiCB", n, project);
    }
    void tLan(const NetworkRow& n, const QString& project = QStringLiteral("P1"))
    {
        NetworkRow t = n;
        t.tipo = QStringLiteral("t-LAN");
        network("RetiTL", t, project);
    }
    void unit(const UnitRow& u, const QString& project = QStringLiteral("P1"))
    {
        db->Execute(
            QStringLiteral("INSERT INTO UInterne (codProgetto, codLayer, IDComponente, Bit, CodProdotto, "
                           "Tipologia, IDCanBus, IDT_Lan, CTB, RE, SV, MyAddress, MyFatherAddress, "
                           "SuperMaster, Interface, posTL, posCB, SerialCard) "
                           "VALUES (?, ?, ?, ?, 'FC1', ?, ?, ?, 0, 0, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {project, u.layer, u.id, u.bit, u.tipologia, u.canBus, u.tLan, u.sv, u.address, u.father,
             u.superMaster, u.interface, u.posTL, u.posCB, u.serialCard});
    }

    // Draws the diagram of the project (every layer when layerCode is empty) on a fresh engine.
    clsWiring& draw(const QString& project = QStringLiteral("P1"), const QString& layerCode = {})
    {
        engine = std::make_unique<grvocx::Grvocx>();
        cad = std::make_unique<clsGRAVIK>();
        cad->schema = engine.get();
        cad->ApriFoglioWiring(sheet.path() + QLatin1Char('/'), 240, 240, 240);
        wiring = std::make_unique<clsWiring>();
        wiring->CAD = cad.get();
        wiring->path = percorsoApp;
        wiring->OpenDb();
        wiring->codProgetto = project;
        wiring->NomeLayer = layerCode;
        wiring->CreateWiring();
        return *wiring;
    }

    static std::string num(double v)
    {
        double r = std::round(v * 1000) / 1000;
        if (r == 0)
            r = 0; // no "-0"
        return QString::number(r, 'g', 10).toStdString();
    }

    // The entities of the wiring layer: "INSERT <block> x y scale", "ATTRIB <text>",
    // "TEXT x y <text>", "LINE x1 y1 x2 y2".
    std::vector<std::string> drawn() const
    {
        std::vector<std::string> out;
        for (const grvocx::Record& r : engine->layer(clsGRAVIK::oLayerWiring)->records()) {
            if (r.section != "E" || r.deleted)
                continue;
            if (r.is(grvocx::kind::Insert))
                out.push_back("INSERT " + r.block + " " + num(r.vx1) + " " + num(r.vy1) + " " + num(r.vx2));
            else if (r.is(grvocx::kind::Attrib))
                out.push_back("ATTRIB " + r.text);
            else if (r.is(grvocx::kind::Text))
                out.push_back("TEXT " + num(r.vx1) + " " + num(r.vy1) + " " + r.text);
            else if (r.is(grvocx::kind::Line))
                out.push_back("LINE " + num(r.vx1) + " " + num(r.vy1) + " " + num(r.vx2) + " " + num(r.vy2));
        }
        return out;
    }
    // Only the entities whose text starts with `prefix`.
    std::vector<std::string> drawn(const std::string& prefix) const
    {
        std::vector<std::string> out;
        for (const std::string& e : drawn())
            if (e.rfind(prefix, 0) == 0)
                out.push_back(e);
        return out;
    }

    std::shared_ptr<dao::Database> db;
    QTemporaryDir sheet;
    std::unique_ptr<grvocx::Grvocx> engine;
    std::unique_ptr<clsGRAVIK> cad;
    std::unique_ptr<clsWiring> wiring;
};
