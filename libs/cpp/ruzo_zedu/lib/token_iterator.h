// Cuts a text into tokens and separators, with optional quoting: a quoted run keeps
// separators as text and the escaped quote inside it stands for one quote.
#pragma once

#include "com/types.h"

#include <optional>
#include <string>
#include <vector>

class TokenIterator
{
  public:
    TokenIterator() = default;
    TokenIterator(const TokenIterator&) = delete;
    TokenIterator& operator=(const TokenIterator&) = delete;
    ~TokenIterator();

    // Copies the text and puts the position at its start.
    void SetText(const OLECHAR* text);
    // Empty quote text disables quoting.
    void SetQuote(std::u16string quote) { quote_ = std::move(quote); }
    void SetEscapedQuote(std::u16string escaped) { escapedQuote_ = std::move(escaped); }
    // Tried in order; each must be non-empty.
    std::vector<std::u16string>& Separators() { return separators_; }

    // False at the end of the text; otherwise the next token, and whether it is a separator.
    // Throws std::bad_alloc ("bad allocation") when the token buffer cannot grow.
    bool NextToken(std::u16string& token, bool& isSeparator);
    // The whole pattern stands at `position` (never read past the end); an empty pattern
    // matches everywhere.
    bool MatchAt(size_t position, const std::u16string& pattern) const;
    // The text between quotes with every quote inside it escaped ("it's" with the quote
    // "'" and its escaped form "''" gives "'it''s'"); none for no text.
    std::optional<std::u16string> Quote(const OLECHAR* text) const;

  private:
    void ensureCapacity(size_t needed);
    void append(const OLECHAR* characters, size_t count);

    std::u16string text_;
    size_t position_ = 0;
    OLECHAR* buffer_ = nullptr;
    size_t capacity_ = 0;
    size_t write_ = 0;
    std::u16string quote_;
    std::u16string escapedQuote_;
    std::vector<std::u16string> separators_;
};
