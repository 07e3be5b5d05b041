// Fitting a window laid out for one screen to the screen it runs on.
//
// The window and its controls are stretched by fx = (screen width - w) / window width
// and fy = (screen height - h) / window height, both in single precision, so that the
// controls spread over the screen in the proportions of the design. Scaled positions and
// sizes are whole twips within the 16-bit range the windows were designed in: a product
// is rounded to the nearest integer (an exact half to the even one), and a product that
// falls outside -32768..32767 leaves that one property as it was.
//
// Marks a window's designer sets (compared exactly):
//   Tag "noRedim"          the control is left completely alone;
//   Tag "Repose"           a picture box is only moved; any other control is left alone;
//   Tag "noStretch"        a label keeps its height;
//   Name "scrTolleranza"   a vertical scroll bar keeps its height.
#include "core/clsUtilities.h"

#include "forms/control.h"
#include "forms/dialogs.h"
#include "forms/form.h"

#include <cmath>
#include <optional>
#include <stdexcept>

using forms::Control;
using forms::ControlKind;

namespace
{

// value × factor as a 16-bit integer; nothing when it does not fit.
std::optional<double> scaled(double value, float factor)
{
    const float product = static_cast<float>(value) * factor;
    const double rounded = std::nearbyint(static_cast<double>(product));
    if (!(rounded >= -32768.0 && rounded <= 32767.0))
        return std::nullopt;
    return rounded;
}

// Runs one step; a property the control lacks skips only that step.
template <typename Step> void attempt(Step&& step)
{
    try {
        step();
    } catch (const forms::PropertyError&) {
    }
}

using Getter = double (Control::*)() const;
using Setter = void (Control::*)(double);

void scale(Control& c, Getter get, Setter set, float factor)
{
    attempt([&] {
        if (const auto v = scaled((c.*get)(), factor))
            (c.*set)(*v);
    });
}

void scaleLeft(Control& c, float fx)
{
    scale(c, &Control::Left, &Control::SetLeft, fx);
}
void scaleTop(Control& c, float fy)
{
    scale(c, &Control::Top, &Control::SetTop, fy);
}
void scaleWidth(Control& c, float fx)
{
    scale(c, &Control::Width, &Control::SetWidth, fx);
}
void scaleHeight(Control& c, float fy)
{
    scale(c, &Control::Height, &Control::SetHeight, fy);
}

void scaleLine(Control& c, float fx, float fy)
{
    attempt([&] {
        double x1 = c.X1(), y1 = c.Y1(), x2 = c.X2(), y2 = c.Y2();
        // Each end coordinate on its own: one that overflows keeps its value.
        auto apply = [](double& v, float f) {
            if (const auto s = scaled(v, f))
                v = *s;
        };
        apply(x1, fx);
        apply(y1, fy);
        apply(x2, fx);
        apply(y2, fy);
        c.SetLine(x1, y1, x2, y2);
    });
}

// Larger screens get a somewhat larger font, not one in proportion; on a screen no wider
// than the design bold is dropped to keep texts inside their shrunken controls.
void applyFontRule(Control& c, float fx)
{
    attempt([&] {
        if (fx > 1.0f)
            c.SetFontSize(static_cast<float>(c.FontSize() * 1.2));
        else
            c.SetFontBold(false);
    });
}

void rescaleControl(Control& c, float fx, float fy)
{
    if (c.Tag == QLatin1String("noRedim"))
        return;
    const ControlKind kind = c.Kind();
    if (c.Tag == QLatin1String("Repose")) {
        if (kind == ControlKind::PictureBox) {
            scaleLeft(c, fx);
            scaleTop(c, fy);
        }
        return;
    }

    applyFontRule(c, fx);

    switch (kind) {
    case ControlKind::MenuItem:
    case ControlKind::Timer:
        return;
    case ControlKind::Line:
        scaleLine(c, fx, fy);
        return;
    case ControlKind::PictureBox:
        scaleWidth(c, fx);
        scaleLeft(c, fx);
        scaleTop(c, fy);
        scaleHeight(c, fy);
        return;
    default:
        break;
    }

    scaleWidth(c, fx);
    scaleTop(c, fy);
    const bool keepsHeight = kind == ControlKind::ComboBox || kind == ControlKind::TextBox ||
                             (kind == ControlKind::Label && c.Tag == QLatin1String("noStretch")) ||
                             (kind == ControlKind::VScrollBar && c.Name() == QLatin1String("scrTolleranza"));
    if (kind == ControlKind::ListBox) {
        // A list shows whole rows only: its height gets a row's margin and is not rounded.
        attempt([&] { c.SetHeight(c.Height() * fy + 15); });
        scaleLeft(c, fx);
        return;
    }
    scaleLeft(c, fx);
    if (!keepsHeight)
        scaleHeight(c, fy);
}

} // namespace

void clsUtilities::adeguaControlli(forms::Form& form, float w, float h) const
{
    const double windowWidth = form.Width();
    const double windowHeight = form.Height();
    if (windowWidth == 0 || windowHeight == 0)
        throw std::invalid_argument("window " + form.Name().toStdString() + " has no size to rescale");
    const float fx = static_cast<float>(forms::ScreenWidthTwips() - w) / static_cast<float>(windowWidth);
    const float fy = static_cast<float>(forms::ScreenHeightTwips() - h) / static_cast<float>(windowHeight);

    // A maximized window refuses the change and stays maximized; its controls are still
    // laid out for the screen.
    attempt([&] { form.SetWidth(windowWidth * fx); });
    attempt([&] { form.SetHeight(windowHeight * fy); });

    // The count is taken once: every control the window has now, containers' contents and
    // menu items included, is visited once.
    const auto& controls = form.Controls();
    const std::size_t count = controls.size();
    for (std::size_t i = 0; i < count; ++i)
        rescaleControl(*controls[i], fx, fy);
}
