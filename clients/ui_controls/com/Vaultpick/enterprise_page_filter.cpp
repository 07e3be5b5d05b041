/*
 * Turns a file-dialog filter string into a repository query condition that always admits folders
 * and adds one alternative for each pattern whose extension is listed.
 */
#include "enterprise_page_filter.h"

#include "ruzo_zedu/lib/token_iterator.h"

#include <algorithm>
#include <cctype>

namespace
{
struct ExtensionKind {
    std::u16string_view extension;
    std::u16string_view condition;
};
// Extensions are matched ignoring case, and two of them share one condition.
constexpr ExtensionKind kKinds[] = {
    {u".rpt", u"SI_PROGID ='QuarzelEnterprise.Report'"},
    {u".ccv", u"SI_PROGID ='QuarzelEnterprise.CubeView' OR SI_PROGID='QuarzelEnterprise.Cube'"},
    {u".wdf", u"SI_PROGID ='QuarzelEnterprise.CubeView' OR SI_PROGID='QuarzelEnterprise.Cube'"},
    {u".car", u"SI_PROGID ='QuarzelEnterprise.Analysis'"},
};

bool SameIgnoringCase(std::u16string_view a, std::u16string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
               // Only ASCII letters are lowered, so non-ASCII characters must match exactly.
               auto lower = [](char16_t c) { return c < 128 ? char16_t(std::tolower(int(c))) : c; };
               return lower(x) == lower(y);
           });
}
} // namespace

std::u16string EnterprisePageFilterFor(std::u16string_view filters)
{
    std::u16string result =
        u" ( SI_PROGID='QuarzelEnterprise.Folder' OR SI_PROGID='QuarzelEnterprise.FavoritesFolder'";
    TokenIterator tokens;
    const std::u16string text(filters);
    tokens.SetText(text.c_str());
    tokens.SetQuote(u"");
    tokens.Separators() = {u"|", u";"};
    // The list starts with a description; every "|" passes from descriptions to patterns
    // and back.
    bool inDescription = true;
    std::u16string token;
    bool separator = false;
    // Example: "Reports|*.rpt;*.RPT|All|*.*" adds the report condition twice, once for each case,
    // while "*.*" matches no listed extension.
    while (tokens.NextToken(token, separator)) {
        if (separator) {
            if (token == u"|")
                inDescription = !inDescription;
            continue;
        }
        // A pattern must start with * and have at least two characters after it, so "*." is
        // skipped.
        if (inDescription || token.size() <= 2 || token[0] != u'*')
            continue;
        const std::u16string_view extension = std::u16string_view(token).substr(1);
        for (const ExtensionKind& kind : kKinds)
            if (SameIgnoringCase(extension, kind.extension)) {
                result += u" OR ";
                result += kind.condition;
                // The break makes a pattern add at most one condition.
                break;
            }
    }
    // With no listed extension the result is just the two folder alternatives in parentheses.
    result += u" ) ";
    return result;
}
