// Streams over memory and files, storages in compound files, the font object saved in a
// stream, and window handles.
#include "com/ptr.h"
#include "com/storage/storage.h"
#include "com/stream.h"
#include "com/task_memory.h"
#include "uilib/control/variant_stream.h"
#include "uilib/control/window_handle.h"
#include "uilib/ole_font.h"
#include "userfile/tests/user_file_property.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

// Gives each test a folder of its own under the system temp path, made in SetUp and removed in
// TearDown.
class TempFolder : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tesmocad-stream-XXXXXX").string();
        // mkdtemp fills in the six X's in place, so `pattern` holds the real folder name
        // afterwards; if it fails, ASSERT ends SetUp.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override
    {
        // Errors from the removal are ignored, so a folder that is already gone or only partly
        // removed does not fail the test.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    // Joins a plain file name onto the test's folder; nothing is created.
    std::string Path(const char* name) const { return (std::filesystem::path(folder_) / name).string(); }
    std::string folder_;
};

// Asks for up to `count` bytes and trims the buffer to what Read reports, so a short read near the
// end gives a shorter string rather than trailing zeros.
std::string ReadText(IStream* stream, ULONG count)
{
    std::string text(count, '\0');
    ULONG read = 0;
    EXPECT_EQ(stream->Read(text.data(), count, &read), S_OK);
    text.resize(read);
    return text;
}

// Returns the new position that Seek reports, so callers can check where a move lands.
ULONGLONG Seek(IStream* stream, LONGLONG move, DWORD origin)
{
    ULARGE_INTEGER at{};
    EXPECT_EQ(stream->Seek(LARGE_INTEGER{move}, origin, &at), S_OK);
    return at.QuadPart;
}

} // namespace

using Streams = TempFolder;

// The same moves on a memory stream and on a file stream give the same bytes back.
TEST_F(Streams, SeekReadWriteAndGrowAlikeInMemoryAndInFiles)
{
    CComPtr<IStream> memory, file;
    ASSERT_EQ(com::CreateMemoryStream(&memory), S_OK);
    ASSERT_EQ(com::CreateFileStream(Path("a.bin"), STGM_CREATE | STGM_READWRITE, &file), S_OK);
    // Both streams run through the same steps, and SCOPED_TRACE names which one failed.
    for (IStream* stream : {memory.get(), file.get()}) {
        SCOPED_TRACE(stream == memory.get() ? "memory" : "file");
        ASSERT_EQ(stream->Write("hello world", 11, nullptr), S_OK);
        // After "hello world" (11 bytes), seeking to 6 and reading leaves the position at 11.
        EXPECT_EQ(Seek(stream, 6, STREAM_SEEK_SET), 6u);
        EXPECT_EQ(ReadText(stream, 100), "world"); // a short read at the end is no error
        // 11 - 5 = 6, so "there" overwrites "world" and the size stays 11.
        EXPECT_EQ(Seek(stream, -5, STREAM_SEEK_END), 6u);
        ASSERT_EQ(stream->Write("there", 5, nullptr), S_OK);
        // 11 + 2 = 13, so writing "!" at 13 leaves two zero bytes at 11 and 12 and makes the size
        // 14.
        EXPECT_EQ(Seek(stream, 2, STREAM_SEEK_END), 13u); // past the end: writing there fills with zeros
        ASSERT_EQ(stream->Write("!", 1, nullptr), S_OK);
        // From position 14, moving back 20 would reach -6, which is refused.
        EXPECT_EQ(stream->Seek(LARGE_INTEGER{-20}, STREAM_SEEK_CUR, nullptr), STG_E_SEEKERROR);
        STATSTG stat{};
        ASSERT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
        EXPECT_EQ(stat.cbSize.QuadPart, 14u);
        std::vector<BYTE> bytes;
        // ReadAllBytes returns all 14 bytes; the position is not reset first.
        ASSERT_EQ(com::ReadAllBytes(stream, bytes), S_OK);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), std::string("hello there\0\0!", 14));
        // Cutting the stream to 5 leaves "hello".
        ASSERT_EQ(stream->SetSize(ULARGE_INTEGER{5}), S_OK);
        EXPECT_EQ(Seek(stream, 0, STREAM_SEEK_SET), 0u);
        EXPECT_EQ(ReadText(stream, 100), "hello");

        // A clone shares the bytes and keeps a position of its own.
        CComPtr<IStream> clone;
        // The clone writes "E" at offset 1 through its own position, and the original, read from
        // 0, sees "hEllo".
        ASSERT_EQ(stream->Clone(&clone), S_OK);
        EXPECT_EQ(Seek(clone, 1, STREAM_SEEK_SET), 1u);
        ASSERT_EQ(clone->Write("E", 1, nullptr), S_OK);
        EXPECT_EQ(Seek(stream, 0, STREAM_SEEK_SET), 0u);
        EXPECT_EQ(ReadText(stream, 5), "hEllo");
    }
}

