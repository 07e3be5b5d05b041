// A source that reads its records again (a refresh it tells its listeners of) inside a value
// the copy reads: the records copied after it are of another reading than those before. The
// copy stops and says so, or copies one reading whole; never S_OK over two.
#include "hosted_value_grid.h"
#include "valuegridcontrol/control_errors.h"
#include "valuegridcontrol/value_grid_texts.h"

#include <QClipboard>

namespace valuegridtest
{
namespace
{

constexpr LONG kReadRecords = 3000;

class CopyOverRefresh : public HostedValueGrid
{
  protected:
    void TearDown() override
    {
        if (control_)
            control_->put_ValueGrid(nullptr);
        HostedValueGrid::TearDown();
    }
    LazySource whole_{kFixtureFields, kReadRecords, 1000};
};

TEST_F(CopyOverRefresh, TheCopyHoldsOneReadingOrStops)
{
    int reading = 0;
    bool refreshed = false;
    whole_.cell = [&](LONG row, LONG column) {
        if (row == kReadRecords / 2 && !std::exchange(refreshed, true)) {
            whole_.Refresh();
            reading = 1;
        }
        return CComVariant(LONG(reading * 1000000 + row * 10 + column));
    };
    ASSERT_EQ(control_->put_ValueGrid(&whole_), S_OK);
    ASSERT_EQ(control_->put_VisibleColumns(whole_.fields), S_OK);
    ASSERT_EQ(control_->SelectAll(), S_OK);
    QApplication::processEvents();
    QApplication::clipboard()->setText(QStringLiteral("before"));
    refreshed = false;
    reading = 0;
    const HRESULT hr = control_->CopyToClipboard(VARIANT_FALSE);
    ASSERT_TRUE(refreshed) << "the copy read no record where the source refreshes";
    const QString copied = QApplication::clipboard()->text();
    // Units of the first record as read before the refresh, and of the last as read after it.
    const bool oldReading = copied.contains(QStringLiteral("\t\"12\"\t"));
    const bool newReading =
        copied.contains(QStringLiteral("\t\"%1\"\t").arg(1000000 + (kReadRecords - 1) * 10 + 2));
    if (hr == S_OK)
        EXPECT_FALSE(oldReading && newReading) << "S_OK over records of two readings";
    else
        EXPECT_EQ(copied, QStringLiteral("before")) << "a stopped copy left a partial one";
}

} // namespace
} // namespace valuegridtest
