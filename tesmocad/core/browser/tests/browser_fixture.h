// Projects in a fresh project store, for the browser's tests.
#pragma once

#include "core/Windows.h"
#include "core/browser/frmOpen.h"
#include "core/frmStart.h"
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

    // The browser as the start page's Open project shows it.
    static frmOpen& apri()
    {
        frmStart& start = Windows::Get<frmStart>();
        start.Load();
        start.EseguiComando(1);
        frmOpen* browser = Windows::Existing<frmOpen>();
        if (!browser || !browser->IsLoaded())
            throw std::runtime_error("Open project showed no browser");
        return *browser;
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
    // A project of the one customer and designer that tests which do not sort by them use.
    static void progetto(const QString& code, const QString& date = QStringLiteral("05/03/2024"))
    {
        progetto(code, QStringLiteral("ACME"), QStringLiteral("Rossi"), date);
    }
};