TEST_F(Streams, FileModesAreKept)
{
    CComPtr<IStream> stream;
    // Read-only mode never creates the file.
    EXPECT_EQ(com::CreateFileStream(Path("missing.bin"), STGM_READ, &stream), STG_E_FILENOTFOUND);
    std::ofstream(Path("kept.bin")) << "abc";
    ASSERT_EQ(com::CreateFileStream(Path("kept.bin"), STGM_READ, &stream), S_OK);
    // A stream opened with STGM_READ refuses writes, and the refused write does not move the
    // position, so the read still starts at "abc".
    EXPECT_EQ(stream->Write("x", 1, nullptr), STG_E_ACCESSDENIED);
    EXPECT_EQ(ReadText(stream, 10), "abc");
    // Opening for writing keeps the bytes; creating empties the file.
    ASSERT_EQ(com::CreateFileStream(Path("kept.bin"), STGM_READWRITE, &stream), S_OK);
    EXPECT_EQ(ReadText(stream, 10), "abc");
    // Each call reassigns `stream`, so the earlier stream is let go before the next one checks the
    // file.
    ASSERT_EQ(com::CreateFileStream(Path("kept.bin"), STGM_CREATE | STGM_WRITE, &stream), S_OK);
    EXPECT_EQ(ReadText(stream, 10), "");
}

TEST_F(Streams, CopyToMovesTheAskedBytes)
{
    // 40000 'x' followed by "end" makes 40003 bytes.
    const std::string text = std::string(40000, 'x') + "end";
    CComPtr<IStream> from, to;
    ASSERT_EQ(com::CreateMemoryStream(&from, {reinterpret_cast<const BYTE*>(text.data()), text.size()}),
              S_OK);
    ASSERT_EQ(com::CreateMemoryStream(&to), S_OK);
    ULARGE_INTEGER read{}, written{};
    // Copying 40001 bytes takes all the x's and the "e", so the source position ends at 40001 and
    // only "nd" remains.
    ASSERT_EQ(from->CopyTo(to, ULARGE_INTEGER{40001}, &read, &written), S_OK);
    EXPECT_EQ(read.QuadPart, 40001u);
    EXPECT_EQ(written.QuadPart, 40001u);
    EXPECT_EQ(ReadText(from, 10), "nd");
}

using Storages = TempFolder;

