// The registry's text form: dump and import (used by the command-line tool and tests).
#include "com/registry.h"

#include "com/utf.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <strings.h>

namespace com::registry
{

namespace
{

// Ties each root's long and short spelling to its fixed handle, so that Dump can print the long
// name and parseRootPath can accept either spelling.
struct Root {
    const char* name;
    const char* shortName;
    HKEY key;
};
// Dump walks this array in order, so a full dump gives the HKEY_CLASSES_ROOT blocks first and the
// HKEY_USERS blocks last.
constexpr Root roots[] = {
    {"HKEY_CLASSES_ROOT", "HKCR", HKEY_CLASSES_ROOT},
    {"HKEY_CURRENT_USER", "HKCU", HKEY_CURRENT_USER},
    {"HKEY_LOCAL_MACHINE", "HKLM", HKEY_LOCAL_MACHINE},
    {"HKEY_USERS", "HKU", HKEY_USERS},
};

// A name or text between quotes on one line: a quote, a backslash and the line ends inside
// it are written after a backslash, the line ends as "\n" and "\r".
std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        // Only the quote and the backslash get an extra backslash in front; a line end becomes a
        // backslash and a letter, so the value stays on one line and readQuoted turns it back. For
        // example, a"b is written as "a\"b".
        if (c == '\n' || c == '\r')
            out += c == '\n' ? "\\n" : "\\r";
        else
            out += c;
    }
    return out + '"';
}

// Writes lowercase two-digit pairs joined by commas, with no trailing comma: {0x01, 0xAB} gives
// "01,ab". Empty data gives an empty string. The buffer holds two digits and the terminator.
std::string hexBytes(const std::vector<BYTE>& data)
{
    std::string out;
    char byte[4];
    for (size_t i = 0; i < data.size(); ++i) {
        std::snprintf(byte, sizeof byte, "%02x", data[i]);
        out += (i ? "," : "") + std::string(byte);
    }
    return out;
}

// Reads the bytes as UTF-16 units in host order and drops a single trailing NUL: the 6 bytes of
// "ab" plus its terminator give "ab". An odd last byte is left out by the division, and the copy
// is skipped for empty data.
std::u16string textOf(const std::vector<BYTE>& data)
{
    std::u16string text(data.size() / 2, u'\0');
    if (!text.empty())
        std::memcpy(text.data(), data.data(), text.size() * 2);
    if (!text.empty() && text.back() == 0)
        text.pop_back();
    return text;
}

// A REG_SZ value is written as quoted text only when its text has no NUL inside and no character
// below 0x20, so a string holding a tab or a line end goes out as hex(1). A REG_DWORD is written
// as eight hex digits (5 gives dword:00000005) only when it has exactly 4 bytes. Every other case
// is written as hex(type), REG_MULTI_SZ as hex(7).
std::string valueLine(const Value& v)
{
    const std::string name = v.name.empty() ? "@" : quoted(ToUtf8(v.name));
    if (v.type == REG_SZ && v.data.size() % 2 == 0) {
        const std::u16string text = textOf(v.data);
        bool plain = text.find(u'\0') == std::u16string::npos;
        for (char16_t c : text)
            plain = plain && c >= 0x20;
        if (plain)
            return name + "=" + quoted(ToUtf8(text));
    }
    if (v.type == REG_DWORD && v.data.size() == 4) {
        uint32_t value;
        std::memcpy(&value, v.data.data(), 4);
        char text[16];
        std::snprintf(text, sizeof text, "dword:%08x", unsigned(value));
        return name + "=" + text;
    }
    if (v.type == REG_BINARY)
        return name + "=hex:" + hexBytes(v.data);
    return name + "=hex(" + std::to_string(v.type) + "):" + hexBytes(v.data);
}

// Depth first: a key's header comes after a blank line, then its values, then each sub-key's
// block, in the order Values and SubKeyNames return them. The root's own block has an empty path
// and prints as [HKEY_CLASSES_ROOT].
void dumpKey(std::string& out, HKEY root, const std::string& rootName, const std::u16string& path)
{
    out += "\n[" + rootName + (path.empty() ? "" : "\\" + ToUtf8(path)) + "]\n";
    for (const Value& v : Values(root, path))
        out += valueLine(v) + "\n";
    for (const std::u16string& child : SubKeyNames(root, path))
        dumpKey(out, root, rootName, path.empty() ? child : path + u"\\" + child);
}

