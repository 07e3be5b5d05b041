// What a command may open on the desktop: web and mail addresses and files that exist.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The target to hand to the desktop's opener: an http, https or mailto address as given, or
// the absolute path of an existing regular file (a relative name is taken from `directory`,
// else from the working directory). Nothing for anything else: other schemes, missing
// files, folders, devices.
std::optional<std::u16string> DesktopTarget(std::u16string_view file, std::u16string_view directory);

// Only opening is offered by the desktop: a missing or empty verb, or "open" in any case.
bool IsOpenVerb(std::u16string_view verb);
