#include "gravikaux/popup_menus.h"

#include "uilib/control/run_modal.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QWidget>

#include <memory>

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
    auto popup = std::make_unique<QMenu>(owner);
    popup->setObjectName(QString::fromStdString(menu.name));
    for (const auto& item : menu.items) {
        if (item.command == 0) {
            popup->addSeparator();
            continue;
        }
        QAction* a = popup->addAction(QString::fromStdString(item.caption));
        a->setData(item.command);
    }
    // The menu's loop runs the host's code, which may take the owner and the menu with it:
    // nothing is chosen then.
    return uilib::RunModal(owner, std::move(popup),
                           [](QMenu& shown) {
                               QAction* chosen = shown.exec(QCursor::pos());
                               return chosen ? chosen->data().toInt() : 0;
                           })
        .value_or(0);
}

} // namespace gravikaux
