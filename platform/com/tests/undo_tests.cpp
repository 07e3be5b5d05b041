// The undo manager: which stack a unit lands on, what undoing and redoing run and in which
// order, parent units, discarding, failures and switching it off; units whose own code
// changes the stacks while the manager walks them.
#include "com/undo.h"

#include "counted_client.h"

#include "com/object.h"
#include "com/ptr.h"
#include "com/utf.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{

using Log = std::vector<std::string>;

// A step named by a letter; running it notes "do X" and adds its counterpart named in
// `adds` (the redo of an undo, which in turn adds the undo back), unless it is told to fail.
class Unit : public com::ObjectRoot, public IOleParentUndoUnit
{
  public:
    // Both interfaces are listed, so a unit enumerated as IOleUndoUnit can be cast back to Unit
    // through IOleParentUndoUnit, as Names does.
    void* FindInterface(REFIID iid) { return com::FindIn<Unit, IOleUndoUnit, IOleParentUndoUnit>(this, iid); }
    // The log entry comes before the failure check, so a failing unit still shows "do X" but adds
    // no counterpart.
    HRESULT Do(IOleUndoManager* manager) override
    {
        log->push_back("do " + name);
        if (fails)
            return E_FAIL;
        // The new unit is named by `adds` and given this unit's name as its own `adds`: undoing
        // "A" files "a", and redoing "a" files "A" again.
        if (!adds.empty())
            manager->Add(Make(adds, log, name));
        return S_OK;
    }
    HRESULT GetDescription(BSTR* description) override
    {
        *description = SysAllocString(com::ToUtf16(name).c_str());
        return S_OK;
    }
    HRESULT GetUnitType(CLSID* clsid, LONG* id) override
    {
        *clsid = GUID_NULL;
        *id = 0;
        return S_OK;
    }
    // The log shows which unit the manager told of a following add, which reveals the top of the
    // stack the new unit joined.
    HRESULT OnNextAdd() override
    {
        log->push_back("next after " + name);
        return S_OK;
    }
    // As a parent: collects what is added while it is open.
    HRESULT Open(IOleParentUndoUnit*) override { return E_NOTIMPL; }
    HRESULT Close(IOleParentUndoUnit*, BOOL) override { return E_NOTIMPL; }
    // The description is fetched and freed only to name the child in the log as "P holds X".
    HRESULT Add(IOleUndoUnit* unit) override
    {
        BSTR text = nullptr;
        unit->GetDescription(&text);
        log->push_back(name + " holds " + com::ToUtf8(text));
        SysFreeString(text);
        return S_OK;
    }
    HRESULT FindUnit(IOleUndoUnit*) override { return S_FALSE; }
    // Reports UAS_BLOCKED so the test can see the manager pass on the open parent's own state.
    HRESULT GetParentState(DWORD* state) override
    {
        *state = UAS_BLOCKED;
        return S_OK;
    }

    static CComPtr<Unit> Make(const std::string& name, Log* log, std::string adds = {})
    {
        com::Object<Unit>* made = nullptr;
        com::Object<Unit>::Make(&made);
        made->name = name;
        made->log = log;
        made->adds = std::move(adds);
        return CComPtr<Unit>(made);
    }

    std::string name, adds;
    Log* log = nullptr;
    bool fails = false;
};

// Names are joined in enumeration order; the expected strings, such as "BA" after adding A then B,
// put the most recent first. The cast assumes that every enumerated unit is a Unit.
std::string Names(IOleUndoManager* manager, bool redo)
{
    CComPtr<IEnumOleUndoUnits> units;
    (redo ? manager->EnumRedoable(&units) : manager->EnumUndoable(&units));
    std::string names;
    IOleUndoUnit* unit = nullptr;
    while (units->Next(1, &unit, nullptr) == S_OK) {
        names += static_cast<Unit*>(static_cast<IOleParentUndoUnit*>(unit))->name;
        unit->Release();
    }
    return names;
}

class undoManager : public ::testing::Test
{
  protected:
    // B is added after A, so B is the most recent step. The log is cleared so each case sees only
    // its own calls; the table test calls this again before each case, replacing the manager and
    // both units.
    void SetUp() override
    {
        ASSERT_EQ(CreateOleUndoManager(&manager_), S_OK);
        a_ = Unit::Make("A", &log_, "a");
        b_ = Unit::Make("B", &log_, "b");
        ASSERT_EQ(manager_->Add(a_), S_OK);
        ASSERT_EQ(manager_->Add(b_), S_OK);
        log_.clear();
    }
    Log log_;
    CComPtr<IOleUndoManager> manager_;
    CComPtr<Unit> a_, b_;
};

