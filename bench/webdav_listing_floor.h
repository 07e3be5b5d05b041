// The floor of the Web folder benchmarks: a WebDAV listing (PROPFIND, depth 1) fetched by
// libcurl on a fresh handle and read as it arrives by libxml2's SAX parser into plain entries.
#pragma once

#include "com/utf.h"

#include <curl/curl.h>
#include <libxml/parser.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace bench
{

// The floor's reading of a listing: each response's href, length, date and whether it is a
// folder, taken by libxml2's push parser as the text arrives; an entry of the name (its href's
// last segment, percent-decoded), its whole address, its length and its date's text made of
// every response but the folder's own.
class PlainListing
{
  public:
    explicit PlainListing(const std::string& folder)
    {
        const size_t path = folder.find('/', folder.find("//") + 2);
        origin_ = folder.substr(0, path);
        folderPath_ = folder.substr(path);
        xmlSAXHandler handler{};
        handler.initialized = XML_SAX2_MAGIC;
        handler.startElementNs = &PlainListing::start;
        handler.endElementNs = &PlainListing::end;
        handler.characters = &PlainListing::characters;
        parser_ = xmlCreatePushParserCtxt(&handler, this, nullptr, 0, nullptr);
        xmlCtxtUseOptions(parser_, XML_PARSE_NONET | XML_PARSE_HUGE);
    }
    ~PlainListing() { xmlFreeParserCtxt(parser_); }
    PlainListing(const PlainListing&) = delete;
    PlainListing& operator=(const PlainListing&) = delete;
    static size_t feed(char* data, size_t size, size_t count, void* self)
    {
        auto* listing = static_cast<PlainListing*>(self);
        return xmlParseChunk(listing->parser_, data, int(size * count), 0) == 0 ? size * count : 0;
    }
    // The entries read, once the text has ended.
    size_t finish()
    {
        xmlParseChunk(parser_, nullptr, 0, 1);
        return entries_.size();
    }
    struct Entry {
        std::u16string name, address;
        bool folder;
        uint64_t length;
        std::string modified;
    };
    const std::deque<Entry>& entries() const { return entries_; }

  private:
    static bool dav(const xmlChar* uri)
    {
        return uri && std::strcmp(reinterpret_cast<const char*>(uri), "DAV:") == 0;
    }
    static bool is(const xmlChar* name, const char* wanted)
    {
        return std::strcmp(reinterpret_cast<const char*>(name), wanted) == 0;
    }
    static void start(void* self, const xmlChar* name, const xmlChar*, const xmlChar* uri, int,
                      const xmlChar**, int, int, const xmlChar**)
    {
        auto* l = static_cast<PlainListing*>(self);
        if (!dav(uri))
            return;
        if (is(name, "response"))
            l->href_.clear(), l->length_.clear(), l->modified_.clear(), l->collection_ = false;
        else if (is(name, "collection"))
            l->collection_ = true;
        l->keep_ = is(name, "href") || is(name, "getcontentlength") || is(name, "getlastmodified");
        l->text_.clear();
    }
    static void characters(void* self, const xmlChar* text, int size)
    {
        auto* l = static_cast<PlainListing*>(self);
        if (l->keep_)
            l->text_.append(reinterpret_cast<const char*>(text), size_t(size));
    }
    static void end(void* self, const xmlChar* name, const xmlChar*, const xmlChar* uri)
    {
        auto* l = static_cast<PlainListing*>(self);
        l->keep_ = false;
        if (!dav(uri))
            return;
        if (is(name, "href"))
            l->href_ = l->text_;
        else if (is(name, "getcontentlength"))
            l->length_ = l->text_;
        else if (is(name, "getlastmodified"))
            l->modified_ = l->text_;
        else if (is(name, "response"))
            l->addEntry();
    }
    void addEntry()
    {
        std::string_view path = href_;
        if (path.starts_with(origin_))
            path.remove_prefix(origin_.size());
        if (path == folderPath_)
            return;
        if (path.ends_with('/'))
            path.remove_suffix(1);
        const std::string_view last = path.substr(path.rfind('/') + 1);
        int decoded = 0;
        char* name = curl_easy_unescape(nullptr, last.data(), int(last.size()), &decoded);
        const std::string address = origin_ + std::string(path);
        entries_.push_back({com::ToUtf16(std::string_view(name, size_t(decoded))), com::ToUtf16(address),
                            collection_, std::strtoull(length_.c_str(), nullptr, 10), modified_});
        curl_free(name);
    }

    xmlParserCtxt* parser_ = nullptr;
    std::string origin_, folderPath_;
    bool keep_ = false, collection_ = false;
    std::string text_, href_, length_, modified_;
    std::deque<Entry> entries_;
};

// The listing of `url` read into `listing`, asked for the properties in `body`.
inline void PlainPropfind(const std::string& url, const std::string& body, PlainListing& listing)
{
    CURL* h = curl_easy_init();
    curl_slist* headers = curl_slist_append(nullptr, "Depth: 1");
    headers = curl_slist_append(headers, "Content-Type: application/xml");
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, "PROPFIND");
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &PlainListing::feed);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &listing);
    curl_easy_perform(h);
    curl_easy_cleanup(h);
    curl_slist_free_all(headers);
    listing.finish();
}

// The listing of `url` read again into `kept`: the one read before is dropped first, as a
// folder drops its children before it reads them again (and the heap they held serves the
// new ones).
inline void PlainRelist(std::optional<PlainListing>& kept, const std::string& url, const std::string& body)
{
    kept.reset();
    kept.emplace(url);
    PlainPropfind(url, body, *kept);
}

// What the program asks a server for.
inline const std::string propfindBody =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><D:propfind xmlns:D=\"DAV:\"><D:prop>"
    "<D:resourcetype/><D:getcontentlength/><D:getlastmodified/></D:prop></D:propfind>";

} // namespace bench
