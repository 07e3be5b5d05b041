/*
 * Picks the next Tab stop by asking NextTable first and NextLink only when it finds none. Neither
 * keeps any state, so the caller passes back the active table and the selected link on every call.
 */
#include "tab_order.h"

namespace linkdiagram
{

namespace
{

int NextTable(int tableCount, int activeTable, int linkCount, int selectedLink, bool backwards)
{
    if (tableCount == 0)
        return -1;
    if (activeTable >= 0) {
        const int next = activeTable + (backwards ? -1 : 1);
        return next >= 0 && next < tableCount ? next : -1;
    }
    // Going forwards with no table active, the first table comes next only when no link is
    // selected either; with a link selected, NextLink steps on.
    if (!backwards)
        return selectedLink < 0 ? 0 : -1;
    return selectedLink < 0 || selectedLink == 0 || linkCount == 0 ? tableCount - 1 : -1;
}

int NextLink(int tableCount, int activeTable, int linkCount, int selectedLink, bool backwards)
{
    if (linkCount == 0)
        return -1;
    if (selectedLink < 0) {
        // Link 0 comes next only after the last table, so Tab runs through every table before any
        // link.
        if (!backwards)
            return activeTable >= 0 && activeTable == tableCount - 1 ? 0 : -1;
        return activeTable == 0 ? -1 : linkCount - 1;
    }
    const int next = selectedLink + (backwards ? -1 : 1);
    return next >= 0 && next < linkCount ? next : -1;
}

} // namespace

TabTarget NextTabTarget(int tableCount, int activeTable, int linkCount, int selectedLink, bool backwards)
{
    const int table = NextTable(tableCount, activeTable, linkCount, selectedLink, backwards);
    if (table >= 0)
        return {TabTarget::Table, table};
    const int link = NextLink(tableCount, activeTable, linkCount, selectedLink, backwards);
    if (link >= 0)
        return {TabTarget::Link, link};
    return {};
}

} // namespace linkdiagram
