// The network information boxes ("Rete:"): id, kind, number of terminals, length and cable of
// the layer's current C-Bus or RS485 network (frmRetiCB) or current t-LAN (frmRetiTL). They
// only show; the user closes them.
#pragma once

#include "forms/form.h"

#include <array>

class clsReti;

class frmReti : public forms::Form
{
    Q_OBJECT
  public:
    static constexpr int kRows = 5;

    struct Riga {
        const char* caption;
        const char* key;
    };

  protected:
    frmReti(const QString& name, const std::array<Riga, kRows>& captions);
    void OnLoad() override;
    // The network the box shows; nullptr when the layer has none.
    virtual const clsReti* rete() const = 0;
};

class frmRetiCB : public frmReti
{
    Q_OBJECT
  public:
    frmRetiCB();

  protected:
    const clsReti* rete() const override;
};

class frmRetiTL : public frmReti
{
    Q_OBJECT
  public:
    frmRetiTL();

  protected:
    const clsReti* rete() const override;
};
