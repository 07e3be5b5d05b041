/*
 * Wraps an HTML document in the CF_HTML header: a fixed-length block of zero-padded byte offsets,
 * followed by the HTML unchanged.
 */
#include "clipboard/cf_html.h"

#include <cstdio>

namespace
{

constexpr std::string_view startMarker = "<!--StartFragment-->";
constexpr std::string_view endMarker = "<!--EndFragment-->";

void AppendField(std::string& out, std::string_view name, std::size_t value)
{
    char digits[32];
    // Ten zero-padded digits give every field the same length, so the header's length is known
    // before any offset is written: 100 becomes "0000000100\n".
    std::snprintf(digits, sizeof digits, "%010zu\n", value);
    out.append(name).append(digits);
}

} // namespace

std::string BuildHtmlClipboardData(std::string_view html)
{
    // "Version:0.9\n" and four "Name:" fields of ten digits and a line feed.
    constexpr std::size_t headerLength = 12 + (10 + 11) + (8 + 11) + (14 + 11) + (12 + 11);
    static_assert(headerLength == 100);

    const std::size_t start = html.find(startMarker);
    const std::size_t end = html.find(endMarker);
    // Offsets count from the start of the output, so the header is added. A start marker at byte
    // 30 gives 100 + 30 + 20 = 150.
    const std::size_t startFragment =
        headerLength + (start == std::string_view::npos ? 0 : start + startMarker.size());
    const std::size_t endFragment = headerLength + (end == std::string_view::npos ? 0 : end);

    std::string out;
    out.reserve(headerLength + html.size());
    out.append("Version:0.9\n");
    AppendField(out, "StartHTML:", headerLength);
    AppendField(out, "EndHTML:", headerLength + html.size());
    AppendField(out, "StartFragment:", startFragment);
    AppendField(out, "EndFragment:", endFragment);
    out.append(html);
    return out;
}
