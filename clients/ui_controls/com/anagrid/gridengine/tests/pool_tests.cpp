/*
 * Tests the pools that keep format and font descriptors once per distinct value behind
 * reference-counted handles. They cover sharing between equal values, changing one cell without
 * touching its neighbours, handle reuse, stale handles and the mapper's last handle. The pools are
 * reached through FormatPool() and FontPool(), so counts are measured against a value read at the
 * start of a test, and each handle a test acquires is released at its end.
 */
#include "gridengine/cell_matrix.h"
#include "gridengine/descriptor_pool.h"

#include <gtest/gtest.h>

using namespace gridengine;

namespace
{

// A format that differs from the default only in its background, so different colours give
// different pool entries.
CFormatDescriptor WithBackground(COLORREF colour)
{
    CFormatDescriptor look;
    look.BackgroundColor = colour;
    return look;
}

} // namespace

TEST(GridPools, EqualLooksShareOneEntryAndEditsCopyOnWrite)
{
    CFormatDescriptorManager& pool = FormatPool();
    const size_t before = pool.Count();
    CCellDataManager grid;
    ASSERT_TRUE(grid.ResizeCells(5, 5));
    // Rows with cells of their own: rows never written share theirs, one reference a row.
    for (int r = 1; r < 4; ++r)
        ASSERT_NE(grid.GetCellForWrite(r, 0, false), nullptr);
    // The 3 by 3 block from (1,1) becomes one new entry held by all nine cells, so Count grows by
    // one and the shared handle's RefCount is 9.
    ASSERT_TRUE(grid.SetBlockFormat(1, 1, 3, 3, WithBackground(uilib::RGB(1, 2, 3)), qgfm_BackgroundColor));
    const DescriptorHandle shared = grid.GetCell(1, 1, false)->FormatHandle();
    EXPECT_EQ(pool.Count(), before + 1);
    EXPECT_EQ(pool.RefCount(shared), 9u);

    // One cell changes: the other eight keep handle and look.
    CCellData* one = grid.GetCellForWrite(2, 2, false);
    // Copy the shared look and change one field. ReplaceValue with false gives the cell its own
    // handle rather than changing the entry the other eight hold; 0 would mean failure.
    CFormatDescriptor changed(one->Format());
    changed.ForegroundColor = uilib::RGB(9, 9, 9);
    const DescriptorHandle own = pool.ReplaceValue(one->FormatHandle(), changed, false);
    ASSERT_NE(own, 0);
    one->AdoptFormatHandle(own);
    EXPECT_EQ(pool.RefCount(shared), 8u);
    // The untouched neighbour keeps the default foreground, and the changed cell keeps the
    // background it copied.
    EXPECT_EQ(grid.GetCell(1, 1, false)->Format().ForegroundColor, CFormatDescriptor().ForegroundColor);
    EXPECT_EQ(grid.GetCell(2, 2, false)->Format().BackgroundColor, uilib::RGB(1, 2, 3));
}

// Font entries compare equal when they differ only in lfUnderline, so a and b get one handle while
// italic c gets another. Each Acquire is matched by a Release, ha and hb included.
TEST(GridPools, FontsDifferingOnlyInUnderlineAreOneEntry)
{
    CFontDescriptor a, b;
    b.LogFont.lfUnderline = 1;
    CFontDescriptor c;
    c.LogFont.lfItalic = 1;
    const DescriptorHandle ha = FontPool().Acquire(a), hb = FontPool().Acquire(b), hc = FontPool().Acquire(c);
    EXPECT_EQ(ha, hb);
    EXPECT_NE(ha, hc);
    for (DescriptorHandle h : {ha, hb, hc})
        FontPool().Release(h);
}

// Once a is released it is invalid, and the next new value takes its handle, the lowest free one.
// b and c still read their own values even though the sorted order of entries shifted.
TEST(GridPools, FreedHandlesAreReusedAndOthersKeepTheirValues)
{
    CFormatDescriptorManager& pool = FormatPool();
    const DescriptorHandle a = pool.Acquire(WithBackground(uilib::RGB(10, 0, 0)));
    const DescriptorHandle b = pool.Acquire(WithBackground(uilib::RGB(20, 0, 0)));
    const DescriptorHandle c = pool.Acquire(WithBackground(uilib::RGB(30, 0, 0)));
    pool.Release(a);
    EXPECT_FALSE(pool.IsValid(a));
    // A value sorting before the others moves every index; the lowest free handle is taken.
    const DescriptorHandle d = pool.Acquire(WithBackground(uilib::RGB(0, 0, 0)));
    EXPECT_EQ(d, a);
    EXPECT_EQ(pool.GetFormat(b).BackgroundColor, uilib::RGB(20, 0, 0));
    EXPECT_EQ(pool.GetFormat(c).BackgroundColor, uilib::RGB(30, 0, 0));
    // In place: every holder sees the new value; a duplicate of another entry is refused.
    EXPECT_EQ(pool.ReplaceValue(b, WithBackground(uilib::RGB(40, 0, 0)), true), b);
    EXPECT_EQ(pool.GetFormat(b).BackgroundColor, uilib::RGB(40, 0, 0));
    EXPECT_EQ(pool.ReplaceValue(b, WithBackground(uilib::RGB(30, 0, 0)), true), 0);
    for (DescriptorHandle h : {b, c, d})
        pool.Release(h);
}

// Handle 0, a released handle and one far out of range all resolve to the default entry. AddRef
// and Release on them, even one Release too many, leave the default's reference count unchanged.
TEST(GridPools, ZeroAndStaleHandlesReadAsTheDefault)
{
    CFormatDescriptorManager& pool = FormatPool();
    const DescriptorHandle h = pool.Acquire(WithBackground(uilib::RGB(5, 5, 5)));
    pool.Release(h);
    const uint32_t defaultRefs = pool.RefCount(pool.DefaultHandle());
    for (DescriptorHandle stale : {DescriptorHandle(0), h, DescriptorHandle(60000)}) {
        EXPECT_EQ(&pool.Get(stale), &pool.Get(pool.DefaultHandle())) << stale;
        pool.AddRef(stale);
        pool.Release(stale);
        pool.Release(stale);
    }
    EXPECT_EQ(pool.RefCount(pool.DefaultHandle()), defaultRefs);
}

// An empty format string is stored as no format string, so it compares equal to one never set and
// reads back as nullptr.
TEST(GridPools, EmptyFormatStringEqualsNone)
{
    CFormatDescriptor never, empty;
    ASSERT_TRUE(empty.SetFormatString(u""));
    EXPECT_EQ(never.Compare(empty), 0);
    EXPECT_EQ(empty.FormatString(), nullptr);
}

// With these constructor arguments, handles run from 1 to 300 and the next request gets 0. A freed
// handle is handed out again whatever index it is asked for.
TEST(GridPools, NoHandlePastTheLastIsGiven)
{
    CArrayIndexMapper mapper(10, 1000, 300);
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(mapper.AllocHandle(size_t(i)), DescriptorHandle(i + 1));
    EXPECT_EQ(mapper.AllocHandle(0), 0);
    mapper.FreeHandle(7);
    EXPECT_EQ(mapper.AllocHandle(3), 7);
}
