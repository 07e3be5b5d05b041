// The CF_HTML block ("HTML FORMAT"): a header of byte offsets, then the HTML text unchanged.
#pragma once

#include <string>
#include <string_view>

// `html` is a whole UTF-8 HTML document carrying "<!--StartFragment-->" and
// "<!--EndFragment-->". StartFragment points at the first byte after the start marker and
// EndFragment at the first byte of the end marker, so that a reader taking the bytes
// between them gets the fragment without the markers. A missing marker gives the offset of
// the HTML's start.
std::string BuildHtmlClipboardData(std::string_view html);