// The write happens in an inner scope, so every interface on the file is let go before the file is
// opened again for reading.
TEST_F(Storages, StreamsAndSubstoragesComeBackFromTheFile)
{
    {
        CComPtr<IStorage> root, sub;
        ASSERT_EQ(com::CreateStorageFile(Path("doc.ole"), STGM_CREATE | STGM_READWRITE, &root), S_OK);
        CComPtr<IStream> contents, inner;
        ASSERT_EQ(root->CreateStream(u"Contents", STGM_CREATE | STGM_READWRITE, 0, 0, &contents), S_OK);
        ASSERT_EQ(contents->Write("state", 5, nullptr), S_OK);
        ASSERT_EQ(root->CreateStorage(u"Objects", STGM_READWRITE, 0, 0, &sub), S_OK);
        ASSERT_EQ(sub->CreateStream(u"One", STGM_READWRITE, 0, 0, &inner), S_OK);
        ASSERT_EQ(inner->Write("1", 1, nullptr), S_OK);
        // Names ignore case, so "contents" clashes with the "Contents" made above.
        EXPECT_EQ(root->CreateStream(u"contents", STGM_READWRITE, 0, 0, &inner), STG_E_FILEALREADYEXISTS);
        // A slash is not allowed in an element name.
        EXPECT_EQ(root->CreateStream(u"a/b", STGM_READWRITE, 0, 0, &inner), STG_E_INVALIDNAME);
        // Without Commit, the reopened file would not show these streams and storages.
        ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
    }
    CComPtr<IStorage> root;
    ASSERT_EQ(com::OpenStorageFile(Path("doc.ole"), STGM_READ, &root), S_OK);
    CComPtr<IStream> contents, inner;
    ASSERT_EQ(root->OpenStream(u"CONTENTS", nullptr, STGM_READ, 0, &contents), S_OK); // names ignore case
    EXPECT_EQ(ReadText(contents, 10), "state");
    CComPtr<IStorage> sub;
    ASSERT_EQ(root->OpenStorage(u"Objects", nullptr, STGM_READ, nullptr, 0, &sub), S_OK);
    ASSERT_EQ(sub->OpenStream(u"One", nullptr, STGM_READ, 0, &inner), S_OK);
    EXPECT_EQ(ReadText(inner, 10), "1");
    // Opened for reading: nothing may change.
    EXPECT_EQ(root->CreateStream(u"New", STGM_READWRITE, 0, 0, &inner), STG_E_ACCESSDENIED);
    EXPECT_EQ(root->OpenStream(u"Contents", nullptr, STGM_READWRITE, 0, &inner), STG_E_ACCESSDENIED);
    EXPECT_EQ(root->OpenStream(u"Missing", nullptr, STGM_READ, 0, &inner), STG_E_FILENOTFOUND);

    CComPtr<IEnumSTATSTG> elements;
    ASSERT_EQ(root->EnumElements(0, nullptr, 0, &elements), S_OK);
    std::vector<std::string> names;
    STATSTG stat{};
    // Each STATSTG from Next owns its name, which is freed straight after it is copied.
    while (elements->Next(1, &stat, nullptr) == S_OK) {
        names.push_back(com::ToUtf8(stat.pwcsName) + (stat.type == STGTY_STORAGE ? "/" : ""));
        CoTaskMemFree(stat.pwcsName);
    }
    // Streams and storages are listed together; the test expects Contents first and Objects
    // second.
    EXPECT_EQ(names, (std::vector<std::string>{"Contents", "Objects/"}));
}

// A compound file written over a file of the user's replaces it whole with its mode: a
// read-only one is refused and kept, a link is replaced, not written through.
TEST_F(Storages, AnArchiveReplacesAFileOrLeavesItAsItWas)
{
    namespace fs = std::filesystem;
    const std::string outside = Path("outside.txt");
    const std::string target = Path("archive.ole");
    // Each case sets up the target, or a file that a link at the target points to, with a given
    // mode, and gives the result CreateStorageFile should return.
    const struct {
        const char* what;
        bool link;
        fs::perms mode;
        HRESULT result;
    } cases[] = {
        {"a private file", false, fs::perms(0600), S_OK},
        {"a read-only file", false, fs::perms(0444), STG_E_ACCESSDENIED},
        {"a link to a file", true, fs::perms(0640), S_OK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(target);
        fs::remove(outside);
        // In the link case the user's text goes into `outside`, and `target` becomes a link to it.
        std::ofstream(c.link ? outside : target) << "the user's own";
        fs::permissions(c.link ? outside : target, c.mode);
        if (c.link)
            fs::create_symlink(outside, target);
        CComPtr<IStorage> root;
        // Writing a compound file over a read-only target must fail, and the old file must be
        // kept.
        EXPECT_EQ(com::CreateStorageFile(target, STGM_CREATE | STGM_READWRITE, &root), c.result);
        if (c.result == S_OK) {
            CComPtr<IStream> contents;
            ASSERT_EQ(root->CreateStream(u"Contents", STGM_CREATE | STGM_READWRITE, 0, 0, &contents), S_OK);
            ASSERT_EQ(contents->Write("state", 5, nullptr), S_OK);
            ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
            // After Commit the target is a regular file with the case's mode, and it opens again
            // as a compound file; in the link case 0640 is the mode that was read through the
            // link.
            EXPECT_FALSE(fs::is_symlink(target));
            EXPECT_EQ(fs::status(target).permissions(), c.mode);
            CComPtr<IStorage> read;
            EXPECT_EQ(com::OpenStorageFile(target, STGM_READ, &read), S_OK);
        }
        std::ifstream kept(c.link ? outside : target);
        // The linked-to file is never written through the link, and a refused target keeps its
        // bytes.
        if (c.link || c.result != S_OK)
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "the user's own");
    }
}

