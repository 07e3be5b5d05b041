// The plant records on an open plan sheet of a fresh application folder (see the adapter's
// sheet fixture), with the copied project database open.
#pragma once

#include "dao/dao.h"
#include "drawing/tests/sheet_fixture.h"
#include "plan/clsBuffer.h"

class RecordsTest : public SheetTest
{
  protected:
    void SetUp() override
    {
        SheetTest::SetUp();
        openSheet();
        dbPath = dir.path() + "/Progetti/Progetti.mdb";
        db = dao::OpenDatabase(dbPath);
    }

    // INSERT records on the blocks layer, by block name.
    std::vector<std::string> insertedBlocks() const
    {
        std::vector<std::string> out;
        for (const auto* r : records(20, "INSERT"))
            out.push_back(r->block.str());
        return out;
    }

    QString dbPath;
    std::shared_ptr<dao::Database> db;
    clsBuffer buf;
};
