#include "plan/dialogs/frmRepControllo.h"

#include "core/clsEdificio.h"
#include "core/clsTraduzioni.h"
#include "core/modPrincipale.h"
#include "drawing/layer/clsLayer.h"

#include <QPlainTextEdit>

namespace
{
constexpr double kWidth = 9600;
constexpr double kHeight = 6600;
} // namespace

frmRepControllo::frmRepControllo() : forms::Form(QStringLiteral("frmRepControllo"), kWidth, kHeight)
{
    SetCaption(QStringLiteral("Network check"));
    txtRep_ = new QPlainTextEdit;
    txtRep_->setReadOnly(true);
    // A multi-line box breaks a long line at its words: a check's sentence stays inside the
    // window, which the user cannot widen on a desktop without window frames.
    txtRep_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QFont font = txtRep_->font();
    font.setPointSizeF(13.5);
    txtRep_->setFont(font);
    forms::Control& box = Add(forms::ControlKind::Hosted, QStringLiteral("txtRep"));
    box.SetHostedWidget(txtRep_);
    box.Move(0, 0, kWidth, kHeight);
    // The report has no button; a desktop without window frames shows no close box.
    UnloadOnEscape();
}

QString frmRepControllo::Testo() const
{
    return txtRep_->toPlainText();
}

void frmRepControllo::OnLoad()
{
    if (traduzioni)
        traduzioni->Traduzioni(*this);
    const clsLayer* layer = edificio ? edificio->curLayer : nullptr;
    txtRep_->setPlainText(layer ? layer->repReti : QString());
}