// A compound file saved over the user's is whole or the old, a full disk and a kill at each step
// of the writer included: the writer's property under the file watch
// (userfile/tests/user_file_property.h).
TEST_F(Storages, ASavedArchiveIsWholeOrTheOld)
{
    namespace fs = std::filesystem;
    // A scratch path where `holdsState` writes each candidate's bytes so it can reopen them as a
    // compound file.
    const std::string check = Path("check.ole");
    EXPECT_TRUE(userfile::testing::HoldsWholeOrOld(
        Path("property"),
        [&](const std::string& content) {
            // Longer than the full file system the property makes takes.
            const std::string state = content + std::string(8192, 's');
            // Whether `bytes` is a compound file whose Contents hold the state whole.
            const auto holdsState = [check, state](const std::string& bytes) {
                // Truncating on each call keeps bytes from an earlier, longer candidate from
                // mixing into this check.
                std::ofstream(check, std::ios::binary | std::ios::trunc) << bytes;
                CComPtr<IStorage> read;
                CComPtr<IStream> contents;
                std::vector<BYTE> got;
                // The && chain stops at the first step that fails, so bytes that do not make a
                // whole compound file holding exactly `state` count as false.
                return com::OpenStorageFile(check, STGM_READ, &read) == S_OK &&
                       read->OpenStream(u"Contents", nullptr, STGM_READ, 0, &contents) == S_OK &&
                       com::ReadAllBytes(contents, got) == S_OK &&
                       std::string(got.begin(), got.end()) == state;
            };
            // Gives the check a writer that saves `state` into a new compound file at the target
            // and a check that accepts only that whole state.
            return userfile::testing::Prepared{
                [state](const fs::path& target) {
                    CComPtr<IStorage> root;
                    CComPtr<IStream> contents;
                    // Any failed step makes the writer return false, and Commit runs only after
                    // the whole state is written.
                    return com::CreateStorageFile(target.string(), STGM_CREATE | STGM_READWRITE, &root) ==
                               S_OK &&
                           root->CreateStream(u"Contents", STGM_CREATE | STGM_READWRITE, 0, 0, &contents) ==
                               S_OK &&
                           contents->Write(state.data(), ULONG(state.size()), nullptr) == S_OK &&
                           root->Commit(STGC_DEFAULT) == S_OK;
                },
                {},
                holdsState};
        },
        8));
}

TEST_F(Storages, FilesThatAreNoCompoundFilesAreRefused)
{
    CComPtr<IStorage> root;
    EXPECT_EQ(com::OpenStorageFile(Path("missing.ole"), STGM_READ, &root), STG_E_FILENOTFOUND);
    std::ofstream(Path("text.ole")) << std::string(600, 'x');
    // 600 bytes of text are rejected by their header, and `root` stays empty.
    EXPECT_EQ(com::OpenStorageFile(Path("text.ole"), STGM_READ, &root), STG_E_INVALIDHEADER);
    EXPECT_FALSE(root);
    std::ofstream(Path("exists.ole")) << "x";
    // Without STGM_CREATE, a file that already exists is not overwritten.
    EXPECT_EQ(com::CreateStorageFile(Path("exists.ole"), STGM_READWRITE, &root), STG_E_FILEALREADYEXISTS);
}

