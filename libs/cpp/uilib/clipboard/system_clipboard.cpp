#include "clipboard/system_clipboard.h"

#include "clipboard/cell_kinds.h"
#include "clipboard/cf_html.h"

#include "com/large_block.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <cstdlib>
#include <cstring>

namespace clipboard
{

namespace
{

// How Qt names a Windows clipboard format that has no MIME type of its own.
const QString htmlMime = QStringLiteral("application/x-qt-windows-mime;value=\"HTML Format\"");

QString MimeOf(std::string_view format)
{
    if (format == textFormat)
        return QStringLiteral("text/plain");
    if (format == htmlFormat)
        return htmlMime;
    return QString::fromUtf8(format.data(), qsizetype(format.size()));
}

// The HTML document inside a CF_HTML block, for programs that paste text/html.
QByteArray HtmlOfBlock(const std::string& block)
{
    const std::size_t at = block.find("StartHTML:");
    if (at == std::string::npos)
        return {};
    const std::size_t start = std::strtoul(block.c_str() + at + 10, nullptr, 10);
    return start <= block.size() ? QByteArray(block.data() + start, qsizetype(block.size() - start))
                                 : QByteArray();
}

// The stored text without its terminating zero, without copying it.
QByteArrayView Without0(const std::string& bytes)
{
    const std::string_view text = StoredText(bytes);
    return QByteArrayView(text.data(), qsizetype(text.size()));
}

// The clipboard's own copy of a text, which may be a whole grid: a large one is offered
// huge pages before it is written.
QByteArray CopyOf(QByteArrayView bytes)
{
    QByteArray copy(bytes.size(), Qt::Uninitialized);
    com::AdviseLargeBlock(copy.data(), size_t(copy.size()));
    std::memcpy(copy.data(), bytes.data(), size_t(bytes.size()));
    return copy;
}

} // namespace

bool MemoryStore::Publish(const FormatSet& formats)
{
    std::lock_guard lock(mutex_);
    formats_ = formats;
    return true;
}

FormatSet MemoryStore::Read() const
{
    std::lock_guard lock(mutex_);
    return formats_;
}

bool QtStore::Publish(const FormatSet& formats)
{
    QClipboard* board = QGuiApplication::clipboard();
    if (!board)
        return false;
    auto* data = new QMimeData;
    for (const auto& [format, bytes] : formats) {
        if (format == textFormat) {
            // Plain text is held as the UTF-8 it is: readers get the same text as from a
            // string, without a second form of a large text made in advance.
            data->setData(QStringLiteral("text/plain"), CopyOf(Without0(bytes)));
            continue;
        }
        data->setData(MimeOf(format), QByteArray(bytes.data(), qsizetype(bytes.size())));
        if (format == htmlFormat) {
            const QByteArrayView block = Without0(bytes);
            data->setHtml(
                QString::fromUtf8(HtmlOfBlock(std::string(block.data(), std::size_t(block.size())))));
        }
    }
    board->setMimeData(data);
    // A platform without a clipboard drops the data: the caller must hear of it.
    const QMimeData* held = board->mimeData();
    if (!held)
        return false;
    for (const auto& [format, bytes] : formats)
        if (!(format == textFormat ? held->hasText() : held->hasFormat(MimeOf(format))))
            return false;
    return true;
}

FormatSet QtStore::Read() const
{
    FormatSet formats;
    const QClipboard* board = QGuiApplication::clipboard();
    const QMimeData* data = board ? board->mimeData() : nullptr;
    if (!data)
        return formats;
    if (data->hasText()) {
        const QByteArray text = data->text().toUtf8();
        formats[std::string(textFormat)] = std::string(text.constData(), std::size_t(text.size())) + '\0';
    }
    // What this process's copies put beside their text, for the spreadsheet that pastes it.
    const QString kinds = MimeOf(cellKindsFormat);
    if (data->hasFormat(kinds)) {
        const QByteArray bytes = data->data(kinds);
        formats[std::string(cellKindsFormat)] = std::string(bytes.constData(), std::size_t(bytes.size()));
    }
    if (data->hasFormat(htmlMime)) {
        const QByteArray block = data->data(htmlMime);
        formats[std::string(htmlFormat)] = std::string(block.constData(), std::size_t(block.size()));
    }
    return formats;
}

SystemClipboard& SystemClipboard::Instance()
{
    static SystemClipboard instance;
    return instance;
}

void SystemClipboard::SetStore(std::shared_ptr<Store> store)
{
    std::lock_guard lock(mutex_);
    store_ = std::move(store);
}

std::shared_ptr<Store> SystemClipboard::CurrentStore()
{
    std::lock_guard lock(mutex_);
    if (!store_) {
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            store_ = std::make_shared<QtStore>();
        else
            store_ = std::make_shared<MemoryStore>(true);
    }
    return store_;
}

// The store is read and published to with the mutex let go: publishing to the application's
// clipboard tells its listeners at once, and their code may ask the clipboard in turn. The
// clipboard stays open meanwhile, so no other caller reads or changes what is pending.
HRESULT SystemClipboard::Open()
{
    std::shared_ptr<Store> store = CurrentStore();
    {
        std::lock_guard lock(mutex_);
        if (open_)
            return CLIPBRD_E_CANT_OPEN;
        open_ = true;
        changed_ = false;
    }
    FormatSet now = store->Read();
    std::lock_guard lock(mutex_);
    pending_ = std::move(now);
    return S_OK;
}

HRESULT SystemClipboard::Empty()
{
    std::lock_guard lock(mutex_);
    if (!open_)
        return CLIPBRD_E_CANT_EMPTY;
    pending_.clear();
    changed_ = true;
    return S_OK;
}

HRESULT SystemClipboard::SetData(std::string_view format, std::string bytes)
{
    std::lock_guard lock(mutex_);
    if (!open_)
        return CLIPBRD_E_CANT_SET;
    pending_.insert_or_assign(std::string(format), std::move(bytes));
    changed_ = true;
    return S_OK;
}

HRESULT SystemClipboard::Close()
{
    std::shared_ptr<Store> store = CurrentStore();
    FormatSet formats;
    bool changed = false;
    {
        std::lock_guard lock(mutex_);
        if (!open_)
            return CLIPBRD_E_CANT_CLOSE;
        changed = changed_;
        formats = std::move(pending_);
        pending_.clear();
    }
    const bool published = !changed || store->Publish(formats);
    {
        std::lock_guard lock(mutex_);
        open_ = false;
    }
    if (!published)
        return CLIPBRD_E_CANT_CLOSE;
    return changed && store->ProcessOnly() ? S_FALSE : S_OK;
}

} // namespace clipboard
