/*
 * Refreshes Qt menu items and toolbar buttons from a status source. Each QAction carries its
 * command id as a dynamic property, and the source fills a CommandStatus for that id. The flags
 * then set enabled and checked state, while a non-empty text replaces a menu item's text. The
 * default source forwards each query to a window as WM_UPDATECOMMANDSTATUS with the record's
 * address, and the texts it allocates are freed after every query.
 */
#include "uilib/command_status.h"

#include "uilib/message_window.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QVariant>

namespace uilib
{

namespace
{

// Name of the dynamic property that holds an action's command id.
constexpr const char* kCommandIdProperty = "uilibCommandId";

// Asks the source and frees the texts whatever happens to the record afterwards.
struct StatusQuery {
    // The member defaults apply, so a source that fills nothing leaves both texts null and flags
    // 0, which reads as enabled and unchecked.
    CommandStatus status;
    StatusQuery(SALibMsg::CUpdateCommandStatus& source, int id)
    {
        source.GetCommandStatus(UINT(id), &status);
    }
    // Runs whether or not the caller used the texts; freeing a null BSTR does nothing.
    ~StatusQuery()
    {
        SysFreeString(status.text);
        SysFreeString(status.tooltip);
    }
    StatusQuery(const StatusQuery&) = delete;
    StatusQuery& operator=(const StatusQuery&) = delete;
};

void ApplyFlags(QAction* action, uint32_t flags)
{
    action->setEnabled(!(flags & CommandDisabled));
    // Checkability is only ever switched on here, so an action stays checkable once some status
    // has checked it.
    if (flags & CommandChecked)
        action->setCheckable(true);
    action->setChecked(flags & CommandChecked);
}

} // namespace

void SetCommandId(QAction* action, int id)
{
    action->setProperty(kCommandIdProperty, id);
}

int CommandId(const QAction* action)
{
    // A missing property converts to 0, the same value as "no id".
    return action ? action->property(kCommandIdProperty).toInt() : 0;
}

void SALibMsg::CDefaultUpdateCommandStatus::GetCommandStatus(UINT commandId, CommandStatus* status)
{
    // The record's address travels as the message's second parameter, for the window's handler to
    // fill.
    SendWindowMessage(window_, WM_UPDATECOMMANDSTATUS, commandId, reinterpret_cast<intptr_t>(status));
}

void UpdateMenuCommandStatus(QMenu* menu, SALibMsg::CUpdateCommandStatus& source)
{
    if (!menu)
        return;
    const QList<QAction*> items = menu->actions();
    for (qsizetype position = items.size() - 1; position >= 0; --position) {
        QAction* item = items[position];
        if (item->isSeparator())
            continue;
        // A submenu is refreshed before its own item.
        if (item->menu())
            UpdateMenuCommandStatus(item->menu(), source);
        const int id = CommandId(item);
        // Both 0 (no id) and -1 are never sent to the source.
        if (id == 0 || id == -1)
            continue;
        StatusQuery query(source, id);
        // A null or empty text keeps the item's current text.
        if (query.status.text && *query.status.text)
            item->setText(QString::fromUtf16(query.status.text));
        ApplyFlags(item, query.status.flags);
    }
}

void UpdateToolbarCommandStatus(QToolBar* toolbar, SALibMsg::CUpdateCommandStatus& source)
{
    if (!toolbar)
        return;
    for (QAction* button : toolbar->actions()) {
        // Every toolbar action is queried, even one without an id, and its text is never changed.
        StatusQuery query(source, CommandId(button));
        ApplyFlags(button, query.status.flags);
    }
}

void UpdateMenuCommandStatusFromWindow(QMenu* menu, QWidget* window)
{
    SALibMsg::CDefaultUpdateCommandStatus source(window);
    UpdateMenuCommandStatus(menu, source);
}

void UpdateToolbarCommandStatusFromWindow(QToolBar* toolbar, QWidget* window)
{
    SALibMsg::CDefaultUpdateCommandStatus source(window);
    UpdateToolbarCommandStatus(toolbar, source);
}

} // namespace uilib
