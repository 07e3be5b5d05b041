// The group stream of a text DXF: code and value pairs, two lines each, read in place from one
// buffer. A file streams through a window that holds the entity being read and grows only when
// one entity is larger than it; a text in memory is its own window. No group is copied.
#pragma once

#include "grvocx/file_io.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace grvocx
{

struct DxfGroup {
    int code = 0;
    uint64_t at = 0; // place of the value in the input
    uint32_t length = 0;
    size_t line = 0; // line of the code, for messages
};

class DxfGroupStream
{
  public:
    // `source` names the input in messages.
    DxfGroupStream(std::string_view text, std::string source);
    DxfGroupStream(FileReader& file, std::string source);

    // The next group (comments skipped) into g; false at the end of the input. Throws
    // GrvocxError for a code that is no group code or a code without a value.
    bool next(DxfGroup& g);
    // Groups from `at` on stay readable through value() until the mark moves on.
    void keepFrom(uint64_t at) { mark_ = at; }
    std::string_view value(const DxfGroup& g) const { return {window_ + (g.at - windowStart_), g.length}; }
    // The first bytes of the input (for a DWG or binary file test), without consuming them.
    std::string_view head(size_t n);
    void skip(size_t n); // the bytes of a byte-order mark
    // A text's stream only: the next group is read from `at` (the start of a code line), whose
    // line is `line`.
    void jumpTo(uint64_t at, size_t line)
    {
        pos_ = static_cast<size_t>(at - windowStart_);
        line_ = line;
    }
    // A text's stream only: the place where the code line of g starts.
    uint64_t codeLineOf(const DxfGroup& g) const;

    [[noreturn]] void fail(size_t line, const std::string& what) const;
    const std::string& source() const { return source_; }

  private:
    bool nextLine(std::string_view& line, uint64_t& at);
    bool fill(); // more of the file into the window; false at its end

    std::string source_;
    FileReader* file_ = nullptr;
    std::unique_ptr<char[]> owned_;
    char* window_ = nullptr;
    size_t capacity_ = 0;
    size_t end_ = 0;           // bytes in the window
    size_t pos_ = 0;           // scan position in the window
    uint64_t windowStart_ = 0; // place of window_[0] in the input
    uint64_t mark_ = 0;
    size_t line_ = 1;
    bool atEnd_ = false;
};

} // namespace grvocx
