/*
 * Reads a multistatus document fed in chunks through libxml2's SAX2 push parser and hands one
 * Response per DAV:response to the handler as each one ends. The start callback pushes each
 * element's Name onto open_, so the stack's depth and its entries at fixed positions say which
 * element is open. It also resets per-response and per-propstat state and points text_ at the
 * string that character data should fill. The end callback merges a successful propstat into the
 * response, reports a finished response, then pops the stack. Feed may be called any number of
 * times before Finish, and once the parse fails it stays failed.
 */
#include "multistatus.h"

#include <libxml/parser.h>

#include <algorithm>
#include <cstring>

namespace webdav::detail
{
namespace
{
constexpr char davNamespace[] = "DAV:";

// "HTTP/1.1 200 OK" and the like.
bool isSuccessLine(const std::string& status)
{
    const size_t space = status.find(' ');
    // The first character after the first space decides: "HTTP/1.1 207 Multi-Status" passes,
    // "HTTP/1.1 404 Not Found" does not, and a line with no space, or ending at its space, never
    // passes.
    return space != std::string::npos && status.compare(space + 1, 1, "2") == 0;
}
} // namespace

struct Multistatus::Events {
    static Multistatus& of(void* context) { return *static_cast<Multistatus*>(context); }

    // Called for every element of a long listing: the local name is told apart by its
    // first letter, so each takes one comparison at most.
    static Name nameOf(const xmlChar* localName, const xmlChar* uri)
    {
        // Unqualified elements and those of other namespaces are Other, so an href of another
        // namespace never matches.
        if (!uri || std::strcmp(reinterpret_cast<const char*>(uri), davNamespace) != 0)
            return Name::Other;
        const char* name = reinterpret_cast<const char*>(localName);
        auto is = [name](const char* text) { return std::strcmp(name, text) == 0; };
        switch (name[0]) {
        case 'c':
            return is("collection") ? Name::Collection : Name::Other;
        case 'g':
            return is("getcontentlength")  ? Name::ContentLength
                   : is("getlastmodified") ? Name::LastModified
                                           : Name::Other;
        case 'h':
            return is("href") ? Name::Href : Name::Other;
        case 'm':
            return is("multistatus") ? Name::Multistatus : Name::Other;
        case 'p':
            return is("prop") ? Name::Prop : is("propstat") ? Name::Propstat : Name::Other;
        case 'r':
            return is("response") ? Name::Response : is("resourcetype") ? Name::ResourceType : Name::Other;
        case 's':
            return is("status") ? Name::Status : Name::Other;
        default:
            return Name::Other;
        }
    }

    static void start(void* context, const xmlChar* localName, const xmlChar*, const xmlChar* uri, int,
                      const xmlChar**, int, int, const xmlChar**)
    {
        Multistatus& self = of(context);
        // Pushed first so that depth counts this element; end pops it only after its own work,
        // keeping open_ in step with the nesting.
        self.open_.push_back(nameOf(localName, uri));
        // Text is collected only until a child element opens, so text after a child is dropped.
        self.text_ = {};
        const std::vector<Name>& open = self.open_;
        const size_t depth = open.size();
        if (depth == 1) {
            // When the root is not DAV:multistatus, sawRoot_ stays false, nothing below it is
            // looked at and Finish answers false.
            self.sawRoot_ = open[0] == Name::Multistatus;
            return;
        }
        // Only DAV:response elements directly below the root, and what they hold, are read.
        if (!self.sawRoot_ || open[1] != Name::Response)
            return;
        if (depth == 2) {
            // Depth 2 starts a new response: nothing of the previous one carries over.
            self.response_.Clear();
            self.hrefOverflowed_ = false;
            self.hrefCount_ = 0;
            self.responseStatus_.clear();
            self.responseStatusOverflowed_ = false;
        } else if (depth == 3 && open[2] == Name::Href) {
            // A second href would run on into the first: a name the server never wrote.
            if (++self.hrefCount_ == 1)
                self.text_ = {&self.response_.href, &self.hrefOverflowed_};
        } else if (depth == 3 && open[2] == Name::Status) {
            self.text_ = {&self.responseStatus_, &self.responseStatusOverflowed_};
        } else if (depth >= 3 && open[2] == Name::Propstat) {
            // Properties count only at their fixed depth, e.g. getcontentlength at 5
            // (multistatus/response/propstat/prop/getcontentlength); the same names deeper are
            // ignored.
            Propstat& propstat = self.propstat_;
            if (depth == 3)
                propstat.Clear();
            else if (depth == 4 && open[3] == Name::Status)
                self.text_ = {&propstat.status, &propstat.statusOverflowed};
            else if (depth == 5 && open[3] == Name::Prop && open[4] == Name::ContentLength)
                self.text_ = {&propstat.length, &propstat.lengthOverflowed};
            else if (depth == 5 && open[3] == Name::Prop && open[4] == Name::LastModified)
                self.text_ = {&propstat.modified, &propstat.modifiedOverflowed};
            else if (depth == 6 && open[3] == Name::Prop && open[4] == Name::ResourceType &&
                     open[5] == Name::Collection)
                propstat.collection = true;
        }
    }

