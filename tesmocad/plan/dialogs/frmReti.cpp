#include "plan/dialogs/frmReti.h"

#include "core/CaptionedControls.h"
#include "core/NumeroDigitato.h"
#include "core/clsEdificio.h"
#include "core/clsTraduzioni.h"
#include "core/modPrincipale.h"
#include "drawing/layer/clsLayer.h"
#include "plan/clsReti.h"
#include "plan/dialogs/DialogoFisso.h"

namespace
{

const clsLayer* currentLayer()
{
    return edificio ? edificio->curLayer : nullptr;
}

} // namespace

frmReti::frmReti(const QString& name, const std::array<Riga, kRows>& captions) : forms::Form(name, 5400, 2400)
{
    SetCaption(QStringLiteral("Rete:"));
    for (int i = 0; i < kRows; ++i) {
        const double top = 240 + i * 390;
        addCaptionLabel(*this, QStringLiteral("lbDescr"), i,
                        QString::fromUtf8(captions[static_cast<size_t>(i)].caption),
                        captions[static_cast<size_t>(i)].key, 240, top, 2640);
        forms::Control& value = Add(forms::ControlKind::Label, QStringLiteral("LbRis"), i);
        value.Move(3000, top, 2160, 285);
        value.SetFontBold(true);
    }
    bordoFisso(*this);
    // The boxes have no button; a desktop without window frames shows no close box.
    UnloadOnEscape();
}

void frmReti::OnLoad()
{
    if (traduzioni)
        traduzioni->Traduzioni(*this);
    const clsReti* network = rete();
    QString values[kRows];
    if (network) {
        values[0] = network->IDGrafico.trimmed();
        // The kind is a message code; the table's codes compare without case ("C-Bus", "C-BUS").
        values[1] = traduzioni ? traduzioni->GetMessage(network->Tipo) : network->Tipo;
        values[2] = QString::number(network->NTerminali);
        // In the window's language, every digit the single needs.
        values[3] = formatUserSingle(network->LungRete);
        values[4] = network->KindOfCable;
    }
    for (int i = 0; i < kRows; ++i)
        (*this)(QStringLiteral("LbRis"), i).SetCaption(values[i]);
}

// The terminals row has a key of its own: it would otherwise show the kind's caption.
frmRetiCB::frmRetiCB()
    : frmReti(QStringLiteral("frmRetiCB"), {{{"IDRete:  ", "d1"},
                                             {"Tipo di rete: ", "d2"},
                                             {"Terminali  [N°]: ", "d5"},
                                             {"Lunghezza prevista :  ", "d3"},
                                             {"Cavo :", "d4"}}})
{
}

const clsReti* frmRetiCB::rete() const
{
    const clsLayer* layer = currentLayer();
    return layer ? layer->curReteCB : nullptr;
}

frmRetiTL::frmRetiTL()
    : frmReti(QStringLiteral("frmRetiTL"), {{{"IDRete:  ", "d0"},
                                             {"Nome: ", "d1"},
                                             {"Terminali  [N°]: ", "d2"},
                                             {"Lunghezza teorica :  ", "d3"},
                                             {"Cavo:", "d4"}}})
{
}

const clsReti* frmRetiTL::rete() const
{
    const clsLayer* layer = currentLayer();
    return layer ? layer->curReteTL : nullptr;
}
