// One t-LAN sub-node of the wiring diagram: a unit of the t-LAN that starts at a C-Bus or
// RS485 node, drawn to the right of that node.
#pragma once

#include "output/wiring/WiringUnit.h"

class clsWDati_TL : public WiringUnit
{
  public:
    clsWDati_TL() = default;
    clsWDati_TL(const WiringUnitRow& row, clsGRAVIK* cad);

    int16_t pos = 0; // posTL: place on its t-LAN

    // Block "TI" at (x, y) with its DIP switches, serial card, valve card and interface; a
    // sub-node has no address texts. idx is not used.
    void InsTl(double& x, double& y, int idx);
};
