// CS files: codes instead of exceptions, the never-opened file, the end of a file,
// duplicates, and storage HRESULTs.
#include "cs_fixture.h"

#include "cs/cs_error.h"
#include "cs/cs_file.h"

#include <fstream>
#include <functional>

namespace
{
class csFile : public CsTest
{
  protected:
    // Creates the file `name` in `folder_` holding exactly `bytes` and returns its path as UTF-16
    // for `CSFile::Open`. The file is written in binary mode, so no newlines are translated. The
    // temporary stream closes at the end of the statement, so the bytes are on disk before the
    // path is returned.
    std::u16string write(const char* name, const std::string& bytes)
    {
        const auto path = folder_ / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.u16string();
    }
};
} // namespace

TEST_F(csFile, ANeverOpenedFileAnswersInvalidHandle)
{
    CSFile file;
    char buffer[4];
    uint32_t read = 9;
    LONGLONG position = 0;
    // Each member runs on a file that was never opened. Each must return its code and also leave
    // that same code as the thread error. The error is cleared before every call, so a code left
    // by an earlier case cannot satisfy the second check. Only `Close` answers `Success`.
    const struct {
        std::function<cs::Code()> call;
        cs::Code code;
        const char* name;
    } cases[] = {
        {[&] { return file.Read(buffer, 4, &read); }, cs::InvalidFileHandle, "Read"},
        {[&] { return file.Write("x", 1); }, cs::InvalidFileHandle, "Write"},
        {[&] { return file.Seek(0, CFile::begin, &position); }, cs::InvalidFileHandle, "Seek"},
        {[&] { return file.SeekToBegin(); }, cs::InvalidFileHandle, "SeekToBegin"},
        {[&] { return file.SeekToEnd(&position); }, cs::InvalidFileHandle, "SeekToEnd"},
        {[&] { return file.SetLength(0); }, cs::InvalidFileHandle, "SetLength"},
        {[&] { return file.Close(); }, cs::Success, "Close"},
    };
    for (const auto& c : cases) {
        cs::ClearThreadError();
        EXPECT_EQ(c.call(), c.code) << c.name;
        EXPECT_EQ(cs::GetThreadError().Code(), c.code) << c.name;
    }
    // `read` started at 9, so 0 shows that the failed `Read` cleared its out-count. Position and
    // length answer -1 instead of a code, while `Lock` and `Unlock` report true.
    EXPECT_EQ(read, 0u);
    EXPECT_EQ(file.GetPosition(), -1);
    EXPECT_EQ(file.GetLength(), -1);
    file.Abort();
    EXPECT_TRUE(file.Lock());
    EXPECT_TRUE(file.Unlock());
}

TEST_F(csFile, ReadingWritingAndTheEndOfTheFile)
{
    const std::u16string path = (folder_ / "data.bin").u16string();
    CSFile file;
    // The first `Open` creates the file and writes five bytes, leaving the position at 5. The
    // reopen with 0x40 then sees a length of 5.
    ASSERT_EQ(file.Open(path, 0x1041), cs::Success);
    EXPECT_EQ(file.Path(), path);
    EXPECT_EQ(file.Write("hello", 5), cs::Success);
    EXPECT_EQ(file.GetPosition(), 5);
    EXPECT_EQ(file.Close(), cs::Success);

    ASSERT_EQ(file.Open(path, 0x40), cs::Success);
    EXPECT_EQ(file.GetLength(), 5);
    char buffer[1024];
    uint32_t read = 0;
    EXPECT_EQ(file.Read(buffer, 3, &read), cs::Success);
    EXPECT_EQ(read, 3u);
    LONGLONG length = 0;
    EXPECT_EQ(file.SeekToEnd(&length), cs::Success);
    EXPECT_EQ(length, 5);
    // After `SeekToEnd`, no bytes are left, so a 1024-byte read answers `EndOfFile` with a count
    // of 0. A zero-byte read at the same spot still succeeds.
    EXPECT_EQ(file.Read(buffer, 1024, &read), cs::EndOfFile);
    EXPECT_EQ(read, 0u);
    EXPECT_EQ(file.Read(buffer, 0, &read), cs::Success) << "reading nothing is no end of file";
    // Failures that carry a `CFileException` cause come back as `FileCauseBase` plus that cause.
    // Here that is `invalidFile` for the write, and `badSeek` for seeking 10 before the start.
    EXPECT_EQ(file.Write("x", 1), cs::FileCauseBase + CFileException::invalidFile)
        << "opened for reading only";
    EXPECT_EQ(file.SeekToBegin(), cs::Success);
    EXPECT_EQ(file.Seek(-10, CFile::begin, &length), cs::FileCauseBase + CFileException::badSeek);
}