// The font object saves itself and a copy loaded from the bytes describes the same font;
// bytes that end early leave the font as it was.
TEST(FontPersistence, SavedFontLoadsBackAndShortStreamsChangeNothing)
{
    // The face name has characters outside ASCII, so the save and load must carry the name as
    // UTF-16.
    FONTDESC description{
        sizeof(FONTDESC), const_cast<LPOLESTR>(u"Serif Ünï"), CY{123456}, 700, 2, TRUE, FALSE, TRUE};
    CComPtr<IFont> font;
    ASSERT_EQ(OleCreateFontIndirect(&description, IFont::iid, font.out()), S_OK);
    CComPtr<IStream> stream;
    ASSERT_EQ(com::CreateMemoryStream(&stream), S_OK);
    CComVariant value;
    value.vt = VT_DISPATCH;
    ASSERT_EQ(font->QueryInterface(IDispatch::iid, reinterpret_cast<void**>(&value.pdispVal)), S_OK);
    const uilib::CallOut call(nullptr, nullptr);
    // Writes the variant as its type followed by the font's class id and the font's own bytes; the
    // offset below skips the first two.
    ASSERT_EQ(uilib::WriteVariantToStream(call, stream, value), S_OK);

    // Back to the start so the read sees what was just written; ReadAllBytes below then starts
    // from wherever this read stopped.
    stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr);
    CComVariant loaded;
    ASSERT_EQ(uilib::ReadVariantFromStream(call, stream, &loaded), S_OK);
    ASSERT_EQ(loaded.vt, VT_DISPATCH);
    CComPtr<IFont> copy;
    ASSERT_EQ(loaded.pdispVal->QueryInterface(IFont::iid, copy.out()), S_OK);
    EXPECT_EQ(font->IsEqual(copy), S_OK);

    std::vector<BYTE> bytes;
    ASSERT_EQ(com::ReadAllBytes(stream, bytes), S_OK);
    // Past the type and the class id: the font's own bytes, cut short.
    const size_t fontStart = sizeof(VARTYPE) + sizeof(CLSID);
    CComPtr<IPersistStream> persist;
    ASSERT_EQ(copy->QueryInterface(IPersistStream::iid, persist.out()), S_OK);
    // Keeps none, 5, or all but the last of the font's bytes; each load must fail.
    for (size_t keep : {size_t(0), size_t(5), bytes.size() - fontStart - 1}) {
        CComPtr<IStream> cut;
        ASSERT_EQ(com::CreateMemoryStream(&cut, {bytes.data() + fontStart, keep}), S_OK);
        EXPECT_TRUE(FAILED(persist->Load(cut))) << keep;
        // A failed load must not change `copy`, which still equals the original font.
        EXPECT_EQ(font->IsEqual(copy), S_OK) << keep;
    }
}

TEST(VariantStream, DamagedValuesFailAndLeaveNothing)
{
    struct Case {
        const char* what;
        std::vector<BYTE> bytes;
    };
    // Each case begins with a two-byte type and continues with bytes that are bad in the way
    // `what` names.
    const Case cases[] = {
        {"unknown type", {0x7F, 0x00, 1, 2, 3, 4}},
        {"short number", {VT_I4, 0x00, 1, 2}},
        {"text longer than the stream", {VT_BSTR, 0x00, 0xFF, 0xFF, 0xFF, 0x7F, 'a', 0}},
        {"text without terminator", {VT_BSTR, 0x00, 4, 0, 0, 0, 'a', 0, 'b', 0}},
        {"object cut inside its class id", {VT_UNKNOWN, 0x00, 1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const Case& c : cases) {
        CComPtr<IStream> stream;
        ASSERT_EQ(com::CreateMemoryStream(&stream, c.bytes), S_OK);
        // The variant starts as a LONG so that the check below shows a failed read clears it to
        // VT_EMPTY rather than leaving the old value.
        CComVariant value(LONG(7));
        const uilib::CallOut call(nullptr, nullptr);
        EXPECT_TRUE(FAILED(uilib::ReadVariantFromStream(call, stream, &value))) << c.what;
        EXPECT_EQ(value.vt, VT_EMPTY) << c.what;
    }
}

TEST(WindowHandles, AHandleFindsItsWidgetUntilTheWidgetGoes)
{
    // A null widget gets the zero handle.
    EXPECT_EQ(uilib::HandleOfWindow(nullptr), 0u);
    auto* first = new QWidget;
    QWidget second;
    // Asking twice for the same widget gives the same handle, and another widget gets a different
    // one.
    const HWND handle = uilib::HandleOfWindow(first);
    EXPECT_NE(handle, 0u);
    EXPECT_EQ(uilib::HandleOfWindow(first), handle);
    EXPECT_NE(uilib::HandleOfWindow(&second), handle);
    EXPECT_EQ(uilib::WindowOfHandle(handle), first);
    delete first;
    // Once the widget is deleted, its handle no longer finds it and IsWindow is false.
    EXPECT_EQ(uilib::WindowOfHandle(handle), nullptr);
    EXPECT_FALSE(uilib::IsWindow(handle));
    // A number that HandleOfWindow never returned also finds no widget.
    EXPECT_EQ(uilib::WindowOfHandle(0x7FFFFFFF), nullptr);
}
