#include "plan/wizard/frmPB.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProgressBar>

namespace
{
constexpr double kWidth = 6000;
constexpr double kHeight = 1380;
constexpr qint64 kRepaintMs = 40; // how often the window is brought up to date during a run
} // namespace

// Sets the bar and lets the window paint it from time to time, so that the bar moves without
// costing the creation more than a few repaints. User input waits until the run is over.
class frmPB::Barra : public ProgressBar
{
  public:
    explicit Barra(QProgressBar& bar) : bar_(bar) { clock_.start(); }
    void setRange(int minimum, int maximum) override
    {
        bar_.setRange(minimum, maximum);
        aggiorna(true);
    }
    void setValue(int value) override
    {
        bar_.setValue(value);
        aggiorna(value >= bar_.maximum());
    }

  private:
    void aggiorna(bool subito)
    {
        if (!subito && clock_.elapsed() < kRepaintMs)
            return;
        clock_.restart();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    QProgressBar& bar_;
    QElapsedTimer clock_;
};

frmPB::frmPB() : forms::Form(QStringLiteral("frmPB"), kWidth, kHeight)
{
    SetCaption(QStringLiteral("WIZARD"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    forms::Control& text = Add(forms::ControlKind::TextBox, QStringLiteral("txtPrg"));
    text.Move(240, 180, kWidth - 480, 315);
    static_cast<QLineEdit*>(text.widget())->setReadOnly(true);
    widgetBarra_ = new QProgressBar;
    widgetBarra_->setTextVisible(true);
    forms::Control& bar = Add(forms::ControlKind::Hosted, QStringLiteral("PB"));
    bar.SetHostedWidget(widgetBarra_);
    bar.Move(240, 660, kWidth - 480, 375);
    testo_ = std::make_unique<TextBoxMessageLine>(text);
    barra_ = std::make_unique<Barra>(*widgetBarra_);
}

frmPB::~frmPB() = default;

MessageLine& frmPB::txtPrg()
{
    return *testo_;
}

ProgressBar& frmPB::PB()
{
    return *barra_;
}

void frmPB::OnLoad()
{
    chiudibile_ = false;
    widgetBarra_->setRange(0, 1);
    widgetBarra_->setValue(0);
}

void frmPB::Chiudi()
{
    chiudibile_ = true;
    Unload();
}
