#include "multistatus.h"

#include <libxml/parser.h>

#include <algorithm>
#include <cstring>

namespace webdav::detail
{
namespace
{
constexpr char davNamespace[] = "DAV:";
// No text of a listing is longer; a longer one is not kept whole.
constexpr size_t maxText = 8192;

// "HTTP/1.1 200 OK" and the like.
bool isSuccessLine(const std::string& status)
{
    const size_t space = status.find(' ');
    return space != std::string::npos && status.compare(space + 1, 1, "2") == 0;
}
} // namespace

struct Multistatus::Events {
    static Multistatus& of(void* context) { return *static_cast<Multistatus*>(context); }

    static void start(void* context, const xmlChar* localName, const xmlChar*, const xmlChar* uri, int, const xmlChar**,
                      int, int, const xmlChar**)
    {
        Multistatus& self = of(context);
        const bool dav = uri && std::strcmp(reinterpret_cast<const char*>(uri), davNamespace) == 0;
        self.open_.push_back(dav ? reinterpret_cast<const char*>(localName) : "");
        self.text_ = nullptr;
        const std::vector<std::string>& open = self.open_;
        const size_t depth = open.size();
        if (depth == 1) {
            self.sawRoot_ = open[0] == "multistatus";
            return;
        }
        if (!self.sawRoot_ || open[1] != "response")
            return;
        if (depth == 2) {
            self.response_ = Response{};
            self.responseStatus_.clear();
        } else if (depth == 3 && open[2] == "href") {
            self.text_ = &self.response_.href;
        } else if (depth == 3 && open[2] == "status") {
            self.text_ = &self.responseStatus_;
        } else if (depth >= 3 && open[2] == "propstat") {
            if (depth == 3)
                self.propstat_ = Propstat{};
            else if (depth == 4 && open[3] == "status")
                self.text_ = &self.propstat_.status;
            else if (depth == 5 && open[3] == "prop" && open[4] == "getcontentlength")
                self.text_ = &self.propstat_.length;
            else if (depth == 5 && open[3] == "prop" && open[4] == "getlastmodified")
                self.text_ = &self.propstat_.modified;
            else if (depth == 6 && open[3] == "prop" && open[4] == "resourcetype" && open[5] == "collection")
                self.propstat_.collection = true;
        }
    }

    static void end(void* context, const xmlChar*, const xmlChar*, const xmlChar*)
    {
        Multistatus& self = of(context);
        const std::vector<std::string>& open = self.open_;
        const size_t depth = open.size();
        self.text_ = nullptr;
        if (self.sawRoot_ && depth >= 2 && open[1] == "response") {
            if (depth == 3 && open[2] == "propstat" && isSuccessLine(self.propstat_.status)) {
                self.response_.collection = self.response_.collection || self.propstat_.collection;
                if (!self.propstat_.length.empty())
                    self.response_.length = self.propstat_.length;
                if (!self.propstat_.modified.empty())
                    self.response_.modified = self.propstat_.modified;
            } else if (depth == 2) {
                self.response_.found = self.responseStatus_.empty() || isSuccessLine(self.responseStatus_);
                self.responses_.push_back(std::move(self.response_));
                self.response_ = Response{};
            }
        }
        if (!self.open_.empty())
            self.open_.pop_back();
    }

    static void characters(void* context, const xmlChar* text, int length)
    {
        Multistatus& self = of(context);
        if (self.text_ && self.text_->size() + size_t(length) <= maxText)
            self.text_->append(reinterpret_cast<const char*>(text), size_t(length));
    }

    // Errors end the parse; nothing is printed.
    static void error(void*, const xmlError*) {}
};

Multistatus::Multistatus()
{
    xmlInitParser();
    xmlSAXHandler events{};
    events.initialized = XML_SAX2_MAGIC;
    events.startElementNs = &Events::start;
    events.endElementNs = &Events::end;
    events.characters = &Events::characters;
    events.cdataBlock = &Events::characters;
    events.serror = reinterpret_cast<xmlStructuredErrorFunc>(&Events::error);
    parser_ = xmlCreatePushParserCtxt(&events, this, nullptr, 0, nullptr);
    if (!parser_) {
        failed_ = true;
        return;
    }
    // No network, no external entities or DTDs, no substitution of entities.
    xmlCtxtUseOptions(parser_, XML_PARSE_NONET);
}

Multistatus::~Multistatus()
{
    if (parser_) {
        xmlFreeDoc(parser_->myDoc);
        xmlFreeParserCtxt(parser_);
    }
}

bool Multistatus::Feed(const char* data, size_t size)
{
    while (!failed_ && size > 0) {
        const int piece = int(std::min<size_t>(size, 1 << 20));
        failed_ = xmlParseChunk(parser_, data, piece, 0) != 0 || !parser_->wellFormed;
        data += piece;
        size -= size_t(piece);
    }
    return !failed_;
}

bool Multistatus::Finish()
{
    if (!failed_)
        failed_ = xmlParseChunk(parser_, nullptr, 0, 1) != 0 || !parser_->wellFormed;
    return !failed_ && sawRoot_;
}
} // namespace webdav::detail
