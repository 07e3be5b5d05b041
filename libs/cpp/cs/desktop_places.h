// The desktop's places by the shell's special-folder numbers: 0 Desktop and 5 Documents
// are the XDG user folders; 6 Favorites, 8 History and 19 Web Folders have no folder of
// their own and are lists of entries read from the desktop's files:
//
//   6  Favorites    the file:// lines of $XDG_CONFIG_HOME/gtk-3.0/bookmarks
//   19 Web Folders  its dav://, davs://, http:// and https:// lines (dav read as http)
//   8  History      the bookmarks of $XDG_DATA_HOME/recently-used.xbel
//
// Nothing is fetched from a network and XML entities are never expanded.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace desktop_places
{
enum Place : int { Desktop = 0, Documents = 5, Favorites = 6, History = 8, WebFolders = 19 };

struct Entry {
    std::u16string title; // the bookmark's label, else the last part of its address
    std::u16string url;   // as written, except dav(s) given as http(s)
};

// The folder of 0 or 5 (whether or not it exists); none for the other places.
std::optional<std::u16string> FolderPath(int place);
// The entries of 6, 8 or 19 in the file's order; empty for the other places.
std::vector<Entry> Entries(int place);
// 0 and 5 when their folder exists; 6, 8 and 19 when they have entries.
bool Exists(int place);
} // namespace desktop_places
