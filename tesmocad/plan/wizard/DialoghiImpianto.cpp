#include "plan/wizard/DialoghiImpianto.h"

#include "core/Windows.h"
#include "core/modPrincipale.h"
#include "plan/clsBuffer.h"
#include "plan/dialogs/frmRepControllo.h"
#include "plan/dialogs/frmUE.h"
#include "plan/dialogs/frmUI.h"

#include <QCoreApplication>

namespace
{

// Shows the dialog modally on the program's buffer and lets pending window events through.
template <class F> bool confermato(F& dialog)
{
    dialog.ShowModal();
    QCoreApplication::processEvents();
    return esitoDialogo == QLatin1String("Conferma");
}

} // namespace

// The dialogs fill the program's one buffer, which is the one the plant creation reads.
bool DialoghiImpianto::superMaster(clsBuffer& b)
{
    Q_ASSERT(&b == buffer.get());
    frmUE& dialog = Windows::Get<frmUE>();
    dialog.tipoOperazione = QStringLiteral("add");
    return confermato(dialog);
}

bool DialoghiImpianto::unit(clsBuffer& b)
{
    Q_ASSERT(&b == buffer.get());
    return confermato(Windows::Get<frmUI>());
}

void DialoghiImpianto::report(const clsLayer&)
{
    Windows::Get<frmRepControllo>().ShowModal();
}
