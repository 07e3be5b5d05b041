// The desktop's places read from a temporary home: user folders, bookmarks and the
// recently used files.
#include "cs_fixture.h"

#include "cs/cs_system.h"
#include "cs/desktop_places.h"

namespace
{
namespace fs = std::filesystem;

using csPlaces = HomeTest;
} // namespace

TEST_F(csPlaces, UserFoldersHaveAPathAndExistWhenMade)
{
    // The config values refer to $HOME, which must resolve to the temporary home so that the paths
    // below match.
    file(".config/user-dirs.dirs",
         "XDG_DESKTOP_DIR=\"$HOME/Scrivania\"\nXDG_DOCUMENTS_DIR=\"$HOME/Documenti\"\n");
    std::u16string path;
    // Folder 0 resolves to the desktop entry of the file written above and folder 5 to its
    // documents entry.
    ASSERT_TRUE(cs::GetSpecialFolderPath(0, path));
    EXPECT_EQ(path, (home_ / "Scrivania").u16string());
    ASSERT_TRUE(cs::GetSpecialFolderPath(5, path));
    EXPECT_EQ(path, (home_ / "Documenti").u16string());
    // Having a path is not enough: the folder counts as existing only once the directory is there.
    EXPECT_FALSE(cs::SpecialFolderExists(5));
    fs::create_directories(home_ / "Documenti");
    EXPECT_TRUE(cs::SpecialFolderExists(5));
    // These ids have no single path: 6 and 8 are filled from the bookmarks and the recent files in
    // the tests below.
    for (int listOnly : {6, 8, 19, 17})
        EXPECT_FALSE(cs::GetSpecialFolderPath(listOnly, path)) << listOnly;
}

TEST_F(csPlaces, BookmarksAreFavoritesAndWebFolders)
{
    // Before any bookmarks file exists there are no web folders and folder 6 doesn't exist.
    EXPECT_FALSE(cs::HasWebFolders());
    EXPECT_FALSE(cs::SpecialFolderExists(6));
    // Each line is a URL with an optional title after the first space. Only file URLs become
    // favourites; dav, davs and https become web folders. The sftp line and the line that is no
    // URL are both dropped.
    file(".config/gtk-3.0/bookmarks", "file:///home/me/Progetti Progetti\n"
                                      "dav://server/reports Reports\n"
                                      "davs://secure/share\n"
                                      "https://web/folder Web\n"
                                      "sftp://elsewhere/x\n"
                                      "not a line\n"
                                      "file:///home/me/Archivio%20vecchio\n");
    const auto favorites = desktop_places::Entries(desktop_places::Favorites);
    ASSERT_EQ(favorites.size(), 2u);
    EXPECT_EQ(favorites[0].title, u"Progetti");
    EXPECT_EQ(favorites[0].url, u"file:///home/me/Progetti");
    // With no title given, the last path segment is used, with its %20 decoded to a space.
    EXPECT_EQ(favorites[1].title, u"Archivio vecchio");
    const auto web = desktop_places::Entries(desktop_places::WebFolders);
    ASSERT_EQ(web.size(), 3u);
    // dav becomes http and davs becomes https, and a bookmark without a title takes its last
    // segment, here share.
    EXPECT_EQ(web[0].url, u"http://server/reports") << "dav read as http";
    EXPECT_EQ(web[0].title, u"Reports");
    EXPECT_EQ(web[1].url, u"https://secure/share");
    EXPECT_EQ(web[1].title, u"share");
    EXPECT_EQ(web[2].url, u"https://web/folder");
    EXPECT_TRUE(cs::HasWebFolders());
    EXPECT_TRUE(cs::SpecialFolderExists(6));
    EXPECT_TRUE(cs::IsHttpUrl(web[1].url.c_str()));
}

TEST_F(csPlaces, HistoryIsTheRecentlyUsedListAndItsEntitiesAreNeverExpanded)
{
    EXPECT_FALSE(cs::SpecialFolderExists(8));
    // The document declares an external and an internal entity and uses both in a title; the
    // folder element is no bookmark and is skipped.
    file(".local/share/recently-used.xbel",
         "<?xml version=\"1.0\"?>\n"
         "<!DOCTYPE xbel [<!ENTITY secret SYSTEM \"file:///etc/passwd\"><!ENTITY word \"expanded\">]>\n"
         "<xbel version=\"1.0\">\n"
         "  <bookmark href=\"file:///home/me/Report%201.rpt\" added=\"2026-01-01T10:00:00Z\"/>\n"
         "  <bookmark href=\"file:///home/me/b.rpt\"><title>&word;&secret;</title></bookmark>\n"
         "  <folder/>\n"
         "</xbel>\n");
    const auto history = desktop_places::Entries(desktop_places::History);
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].url, u"file:///home/me/Report%201.rpt");
    // Without a title element the title is the file name, with %20 decoded, while the URL keeps
    // its escape.
    EXPECT_EQ(history[0].title, u"Report 1.rpt");
    // Neither entity's replacement text may reach the title.
    EXPECT_EQ(history[1].title.find(u"root:"), std::u16string::npos);
    EXPECT_EQ(history[1].title.find(u"expanded"), std::u16string::npos);
    EXPECT_TRUE(cs::SpecialFolderExists(8));

    // A file cut off mid-element yields no entries at all, rather than the ones before the break.
    file(".local/share/recently-used.xbel", "<xbel><bookmark href=");
    EXPECT_TRUE(desktop_places::Entries(desktop_places::History).empty()) << "a broken file has no entries";
}
