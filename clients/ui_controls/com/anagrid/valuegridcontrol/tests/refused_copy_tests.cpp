// A copy of a selection that holds a value no copy carries as text (an error the source could
// not read, a character without its surrogate pair) is refused naming that cell as the grid
// shows it: the record's number, as the record counter counts it, and its column's header,
// wherever the selection starts, whether the source lends its rows or hands them one by one.
#include "hosted_value_grid.h"

#include <functional>
#include <string>

namespace valuegridtest
{
namespace
{

class RefusedCopy : public HostedValueGrid
{
  protected:
    void TearDown() override
    {
        if (control_)
            control_->put_ValueGrid(nullptr);
        source_.cell = FixtureCell;
        HostedValueGrid::TearDown();
    }
};

CComVariant ErrorCell()
{
    CComVariant value;
    value.vt = VT_ERROR;
    value.scode = E_FAIL;
    return value;
}

TEST_F(RefusedCopy, TheRefusalNamesTheRecordAsShown)
{
    RowLendingSource lending(source_);
    const struct {
        const char* what;
        LONG column;
        CComVariant value;
        const char16_t* named;
    } values[] = {
        {"an error", 2, ErrorCell(), u"The cell in row 9, column \"Units\""},
        {"a lone surrogate", 1, CComVariant(u"a\xD800z"), u"The cell in row 9, column \"Notes\""},
    };
    const struct {
        const char* what;
        ISAValueGrid* source;
    } sources[] = {{"values one by one", &source_}, {"rows lent", &lending}};
    const struct {
        const char* what;
        std::function<HRESULT()> copy;
    } copies[] = {
        {"CopyToClipboard", [this] { return control_->CopyToClipboard(VARIANT_TRUE); }},
        {"CopyToExcel", [this] { return control_->CopyToExcel(VARIANT_TRUE, nullptr, nullptr, nullptr); }},
    };
    for (const auto& value : values)
        for (const auto& source : sources)
            for (const auto& copy : copies) {
                SCOPED_TRACE(std::string(value.what) + ", " + source.what + ", " + copy.what);
                source_.cell = [&value](LONG row, LONG column) {
                    return row == 8 && column == value.column ? value.value : FixtureCell(row, column);
                };
                ASSERT_EQ(control_->put_ValueGrid(source.source), S_OK);
                // Records 5 to 10 (shown as 6 to 11), columns Notes to Installed.
                ASSERT_EQ(control_->PutCurrentSelection(5, 1, 6, 3), S_OK);
                SetErrorInfo(0, nullptr);
                EXPECT_EQ(copy.copy(), DISP_E_TYPEMISMATCH);
                CComPtr<IErrorInfo> info;
                ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
                CComBSTR description;
                info->GetDescription(&description);
                const std::u16string said(description.view());
                EXPECT_NE(said.find(value.named), std::u16string::npos) << com::ToUtf8(said);
                ASSERT_EQ(control_->put_ValueGrid(nullptr), S_OK);
            }
}

} // namespace
} // namespace valuegridtest
