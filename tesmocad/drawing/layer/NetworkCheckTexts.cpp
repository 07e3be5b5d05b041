/*
 * Builds the network-check messages that have no code in the texts database. Each is written in
 * Italian or English, chosen only by the translation service's display language. The numbers given
 * are placed into the text unchanged.
 */
#include "drawing/layer/NetworkCheckTexts.h"

#include "core/clsTraduzioni.h"

namespace
{

bool english(const clsTraduzioni* language)
{
    // A null service, or display language 0, gives Italian. Any other value gives English.
    return language && language->linguaVideo != 0;
}

} // namespace

namespace NetworkCheckTexts
{

QString missingMaster(const clsTraduzioni* language, int address, int masterAddress)
{
    // For example, address 3 and master 1 in English read "Slave 3: its master 1 is not on this
    // network".
    return english(language) ? QStringLiteral("Slave %1: its master %2 is not on this network")
                                   .arg(address)
                                   .arg(masterAddress)
                             : QStringLiteral("Slave %1: il suo master %2 non è su questa rete")
                                   .arg(address)
                                   .arg(masterAddress);
}

QString duplicateMaster(const clsTraduzioni* language, int address)
{
    return english(language) ? QStringLiteral("More than one master with address %1").arg(address)
                             : QStringLiteral("Più di un master con indirizzo %1").arg(address);
}

QString noLimits(const clsTraduzioni* language)
{
    // Names the LinitiReti table as it stands, so the user can find the empty table by that name.
    return english(language)
               ? QStringLiteral(
                     "The networks cannot be checked: the project database holds no network limits "
                     "(table LinitiReti is empty).")
               : QStringLiteral(
                     "Le reti non si possono verificare: il database dei progetti non contiene i limiti "
                     "delle reti (la tabella LinitiReti è vuota).");
}

} // namespace NetworkCheckTexts
