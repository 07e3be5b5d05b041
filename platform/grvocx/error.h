// Errors the drawing engine raises. Every failure that a caller may have to show (bad file,
// unknown block or key, no current layer, failed write) arrives as a GrvocxError whose
// message names the file or the argument at fault.
#pragma once

#include <stdexcept>
#include <string>

namespace grvocx
{

class GrvocxError : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

// Text from a file or a command line as a message may echo it: bytes outside printable
// ASCII become '?', and what is longer than `longest` is cut with "...".
inline std::string printableText(const std::string& text, size_t longest = 200)
{
    std::string out;
    for (unsigned char c : text) {
        if (out.size() >= longest)
            return out + "...";
        out += c >= 0x20 && c < 0x7F ? char(c) : '?';
    }
    return out;
}

} // namespace grvocx
