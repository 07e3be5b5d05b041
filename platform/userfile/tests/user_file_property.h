// The property every member that writes a user's file holds, checked in that member's own tests:
// over generated targets (missing, a regular file of generated mode and of a group of the user,
// read-only, a symbolic link, a dangling one, one name of a file with two), with the write failing on a full file system or
// killed at each step of the writer, the target afterwards holds its old content whole or the new
// one whole, with its mode and group; the user's files beside it are kept; and the next write into
// the folder, made while another thread creates files, leaves no partial and changes none of that
// thread's files. Both writes run under the file watch (file_watch.h): a member that writes the
// target, or anything beside it, other than through the one writer fails, however it spelled it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>

namespace userfile::testing
{

// Writes the content it was made for as the whole of `target`, as the member does; true when it
// reports success. It is called in a forked child as well as in the test's own process.
using Write = std::function<bool(const std::filesystem::path& target)>;
struct Prepared {
    Prepared(Write write, std::string written, std::function<bool(const std::string&)> isWritten = {})
        : write(std::move(write)), written(std::move(written)), isWritten(std::move(isWritten))
    {
    }

    Write write;
    std::string written; // the bytes the write puts in the target
    // For a member whose bytes are not known before (a PDF dated when it is made): whether a file
    // holds what the write puts there, whole. Such a member's content must be longer than 4 KiB, so
    // that a full file system stops it.
    std::function<bool(const std::string& content)> isWritten;

    bool Holds(const std::string& content) const
    {
        return isWritten ? isWritten(content) : content == written;
    }
};
// Makes ready what the member writes from `content` (a stored document, a served one, settings
// holding it), in the test's own process.
using Member = std::function<Prepared(const std::string& content)>;

// Whether `content` is a PDF file whole: its header, and its end where the cross-reference table
// it points to stands.
bool IsWholePdf(const std::string& content);

// Runs the property over `cases` generated cases in folders below `scratch`; whether it held
// (the failing case is reported through GoogleTest). `suffix` ends every target's name, for a
// member that writes what the name's suffix says (".bmp", ".pdf").
bool HoldsWholeOrOld(const std::filesystem::path& scratch, const Member& member, int cases = 24,
                     const std::string& suffix = {});

// The bytes a file may hold on the full file system the property and AnswerOnAFullFileSystem
// make (a file size limit of the process).
inline constexpr size_t kFullFileSystemLimit = 4096;
// What `member` answers (as its own text: a result and a description, say) when it runs in a
// forked child on a full file system; empty when the child did not answer.
std::string AnswerOnAFullFileSystem(const std::function<std::string()>& member);

} // namespace userfile::testing