TEST_F(csFile, OpenFailuresForgetThePath)
{
    // Every failing `Open` must leave `Path` empty and `IsOpen` false. A path that continues below
    // a regular file counts as a bad directory, while the folder itself opened with 0x42 answers
    // `AccessDenied`.
    const struct {
        std::u16string path;
        UINT flags;
        cs::Code code;
    } cases[] = {
        {(folder_ / "missing.bin").u16string(), 0x40, cs::FileNotFound},
        // Creating, a missing folder is a bad path (as a download into it must answer).
        {(folder_ / "no" / "folder.bin").u16string(), 0x1041, cs::InvalidDirectory},
        {write("plain", "x") + u"/below", 0x40, cs::InvalidDirectory},
        {folder_.u16string(), 0x42, cs::AccessDenied},
    };
    for (const auto& c : cases) {
        CSFile file;
        cs::ClearThreadError();
        EXPECT_EQ(file.Open(c.path, c.flags), c.code) << Utf8(c.path);
        EXPECT_EQ(cs::GetThreadError().Code(), c.code);
        EXPECT_TRUE(file.Path().empty());
        EXPECT_FALSE(file.IsOpen());
    }
}

TEST_F(csFile, DuplicatesOpenTheSamePath)
{
    const std::u16string path = write("shared.bin", "abc");
    CSFile file;
    ASSERT_EQ(file.Open(path, 0x40), cs::Success);
    // `copy` is preset to a non-null value, so the test can see that `Duplicate` overwrites it. It
    // gets a new object on success, and nullptr on failure at the later check.
    CSFileBase* copy = reinterpret_cast<CSFileBase*>(1);
    ASSERT_EQ(file.Duplicate(&copy, 0), cs::Success);
    ASSERT_NE(copy, nullptr);
    // The copy reopens the same path, giving length 3 from "abc". It is opened with the flags
    // passed to `Duplicate`, and the caller owns it and must delete it.
    EXPECT_EQ(copy->GetLength(), 3);
    EXPECT_EQ(copy->Write("d", 1), cs::Success) << "flags 0 open for reading and writing";
    delete copy;

    CSFile failed;
    EXPECT_EQ(failed.Open((folder_ / "missing").u16string(), 0x40), cs::FileNotFound);
    copy = reinterpret_cast<CSFileBase*>(1);
    // A failed `Open` keeps no path. Duplicating it therefore opens the empty path, which answers
    // `InvalidDirectory` and leaves `copy` null.
    EXPECT_EQ(failed.Duplicate(&copy, 0x40), cs::InvalidDirectory) << "the empty path fails to open";
    EXPECT_EQ(copy, nullptr);

    CSFileImpl* base = &file;
    // The qualified call skips the override, and the base version answers `NotImplemented`.
    EXPECT_EQ(base->CSFileBase::Duplicate(&copy, 0), cs::NotImplemented);
}

TEST_F(csFile, StorageErrorsToCodes)
{
    // Results are not decided by the failure bit alone: 0 and 0x00030200 map to 0, yet 0x00000001
    // maps to 14530 like 0x80004005. Several different HRESULTs also share one code, such as the
    // four that give 14535.
    const struct {
        uint32_t hr;
        cs::Code code;
    } cases[] = {
        {0, 0},
        {0x00030200, 0},
        {0x80030002, 14531},
        {0x80030003, 14532},
        {0x8007000F, 14532},
        {0x80070015, 14532},
        {0x80030004, 14533},
        {0x80030005, 14534},
        {0x80030013, 14534},
        {0x80030100, 14534},
        {0x80030006, 14535},
        {0x80030009, 14535},
        {0x800300FB, 14535},
        {0x800300FC, 14535},
        {0x80030008, 14594},
        {0x80030012, 14562},
        {0x80030020, 14540},
        {0x80030106, 14540},
        {0x80030021, 14541},
        {0x80030050, 14561},
        {0x80030070, 14542},
        {0x800300FE, 14593},
        {0x80004005, 14530},
        {0x00000001, 14530},
    };
    // The HRESULT is streamed in hex, so a failing row names its input.
    for (const auto& c : cases)
        EXPECT_EQ(cs::StorageErrorToCode(HRESULT(c.hr)), c.code) << std::hex << c.hr;
}
