#include "grvocx/dxf_groups.h"

#include "grvocx/error.h"
#include "grvocx/record.h"

#include <algorithm>
#include <cstring>

namespace grvocx
{

namespace
{

constexpr size_t kWindow = 1 << 20;

bool blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

// A group code: a whole number from 0 to 1071, in any form a number may take ("10", " 10", "1e1").
bool groupCode(std::string_view text, int& code)
{
    if (!text.empty() && text.size() <= 4 &&
        std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        code = 0;
        for (char c : text)
            code = code * 10 + (c - '0');
        return code <= 1071;
    }
    auto n = parseNumber(text);
    if (text.empty() || !n || *n != static_cast<double>(static_cast<long long>(*n)) || *n < 0 || *n > 1071)
        return false;
    code = static_cast<int>(*n);
    return true;
}

} // namespace

DxfGroupStream::DxfGroupStream(std::string_view text, std::string source)
    : source_(std::move(source)), window_(const_cast<char*>(text.data())), capacity_(text.size()),
      end_(text.size()), atEnd_(true)
{
}

DxfGroupStream::DxfGroupStream(FileReader& file, std::string source)
    : source_(std::move(source)), file_(&file), owned_(std::make_unique_for_overwrite<char[]>(kWindow)),
      window_(owned_.get()), capacity_(kWindow)
{
}

void DxfGroupStream::fail(size_t line, const std::string& what) const
{
    // What the file holds is echoed only as printable text.
    throw GrvocxError(source_ + ", line " + std::to_string(line) + ": " + printableText(what, 80));
}

bool DxfGroupStream::fill()
{
    if (atEnd_)
        return false;
    // Bytes before the mark are done with: the rest moves to the front of the window.
    const size_t keep =
        static_cast<size_t>(std::clamp<uint64_t>(mark_, windowStart_, windowStart_ + pos_) - windowStart_);
    if (keep > 0) {
        std::memmove(window_, window_ + keep, end_ - keep);
        end_ -= keep;
        pos_ -= keep;
        windowStart_ += keep;
    }
    if (end_ == capacity_) { // one entity fills the window: it doubles
        auto bigger = std::make_unique_for_overwrite<char[]>(capacity_ * 2);
        std::memcpy(bigger.get(), window_, end_);
        owned_ = std::move(bigger);
        window_ = owned_.get();
        capacity_ *= 2;
    }
    const size_t n = file_->readUpTo(window_ + end_, capacity_ - end_);
    end_ += n;
    atEnd_ = n == 0;
    return n > 0;
}

uint64_t DxfGroupStream::codeLineOf(const DxfGroup& g) const
{
    // Back over the value's line to the newline that ends the code line, then to its start.
    size_t p = static_cast<size_t>(g.at - windowStart_);
    while (p > 0 && window_[p - 1] != '\n')
        --p;
    if (p > 0)
        --p;
    while (p > 0 && window_[p - 1] != '\n')
        --p;
    return windowStart_ + p;
}

std::string_view DxfGroupStream::head(size_t n)
{
    while (end_ - pos_ < n && fill()) {
    }
    return {window_ + pos_, std::min(n, end_ - pos_)};
}

void DxfGroupStream::skip(size_t n)
{
    head(n);
    pos_ += std::min(n, end_ - pos_);
}

bool DxfGroupStream::nextLine(std::string_view& line, uint64_t& at)
{
    size_t from = pos_;
    for (;;) {
        const void* nl = from < end_ ? std::memchr(window_ + from, '\n', end_ - from) : nullptr;
        if (nl) {
            const size_t e = static_cast<const char*>(nl) - window_;
            line = std::string_view(window_ + pos_, e - pos_);
            at = windowStart_ + pos_;
            pos_ = e + 1;
            break;
        }
        const size_t scanned = end_ - pos_;
        if (!fill()) {
            if (pos_ >= end_)
                return false;
            line = std::string_view(window_ + pos_, end_ - pos_); // the last line has no newline
            at = windowStart_ + pos_;
            pos_ = end_;
            break;
        }
        from = pos_ + scanned;
    }
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return true;
}

bool DxfGroupStream::next(DxfGroup& g)
{
    for (;;) {
        std::string_view codeText, value;
        uint64_t codeAt = 0, valueAt = 0;
        if (!nextLine(codeText, codeAt))
            return false;
        const size_t codeLine = line_++;
        const std::string_view c = trimmed(codeText);
        if (c.empty() && pos_ >= end_ && !fill())
            return false; // blank lines at the end
        // The code is read before its value line, which may move the window.
        int code = 0;
        const bool isCode = groupCode(c, code);
        const std::string badCode = isCode ? std::string() : std::string(c.substr(0, 100));
        if (!nextLine(value, valueAt))
            fail(codeLine, "group code without a value");
        ++line_;
        if (!isCode)
            fail(codeLine, "\"" + badCode + "\" is not a group code");
        if (code == 999)
            continue; // comment
        // Values of names and keywords carry no meaningful blanks; texts keep theirs.
        if (code == 0 || code == 2 || code == 8) {
            const std::string_view t = trimmed(value);
            valueAt += t.data() - value.data();
            value = t;
        }
        g = {code, valueAt, static_cast<uint32_t>(value.size()), codeLine};
        return true;
    }
}

} // namespace grvocx
