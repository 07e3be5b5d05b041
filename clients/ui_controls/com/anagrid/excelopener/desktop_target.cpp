/*
 * Decides what ExecuteCommand may hand to the desktop. DesktopTarget passes an http, https or
 * mailto address through as given; any other name is resolved to an absolute, normalized path,
 * which must be an existing regular file. IsOpenVerb accepts only the open verb. Both rely on an
 * ASCII-only case fold whose prefix must be written in lower case.
 */
#include "desktop_target.h"

#include "com/utf.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>

namespace
{

char16_t Lower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
}

bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix)
{
    return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(),
                                                      [](char16_t p, char16_t t) { return Lower(t) == p; });
}

bool IsAddress(std::u16string_view file)
{
    constexpr std::array<std::u16string_view, 3> schemes{u"http://", u"https://", u"mailto:"};
    return std::any_of(schemes.begin(), schemes.end(), [file](std::u16string_view scheme) {
        // A scheme with nothing after it, such as "mailto:" alone, is not an address.
        return StartsWithNoCase(file, scheme) && file.size() > scheme.size();
    });
}

} // namespace

std::optional<std::u16string> DesktopTarget(std::u16string_view file, std::u16string_view directory)
{
    // An empty name gives nothing here rather than resolving to the directory itself.
    if (file.empty() || file.find(u'\0') != std::u16string_view::npos)
        return std::nullopt;
    if (IsAddress(file))
        return std::u16string(file);
    namespace fs = std::filesystem;
    fs::path path(com::ToUtf8(file));
    std::error_code error;
    if (path.is_relative()) {
        // With an empty directory the working directory is used; if it cannot be read, the result
        // is nothing.
        const fs::path base = directory.empty() ? fs::current_path(error) : fs::path(com::ToUtf8(directory));
        if (error)
            return std::nullopt;
        path = base / path;
    }
    // lexically_normal removes "." and ".." steps, so "a/../b.xlsx" under /d becomes /d/b.xlsx.
    // is_regular_file follows links and rejects folders and devices.
    path = fs::absolute(path, error).lexically_normal();
    if (error || !fs::is_regular_file(path, error))
        return std::nullopt;
    return com::ToUtf16(path.string());
}

bool IsOpenVerb(std::u16string_view verb)
{
    // "OPEN" and "Open" pass; "opened" fails the length test even though it starts with open.
    return verb.empty() || (verb.size() == 4 && StartsWithNoCase(verb, u"open"));
}
