// The value-grid control in a form of the client's own over a source of named records that
// it reads in batches, and a small other source the client may put in its place.
#pragma once

#include "host_form.h"

#include "valuegridcontrol/tests/value_grid_doubles.h"
#include "valuegridcontrol/value_grid_control_interfaces.h"

#include <memory>
#include <string>
#include <vector>

namespace hostwalk
{

inline const std::vector<valuegridtest::FieldColumn> kRecordFields = {
    {u"Name", qzFieldValueTypeStringField}, {u"Units", qzFieldValueTypeInt32sField}};

inline CComVariant Record(LONG row, LONG column)
{
    if (column == 0)
        return CComVariant(std::u16string_view(u"R" + com::ToUtf16(std::to_string(row))));
    return CComVariant(LONG(row * 3));
}

class ValueGridForm : public HostWalk
{
  protected:
    ValueGridForm(LONG records, LONG batch, bool toolbar = false)
        : source{kRecordFields, records, batch}, toolbar_(toolbar)
    {
    }
    void SetUp() override
    {
        HostWalk::SetUp();
        BeforeTheForm();
        if (HasFatalFailure())
            return;
        form = std::make_unique<HostForm>();
        ASSERT_EQ(form->Create(u"ValueGridControl"), S_OK);
        control = form->host->Control<ISAValueGridControl>();
        ASSERT_TRUE(control);
        source.cell = Record;
        other.cell = [](LONG row, LONG) { return CComVariant(LONG(-row)); };
        ASSERT_EQ(control->put_ValueGrid(&source), S_OK);
        ASSERT_EQ(control->put_VisibleColumns(source.fields), S_OK);
        ASSERT_EQ(control->put_ShowToolbar(toolbar_ ? VARIANT_TRUE : VARIANT_FALSE), S_OK);
        Settle();
    }
    // What the client sets up before it makes its form (the toolbar offers what is there then).
    virtual void BeforeTheForm() {}
    void TearDown() override
    {
        if (control)
            control->put_ValueGrid(nullptr);
        control.Release();
        form.reset();
        HostWalk::TearDown();
    }

    std::unique_ptr<HostForm> form;
    CComPtr<ISAValueGridControl> control;
    valuegridtest::LazySource source;
    valuegridtest::LazySource other{kRecordFields, 50, 50};

  private:
    bool toolbar_;
};

} // namespace hostwalk
