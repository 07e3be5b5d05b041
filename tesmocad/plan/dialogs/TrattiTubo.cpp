/*
 * Reads one layer's pipe rows once, in segment order, and keeps them in memory. salvaLEff writes
 * one row's LEff back through the same database and then updates the copy in memory, so later
 * comparisons see the new value.
 */
#include "plan/dialogs/TrattiTubo.h"

#include "core/NumeroDigitato.h"

#include "core/clsUtilities.h"
#include "dao/dao.h"

TrattiTubo::TrattiTubo(dao::Database& db, const QString& codProgetto, const QString& codLayer) : db_(db)
{
    // Rows are ordered by Tratto, and rows with the same Tratto by ID.
    auto rs = db_.OpenRecordset(QStringLiteral("SELECT ID, Tratto, IDTratto, Metri, LEff FROM Pipe "
                                               "WHERE codProgetto = ? AND CodLayer = ? ORDER BY Tratto, ID"),
                                {codProgetto, codLayer});
    const clsUtilities utilities;
    for (; !rs->EOF_(); rs->MoveNext())
        tratti_.push_back(
            {rs->Value(QStringLiteral("ID")).toInt(), utilities.getField(*rs, QStringLiteral("Tratto")),
             utilities.getField(*rs, QStringLiteral("IDTratto")),
             rs->Value(QStringLiteral("Metri")).toFloat(), rs->Value(QStringLiteral("LEff")).toFloat()});
    rs->Close();
}

bool TrattiTubo::salvaLEff(int position, float length)
{
    if (position < 1 || position > count())
        return false;
    TrattoTubo& tratto = tratti_[static_cast<size_t>(position - 1)];
    // The floats are compared exactly, so entering the same length again writes nothing.
    if (tratto.LEff == length)
        return false;
    db_.Execute(QStringLiteral("UPDATE Pipe SET LEff = ? WHERE ID = ?"),
                {static_cast<double>(length), tratto.ID});
    // Updated only after Execute returns, so a failing write leaves the value in memory unchanged.
    tratto.LEff = length;
    return true;
}
