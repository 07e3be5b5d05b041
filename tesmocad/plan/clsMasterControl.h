// Slave counter of one master during the network check: keyed by the master's address as
// text, it counts the units that name that master as their father.
#pragma once

#include <QString>

#include <cstdint>

class clsMasterControl
{
  public:
    QString Name = QStringLiteral("MasterControl");
    QString IDGrafico; // the key: the master's address as text
    int16_t nSlave = 0;

    void addNSlave() { ++nSlave; }
};
