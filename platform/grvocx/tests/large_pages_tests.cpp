// Faulting pages in ahead of use: every whole page of the range is resident afterwards, however
// the range lies across the steps it is faulted in by, and nothing outside it is touched.
#include "grvocx/large_pages.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace grvocx::test
{
namespace
{

// Which pages of [start, start + bytes) are resident.
std::vector<bool> resident(const char* start, size_t bytes)
{
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> flags((bytes + page - 1) / page);
    if (mincore(const_cast<char*>(start), bytes, flags.data()) != 0)
        return {};
    std::vector<bool> out;
    for (unsigned char f : flags)
        out.push_back(f & 1);
    return out;
}

TEST(grvocxLargePages, FaultingInCoversEveryWholePageOfTheRangeAndNoOther)
{
#ifndef MADV_POPULATE_WRITE
    GTEST_SKIP() << "the system cannot fault pages in ahead";
#else
    constexpr size_t kPage = 4096;
    const size_t mapped = 3 * kFaultInStep + 4 * kLargePage;
    const struct {
        const char* what;
        size_t offset, bytes; // of the range given, from a large-page boundary
    } cases[] = {
        {"less than a page", kPage + 10, 100},
        {"one step exactly", kLargePage, kFaultInStep},
        {"across steps, from and to the middle of pages", kLargePage + kPage / 2, 2 * kFaultInStep + kPage},
        {"from the middle of a large page past several steps", kLargePage + 5 * kPage + 1,
         3 * kFaultInStep - 7 * kPage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        void* map =
            mmap(nullptr, mapped + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(map, MAP_FAILED);
        // From a large-page boundary, so that the cases lie across the steps as described.
        char* base = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(map) + kLargePage - 1) &
                                             ~(uintptr_t(kLargePage) - 1));
        // Small pages only: a large page faulted in would make its neighbours resident too.
        madvise(base, mapped, MADV_NOHUGEPAGE);
        if (madvise(base, kPage, MADV_POPULATE_WRITE) != 0) {
            munmap(map, mapped + kLargePage);
            GTEST_SKIP() << "the system cannot fault pages in ahead";
        }
        madvise(base, kPage, MADV_DONTNEED);

        faultInPages(base + c.offset, c.bytes);
        const std::vector<bool> pages = resident(base, mapped);
        ASSERT_EQ(pages.size(), mapped / kPage);
        const size_t firstWhole = (c.offset + kPage - 1) / kPage, endWhole = (c.offset + c.bytes) / kPage;
        size_t wrong = 0;
        for (size_t p = 0; p < pages.size(); ++p)
            wrong += pages[p] != (p >= firstWhole && p < endWhole);
        EXPECT_EQ(wrong, 0u);
        munmap(map, mapped + kLargePage);
    }
#endif
}

} // namespace
} // namespace grvocx::test