    static void end(void* context, const xmlChar*, const xmlChar*, const xmlChar*)
    {
        Multistatus& self = of(context);
        const std::vector<Name>& open = self.open_;
        const size_t depth = open.size();
        // Text after this element, inside its parent, goes nowhere.
        self.text_ = {};
        if (self.sawRoot_ && depth >= 2 && open[1] == Name::Response) {
            const Propstat& propstat = self.propstat_;
            Response& response = self.response_;
            // A propstat adds its properties only with a 2xx status, so properties reported as 404
            // are dropped; over several successful propstats collection is or'ed and a later
            // length or date replaces an earlier one.
            if (depth == 3 && open[2] == Name::Propstat && !propstat.statusOverflowed &&
                isSuccessLine(propstat.status)) {
                response.collection = response.collection || propstat.collection;
                if (!propstat.length.empty() && !propstat.lengthOverflowed)
                    response.length = propstat.length;
                if (!propstat.modified.empty() && !propstat.modifiedOverflowed)
                    response.modified = propstat.modified;
            } else if (depth == 2) {
                // A response without an href is still intact here; one without a status element
                // counts as found.
                response.intact = !self.hrefOverflowed_ && self.hrefCount_ <= 1;
                response.found = !self.responseStatusOverflowed_ &&
                                 (self.responseStatus_.empty() || isSuccessLine(self.responseStatus_));
                // The handler gets response_ itself, which the next response clears: what it keeps
                // it must copy.
                self.onResponse_(response);
            }
        }
        if (!self.open_.empty())
            self.open_.pop_back();
    }

    static void characters(void* context, const xmlChar* text, int length)
    {
        Text& target = of(context).text_;
        if (!target.to || *target.overflowed)
            return;
        // Say 8000 bytes are held and a 500-byte chunk arrives: 8500 exceeds 8192, so the text is
        // emptied and flagged, and later chunks are dropped, so no value is ever kept in part.
        if (target.to->size() + size_t(length) > MaxListingText) {
            *target.overflowed = true;
            target.to->clear();
            return;
        }
        target.to->append(reinterpret_cast<const char*>(text), size_t(length));
    }
};

Multistatus::Multistatus(Handler onResponse) : onResponse_(std::move(onResponse))
{
    xmlInitParser();
    xmlSAXHandler events{};
    // The SAX2 magic makes libxml2 call the namespace-aware startElementNs and endElementNs, which
    // give nameOf the local name and namespace URI.
    events.initialized = XML_SAX2_MAGIC;
    events.startElementNs = &Events::start;
    events.endElementNs = &Events::end;
    events.characters = &Events::characters;
    // CDATA sections count as text like any other.
    events.cdataBlock = &Events::characters;
    // Errors end the parse; nothing is printed.
    events.serror = [](void*, auto*) {};
    // `this` is the context the callbacks turn back into the Multistatus, so the object must stay
    // where it is while parsing.
    parser_ = xmlCreatePushParserCtxt(&events, this, nullptr, 0, nullptr);
    if (!parser_) {
        // With no parser, Feed and Finish answer false without touching parser_.
        failed_ = true;
        return;
    }
    // No network, no external entities or DTDs, no substitution of entities.
    xmlCtxtUseOptions(parser_, XML_PARSE_NONET);
}

Multistatus::~Multistatus()
{
    if (parser_) {
        // Freeing the context does not free a document it may have built, so that goes first.
        xmlFreeDoc(parser_->myDoc);
        xmlFreeParserCtxt(parser_);
    }
}

bool Multistatus::Feed(const char* data, size_t size)
{
    while (!failed_ && size > 0) {
        // xmlParseChunk takes an int size, so data goes in pieces of at most 1 MiB: 3.5 MiB go as
        // three whole pieces and a half.
        const int piece = int(std::min<size_t>(size, 1 << 20));
        // wellFormed is checked as well as the return code, so any well-formedness error ends the
        // parse.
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
