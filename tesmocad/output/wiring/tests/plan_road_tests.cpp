// The wiring window opened from the plan window: Wiring checks the layer's networks, saves the
// layer and shows the diagram of that layer, with the DIP switches the check set.
#include "output/wiring/clsWiring.h"
#include "output/wiring/frmWiring.h"
#include "plan/window/tests/plan_fixture.h"

#include <QAction>

#include <gtest/gtest.h>

namespace
{

using WiringFromThePlanTest = PlanWindowTest;

TEST_F(WiringFromThePlanTest, ShowsTheLayerAsCheckedAndSaved)
{
    // A t-LAN of two plain units whose last switch is on: the check turns it off. A network of
    // another layer stays out of the diagram.
    auto& db = edificio->dbProgetti();
    for (const char* id : {"501", "502"})
        db.Execute(
            QStringLiteral("INSERT INTO UInterne (codProgetto, codLayer, IDComponente, IDLocale, Bit, "
                           "Tipologia, IDCanBus, IDT_Lan, SuperMaster, Interface, posTL, posCB, X, Y, "
                           "MyAddress, MyFatherAddress, SerialCard) "
                           "VALUES ('P1', 'L1', ?, '-', '000001', 1, '-', '501', -1, -1, ?, 0, ?, 0, -1, -1, "
                           "0)"),
            {QLatin1String(id), QLatin1String(id) == QLatin1String("501") ? 1 : 2,
             QLatin1String(id) == QLatin1String("501") ? 0 : 5});
    db.Execute(QStringLiteral(
        "INSERT INTO RetiTL (codProgetto, codLayer, IDGrafico, Name, NTerminali, Tipo, LungRete, "
        "KindOfCable) VALUES ('P1', 'L1', '501', 'Rete', 2, 't-LAN', 5, '-')"));
    db.Execute(QStringLiteral(
        "INSERT INTO RetiCB (codProgetto, codLayer, IDGrafico, Name, NTerminali, Tipo, LungRete, "
        "KindOfCable) VALUES ('P1', 'L0', '900', 'Rete', 1, 'C-Bus', 0, '-')"));

    QStringList networks;
    QStringList switches;
    modals.On(QStringLiteral("frmWiring"), [&](forms::Form& form) {
        auto* wiring = dynamic_cast<frmWiring*>(&form);
        ASSERT_NE(wiring, nullptr);
        for (int n = 1; n <= wiring->wiring()->nr(); ++n)
            networks << wiring->wiring()->rete(n).NomeLayer + ':' + wiring->wiring()->rete(n).IDGrafico;
        for (const grvocx::Record& r : wiring->motore().layer(clsGRAVIK::oLayerWiring)->records())
            if (r.section == "E" && r.is(grvocx::kind::Attrib))
                switches << QString::fromStdString(r.text.str());
    });
    openLayer([](frmPianta& plan) { plan(QStringLiteral("parFiles"), 6).action()->trigger(); });

    EXPECT_TRUE(modals.Ran().contains(QStringLiteral("frmWiring")));
    EXPECT_EQ(networks, QStringList{QStringLiteral("L1:501")});
    EXPECT_EQ(switches, (QStringList{QStringLiteral("000000"), QStringLiteral("000000")}));
}

} // namespace
