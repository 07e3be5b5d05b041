// The system clipboard as the helper objects use it: opened, emptied, given blocks under
// named formats, closed. What is set while open is handed to the store on closing, so other
// programs see one consistent set of formats. The store is the desktop's clipboard (Qt) or
// an in-memory one for runs without a display.
#pragma once

#include "com/types.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace clipboard
{

// Plain text, UTF-8.
inline constexpr std::string_view textFormat = "CF_TEXT";
// The CF_HTML block.
inline constexpr std::string_view htmlFormat = "HTML FORMAT";

using FormatSet = std::map<std::string, std::string, std::less<>>;

// The text of a stored text format (CF_TEXT, the CF_HTML block): its bytes without the one
// zero that ends them. Taken by its length: a zero inside the text does not end it.
inline std::string_view StoredText(const std::string& bytes)
{
    const std::string_view text(bytes);
    return text.ends_with('\0') ? text.substr(0, text.size() - 1) : text;
}

class Store
{
  public:
    virtual ~Store() = default;
    // Replaces the whole content; false when the clipboard refused it.
    virtual bool Publish(const FormatSet& formats) = 0;
    virtual FormatSet Read() const = 0;
    // True when what is published stays inside this process: no other program sees it.
    virtual bool ProcessOnly() const { return false; }
};

// Formats kept in memory: the clipboard of a process without a display (`processOnly`), or
// a stand-in for the desktop's clipboard.
class MemoryStore final : public Store
{
  public:
    explicit MemoryStore(bool processOnly = false) : processOnly_(processOnly) {}
    bool ProcessOnly() const override { return processOnly_; }
    bool Publish(const FormatSet& formats) override;
    FormatSet Read() const override;

  private:
    const bool processOnly_;
    mutable std::mutex mutex_;
    FormatSet formats_;
};

// QClipboard of the running application: CF_TEXT as text/plain, the CF_HTML block under the
// Windows-format MIME name and its HTML document as text/html, anything else under its name.
// Publishing fails when the clipboard does not hold the formats afterwards.
class QtStore final : public Store
{
  public:
    bool Publish(const FormatSet& formats) override;
    FormatSet Read() const override;
};

// The process's clipboard: one owner at a time between Open and Close. One per process for
// every module that uses it (this library is shared).
class SystemClipboard
{
  public:
    static SystemClipboard& Instance();

    // The store to publish to; without one set, the Qt clipboard when a QGuiApplication
    // runs, else a process-only in-memory store.
    void SetStore(std::shared_ptr<Store> store);
    std::shared_ptr<Store> CurrentStore();

    // CLIPBRD_E_CANT_OPEN when another caller holds it open.
    HRESULT Open();
    // CLIPBRD_E_CANT_EMPTY when not open.
    HRESULT Empty();
    // CLIPBRD_E_CANT_SET when not open.
    HRESULT SetData(std::string_view format, std::string bytes);
    // Publishes what was set since Open (nothing when nothing was set and it was not
    // emptied); CLIPBRD_E_CANT_CLOSE when not open or when the store refused, S_FALSE when
    // it was published to a store no other program sees.
    HRESULT Close();

  private:
    std::mutex mutex_;
    std::shared_ptr<Store> store_;
    bool open_ = false;
    bool changed_ = false;
    FormatSet pending_;
};

} // namespace clipboard

constexpr HRESULT CLIPBRD_E_CANT_OPEN = static_cast<HRESULT>(0x800401D0);
constexpr HRESULT CLIPBRD_E_CANT_EMPTY = static_cast<HRESULT>(0x800401D1);
constexpr HRESULT CLIPBRD_E_CANT_SET = static_cast<HRESULT>(0x800401D2);
constexpr HRESULT CLIPBRD_E_CANT_CLOSE = static_cast<HRESULT>(0x800401D4);