// Reading "down to the first": B's Do files b on the empty redo stack, then A's Do files a on top
// of b, which calls b's OnNextAdd and logs "next after b".
TEST_F(undoManager, UndoingAndRedoingMoveStepsBetweenTheStacks)
{
    const struct {
        const char* what;
        HRESULT (*act)(IOleUndoManager*, Unit* a, Unit* b, Log* log);
        HRESULT result;
        Log log;
        std::string undoable, redoable;
    } cases[] = {
        {"the last step",
         [](IOleUndoManager* m, Unit*, Unit*, Log*) { return m->UndoTo(nullptr); },
         S_OK,
         {"do B"},
         "A",
         "b"},
        {"down to the first",
         [](IOleUndoManager* m, Unit* a, Unit*, Log*) { return m->UndoTo(a); },
         S_OK,
         {"do B", "do A", "next after b"},
         "",
         "ab"},
        {"redo files its undo without clearing the redo stack",
         [](IOleUndoManager* m, Unit* a, Unit*, Log*) {
             m->UndoTo(a);
             return m->RedoTo(nullptr);
         },
         S_OK,
         {"do B", "do A", "next after b", "do a"},
         "A",
         "b"},
        {"a new step clears the redo stack",
         [](IOleUndoManager* m, Unit*, Unit*, Log* log) {
             m->UndoTo(nullptr);
             return m->Add(Unit::Make("C", log));
         },
         S_OK,
         {"do B", "next after A"},
         "CA",
         ""},
        {"a unit that is not there",
         [](IOleUndoManager* m, Unit*, Unit*, Log* log) { return m->UndoTo(Unit::Make("X", log)); },
         E_INVALIDARG,
         {},
         "BA",
         ""},
        {"a failing step empties both stacks",
         [](IOleUndoManager* m, Unit* a, Unit*, Log*) {
             a->fails = true;
             return m->UndoTo(a);
         },
         E_FAIL,
         {"do B", "do A"},
         "",
         ""},
        {"discarding a step drops the older ones too",
         [](IOleUndoManager* m, Unit*, Unit* b, Log*) { return m->DiscardFrom(b); },
         S_OK,
         {},
         "",
         ""},
        {"discarding the oldest",
         [](IOleUndoManager* m, Unit* a, Unit*, Log*) { return m->DiscardFrom(a); },
         S_OK,
         {},
         "B",
         ""},
    };
    // Each case starts from A and B on the undo stack and an empty redo stack.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        EXPECT_EQ(c.act(manager_, a_, b_, &log_), c.result);
        EXPECT_EQ(log_, c.log);
        EXPECT_EQ(Names(manager_, false), c.undoable);
        EXPECT_EQ(Names(manager_, true), c.redoable);
    }
}

TEST_F(undoManager, DescriptionsComeFromTheMostRecentUnit)
{
    CComBSTR text;
    EXPECT_EQ(manager_->GetLastUndoDescription(&text), S_OK);
    EXPECT_EQ(text.view(), u"B");
    EXPECT_EQ(manager_->GetLastRedoDescription(&text), E_FAIL);
    EXPECT_EQ(manager_->GetLastRedoDescription(nullptr), E_POINTER);
    manager_->UndoTo(nullptr);
    EXPECT_EQ(manager_->GetLastRedoDescription(&text), S_OK);
    EXPECT_EQ(text.view(), u"b");
}

TEST_F(undoManager, AnOpenParentCollectsUnitsAndJoinsAsOneStep)
{
    const auto parent = Unit::Make("P", &log_);
    DWORD state = 99;
    // With nothing open the state is written as UAS_NORMAL, overwriting 99, and S_FALSE is
    // returned.
    EXPECT_EQ(manager_->GetOpenParentState(&state), S_FALSE);
    EXPECT_EQ(state, UAS_NORMAL);
    ASSERT_EQ(manager_->Open(parent), S_OK);
    EXPECT_EQ(manager_->GetOpenParentState(&state), S_OK);
    EXPECT_EQ(state, UAS_BLOCKED);
    EXPECT_EQ(manager_->UndoTo(nullptr), E_UNEXPECTED) << "not while a step is being built";
    manager_->Add(Unit::Make("X", &log_));
    // Closing with commit files P as one step above B, so B is told of the add.
    EXPECT_EQ(manager_->Close(parent, TRUE), S_OK);
    EXPECT_EQ(log_, (Log{"P holds X", "next after B"}));
    EXPECT_EQ(Names(manager_, false), "PBA");

    ASSERT_EQ(manager_->Open(parent), S_OK);
    EXPECT_EQ(manager_->Close(parent, FALSE), S_OK);
    EXPECT_EQ(Names(manager_, false), "PBA") << "closed without commit: dropped";
}

TEST_F(undoManager, SwitchedOffItForgetsAndIgnoresSteps)
{
    // Switching it off also empties the undo stack; adds made while it is off return S_OK but are
    // not kept.
    EXPECT_EQ(manager_->Enable(FALSE), S_OK);
    EXPECT_EQ(Names(manager_, false), "");
    EXPECT_EQ(manager_->Add(Unit::Make("C", &log_)), S_OK);
    EXPECT_EQ(Names(manager_, false), "");
    EXPECT_EQ(manager_->Enable(TRUE), S_OK);
    EXPECT_EQ(manager_->Add(Unit::Make("D", &log_)), S_OK);
    EXPECT_EQ(Names(manager_, false), "D");
    EXPECT_EQ(manager_->Add(nullptr), E_INVALIDARG);
}

