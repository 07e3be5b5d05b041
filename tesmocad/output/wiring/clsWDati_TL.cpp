/*
 * Builds a t-LAN sub-node from its unit row, keeping its t-LAN place, and draws it at one point.
 */
#include "output/wiring/clsWDati_TL.h"

#include "output/wiring/WiringRows.h"

clsWDati_TL::clsWDati_TL(const WiringUnitRow& row, clsGRAVIK* cad) : WiringUnit(row, cad), pos(row.posTL) {}

void clsWDati_TL::InsTl(double& x, double& y, int)
{
    PutSwitch(insertBlock("TI", x, y));
    setSchedaSeriale(x, y);
    setSV(x, y);
    setInterfaccia(x, y);
}
