// The report window ("PreView"): shows the printed bill of materials of a layer, which the
// bill of materials has just written into the report work tables. On load it records the
// report language, points the report's tables at the application's databases and hands the
// report to its viewer; 1500 ms later the viewer shows it. The pointer is busy until then.
//
// The caller sets the project and the layer (Progetto, Layer) before showing it modally.
#pragma once

#include "forms/form.h"

#include <QString>

#include <memory>

class QTimer;
namespace report
{
class Report;
class Viewer;
} // namespace report

class frmPrint : public forms::Form
{
    Q_OBJECT
  public:
    frmPrint();
    ~frmPrint() override;

    QString Progetto;
    QString Layer;

    report::Viewer& QZViewer1() const { return *viewer_; }
    // The report shown (created on first use, released with the window).
    report::Report& QuarzelReport1();
    QTimer& Timer1() const { return *timer_; }
    // The timer's single tick: pointer back to normal, the viewer shows the report.
    void Timer1_Timer();

  protected:
    void OnLoad() override;
    void OnUnload() override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void salvaLinguaStampa();
    // The viewer fills the window's inner area.
    void fitViewer();
    void restoreCursor();

    report::Viewer* viewer_ = nullptr;
    forms::Control* viewerControl_ = nullptr;
    QTimer* timer_ = nullptr;
    std::unique_ptr<report::Report> report_;
    bool busy_ = false;
};
