#include "docsummary/summary_reader.h"

#include "docsummary/hresults.h"
#include "docsummary/property_set.h"
#include "docsummary/thumbnail.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-utils.h>

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

namespace docsummary
{
namespace
{

constexpr char kSummaryStreamName[] = "\005SummaryInformation";

struct GObjectUnref {
    void operator()(void* object) const
    {
        if (object)
            g_object_unref(object);
    }
};
template <typename T> using GsfRef = std::unique_ptr<T, GObjectUnref>;

// One open document: the storage and its summary stream stay open while the reader lives;
// the stream's bytes are read once, and every property read seeks inside them. Nothing
// changes a reader after it is made, so any number of threads may read it at once.
struct Reader {
    GsfRef<GsfInfile> storage;
    GsfRef<GsfInput> stream;
    std::vector<uint8_t> bytes;
    PropertySet properties;
};

// Handles are numbers of the whole process, which any thread may end while another reads
// through the same handle: a reader found is held by the reader of it until that read ends.
class ReaderTable
{
  public:
    uint32_t add(std::shared_ptr<const Reader> reader)
    {
        std::lock_guard lock(mutex_);
        do
            ++next_;
        while (next_ == 0 || readers_.count(next_));
        readers_.emplace(next_, std::move(reader));
        return next_;
    }
    std::shared_ptr<const Reader> find(uint32_t handle)
    {
        std::lock_guard lock(mutex_);
        const auto it = readers_.find(handle);
        return it == readers_.end() ? nullptr : it->second;
    }
    // The document closes when the last read still holding its reader ends.
    bool remove(uint32_t handle)
    {
        std::shared_ptr<const Reader> reader;
        std::lock_guard lock(mutex_);
        const auto it = readers_.find(handle);
        if (it == readers_.end())
            return false;
        reader = std::move(it->second);
        readers_.erase(it);
        return true;
    }

  private:
    std::mutex mutex_;
    std::unordered_map<uint32_t, std::shared_ptr<const Reader>> readers_;
    uint32_t next_ = 0;
};

ReaderTable& Readers()
{
    static ReaderTable table;
    return table;
}

bool IsStorage(GsfInput* element)
{
    return GSF_IS_INFILE(element) && gsf_infile_num_children(GSF_INFILE(element)) >= 0;
}

std::vector<uint8_t> ReadAll(GsfInput* stream)
{
    const gsf_off_t size = gsf_input_size(stream);
    if (size <= 0 || static_cast<uint64_t>(size) > kMaxSummaryStreamBytes)
        return {};
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (!gsf_input_read(stream, bytes.size(), bytes.data()))
        return {};
    return bytes;
}

} // namespace

HRESULT StartReadingSummary(const QString& fileName, uint32_t& handle)
{
    handle = 0;
    static std::once_flag initialised;
    std::call_once(initialised, [] {
        gsf_init();
        // A damaged document is reported to the caller as an error; the library's own notes
        // about it would only fill the terminal.
        g_log_set_handler(
            "libgsf:msole", static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL),
            [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
    });

    const QFileInfo info(fileName);
    if (!info.exists() || info.isDir())
        return STG_E_FILENOTFOUND;
    if (!info.isReadable())
        return STG_E_ACCESSDENIED;
    // Only a regular file is read: a named pipe would block the caller for ever and a device
    // never ends. It is opened without waiting and checked as opened, so nothing can be put
    // in its place between a check and the open.
    const QByteArray path = QFile::encodeName(fileName);
    const int descriptor = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return errno == ENOENT ? STG_E_FILENOTFOUND : STG_E_ACCESSDENIED;
    struct stat status {
    };
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return STG_E_FILENOTFOUND;
    }
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    FILE* opened = ::fdopen(descriptor, "rb");
    if (!opened) {
        ::close(descriptor);
        return STG_E_ACCESSDENIED;
    }
    GsfRef<GsfInput> file(gsf_input_stdio_new_FILE(path.constData(), opened, FALSE));
    if (!file) {
        std::fclose(opened);
        return STG_E_ACCESSDENIED;
    }
    GsfRef<GsfInfile> storage(gsf_infile_msole_new(file.get(), nullptr));
    if (!storage)
        return STG_E_FILEALREADYEXISTS;

    GsfRef<GsfInput> stream;
    const int count = gsf_infile_num_children(storage.get());
    for (int i = 0; i < count; ++i) {
        const char* name = gsf_infile_name_by_index(storage.get(), i);
        if (stream || !name || std::strcmp(name, kSummaryStreamName) != 0)
            continue;
        GsfRef<GsfInput> element(gsf_infile_child_by_index(storage.get(), i));
        if (element && !IsStorage(element.get()))
            stream = std::move(element);
    }
    if (!stream)
        return S_FALSE;

    std::shared_ptr<Reader> reader(new (std::nothrow) Reader);
    if (!reader)
        return E_OUTOFMEMORY;
    reader->bytes = ReadAll(stream.get());
    reader->properties = ReadPropertySet(reader->bytes);
    reader->storage = std::move(storage);
    reader->stream = std::move(stream);
    handle = Readers().add(std::move(reader));
    return S_OK;
}

HRESULT ReadSummaryString(uint32_t handle, uint32_t propertyId, std::u16string& text)
{
    if (handle == 0)
        return E_POINTER;
    const std::shared_ptr<const Reader> reader = Readers().find(handle);
    if (!reader)
        return E_INVALIDARG;
    return ReadText(reader->bytes, reader->properties, propertyId,
                    CodePage(reader->bytes, reader->properties), text);
}

HRESULT ReadSummaryThumbnail(uint32_t handle, int32_t& width, int32_t& height, uint32_t* buffer,
                             size_t capacity, bool& ok, bool* drawn)
{
    ok = false;
    if (drawn)
        *drawn = false;
    if (handle == 0)
        return S_OK;
    const std::shared_ptr<const Reader> reader = Readers().find(handle);
    if (!reader)
        return E_INVALIDARG;
    const bool written =
        ReadThumbnailPixels(reader->bytes, reader->properties, width, height, buffer, capacity);
    if (drawn)
        *drawn = buffer && written;
    ok = true;
    return S_OK;
}

HRESULT EndReadingSummary(uint32_t handle)
{
    if (handle == 0)
        return S_OK;
    return Readers().remove(handle) ? S_OK : E_INVALIDARG;
}

size_t ThumbnailCapacity(int32_t width, int32_t height)
{
    return width > 0 && height > 0 ? static_cast<size_t>(width) * static_cast<size_t>(height) : 0;
}

} // namespace docsummary