// A unit that counts its references (one is the test's) and runs the step waiting in `pending`,
// if any, inside the first of its calls that comes: QueryInterface, AddRef, Release or a member.
class ReenteringUnit final : public comtest::CountedClient<IOleUndoUnit>
{
  public:
    explicit ReenteringUnit(std::function<void()>* pending) : pending_(pending) {}
    HRESULT Do(IOleUndoManager*) override { return reenter(); }
    HRESULT GetDescription(BSTR* description) override
    {
        *description = nullptr;
        return reenter();
    }
    HRESULT GetUnitType(CLSID*, LONG*) override { return reenter(); }
    HRESULT OnNextAdd() override { return reenter(); }

  private:
    void Entered(const char*) override { reenter(); }
    HRESULT reenter()
    {
        // The step is taken out before it runs, so it runs at most once even if its own calls
        // reach this unit or the other units that share `pending`.
        if (auto step = std::exchange(*pending_, nullptr))
            step();
        return S_OK;
    }
    std::function<void()>* pending_;
};

// Each way the manager walks its stacks or calls a unit, while a unit's code changes the
// stacks under it: the walk ends on memory it still owns, and once the manager is gone every
// unit, kept or dropped, has exactly the test's reference left.
TEST(undoManagerReentry, UnitCodeThatChangesTheStacksLeavesThemWholeAndCountsBalanced)
{
    struct Walk {
        const char* name;
        void (*run)(IOleUndoManager* manager, IOleUndoUnit* oldest, IOleUndoUnit* extra);
    };
    const Walk walks[] = {
        {"EnumUndoable",
         [](IOleUndoManager* manager, IOleUndoUnit*, IOleUndoUnit*) {
             CComPtr<IEnumOleUndoUnits> units;
             manager->EnumUndoable(&units);
         }},
        {"DiscardFrom",
         [](IOleUndoManager* manager, IOleUndoUnit* oldest, IOleUndoUnit*) { manager->DiscardFrom(oldest); }},
        {"UndoTo",
         [](IOleUndoManager* manager, IOleUndoUnit* oldest, IOleUndoUnit*) { manager->UndoTo(oldest); }},
        {"GetLastUndoDescription",
         [](IOleUndoManager* manager, IOleUndoUnit*, IOleUndoUnit*) {
             CComBSTR text;
             manager->GetLastUndoDescription(&text);
         }},
        {"Add", [](IOleUndoManager* manager, IOleUndoUnit*, IOleUndoUnit* extra) { manager->Add(extra); }},
    };
    struct Change {
        const char* name;
        void (*run)(IOleUndoManager* manager, std::vector<std::unique_ptr<ReenteringUnit>>& added,
                    std::function<void()>* pending);
    };
    const Change changes[] = {
        {"DiscardsEverything", [](IOleUndoManager* manager, std::vector<std::unique_ptr<ReenteringUnit>>&,
                                  std::function<void()>*) { manager->DiscardFrom(nullptr); }},
        {"AddsSixteenUnits",
         [](IOleUndoManager* manager, std::vector<std::unique_ptr<ReenteringUnit>>& added,
            std::function<void()>* pending) {
             // All sixteen share `pending`, which is already empty, so adding them runs no further
             // step.
             for (int i = 0; i < 16; ++i) {
                 added.push_back(std::make_unique<ReenteringUnit>(pending));
                 manager->Add(added.back().get());
             }
         }},
    };
    for (const Walk& walk : walks)
        for (const Change& change : changes) {
            SCOPED_TRACE(std::string(walk.name) + " " + change.name);
            std::function<void()> pending;
            std::vector<std::unique_ptr<ReenteringUnit>> units, added;
            // Four units go on the stack; the fifth is the extra one that the Add walk hands in.
            for (int i = 0; i < 5; ++i)
                units.push_back(std::make_unique<ReenteringUnit>(&pending));
            {
                CComPtr<IOleUndoManager> manager;
                ASSERT_EQ(CreateOleUndoManager(&manager), S_OK);
                for (int i = 0; i < 4; ++i)
                    ASSERT_EQ(manager->Add(units[i].get()), S_OK);
                // The change sits waiting until the walk makes its first call into a unit, and
                // then it alters the stacks in the middle of that walk.
                pending = [&, manager = manager.get()] { change.run(manager, added, &pending); };
                walk.run(manager, units[0].get(), units[4].get());
                // An empty `pending` proves the walk reached some unit's code and the change ran
                // inside it.
                EXPECT_FALSE(pending) << "no unit's code ran";
                // This clears a change that never ran, so the releases the manager makes as it is
                // destroyed do not trigger it.
                pending = nullptr;
            }
            // With the manager gone, only the test's own reference may remain, on kept and dropped
            // units alike.
            for (const auto& unit : units)
                EXPECT_EQ(unit->refs, 1);
            for (const auto& unit : added)
                EXPECT_EQ(unit->refs, 1);
        }
}

} // namespace
