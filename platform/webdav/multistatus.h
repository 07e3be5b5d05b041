// A WebDAV multistatus answer read as it arrives (libxml2's push parser with SAX events,
// no tree kept): each response, with its href and the properties of its successful
// propstat, goes to the caller as soon as it ends, so a long listing is never held whole.
// Nothing is fetched from a network and entities declared by the document are never
// expanded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

typedef struct _xmlParserCtxt xmlParserCtxt;

namespace webdav::detail
{
// No text of a listing is longer; a longer one is not kept (see Response).
constexpr size_t MaxListingText = 8192;

struct Response {
    std::string href;
    // False when the href is not one whole address the server wrote: longer than
    // MaxListingText, or several hrefs in one response.
    bool intact = true;
    bool found = true; // false when the response's own status is not a success
    bool collection = false;
    // Empty when absent or longer than MaxListingText.
    std::string length;
    std::string modified;

    // As a new one, keeping the texts' memory for the next response.
    void Clear()
    {
        href.clear();
        intact = found = true;
        collection = false;
        length.clear();
        modified.clear();
    }
};

class Multistatus
{
  public:
    using Handler = std::function<void(const Response&)>;
    explicit Multistatus(Handler onResponse);
    ~Multistatus();
    Multistatus(const Multistatus&) = delete;
    Multistatus& operator=(const Multistatus&) = delete;

    // False once the text is not a well-formed document.
    bool Feed(const char* data, size_t size);
    // Ends the document: false when it is not a well-formed multistatus answer.
    bool Finish();

  private:
    struct Events;
    friend struct Events;

    // The DAV: elements the reader looks at; Other for the rest, of any namespace.
    enum class Name : uint8_t {
        Other,
        Multistatus,
        Response,
        Href,
        Status,
        Propstat,
        Prop,
        ContentLength,
        LastModified,
        ResourceType,
        Collection
    };
    // Where character data goes, if anywhere, and whether it outgrew MaxListingText.
    struct Text {
        std::string* to = nullptr;
        bool* overflowed = nullptr;
    };
    struct Propstat {
        std::string status;
        bool collection = false;
        std::string length;
        std::string modified;
        bool statusOverflowed = false;
        bool lengthOverflowed = false;
        bool modifiedOverflowed = false;

        void Clear()
        {
            status.clear();
            collection = false;
            length.clear();
            modified.clear();
            statusOverflowed = lengthOverflowed = modifiedOverflowed = false;
        }
    };

    Handler onResponse_;
    xmlParserCtxt* parser_ = nullptr;
    bool failed_ = false;
    bool sawRoot_ = false;
    std::vector<Name> open_;
    Text text_;
    Response response_;
    bool hrefOverflowed_ = false;
    int hrefCount_ = 0;
    Propstat propstat_;
    std::string responseStatus_;
    bool responseStatusOverflowed_ = false;
};
} // namespace webdav::detail
