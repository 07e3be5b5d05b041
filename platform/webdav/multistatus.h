// A WebDAV multistatus answer read as it arrives (libxml2's push parser with SAX events,
// no tree kept): per response its href and the properties of its successful propstat.
// Nothing is fetched from a network and entities declared by the document are never
// expanded.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

typedef struct _xmlParserCtxt xmlParserCtxt;

namespace webdav::detail
{
struct Response {
    std::string href;
    bool found = true; // false when the response's own status is not a success
    bool collection = false;
    std::string length;
    std::string modified;
};

class Multistatus
{
  public:
    Multistatus();
    ~Multistatus();
    Multistatus(const Multistatus&) = delete;
    Multistatus& operator=(const Multistatus&) = delete;

    // False once the text is not a well-formed document.
    bool Feed(const char* data, size_t size);
    // Ends the document: false when it is not a well-formed multistatus answer.
    bool Finish();
    const std::vector<Response>& Responses() const { return responses_; }

  private:
    struct Events;
    friend struct Events;

    xmlParserCtxt* parser_ = nullptr;
    bool failed_ = false;
    bool sawRoot_ = false;
    // The DAV: names of the open elements (empty for elements of other namespaces).
    std::vector<std::string> open_;
    std::string* text_ = nullptr; // where character data goes, if anywhere
    Response response_;
    struct Propstat {
        std::string status;
        bool collection = false;
        std::string length;
        std::string modified;
    } propstat_;
    std::string responseStatus_;
    std::vector<Response> responses_;
};
} // namespace webdav::detail
