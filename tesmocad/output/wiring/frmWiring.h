// The wiring window: the wiring diagram of one layer, or of every layer of a project, on a
// drawing engine of its own, with Export DXF, Clear, Redraw and Quit. Callers set Progetto and
// Layer (empty: every layer of the project) and show it modally:
//
//     frmWiring& wiring = Windows::Get<frmWiring>();
//     wiring.Progetto = code; wiring.Layer = layer; wiring.ShowModal();
//
// The diagram is generated anew at every load from the saved tables, in a sheet that belongs
// to this opening of the window alone (a folder of its own below "Progetti"); closing the
// window deletes the sheet's files and its folder. Only exported DXF files survive it.
#pragma once

#include "forms/form.h"

#include <QPointer>
#include <QString>

#include <memory>

class clsGRAVIK;
class clsWiring;
class QTemporaryDir;
namespace grvocx
{
class Grvocx;
namespace view
{
class GrvocxView;
}
} // namespace grvocx

class frmWiring : public forms::Form
{
    Q_OBJECT
  public:
    frmWiring();
    ~frmWiring() override;

    QString Progetto; // project code
    QString Layer;    // layer code; empty: every layer of the project, in code order

    // For the callers' tests: the engine, the generator (nullptr while not loaded) and the
    // sheet's file base (empty while not loaded).
    grvocx::Grvocx& motore() const { return *engine_; }
    const clsWiring* wiring() const { return wiring_.get(); }
    QString foglio() const;
    grvocx::view::GrvocxView* vista() const;

  protected:
    void OnLoad() override;
    void OnUnload() override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void buildControls();
    // A new, empty wiring sheet on the window's engine, drawn in black.
    void apriFoglio();
    void esportaDxf();
    // Empties the wiring sheet (and only it) and shows it empty.
    void pulisci();
    void ridisegna();
    // Runs a command; a failure of the database, the engine or a file is told and the window
    // stays as it was.
    void esegui(void (frmWiring::*comando)());
    void fitView();

    std::unique_ptr<grvocx::Grvocx> engine_;
    // Placed on the window, but it goes before the engine it watches.
    QPointer<grvocx::view::GrvocxView> view_;
    std::unique_ptr<clsGRAVIK> cad_;
    std::unique_ptr<clsWiring> wiring_;
    std::unique_ptr<QTemporaryDir> sheet_;
};
