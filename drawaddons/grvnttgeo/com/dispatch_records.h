// The record interface of a drawing control reached late bound: each call goes to the
// control's dispatch interface by the drawing control's dispatch ids. A failing call throws
// DispatchFailure with the control's result and description.
#pragma once

#include "grvnttgeo/entity_records.h"

#include <com/interfaces.h>

#include <stdexcept>

namespace grvnttgeo
{

class DispatchFailure : public std::runtime_error
{
  public:
    DispatchFailure(HRESULT hr, const std::string& what) : std::runtime_error(what), result(hr) {}
    HRESULT result;
};

class DispatchRecords final : public EntityRecords
{
  public:
    explicit DispatchRecords(IDispatch& control) : control_(control) {}
    void SeekEntity(const std::string& key) override;
    std::string GetEntityId() override;
    std::string GetField(const std::string& name) override;
    void SetField(const std::string& name, const std::string& value) override;
    void NextRecord(int steps) override;
    bool EndOfRecords() override;

  private:
    IDispatch& control_;
};

} // namespace grvnttgeo
