/*
 * Turns a registry script into registry writes in four passes. substitute fills in the %NAME%
 * replacements, and Parser builds a tree of ScriptRoot and ScriptKey records. validate encodes
 * every value once, so a bad number or hex string is rejected before anything is touched.
 * registerKeys or unregisterKeys then walks the tree through the Reg* functions inside one
 * registry::ApplyAll call, so a failure part-way leaves the registry as it was. Across its
 * recursive calls, Parser shares its read position, whether the last token was quoted, and the key
 * whose braces are open.
 */
#include "com/registrar.h"

#include "com/registry.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace com
{

namespace
{

// A value as the script writes it: the letter s, d or b picks the type, and `text` keeps the data
// unconverted until encode runs. None marks a key with no default value.
struct ScriptValue {
    enum Type { None, Text, Number, Bytes } type = None;
    std::u16string text;
};

// One key of the script: its flag, its optional default value, its named values in script order
// and the keys nested in its braces.
struct ScriptKey {
    enum Flag { Plain, NoRemove, ForceRemove, Delete } flag = Plain;
    std::u16string name;
    ScriptValue defaultValue;
    std::vector<std::pair<std::u16string, ScriptValue>> values;
    std::vector<ScriptKey> children;
};

// A root word with the keys in its braces; one script may hold several roots, which run in the
// order written.
struct ScriptRoot {
    HKEY root;
    std::vector<ScriptKey> keys;
};

// ASCII letters compare without case, but any character at 0x80 or above must match exactly, so É
// and é count as different.
bool equalsIgnoringCase(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(a[i] < 0x80 ? int(a[i]) : 0) != std::tolower(b[i] < 0x80 ? int(b[i]) : 0) ||
            (a[i] >= 0x80 && a[i] != b[i]))
            return false;
    return true;
}

// Replaces %NAME% from the table. Inside a quoted text an apostrophe of a replacement is
// doubled, so a value can never end the text early and change what the script does.
bool substitute(std::u16string_view script, const Replacements& table, std::u16string& out)
{
    // Tracks whether the scan is inside a quoted text. A doubled apostrophe in the script flips it
    // twice and so leaves it unchanged. Apostrophes inside a replacement value never flip it,
    // because only script characters are tested here.
    bool quoted = false;
    for (size_t i = 0; i < script.size(); ++i) {
        const char16_t c = script[i];
        if (c == u'\'')
            quoted = !quoted;
        if (c != u'%') {
            out += c;
            continue;
        }
        // A percent sign with no closing one makes the whole script unreadable.
        const size_t end = script.find(u'%', i + 1);
        if (end == std::u16string_view::npos)
            return false;
        const std::u16string_view name = script.substr(i + 1, end - i - 1);
        // %% gives one percent sign.
        if (name.empty()) {
            out += u'%';
        } else {
            const auto it = std::find_if(table.begin(), table.end(), [&](const auto& entry) {
                return equalsIgnoringCase(entry.first, name);
            });
            // An unknown name fails the run rather than leaving the placeholder in place.
            if (it == table.end())
                return false;
            // With quoted set, a value of O'Brien is written as O''Brien, which token later reads
            // back as O'Brien inside one quoted word.
            for (char16_t v : it->second) {
                out += v;
                if (v == u'\'' && quoted)
                    out += v;
            }
        }
        // Jumps to the closing percent sign; the loop's ++i then moves past it.
        i = end;
    }
    return true;
}

// Recursive-descent reader over the substituted text; a false return from any method means the
// script is rejected.
class Parser
{
  public:
    explicit Parser(std::u16string_view text) : text_(text) {}

    bool parse(std::vector<ScriptRoot>& roots)
    {
        std::u16string word;
        // Each root is a root word followed by a braced list of keys; the loop ends when no token
        // is left.
        while (token(word)) {
            ScriptRoot root{};
            if (!rootKey(word, root.root) || !expect(u"{") || !keys(root.keys))
                return false;
            roots.push_back(std::move(root));
        }
        // token also returns false on an unterminated quote, which would otherwise look like a
        // clean end of text; failed_ tells the two cases apart.
        return !failed_;
    }

  private:
    // Root names match without case, so hkcr and HKEY_Classes_Root are both accepted.
    static bool rootKey(const std::u16string& name, HKEY& key)
    {
        static const std::pair<const char16_t*, HKEY> names[] = {
            {u"HKCR", HKEY_CLASSES_ROOT},  {u"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
            {u"HKCU", HKEY_CURRENT_USER},  {u"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
            {u"HKLM", HKEY_LOCAL_MACHINE}, {u"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
            {u"HKU", HKEY_USERS},          {u"HKEY_USERS", HKEY_USERS}};
        for (const auto& [text, value] : names)
            if (equalsIgnoringCase(name, text))
                return key = value, true;
        return false;
    }

    // Reads keys up to and including the closing brace.
    bool keys(std::vector<ScriptKey>& out)
    {
        std::u16string word;
        // Quoted words never count as braces or keywords, so a key can be named 'val' or '}' by
        // quoting it.
        while (token(word)) {
            if (!quotedToken_ && word == u"}")
                return true;
            if (!quotedToken_ && equalsIgnoringCase(word, u"val")) {
                // A named value needs an enclosing key, and directly under a root there is none.
                if (!current_)
                    return false;
                std::u16string name;
                ScriptValue value;
                if (!token(name) || !expect(u"=") || !readValue(value))
                    return false;
                current_->values.emplace_back(name, value);
                continue;
            }
            ScriptKey key;
            if (!quotedToken_ && equalsIgnoringCase(word, u"NoRemove"))
                key.flag = ScriptKey::NoRemove;
            else if (!quotedToken_ && equalsIgnoringCase(word, u"ForceRemove"))
                key.flag = ScriptKey::ForceRemove;
            else if (!quotedToken_ && equalsIgnoringCase(word, u"Delete"))
                key.flag = ScriptKey::Delete;
            // After a flag word, the key's name is the next token.
            if (key.flag != ScriptKey::Plain && !token(word))
                return false;
            // Only unquoted braces and '=' are structure; any other token, quoted or not, is taken
            // as the key name.
            if (!quotedToken_ && (word == u"{" || word == u"}" || word == u"="))
                return false;
            key.name = word;
            // A key may carry `= type 'data'` as its default value and then a braced block, in
            // that order.
            if (peek(u"=")) {
                // peek already saw the '=', so this only consumes it.
                expect(u"=");
                if (!readValue(key.defaultValue))
                    return false;
            }
            if (peek(u"{")) {
                expect(u"{");
                // current_ points at this local key while its block is read, so `val` lines land
                // in it. It is restored before the key is moved into out, so it never points at a
                // moved-from object.
                ScriptKey* outer = current_;
                current_ = &key;
                const bool ok = keys(key.children);
                current_ = outer;
                if (!ok)
                    return false;
            }
            out.push_back(std::move(key));
        }
        return false; // the closing brace is missing
    }

    // Reads two tokens, the type letter and the data. The data may be quoted or a bare word; its
    // contents are checked later by encode.
    bool readValue(ScriptValue& value)
    {
        std::u16string type, data;
        if (!token(type) || !token(data))
            return false;
        if (equalsIgnoringCase(type, u"s"))
            value.type = ScriptValue::Text;
        else if (equalsIgnoringCase(type, u"d"))
            value.type = ScriptValue::Number;
        else if (equalsIgnoringCase(type, u"b"))
            value.type = ScriptValue::Bytes;
        else
            return false;
        value.text = data;
        return true;
    }

    bool expect(std::u16string_view what)
    {
        std::u16string word;
        return token(word) && !quotedToken_ && word == what;
    }

    // Looks at the next token without consuming it by restoring pos_; quotedToken_ keeps the state
    // the peeked token set.
    bool peek(std::u16string_view what)
    {
        const size_t saved = pos_;
        std::u16string word;
        const bool found = token(word) && !quotedToken_ && word == what;
        pos_ = saved;
        return found;
    }

    // Skips blanks, then reads either a quoted text, where '' stands for one apostrophe, or a bare
    // word that ends at a blank or an apostrophe. Braces and '=' are not separators, so a{ is read
    // as one word.
    bool token(std::u16string& word)
    {
        word.clear();
        quotedToken_ = false;
        while (pos_ < text_.size() &&
               (text_[pos_] == u' ' || text_[pos_] == u'\t' || text_[pos_] == u'\r' || text_[pos_] == u'\n'))
            ++pos_;
        if (pos_ >= text_.size())
            return false;
        const char16_t c = text_[pos_];
        if (c == u'\'') {
            quotedToken_ = true;
            for (++pos_; pos_ < text_.size(); ++pos_) {
                if (text_[pos_] == u'\'') {
                    if (pos_ + 1 < text_.size() && text_[pos_ + 1] == u'\'') {
                        word += u'\'';
                        ++pos_;
                        continue;
                    }
                    ++pos_;
                    return true;
                }
                word += text_[pos_];
            }
            // The text ended inside quotes.
            failed_ = true;
            return false;
        }
        while (pos_ < text_.size()) {
            const char16_t d = text_[pos_];
            if (d == u' ' || d == u'\t' || d == u'\r' || d == u'\n' || d == u'\'')
                break;
            word += d;
            ++pos_;
        }
        return true;
    }

    std::u16string_view text_;
    size_t pos_ = 0;
    bool quotedToken_ = false;
    bool failed_ = false;
    // The key whose braces are being read, null at root level; it points at a local in an
    // enclosing keys call.
    ScriptKey* current_ = nullptr;
};

bool encode(const ScriptValue& value, DWORD& type, std::vector<BYTE>& data)
{
    data.clear();
    switch (value.type) {
    case ScriptValue::Text: {
        // REG_SZ data is the UTF-16 text with its terminating zero, so 'ab' becomes 6 bytes.
        type = REG_SZ;
        const std::u16string& t = value.text;
        data.resize((t.size() + 1) * 2);
        std::memcpy(data.data(), t.c_str(), data.size());
        return true;
    }
    case ScriptValue::Number: {
        type = REG_DWORD;
        std::string narrow;
        for (char16_t c : value.text)
            narrow += c < 0x80 ? char(c) : '?';
        char* end = nullptr;
        // Base 0 lets strtoull take decimal, 0x hex and leading-zero octal, so '0x10' and '16'
        // both give 16. A non-ASCII character becomes '?', which stops the parse, so the *end test
        // rejects the value.
        const unsigned long long number = std::strtoull(narrow.c_str(), &end, 0);
        // An empty text, trailing characters or a value beyond 32 bits are refused.
        if (narrow.empty() || *end || number > 0xFFFFFFFFull)
            return false;
        const uint32_t n = uint32_t(number);
        data.resize(4);
        // The four bytes are copied in the host's byte order.
        std::memcpy(data.data(), &n, 4);
        return true;
    }
    case ScriptValue::Bytes: {
        type = REG_BINARY;
        // Each byte needs two hex digits: '0aFF' gives 0x0A then 0xFF, and an odd count is
        // refused.
        if (value.text.size() % 2)
            return false;
        for (size_t i = 0; i < value.text.size(); i += 2) {
            auto digit = [](char16_t c) {
                return c < 0x80 && std::isxdigit(int(c))
                           ? int(std::isdigit(int(c)) ? c - u'0' : (std::tolower(int(c)) - 'a' + 10))
                           : -1;
            };
            const int high = digit(value.text[i]), low = digit(value.text[i + 1]);
            if (high < 0 || low < 0)
                return false;
            data.push_back(BYTE(high * 16 + low));
        }
        return true;
    }
    // No value means nothing to encode, and type is left as it was.
    case ScriptValue::None:
        return true;
    }
    return false;
}

// Encodes every value of the tree and discards the bytes, so a bad value is rejected before any
// registry change is made.
bool validate(const std::vector<ScriptKey>& keys)
{
    for (const ScriptKey& key : keys) {
        DWORD type;
        std::vector<BYTE> data;
        if (!encode(key.defaultValue, type, data))
            return false;
        for (const auto& [name, value] : key.values)
            if (!encode(value, type, data))
                return false;
        if (!validate(key.children))
            return false;
    }
    return true;
}

LONG setValue(HKEY key, const std::u16string& name, const ScriptValue& value)
{
    DWORD type = 0;
    std::vector<BYTE> data;
    // The result of encode is not checked here because validate has already accepted every value
    // of the tree.
    encode(value, type, data);
    return RegSetValueExW(key, name.c_str(), 0, type, data.data(), DWORD(data.size()));
}

// Writes keys depth first: each key is created or opened, given its values and then its children.
LONG registerKeys(HKEY parent, const std::vector<ScriptKey>& keys)
{
    for (const ScriptKey& key : keys) {
        if (key.flag == ScriptKey::ForceRemove || key.flag == ScriptKey::Delete) {
            // A key that is not there counts as already removed.
            const LONG rc = RegDeleteTreeW(parent, key.name.c_str());
            if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND)
                return rc;
            // Delete stops here: the key stays removed and nothing in its braces is written.
            if (key.flag == ScriptKey::Delete)
                continue;
        }
        HKEY handle = 0;
        if (const LONG rc = RegCreateKeyExW(parent, key.name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                            &handle, nullptr);
            rc != ERROR_SUCCESS)
            return rc;
        LONG rc = ERROR_SUCCESS;
        // The default value is the value with the empty name.
        if (key.defaultValue.type != ScriptValue::None)
            rc = setValue(handle, u"", key.defaultValue);
        for (size_t i = 0; rc == ERROR_SUCCESS && i < key.values.size(); ++i)
            rc = setValue(handle, key.values[i].first, key.values[i].second);
        if (rc == ERROR_SUCCESS)
            rc = registerKeys(handle, key.children);
        // The handle is closed on every path before an error is returned.
        RegCloseKey(handle);
        if (rc != ERROR_SUCCESS)
            return rc;
    }
    return ERROR_SUCCESS;
}

// Undoes a script children first, so a key is checked for emptiness only after its own listed
// entries are gone.
LONG unregisterKeys(HKEY parent, const std::vector<ScriptKey>& keys)
{
    for (const ScriptKey& key : keys) {
        // A Delete key was removed while registering and is left alone here.
        if (key.flag == ScriptKey::Delete)
            continue;
        if (key.flag == ScriptKey::ForceRemove) {
            const LONG rc = RegDeleteTreeW(parent, key.name.c_str());
            if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND)
                return rc;
            continue;
        }
        HKEY handle = 0;
        // A key that is missing or cannot be opened is skipped, along with its children.
        if (RegOpenKeyExW(parent, key.name.c_str(), 0, KEY_ALL_ACCESS, &handle) != ERROR_SUCCESS)
            continue; // nothing to remove
        LONG rc = unregisterKeys(handle, key.children);
        // Only a Plain key loses the values the script names, and a NoRemove key keeps them. A
        // value that is already missing does not stop the walk.
        if (rc == ERROR_SUCCESS && key.flag == ScriptKey::Plain) {
            for (const auto& [name, value] : key.values)
                RegDeleteValueW(handle, name.c_str());
            if (key.defaultValue.type != ScriptValue::None)
                RegDeleteValueW(handle, u"");
        }
        DWORD subKeys = 0, values = 0;
        if (rc == ERROR_SUCCESS)
            rc = RegQueryInfoKeyW(handle, &subKeys, &values);
        RegCloseKey(handle);
        if (rc != ERROR_SUCCESS)
            return rc;
        // A Plain key is deleted only when nothing is left in it; a key still holding one sub-key
        // that another script wrote stays.
        if (key.flag == ScriptKey::Plain && subKeys == 0 && values == 0)
            if (const LONG deleted = RegDeleteKeyW(parent, key.name.c_str()); deleted != ERROR_SUCCESS)
                return deleted;
    }
    return ERROR_SUCCESS;
}

} // namespace

// Every check runs before ApplyAll begins. An unreadable script, an unknown replacement or a bad
// value returns E_INVALIDARG with nothing written.
HRESULT RunRegistryScript(std::u16string_view script, const Replacements& replacements, bool registering)
{
    std::u16string text;
    if (!substitute(script, replacements, text))
        return E_INVALIDARG;
    std::vector<ScriptRoot> roots;
    // A script with no root at all is rejected as well.
    if (!Parser(text).parse(roots) || roots.empty())
        return E_INVALIDARG;
    for (const ScriptRoot& root : roots)
        if (!validate(root.keys))
            return E_INVALIDARG;
    // The first failing key stops the walk. Its code goes back through ApplyAll, which then does
    // not commit, so every earlier write of this run is undone.
    const LONG rc = registry::ApplyAll([&] {
        for (const ScriptRoot& root : roots)
            if (const LONG result =
                    registering ? registerKeys(root.root, root.keys) : unregisterKeys(root.root, root.keys);
                result != ERROR_SUCCESS)
                return result;
        return ERROR_SUCCESS;
    });
    // ERROR_SUCCESS maps to S_OK.
    return HRESULT_FROM_WIN32(rc);
}

} // namespace com
