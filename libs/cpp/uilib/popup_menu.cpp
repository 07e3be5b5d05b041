/*
 * Reads popup menus from a text MENU resource and shows one of them as a QMenu. ParseMenuResource
 * turns POPUP, ITEM, SEPARATOR and END lines into Popup records. CPopupMenu::Load finds the
 * resource, parses it and picks one popup by position. Track builds actions, refreshes their
 * availability from the owner, runs the menu modally through the current PopupMenuRunner and sends
 * the chosen id as WM_COMMAND. PopupMenuRunner::Set replaces the runner for the whole process; the
 * plain exec runner is used while none is set.
 */
#include "uilib/popup_menu.h"

#include "uilib/command_status.h"
#include "uilib/control/run_modal.h"
#include "uilib/message_window.h"

#include "com/resources.h"

#include <QAction>
#include <QMenu>
#include <QPoint>
#include <QPointer>
#include <QStringView>

namespace uilib
{

namespace
{

class ExecRunner final : public PopupMenuRunner
{
  public:
    QAction* Exec(QMenu& menu, const QPoint& at) override { return menu.exec(at); }
};

// Null means Current answers the built-in ExecRunner.
PopupMenuRunner* currentRunner = nullptr;

// A double-quoted text with \" and \\ escapes, and nothing after it.
std::optional<QString> QuotedText(QStringView rest)
{
    // Example: "a \"b\"" gives a "b". A backslash just before the closing quote is kept as
    // written.
    rest = rest.trimmed();
    if (rest.size() < 2 || rest.front() != u'"' || rest.back() != u'"')
        return std::nullopt;
    QString text;
    for (qsizetype i = 1; i + 1 < rest.size(); ++i) {
        QChar c = rest[i];
        if (c == u'\\' && i + 2 < rest.size())
            c = rest[++i];
        else if (c == u'"')
            return std::nullopt;
        text.append(c);
    }
    return text;
}

} // namespace

// Lines are POPUP "name", ITEM id "label", SEPARATOR and END, with blank lines and lines starting
// with # skipped. Popups do not nest. Any other or misplaced line rejects the whole resource.
std::optional<std::vector<Popup>> ParseMenuResource(std::span<const unsigned char> data)
{
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data.data()), qsizetype(data.size()));
    std::vector<Popup> popups;
    bool open = false;
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const qsizetype blank = line.indexOf(u' ');
        const QStringView keyword = blank < 0 ? line : line.left(blank);
        const QStringView rest = blank < 0 ? QStringView() : line.mid(blank + 1).trimmed();
        if (keyword == u"POPUP" && !open) {
            const std::optional<QString> name = QuotedText(rest);
            if (!name)
                return std::nullopt;
            popups.push_back({*name, {}});
            open = true;
        } else if (keyword == u"ITEM" && open) {
            const qsizetype idEnd = rest.indexOf(u' ');
            bool number = false;
            // Id 0 is refused, because separators use it.
            const UINT id = idEnd < 0 ? 0 : rest.left(idEnd).toUInt(&number);
            const std::optional<QString> label = idEnd < 0 ? std::nullopt : QuotedText(rest.mid(idEnd + 1));
            if (!number || id == 0 || !label)
                return std::nullopt;
            popups.back().items.push_back({id, *label});
        } else if (keyword == u"SEPARATOR" && open && rest.isEmpty()) {
            popups.back().items.push_back({0, {}});
        } else if (keyword == u"END" && open && rest.isEmpty()) {
            open = false;
        } else {
            return std::nullopt;
        }
    }
    // A popup left without END rejects the resource.
    if (open)
        return std::nullopt;
    return popups;
}

PopupMenuRunner& PopupMenuRunner::Current()
{
    static ExecRunner execRunner;
    return currentRunner ? *currentRunner : execRunner;
}

void PopupMenuRunner::Set(PopupMenuRunner* runner)
{
    currentRunner = runner;
}

bool CPopupMenu::Load(UINT menuId, int position)
{
    // Destroying first means a failed load leaves nothing loaded.
    Destroy();
    const auto data = com::FindResource(module_, "MENU", menuId);
    if (data.empty())
        return false;
    menu_ = ParseMenuResource(data);
    // subMenu_ points into menu_ and stays valid until the next Load or Destroy. A parse failure
    // or a position out of range leaves it null.
    if (menu_ && position >= 0 && std::size_t(position) < menu_->size())
        subMenu_ = &(*menu_)[std::size_t(position)];
    return subMenu_ != nullptr;
}

void CPopupMenu::Destroy()
{
    subMenu_ = nullptr;
    menu_.reset();
}

bool CPopupMenu::Track(QWidget* owner, int x, int y)
{
    // When nothing is loaded or the popup is empty, the call returns true without showing a menu.
    if (!subMenu_ || subMenu_->items.empty())
        return true;
    auto made = std::make_unique<QMenu>(owner);
    for (const MenuItem& item : subMenu_->items) {
        if (item.id == 0) {
            made->addSeparator();
            continue;
        }
        QAction* action = made->addAction(item.text);
        // The id is kept in the action's data and read back when the action is chosen.
        action->setData(item.id);
        SetCommandId(action, int(item.id));
    }
    // As the menu opens, its owner says which commands are available now.
    if (owner)
        UpdateMenuCommandStatusFromWindow(made.get(), owner);
    // The client may close the owner while the menu is up: the command goes only to an owner
    // that is still there and still its control's.
    const QPointer<QWidget> stillThere(owner);
    // RunModal takes the menu. The callback answers the chosen id, or nullopt when the menu is
    // dismissed.
    const auto chosen = RunModal(owner, std::move(made), [x, y](QMenu& menu) -> std::optional<UINT> {
        QAction* action = PopupMenuRunner::Current().Exec(menu, QPoint(x, y));
        return action ? std::optional<UINT>(action->data().toUInt()) : std::nullopt;
    });
    // Only a nonzero id is sent.
    if (chosen && *chosen && stillThere)
        SendWindowMessage(stillThere, WM_COMMAND, **chosen, 0);
    return true;
}

} // namespace uilib
