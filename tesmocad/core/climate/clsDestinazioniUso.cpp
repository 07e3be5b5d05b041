/*
 * Replaces the category list with at most 101 rows of DestinazioniUso, sorted by name, and keeps
 * nDestinazioni equal to the list's size. Names and IDs are served by 0-based index, as empty text
 * outside that range.
 */
#include "core/climate/clsDestinazioniUso.h"

#include "core/clsUtilities.h"
#include "dao/dao.h"

namespace
{

constexpr int kMaxDestinazioni = 101;

} // namespace

QString clsDestinazioniUso::iDestinazione(int i) const
{
    return i >= 0 && i < nDestinazioni ? destinazioni_[i].nome : QString();
}

QString clsDestinazioniUso::iIDDestinazione(int i) const
{
    return i >= 0 && i < nDestinazioni ? destinazioni_[i].id : QString();
}

void clsDestinazioniUso::caricaDestinazioni(dao::Database& db)
{
    destinazioni_.clear();
    nDestinazioni = 0;
    const clsUtilities utilities;
    auto rs = db.OpenRecordset(QStringLiteral("select * from DestinazioniUso order by Destinazione"));
    if (rs->RecordCount() > 0) {
        // Rows after the 101st are ignored without notice.
        for (rs->MoveFirst(); !rs->EOF_() && nDestinazioni < kMaxDestinazioni; rs->MoveNext()) {
            destinazioni_.push_back({utilities.getField(*rs, QStringLiteral("Destinazione")),
                                     utilities.getField(*rs, QStringLiteral("ID"))});
            ++nDestinazioni;
        }
    }
    rs->Close();
}
