// Room-use categories: a list of up to 101 names with their IDs (as text), read from a
// table DestinazioniUso (fields Destinazione and ID) of the database it is given. The
// climate database carries that table; nothing in the program uses the list yet.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace dao
{
class Database;
}

class clsDestinazioniUso
{
  public:
    int16_t nDestinazioni = 0;

    // Name and ID of entry i (0-based); empty when i is below 0 or not below nDestinazioni.
    QString iDestinazione(int i) const;
    QString iIDDestinazione(int i) const;

    // Reads the categories ordered by name, the first 101.
    void caricaDestinazioni(dao::Database& db);

  private:
    struct Destinazione {
        QString nome;
        QString id;
    };
    std::vector<Destinazione> destinazioni_;
};
