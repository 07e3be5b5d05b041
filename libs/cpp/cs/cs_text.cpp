/*
 * Loads message texts from the resource handle, fills numbered %n placeholders with inserts,
 * compares text by the user's locale, matches wildcard patterns and converts text to the ANSI code
 * page. FormatMessageText chains LoadCodeString and FormatInserts. readPlaceholders checks the
 * whole template before any output is written. CompareText and StartsWith share per-thread
 * collators. ToAnsi uses the code page that AnsiCodePage reads once per process.
 */
#include "cs_text.h"

#include "cs/framework/application.h"

#include "com/locale.h"
#include "com/registry.h"
#include "com/resources.h"
#include "com/utf.h"

#include <gsf/gsf-msole-utils.h>
#include <unicode/uchar.h>
#include <unicode/ucol.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace cs
{

bool LoadCodeString(UINT id, OLECHAR* buffer, size_t capacity)
{
    // LoadStringW counts characters and returns 0 for a failure or an empty resource, so an empty
    // string also counts as not loaded. The capacity is capped to fit LoadStringW's int argument.
    if (!buffer || capacity == 0)
        return false;
    return LoadStringW(framework::ResourceHandle(), id, buffer, int(std::min<size_t>(capacity, 0x7FFFFFFF))) >
           0;
}

// A failure and an empty resource both give the empty string.
std::u16string LoadCodeText(UINT id)
{
    OLECHAR buffer[1024];
    return LoadCodeString(id, buffer, 1024) ? std::u16string(buffer) : std::u16string();
}

namespace
{
struct Placeholder {
    int number;
    char16_t letter;
};

// The template's placeholders in order; false when one is malformed.
bool readPlaceholders(const OLECHAR* text, std::vector<Placeholder>& found)
{
    // "%%" is skipped as a literal percent sign, and a % not followed by a digit stays plain text.
    for (size_t i = 0; text[i]; ++i) {
        if (text[i] != u'%')
            continue;
        if (text[i + 1] == u'%') {
            ++i;
            continue;
        }
        if (!IsDigitChar(text[i + 1]))
            continue;
        int number = 0;
        size_t j = i + 1;
        for (; IsDigitChar(text[j]); ++j) {
            number = number * 10 + (text[j] - u'0');
            // Numbers above 10 are refused while they are read, which also keeps `number` from
            // overflowing on a long run of digits.
            if (number > 10)
                return false;
        }
        const char16_t letter = text[j];
        // The letter after the number is the insert's format letter. Only c, d, l and s are
        // accepted.
        if (letter != u'c' && letter != u'd' && letter != u'l' && letter != u's')
            return false;
        found.push_back({number, letter});
        i = j;
    }
    // Numbers 1 to n, each once.
    std::vector<bool> seen(found.size() + 1, false);
    for (const Placeholder& p : found) {
        // Example: "%2s and %1d" passes. "%1s %1s" fails because a number repeats, and "%1s %3s"
        // fails because 3 is more than the two placeholders.
        if (p.number < 1 || size_t(p.number) > found.size() || seen[size_t(p.number)])
            return false;
        seen[size_t(p.number)] = true;
    }
    return true;
}
} // namespace

bool FormatInserts(OLECHAR* buffer, size_t capacity, const OLECHAR* templateText,
                   std::span<const CSInsert> arguments)
{
    if (!buffer || capacity == 0)
        return false;
    // The buffer is emptied first, so every later false return leaves an empty string.
    buffer[0] = 0;
    if (!templateText)
        return false;
    std::vector<Placeholder> placeholders;
    // Extra arguments are allowed, but fewer arguments than placeholders are refused. Because the
    // template was accepted, number - 1 below is always a valid argument index.
    if (!readPlaceholders(templateText, placeholders) || placeholders.size() > arguments.size())
        return false;
    size_t used = 0;
    std::u16string piece;
    for (size_t i = 0; templateText[i]; ++i) {
        const OLECHAR c = templateText[i];
        if (c == u'%' && IsDigitChar(templateText[i + 1])) {
            int number = 0;
            ++i;
            for (; IsDigitChar(templateText[i]); ++i)
                number = number * 10 + (templateText[i] - u'0');
            // After the digits, templateText[i] is the format letter, which Render receives.
            if (!arguments[size_t(number - 1)].Render(templateText[i], piece)) {
                buffer[0] = 0;
                return false;
            }
            // Example: capacity 10 with 3 units used leaves space 7. A 10-unit piece then gets its
            // first 3 units followed by "...", so 9 units are used and room remains for the
            // terminator. With less than 5 units of space the piece is dropped entirely.
            const size_t space = capacity - used; // the terminating 0 included
            if (piece.size() + 1 <= space) {
                piece.copy(buffer + used, piece.size());
                used += piece.size();
            } else if (space >= 5) {
                piece.copy(buffer + used, space - 4);
                used += space - 4;
                std::char_traits<char16_t>::copy(buffer + used, u"...", 3);
                used += 3;
            }
            continue;
        }
        if (c == u'%' && templateText[i + 1] == u'%')
            ++i;
        // Literal characters past the capacity are dropped silently; the terminator always keeps
        // its slot.
        if (used + 1 < capacity)
            buffer[used++] = c;
    }
    buffer[used] = 0;
    return true;
}

OLECHAR* FormatMessageText(UINT id, std::initializer_list<CSInsert> arguments)
{
    OLECHAR templateText[512];
    OLECHAR text[512];
    // The result goes into a new[] array that the caller frees with delete[]. It is null when
    // loading or formatting fails, and texts are limited to 512 units.
    if (!LoadCodeString(id, templateText, 512) ||
        !FormatInserts(text, 512, templateText,
                       std::span<const CSInsert>(arguments.begin(), arguments.size())))
        return nullptr;
    const size_t length = std::char_traits<char16_t>::length(text);
    auto* copy = new OLECHAR[length + 1];
    std::char_traits<char16_t>::copy(copy, text, length + 1);
    return copy;
}

OLECHAR* SafeCopy(OLECHAR* destination, const OLECHAR* source)
{
    if (!destination)
        return nullptr;
    // A null source gives an empty string; the destination must hold the source's full length plus
    // its terminator.
    if (!source) {
        destination[0] = 0;
        return destination;
    }
    std::char_traits<char16_t>::copy(destination, source, std::char_traits<char16_t>::length(source) + 1);
    return destination;
}

namespace
{
struct CollatorDeleter {
    void operator()(UCollator* collator) const { ucol_close(collator); }
};
using CollatorPtr = std::unique_ptr<UCollator, CollatorDeleter>;

// One collator per thread for the user's locale and the case rule; made again when the
// locale changes.
UCollator* collator(bool ignoreCase)
{
    // Collators are keyed by locale name and case rule, so a locale change adds an entry while the
    // earlier ones stay cached for the thread.
    thread_local std::map<std::pair<std::string, bool>, CollatorPtr> collators;
    const std::pair key{com::LocaleName(LOCALE_USER_DEFAULT), ignoreCase};
    auto it = collators.find(key);
    if (it == collators.end()) {
        UErrorCode status = U_ZERO_ERROR;
        CollatorPtr made(ucol_open(key.first.c_str(), &status));
        if (U_FAILURE(status) || !made)
            return nullptr;
        // Secondary strength ignores case differences but keeps accents; tertiary strength also
        // separates case.
        ucol_setStrength(made.get(), ignoreCase ? UCOL_SECONDARY : UCOL_TERTIARY);
        it = collators.emplace(key, std::move(made)).first;
    }
    return it->second.get();
}
} // namespace

int CompareText(DWORD flags, const OLECHAR* first, int firstLength, const OLECHAR* second, int secondLength)
{
    // Null text compares as empty. A negative length means the text runs to its terminator, both
    // for ICU and for the fallback below.
    const OLECHAR* a = first ? first : u"";
    const OLECHAR* b = second ? second : u"";
    const int32_t lengthA = first ? firstLength : 0;
    const int32_t lengthB = second ? secondLength : 0;
    int order = 0;
    if (UCollator* c = collator(flags & NORM_IGNORECASE)) {
        order = ucol_strcoll(c, reinterpret_cast<const UChar*>(a), lengthA, reinterpret_cast<const UChar*>(b),
                             lengthB);
    } else {
        // Without a collator the comparison goes by UTF-16 code unit.
        const std::u16string_view x(a, lengthA < 0 ? std::char_traits<char16_t>::length(a) : size_t(lengthA));
        const std::u16string_view y(b, lengthB < 0 ? std::char_traits<char16_t>::length(b) : size_t(lengthB));
        order = x.compare(y);
    }
    // 1 means less, 2 equal and 3 greater.
    return order < 0 ? 1 : order > 0 ? 3 : 2;
}

bool StartsWith(const OLECHAR* text, const OLECHAR* prefix, bool caseSensitive)
{
    if (!prefix)
        return true;
    const size_t prefixLength = std::char_traits<char16_t>::length(prefix);
    const size_t textLength = text ? std::char_traits<char16_t>::length(text) : 0;
    if (textLength < prefixLength)
        return false;
    // Only the first prefixLength units of the text take part, so the collator judges exactly the
    // candidate prefix.
    return CompareText(caseSensitive ? 0 : NORM_IGNORECASE, text ? text : u"", int(prefixLength), prefix,
                       int(prefixLength)) == 2;
}

namespace
{
// Matches by the rules of WildcardMatch. A star tries the rest of the pattern at every
// later text position; a (pattern, text) position that failed once is never tried again,
// and a star never tries the same text positions twice, so many stars cost about
// pattern x text steps instead of growing exponentially.
class WildcardMatcher
{
  public:
    // starFailedFrom_ starts at SIZE_MAX, meaning the star has not yet failed from any position.
    WildcardMatcher(std::u16string_view text, std::u16string_view pattern)
        : t_(text), p_(pattern), failed_((pattern.size() + 1) * (text.size() + 1), false),
          starFailedFrom_(pattern.size() + 1, SIZE_MAX)
    {
    }
    bool Match() { return match(0, 0, false); }

  private:
    bool match(size_t pi, size_t ti, bool escaped)
    {
        for (;;) {
            if (pi == p_.size())
                return ti == t_.size();
            const char16_t pc = p_[pi];
            if (!escaped && pc == u'\\') {
                // A backslash of the text meets this one unless the next pattern character
                // is a backslash facing something else.
                const bool nextIsBackslash = pi + 1 < p_.size() && p_[pi + 1] == u'\\';
                const bool textNextIsBackslash = ti + 1 < t_.size() && t_[ti + 1] == u'\\';
                if (ti < t_.size() && t_[ti] == u'\\' && !(nextIsBackslash && !textNextIsBackslash))
                    ++ti;
                ++pi;
                escaped = true;
                continue;
            }
            if (!escaped && pc == u'*') {
                // A star at the end of the pattern matches whatever text is left.
                if (pi + 1 == p_.size())
                    return true;
                // A star that failed from some position fails from every later one, and the
                // positions after it were all tried: only the ones before need trying.
                const size_t triedFrom = starFailedFrom_[pi];
                if (ti >= triedFrom)
                    return false;
                // An empty run at the end of the text is tried too.
                for (size_t k = ti; k <= t_.size() && k < triedFrom; ++k) {
                    // The memo index is (pattern position) × (text length + 1) + text position,
                    // one cell per pair.
                    const size_t state = (pi + 1) * (t_.size() + 1) + k;
                    if (failed_[state])
                        continue;
                    if (match(pi + 1, k, false))
                        return true;
                    failed_[state] = true;
                }
                // Recording ti makes any later arrival at this star from ti or beyond fail at
                // once.
                starFailedFrom_[pi] = ti;
                return false;
            }
            if (ti == t_.size())
                return false;
            // ? matches any one unit unless it is escaped; other characters, and escaped ones,
            // must be equal.
            if ((escaped || pc != u'?') && pc != t_[ti])
                return false;
            ++pi;
            ++ti;
            escaped = false;
        }
    }

    std::u16string_view t_;
    std::u16string_view p_;
    std::vector<bool> failed_;
    std::vector<size_t> starFailedFrom_;
};

std::u16string upper(const OLECHAR* text)
{
    // u_toupper maps each UTF-16 unit on its own; matching without case compares these upper-cased
    // copies.
    std::u16string out = text;
    for (char16_t& c : out)
        c = char16_t(u_toupper(c));
    return out;
}
} // namespace

bool WildcardMatch(const OLECHAR* text, const OLECHAR* pattern, bool caseSensitive)
{
    const OLECHAR* t = text ? text : u"";
    const OLECHAR* p = pattern ? pattern : u"";
    if (caseSensitive)
        return WildcardMatcher(t, p).Match();
    const std::u16string upperText = upper(t);
    const std::u16string upperPattern = upper(p);
    return WildcardMatcher(upperText, upperPattern).Match();
}

// Only ASCII digits count.
bool IsDigitChar(OLECHAR c)
{
    return c >= u'0' && c <= u'9';
}

int AnsiCodePage()
{
    // Computed once per process on the first call. A REG_DWORD value under the current user's key
    // is used only when it is nonzero; otherwise the code page is 1252.
    static const int codePage = [] {
        HKEY key = 0;
        DWORD value = 0;
        DWORD size = sizeof value;
        DWORD type = 0;
        int chosen = 1252;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\Quarzel Group\\Vaultpick", 0, KEY_READ, &key) ==
            ERROR_SUCCESS) {
            if (RegQueryValueExW(key, u"AnsiCodePage", nullptr, &type, reinterpret_cast<BYTE*>(&value),
                                 &size) == ERROR_SUCCESS &&
                type == REG_DWORD && value != 0)
                chosen = int(value);
            RegCloseKey(key);
        }
        return chosen;
    }();
    return codePage;
}

