// The record interface of a drawing control, as the id-based transforms use it: a cursor over
// the records of the control's current layer, fields read and written as text.
//
// The transforms need nothing else of the control, so any control that offers these calls can
// be transformed: our engine directly (GrvocxRecords below), or a control reached by dispatch.
// A failing call throws; the transform then ends where it was (fields written stay written).
#pragma once

#include <string>

namespace grvocx
{
class Grvocx;
}

namespace grvnttgeo
{

class EntityRecords
{
  public:
    virtual ~EntityRecords() = default;
    // Cursor on the first record of the key (section letter followed by the entity id); on no
    // record when there is none.
    virtual void SeekEntity(const std::string& key) = 0;
    virtual std::string GetEntityId() = 0;
    virtual std::string GetField(const std::string& name) = 0;
    virtual void SetField(const std::string& name, const std::string& value) = 0;
    virtual void NextRecord(int steps) = 0;
    // True when the cursor is on no record (past the last one, or after a seek that failed).
    virtual bool EndOfRecords() = 0;
};

// The engine's own record cursor (its current layer).
class GrvocxRecords final : public EntityRecords
{
  public:
    explicit GrvocxRecords(grvocx::Grvocx& engine) : engine_(engine) {}
    void SeekEntity(const std::string& key) override;
    std::string GetEntityId() override;
    std::string GetField(const std::string& name) override;
    void SetField(const std::string& name, const std::string& value) override;
    void NextRecord(int steps) override;
    bool EndOfRecords() override;

  private:
    grvocx::Grvocx& engine_;
};

} // namespace grvnttgeo
