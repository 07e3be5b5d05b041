#include "output/wiring/DxfFileChooser.h"

#include <QFileDialog>

namespace
{

class SaveDialog : public DxfFileChooser
{
  public:
    QString Salva(QWidget* parent, const QString& proposed) override
    {
        return QFileDialog::getSaveFileName(parent, QString(), proposed, QStringLiteral("DXF (*.dxf)"));
    }
};

DxfFileChooser* installed = nullptr;

} // namespace

DxfFileChooser& CurrentDxfFileChooser()
{
    static SaveDialog dialog;
    return installed ? *installed : dialog;
}

void SetDxfFileChooser(DxfFileChooser* chooser)
{
    installed = chooser;
}
