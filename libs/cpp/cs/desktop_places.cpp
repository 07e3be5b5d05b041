/*
 * Answers the desktop's places either as a folder path from Qt's standard locations or as a list
 * of entries parsed from the GTK bookmarks file or the recently-used XBEL file. Entries picks the
 * reader by place number; both readers find their file under an XDG folder and load it whole
 * through one size-capped read. Exists asks for a folder first and falls back to reading the entry
 * lists. No state is kept between calls, so each call reads the files again.
 */
#include "desktop_places.h"

#include "com/utf.h"

#include <QStandardPaths>
#include <QUrl>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace desktop_places
{
namespace
{
namespace fs = std::filesystem;

// Larger files are not the desktop's lists.
constexpr std::uintmax_t maxListBytes = 16u << 20;

// Only an absolute value of the variable counts: with XDG_CONFIG_HOME="cfg" the result is
// $HOME/.config. With HOME unset, the result is the relative fallback alone.
fs::path xdgFolder(const char* variable, const char* fallbackBelowHome)
{
    if (const char* value = std::getenv(variable); value && value[0] == '/')
        return value;
    const char* home = std::getenv("HOME");
    return fs::path(home ? home : "") / fallbackBelowHome;
}

// The size is checked before anything is read, so a missing, unreadable or over-16 MiB file gives
// none and nothing is loaded.
std::optional<std::string> readSmallFile(const fs::path& path)
{
    std::error_code error;
    const std::uintmax_t size = fs::file_size(path, error);
    if (error || size > maxListBytes)
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::u16string titleOf(const QUrl& url)
{
    QString name = url.fileName();
    if (name.isEmpty())
        name = url.host().isEmpty() ? url.toDisplayString() : url.host();
    return name.toStdU16String();
}

// The lines of the bookmarks file whose scheme is wanted: "URI [label]".
std::vector<Entry> bookmarks(bool webFolders)
{
    std::vector<Entry> entries;
    const auto text = readSmallFile(xdgFolder("XDG_CONFIG_HOME", ".config") / "gtk-3.0" / "bookmarks");
    if (!text)
        return entries;
    std::istringstream lines(*text);
    std::string line;
    while (std::getline(lines, line)) {
        // Files written with CRLF endings would otherwise keep "\r" in the label or address.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t space = line.find(' ');
        std::string address = line.substr(0, space);
        const std::string label = space == std::string::npos ? std::string() : line.substr(space + 1);
        const size_t colon = address.find("://");
        if (colon == std::string::npos)
            continue;
        const std::string scheme = QString::fromStdString(address.substr(0, colon)).toLower().toStdString();
        const bool web = scheme == "dav" || scheme == "davs" || scheme == "http" || scheme == "https";
        if (webFolders ? !web : scheme != "file")
            continue;
        if (scheme == "dav" || scheme == "davs")
            address = (scheme == "dav" ? "http" : "https") + address.substr(colon);
        // Strict parsing drops lines whose address is malformed, rather than keeping a guess at
        // it.
        const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
        if (!url.isValid())
            continue;
        // The label is everything after the first space and may hold more spaces.
        entries.push_back({label.empty() ? titleOf(url) : com::ToUtf16(label), com::ToUtf16(address)});
    }
    return entries;
}

std::vector<Entry> history()
{
    std::vector<Entry> entries;
    const auto text = readSmallFile(xdgFolder("XDG_DATA_HOME", ".local/share") / "recently-used.xbel");
    if (!text)
        return entries;
    // No network, no entity expansion, no DTD: the file is only read as it stands.
    xmlDocPtr document = xmlReadMemory(text->data(), int(text->size()), "recently-used.xbel", nullptr,
                                       XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!document)
        return entries;
    const xmlNode* root = xmlDocGetRootElement(document);
    // Only direct children of the root are looked at; bookmarks nested deeper are skipped.
    for (const xmlNode* node = root ? root->children : nullptr; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE || xmlStrcmp(node->name, BAD_CAST "bookmark") != 0)
            continue;
        xmlChar* href = xmlGetProp(node, BAD_CAST "href");
        if (!href)
            continue;
        // Copied before xmlFree, which releases the attribute's buffer.
        const std::string address = reinterpret_cast<const char*>(href);
        xmlFree(href);
        std::u16string title;
        // When a bookmark holds several title elements, the last one's text wins.
        for (const xmlNode* child = node->children; child; child = child->next)
            if (child->type == XML_ELEMENT_NODE && xmlStrcmp(child->name, BAD_CAST "title") == 0) {
                // The title's own text only: entity references are left out, never expanded.
                std::string text;
                for (const xmlNode* part = child->children; part; part = part->next)
                    if ((part->type == XML_TEXT_NODE || part->type == XML_CDATA_SECTION_NODE) &&
                        part->content)
                        text += reinterpret_cast<const char*>(part->content);
                title = com::ToUtf16(text);
            }
        // Unlike the bookmarks file, addresses are kept even when not valid; the URL only feeds
        // the fallback title.
        const QUrl url(QString::fromStdString(address));
        entries.push_back({title.empty() ? titleOf(url) : title, com::ToUtf16(address)});
    }
    // Entries hold copies, so the tree can be freed once the loop is done.
    xmlFreeDoc(document);
    return entries;
}
} // namespace

// Numbers other than the two folder places give none, as does an empty writable location.
std::optional<std::u16string> FolderPath(int place)
{
    QStandardPaths::StandardLocation location;
    if (place == Desktop)
        location = QStandardPaths::DesktopLocation;
    else if (place == Documents)
        location = QStandardPaths::DocumentsLocation;
    else
        return std::nullopt;
    const QString path = QStandardPaths::writableLocation(location);
    if (path.isEmpty())
        return std::nullopt;
    return path.toStdU16String();
}

std::vector<Entry> Entries(int place)
{
    switch (place) {
    case Favorites:
        return bookmarks(false);
    case WebFolders:
        return bookmarks(true);
    case History:
        return history();
    default:
        return {};
    }
}

// A folder place never falls back to entries; for the list places this reads and parses the whole
// file just to test for one entry.
bool Exists(int place)
{
    if (const auto path = FolderPath(place)) {
        std::error_code error;
        return fs::is_directory(com::ToUtf8(*path), error);
    }
    return !Entries(place).empty();
}

} // namespace desktop_places