// One parsed instruction of an import.
struct Operation {
    // CreateKey and DeleteKey come from header lines; SetValue and DeleteValue come from value
    // lines and use the path of the latest header.
    enum Kind { CreateKey, DeleteKey, SetValue, DeleteValue } kind;
    HKEY root;
    std::u16string path;
    Value value;
};

// Splits at the first backslash and matches the root name against either spelling without regard
// to case: "hkcu\Software\X" gives HKEY_CURRENT_USER and "Software\X". A text without a backslash
// names the root itself, with an empty path. An unknown root answers false.
bool parseRootPath(const std::string& text, HKEY& root, std::u16string& path)
{
    const size_t slash = text.find('\\');
    const std::string rootName = text.substr(0, slash);
    for (const Root& r : roots)
        if (strcasecmp(rootName.c_str(), r.name) == 0 || strcasecmp(rootName.c_str(), r.shortName) == 0) {
            root = r.key;
            path = slash == std::string::npos ? u"" : ToUtf16(text.substr(slash + 1));
            return true;
        }
    return false;
}

// Reads a quoted name or text starting at `pos`; `pos` ends after the closing quote.
bool readQuoted(const std::string& line, size_t& pos, std::string& out)
{
    if (pos >= line.size() || line[pos] != '"')
        return false;
    out.clear();
    for (++pos; pos < line.size(); ++pos) {
        if (line[pos] == '\\' && pos + 1 < line.size()) {
            const char escaped = line[++pos];
            out += escaped == 'n' ? '\n' : escaped == 'r' ? '\r' : escaped;
        } else if (line[pos] == '"')
            return ++pos, true;
        else
            out += line[pos];
    }
    return false;
}

// Commas, spaces and tabs are skipped, so "01, ab" and "01ab" give the same bytes. Any other
// character, or an odd number of digits, fails. An empty text gives no bytes and succeeds.
bool parseHex(const std::string& text, std::vector<BYTE>& out)
{
    out.clear();
    std::string digits;
    for (char c : text) {
        if (c == ',' || c == ' ' || c == '\t')
            continue;
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
        digits += c;
    }
    if (digits.size() % 2)
        return false;
    for (size_t i = 0; i < digits.size(); i += 2)
        out.push_back(BYTE(std::stoul(digits.substr(i, 2), nullptr, 16)));
    return true;
}

// Import passes only trimmed, non-empty lines, so reading line[0] is in range. The name is either
// @, for the default value, or quoted text, and the = must follow it directly.
bool parseValue(const std::string& line, Value& value, bool& remove)
{
    size_t pos = 0;
    std::string name;
    if (line[0] == '@')
        pos = 1;
    else if (!readQuoted(line, pos, name))
        return false;
    value.name = ToUtf16(name);
    if (pos >= line.size() || line[pos] != '=')
        return false;
    const std::string data = line.substr(pos + 1);
    remove = data == "-";
    if (remove)
        return true;
    // Nothing may follow the closing quote. The text is stored with its terminator: "ab" becomes 6
    // bytes.
    if (!data.empty() && data[0] == '"') {
        size_t p = 0;
        std::string text;
        if (!readQuoted(data, p, text) || p != data.size())
            return false;
        std::u16string wide = ToUtf16(text);
        wide += u'\0';
        value.type = REG_SZ;
        value.data.resize(wide.size() * 2);
        std::memcpy(value.data.data(), wide.data(), value.data.size());
        return true;
    }
    // Needs exactly eight hex digits (14 characters in all); parseHex only checks them, then stoul
    // gives the number, which is stored in host byte order.
    if (data.rfind("dword:", 0) == 0 && data.size() == 14) {
        std::vector<BYTE> bytes;
        if (!parseHex(data.substr(6), bytes))
            return false;
        const uint32_t number = uint32_t(std::stoul(data.substr(6), nullptr, 16));
        value.type = REG_DWORD;
        value.data.resize(4);
        std::memcpy(value.data.data(), &number, 4);
        return true;
    }
    if (data.rfind("hex:", 0) == 0) {
        value.type = REG_BINARY;
        return parseHex(data.substr(4), value.data);
    }
    unsigned type = 0;
    int consumed = 0;
    // %n is stored only once the colon has matched, so consumed > 0 means the whole "hex(N):"
    // prefix is there. N is read as hex: "hex(7):61,00,00,00" gives type 7 and 4 bytes.
    if (std::sscanf(data.c_str(), "hex(%x):%n", &type, &consumed) == 1 && consumed > 0) {
        value.type = type;
        return parseHex(data.substr(size_t(consumed)), value.data);
    }
    return false;
}

