// Projects in a fresh project store, for the browser's tests.
#pragma once

#include "core/modPrincipale.h"
#include "core/projects/clsDatiProgetto.h"
#include "core/projects/clsProgetti.h"
#include "core/tests/fixture.h"

class BrowserTest : public ProgramTest
{
  protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        StartServices();
    }

    static void progetto(const QString& code, const QString& customer, const QString& designer,
                         const QString& date)
    {
        clsDatiProgetto record;
        record.Code = code;
        record.customer = customer;
        record.salesRep = designer;
        record.Data = date;
        clsProgetti(percorsoApp).addProgetto(record);
    }
};
