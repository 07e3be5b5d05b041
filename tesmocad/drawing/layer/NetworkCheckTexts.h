// Texts of the network check that have no code in the texts database: the faults that the
// limits table does not describe (a slave without its master on the network, two masters with
// one address) and the missing limits row. In the language of the translation service given.
#pragma once

#include <QString>

class clsTraduzioni;

namespace NetworkCheckTexts
{

// "The slave with address a names the master b, which is not on this network".
QString missingMaster(const clsTraduzioni* language, int address, int masterAddress);
// "Two or more masters have the address a".
QString duplicateMaster(const clsTraduzioni* language, int address);
// The limits table has no row: the check cannot run.
QString noLimits(const clsTraduzioni* language);

} // namespace NetworkCheckTexts