// A key or value that is already missing counts as success, so deleting something that is absent
// is not an error. Setting or deleting a value first creates its key, and the key handle is closed
// whatever the write answers.
LONG apply(const Operation& op)
{
    HKEY key = 0;
    switch (op.kind) {
    case Operation::DeleteKey: {
        // A header such as [-HKEY_CURRENT_USER] has an empty path, which RegDeleteTreeW takes as
        // emptying the whole root.
        const LONG rc = RegDeleteTreeW(op.root, op.path.c_str());
        return rc == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : rc;
    }
    case Operation::CreateKey:
        if (const LONG rc = RegCreateKeyExW(op.root, op.path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                            &key, nullptr);
            rc != ERROR_SUCCESS)
            return rc;
        return RegCloseKey(key);
    case Operation::SetValue:
    case Operation::DeleteValue: {
        if (const LONG rc = RegCreateKeyExW(op.root, op.path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                            &key, nullptr);
            rc != ERROR_SUCCESS)
            return rc;
        LONG rc = op.kind == Operation::SetValue
                      ? RegSetValueExW(key, op.value.name.c_str(), 0, op.value.type, op.value.data.data(),
                                       DWORD(op.value.data.size()))
                      : RegDeleteValueW(key, op.value.name.c_str());
        if (rc == ERROR_FILE_NOT_FOUND)
            rc = ERROR_SUCCESS;
        RegCloseKey(key);
        return rc;
    }
    }
    return ERROR_INVALID_PARAMETER;
}

} // namespace

// The output starts with REGEDIT4. An empty name dumps every root; otherwise the name is matched
// against either spelling without regard to case, and an unknown name yields the header alone.
std::string Dump(std::u16string_view rootName)
{
    std::string out = "REGEDIT4\n";
    for (const Root& r : roots) {
        const std::string wanted = ToUtf8(rootName);
        if (!wanted.empty() && strcasecmp(wanted.c_str(), r.name) != 0 &&
            strcasecmp(wanted.c_str(), r.shortName) != 0)
            continue;
        dumpKey(out, r.key, r.name, u"");
    }
    return out;
}

// Every line is parsed into operations before anything is written, so any bad line answers
// ERROR_INVALID_DATA with the registry untouched. The operations are then applied inside ApplyAll,
// so a failing registry call undoes all of them.
LONG Import(const std::string& text)
{
    std::vector<Operation> operations;
    std::istringstream input(text);
    std::string line, pending;
    HKEY root = 0;
    std::u16string path;
    bool inKey = false;
    while (std::getline(input, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Hex data may continue on the next line after a backslash.
        if (!line.empty() && line.back() == '\\' && line.find("=hex") != std::string::npos) {
            pending += line.substr(0, line.size() - 1);
            continue;
        }
        line = pending + line;
        pending.clear();
        const size_t first = line.find_first_not_of(" \t");
        // The REGEDIT4 check is made on the line before its leading blanks are removed; a
        // semicolon after any leading blanks starts a comment line.
        if (first == std::string::npos || line[first] == ';' || line == "REGEDIT4")
            continue;
        line = line.substr(first);
        if (line.front() == '[') {
            if (line.back() != ']')
                return ERROR_INVALID_DATA;
            // "[-]" and "[]" leave an empty root name, which parseRootPath rejects.
            const bool remove = line.size() > 2 && line[1] == '-';
            if (!parseRootPath(line.substr(remove ? 2 : 1, line.size() - (remove ? 3 : 2)), root, path))
                return ERROR_INVALID_DATA;
            operations.push_back({remove ? Operation::DeleteKey : Operation::CreateKey, root, path, {}});
            // After a deleting header, or before any header at all, inKey is false, so a value
            // line there is rejected.
            inKey = !remove;
            continue;
        }
        Value value;
        bool remove = false;
        if (!inKey || !parseValue(line, value, remove))
            return ERROR_INVALID_DATA;
        operations.push_back(
            {remove ? Operation::DeleteValue : Operation::SetValue, root, path, std::move(value)});
    }
    // Every operation or none: one enclosing savepoint over the single connection.
    if (operations.empty())
        return ERROR_SUCCESS;
    return ApplyAll([&] {
        for (const Operation& op : operations)
            if (const LONG rc = apply(op); rc != ERROR_SUCCESS)
                return rc;
        return ERROR_SUCCESS;
    });
}

} // namespace com::registry
