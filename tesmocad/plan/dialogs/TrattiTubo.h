// The pipe segments of one layer (table Pipe of the project database) as the pipe-length dialog
// steps through them: in segment order, each with its number, the id of its line on drawing
// layer 1, its length and its effective length, which is the one value the dialog writes.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace dao
{
class Database;
}

struct TrattoTubo {
    int32_t ID = 0; // the row
    QString Tratto;
    QString IDTratto;
    float Metri = 0; // shown in the length box, which reads it back when Enter stores it
    float LEff = 0;
};

class TrattiTubo
{
  public:
    // Reads the segments of layer `codLayer` of project `codProgetto`. A failing read is a
    // dao::Error.
    TrattiTubo(dao::Database& db, const QString& codProgetto, const QString& codLayer);

    int count() const { return static_cast<int>(tratti_.size()); }
    // Segment at `position`, 1 to count().
    const TrattoTubo& at(int position) const { return tratti_.at(static_cast<size_t>(position - 1)); }
    // Stores `length` as the effective length of the segment at `position` when it differs
    // from the stored one; whether the row was written. A position outside 1 to count()
    // writes nothing.
    bool salvaLEff(int position, float length);

  private:
    dao::Database& db_;
    std::vector<TrattoTubo> tratti_;
};
