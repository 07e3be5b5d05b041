/*
 * Splits a stored copy of a text into tokens and separators, one per call, keeping its position
 * between calls. NextToken copies characters into a malloc'd buffer that only grows. Each quote
 * switches quoted mode, in which separators count as text and an escaped quote adds one quote.
 * Quote builds the reverse for writing. SetText must come before NextToken. The quote, escaped
 * quote and separators are read on every call, so they can change between tokens.
 */
#include "token_iterator.h"

#include "com/utf.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace
{
// The allocation failure of the token buffer, with the text callers have always seen.
class TokenBufferExhausted : public std::bad_alloc
{
  public:
    // Keeps the message "bad allocation" whatever std::bad_alloc's own what() returns.
    const char* what() const noexcept override { return "bad allocation"; }
};
} // namespace

TokenIterator::~TokenIterator()
{
    std::free(buffer_);
}

void TokenIterator::SetText(const OLECHAR* text)
{
    text_.assign(text ? text : u"", com::WideLength(text));
    position_ = 0;
}

bool TokenIterator::MatchAt(size_t position, const std::u16string& pattern) const
{
    // Written without adding to position, so nothing can overflow. At the end of "ab", position 2,
    // only an empty pattern matches.
    if (position > text_.size() || pattern.size() > text_.size() - position)
        return pattern.empty();
    return std::equal(pattern.begin(), pattern.end(), text_.begin() + std::ptrdiff_t(position));
}

void TokenIterator::ensureCapacity(size_t needed)
{
    if (needed <= capacity_)
        return;
    // Grows by at least 100 characters: an empty buffer that needs 5 gets 100. When realloc fails,
    // the old block is still owned and is freed later by the destructor.
    const size_t grown = std::max(capacity_ + 100, needed);
    void* block = std::realloc(buffer_, grown * sizeof(OLECHAR));
    if (!block)
        throw TokenBufferExhausted();
    buffer_ = static_cast<OLECHAR*>(block);
    capacity_ = grown;
}

// The token grows as characters come: an escaped quote shorter than the quote text makes a
// token longer than the text it was read from.
void TokenIterator::append(const OLECHAR* characters, size_t count)
{
    ensureCapacity(write_ + count + 1);
    std::memcpy(buffer_ + write_, characters, count * sizeof(OLECHAR));
    write_ += count;
}

bool TokenIterator::NextToken(std::u16string& token, bool& isSeparator)
{
    if (position_ >= text_.size())
        return false;
    isSeparator = false;
    // Room for the rest of the text plus the terminator up front; append still grows it for
    // escapes that lengthen the token.
    ensureCapacity(text_.size() + 1);
    write_ = 0;
    bool inQuotes = false;
    bool quotedEmpty = false;
    while (position_ < text_.size()) {
        if (inQuotes && !escapedQuote_.empty() && MatchAt(position_, escapedQuote_)) {
            append(quote_.data(), quote_.size());
            position_ += escapedQuote_.size();
        } else if (!quote_.empty() && MatchAt(position_, quote_)) {
            position_ += quote_.size();
            if (inQuotes)
                quotedEmpty = write_ == 0;
            inQuotes = !inQuotes;
        } else if (!inQuotes) {
            const auto separator =
                std::find_if(separators_.begin(), separators_.end(),
                             [&](const std::u16string& s) { return !s.empty() && MatchAt(position_, s); });
            if (separator != separators_.end()) {
                // A separator at the start of a token becomes the token itself. After text, it
                // only ends the token and is left for the next call.
                if (write_ == 0 && !quotedEmpty) {
                    append(separator->data(), separator->size());
                    position_ += separator->size();
                    isSeparator = true;
                }
                break;
            }
            append(&text_[position_], 1);
            ++position_;
        } else {
            append(&text_[position_], 1);
            ++position_;
        }
    }
    buffer_[write_] = 0;
    token.assign(buffer_, com::WideLength(buffer_));
    return true;
}

std::optional<std::u16string> TokenIterator::Quote(const OLECHAR* text) const
{
    if (!text)
        return std::nullopt;
    std::u16string quoted = quote_;
    const std::u16string_view view(text);
    for (size_t i = 0; i < view.size();) {
        // Escapes each whole occurrence of the quote, scanning left to right; with an empty quote
        // the text is copied unchanged between empty quotes.
        if (!quote_.empty() && view.substr(i).starts_with(quote_)) {
            quoted += escapedQuote_;
            i += quote_.size();
        } else {
            quoted += view[i++];
        }
    }
    return quoted + quote_;
}
