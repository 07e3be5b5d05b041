#include "gravikaux/popup_menus.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QPointer>
#include <QWidget>

namespace gravikaux
{

PopupMenu LoadMenuPopup(const std::string& name)
{
    if (name == kDrawLineOptions)
        return {name,
                {{kCmdEnd, "Fine"},
                 {kCmdUndoSegment, "Annulla Tratto"},
                 {kCmdDeleteAll, "Elimina Tutto"},
                 {0, ""},
                 {kCmdContinue, "Continua"}}};
    if (name == kNotStartedOptions)
        return {name,
                {{kCmdWholeIsland, "Utilizza l'intera area (isola) selezionata"},
                 {kCmdWholePolygon, "Utilizza l'intero poligono selezionato"},
                 {kCmdCancelSplit, "Annulla l'operazione"}}};
    return {name, {}};
}

int QtPopupMenus::TrackPopup(const PopupMenu& menu, int32_t ownerWindow)
{
    // Without the process's widget application no menu can be shown: nothing is chosen.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return 0;
    QWidget* owner =
        ownerWindow != 0 ? QWidget::find(static_cast<WId>(static_cast<uint32_t>(ownerWindow))) : nullptr;
    QPointer<QMenu> popup = new QMenu(owner);
    popup->setObjectName(QString::fromStdString(menu.name));
    for (const auto& item : menu.items) {
        if (item.command == 0) {
            popup->addSeparator();
            continue;
        }
        QAction* a = popup->addAction(QString::fromStdString(item.caption));
        a->setData(item.command);
    }
    QAction* chosen = popup->exec(QCursor::pos());
    const int command = chosen ? chosen->data().toInt() : 0;
    delete popup.data(); // the owner may have gone during exec; QPointer knows
    return command;
}

} // namespace gravikaux