std::unique_ptr<char[]> ToAnsi(const OLECHAR* text)
{
    if (!text)
        return nullptr;
    const size_t length = std::char_traits<char16_t>::length(text);
    // Two bytes per UTF-16 unit plus the terminator. make_unique value-initialises the array, so
    // the result is always terminated.
    const size_t capacity = 2 * length + 1;
    auto out = std::make_unique<char[]>(capacity);
    GIConv converter = gsf_msole_iconv_open_codepage_for_export(AnsiCodePage());
    size_t used = 0;
    // One character at a time, so that a character the code page lacks becomes "?".
    for (size_t i = 0; i < length && used + 1 < capacity;) {
        // A high surrogate followed by a low surrogate is converted as one character; any other
        // unit is converted alone.
        size_t units = (i + 1 < length && text[i] >= 0xD800 && text[i] < 0xDC00 && text[i + 1] >= 0xDC00 &&
                        text[i + 1] < 0xE000)
                           ? 2
                           : 1;
        std::string utf8 = com::ToUtf8(std::u16string_view(text + i, units));
        i += units;
        char encoded[8];
        gchar* in = utf8.data();
        gsize inLeft = utf8.size();
        gchar* put = encoded;
        gsize outLeft = sizeof encoded;
        const bool converted = converter != reinterpret_cast<GIConv>(-1) &&
                               g_iconv(converter, &in, &inLeft, &put, &outLeft) != gsize(-1) && inLeft == 0;
        // Resetting the converter after each character drops any shift state, so one failed
        // character does not affect the next.
        if (converter != reinterpret_cast<GIConv>(-1))
            g_iconv(converter, nullptr, nullptr, nullptr, nullptr);
        const size_t produced = converted ? sizeof encoded - outLeft : 0;
        // A missing converter, a character the code page lacks or one that produces no bytes
        // becomes '?'. The loop condition has already left room for it.
        if (!converted || produced == 0) {
            out[used++] = '?';
            continue;
        }
        // A multibyte result that would crowd out the terminator ends the conversion instead of
        // being split.
        if (used + produced + 1 > capacity)
            break;
        std::memcpy(out.get() + used, encoded, produced);
        used += produced;
    }
    if (converter != reinterpret_cast<GIConv>(-1))
        g_iconv_close(converter);
    return out;
}

} // namespace cs
