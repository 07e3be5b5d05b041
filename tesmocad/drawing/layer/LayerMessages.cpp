#include "drawing/layer/LayerMessages.h"

#include "core/clsTraduzioni.h"
#include "core/modPrincipale.h"
#include "forms/dialogs.h"

namespace
{

bool english()
{
    return traduzioni && traduzioni->linguaVideo != 0;
}

void show(const QString& italian, const QString& englishText)
{
    forms::MsgBox(english() ? englishText : italian, forms::msg::Exclamation,
                  clsTraduzioni::ApplicationTitle());
}

} // namespace

namespace LayerMessages
{

void slotsFull(Slots kind, int capacity)
{
    static const char* const it[] = {"unità", "unità esterne", "reti C-Bus", "reti t-LAN"};
    static const char* const en[] = {"units", "outdoor units", "C-Bus networks", "t-LAN networks"};
    const auto k = static_cast<size_t>(kind);
    show(QStringLiteral("Il layer contiene già %1 %2: non se ne possono aggiungere altre.")
             .arg(capacity)
             .arg(QString::fromUtf8(it[k])),
         QStringLiteral("The layer already holds %1 %2: no more can be added.")
             .arg(capacity)
             .arg(QLatin1String(en[k])));
}

void saveFailed(const QString& layerCode, const QString& reason)
{
    show(
        QStringLiteral(
            "Il layer %1 non è stato salvato: %2\nI dati salvati in precedenza sono rimasti invariati; "
            "le modifiche sono ancora aperte.")
            .arg(layerCode, reason),
        QStringLiteral("The layer %1 was not saved: %2\nThe data saved before are unchanged; the changes are "
                       "still open.")
            .arg(layerCode, reason));
}

void filesNotDeleted(const QStringList& files)
{
    const QString list = files.join(QLatin1Char('\n'));
    show(QStringLiteral("Questi file del disegno non si sono potuti eliminare:\n%1").arg(list),
         QStringLiteral("These drawing files could not be deleted:\n%1").arg(list));
}

void deleteFailed(bool project, const QString& code, const QString& reason)
{
    const QString it = project ? QStringLiteral("Il progetto") : QStringLiteral("Il layer");
    const QString en = project ? QStringLiteral("The project") : QStringLiteral("The layer");
    show(QStringLiteral("%1 %2 non è stato eliminato: %3\nNulla è stato cancellato.").arg(it, code, reason),
         QStringLiteral("%1 %2 was not deleted: %3\nNothing has been deleted.").arg(en, code, reason));
}

void loadFailed(const QStringList& layerCodes, const QString& reason)
{
    const QString list = layerCodes.join(QStringLiteral(", "));
    show(QStringLiteral(
             "Non si sono potuti leggere i layer %1: %2\nQuesti layer non si possono aprire né salvare.")
             .arg(list, reason),
         QStringLiteral("The layers %1 could not be read: %2\nThese layers cannot be opened or saved.")
             .arg(list, reason));
}

} // namespace LayerMessages
