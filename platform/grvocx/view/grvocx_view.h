// The window that shows an engine: a plain QWidget to host anywhere (the plan window, the
// project browser's layer preview). It keeps the picture on screen as the engine's calls build
// it: ClearScreen empties it, RedrawLayer paints a layer over it, ColorEntity and
// XorDrawEntity paint one entity; changed records show at the next redraw. A new window (zoom,
// pan, resize) paints again every layer drawn since the last ClearScreen, in the same order.
//
// Clearing, redrawing and new windows are painted when the picture is next needed (the paint
// event, a grab, picture(), paintPending()), not when asked for: a plan opening asks for a
// dozen repaints of the whole drawing before it is first shown, and only the last one is seen.
// What was asked since the last painting is painted then in the order it was asked, from the
// records as they are then. ColorEntity and XorDrawEntity paint over the picture as it is, so
// they paint what is pending first.
//
// A redraw costs what changed, not the drawing: the picture of a redrawn layer, or of a whole
// redraw over the same window and looks, is painted again only where entities changed since it
// was painted (their places before and after), where entities were painted over it (coloured,
// XOR) and where colours were taken off, each such part with everything shown there (the
// background, every layer in its order), as a painting of the whole picture gives it. A layer
// redrawn that is not in the picture yet is painted over it whole, as the last one.
//
// The user navigates as in any CAD program: the wheel zooms about the cursor, the middle
// button drags the drawing, a middle double-click (or zoomAll) fits the whole drawing. Clicks
// and moves come out in drawing units, read on a window that stays until a zoom or a pan. While a point is asked for (the view is the engine's
// point input, see QtPointInput) a left click or Enter gives the point (13), a right click,
// Esc or closing the window cancels (27), and no MouseClick is raised. Text typed meanwhile
// answers nothing: the view tells (TextAtPointPrompt), and the Enter that ends the text is not
// taken for the point under the cursor.
#pragma once

#include "grvocx/grvocx.h"
#include "grvocx/view/qt_point_input.h"
#include "grvocx/view/renderer.h"

#include <QImage>
#include <QWidget>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace grvocx::view
{

class GrvocxView : public QWidget, private GrvocxObserver
{
    Q_OBJECT
  public:
    // Installs itself as the engine's point input unless the engine already has one.
    explicit GrvocxView(Grvocx& engine, QWidget* parent = nullptr);
    ~GrvocxView() override;

    Grvocx& engine() { return engine_; }
    QtPointInput& pointInput() { return input_; }
    // The picture with everything asked for so far painted on it.
    const QImage& picture()
    {
        paintPending();
        return picture_;
    }
    // Paints what was asked for since the picture was last painted; AfterRedraw follows when
    // that was a redraw or a new window.
    void paintPending();
    // The layers painted since the last ClearScreen, in painting order.
    const std::vector<int>& shownLayers() const { return shown_; }
    // How many times the reference drawings were painted for a window rather than taken
    // from a kept picture of it.
    size_t referencePaints() const { return referencePaints_; }
    // How many times the picture was painted whole: cleared and every layer shown painted, rather
    // than mended where it changed.
    size_t wholePaints() const { return wholePaints_; }
    bool inputPending() const { return input_.pending(); }

    // Mouse position to drawing units and back, on the window shown now.
    Point toWorld(QPointF device) const;
    QPointF toDevice(Point world) const;

  public slots:
    void zoomAll();

  signals:
    // button: 1 left, 2 right; x, y in drawing units.
    void MouseClick(int button, double x, double y);
    void MouseMove(double x, double y);
    // The picture was painted again (a redraw, a regeneration, a new window).
    void AfterRedraw();
    // The shown window changed (zoom, pan, resize).
    void ViewChanged();
    // The text a point input asks with ("" when it ends).
    void Prompt(const QString& text);
    // Text was typed while a point is asked for (once a request): it gives no point, and the
    // Enter that ends it gives none either.
    void TextAtPointPrompt();

  protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void hideEvent(QHideEvent*) override;

  private:
    friend class QtPointInput;
    // GrvocxObserver
    void recordsChanged(int layer) override;
    void redrawRequested(int layer) override;
    void screenCleared() override;
    void entityColored(int layer, const std::string& id, int color) override;
    void displayChanged() override;
    void viewChanged() override;
    void xorDrawRequested(int layer, const std::string& id, int color) override;

    // The drawing point under the user's mouse. Every point the user gives (click, Enter, the
    // cursor's read-out, the wheel's centre) is read here: the window shown is held first, so
    // that a drawing that grows under the user's points never re-fits the view between them.
    Point userPoint(QPointF device);
    // The picture cleared and every layer shown painted again, when it is next needed.
    void regenerate();
    // The background colour and the reference drawings shown, painted for the window shown.
    void clearPicture();
    void paintLayerOnPicture(int layer);
    RenderOptions options() const;
    // The picture cleared and the layers painted in their order.
    void paintWhole(const std::vector<int>& layers);
    // Paints again, over the layers `over` the picture holds in their order, the parts where it
    // differs from a painting of the whole: false, with nothing painted, when these are
    // unknown or not worth it (a changed look, a layer to prepare again, much changed).
    bool mend(const std::vector<int>& over);
    // Those of the layers whose painting puts something on the picture.
    std::vector<int> withInk(const std::vector<int>& layers);
    // What a picture is painted from besides the records and the colours of single entities:
    // a picture painted from another look is painted again whole.
    struct Look {
        ViewTransform transform;
        QSize size;
        std::vector<std::tuple<int, bool, std::string, std::map<std::string, Pen>>> layers; // bound, name
        std::map<std::string, bool> named;
        bool operator==(const Look& o) const;
    };
    Look look() const;
    // The picture was painted whole with the look and background there are now.
    bool samePaintedLook() const;
    // Where the entity is painted over the picture, or its colour taken off.
    void damagedEntity(int layer, const std::string& id);
    void damagedColours(int layer); // every coloured entity of the layer (-1: of all)

    Grvocx& engine_;
    Renderer renderer_;
    QtPointInput input_;
    QImage picture_;
    // The background with the reference drawings as painted for the whole drawing and for
    // the last few other windows, and what each was painted from: a redraw (Check networks, a
    // move) and a return to a window painted before copy a picture instead of painting a
    // background of millions of records again. The whole drawing's picture has a place of its
    // own, so that Zoom all stays a copy however many windows were seen since; at 1920 x 1080
    // the kept pictures take 3 x 8 MB.
    struct BaseKey {
        Box window;
        QSize size;
        // The drawings shown with their colours; held weakly, so that a drawing that goes is
        // never mistaken for another later made at its address.
        std::vector<std::pair<std::weak_ptr<const ReferenceDrawing>, int>> drawings;
        std::array<Rgb, 256> palette{};
        Rgb background;
        bool operator==(const BaseKey& o) const;
    };
    struct Base {
        BaseKey key;
        QImage image;
    };
    // Besides the whole drawing's: the window being worked in and the one before it.
    static constexpr size_t kKeptBases = 2;
    BaseKey baseKey() const;
    // The kept picture painted from key (now the latest used), or nullptr.
    const Base* keptBase(const BaseKey& key);
    // Keeps a copy of the picture as painted from key, in the place of the oldest when full.
    void keep(BaseKey key);
    // from's pixels into to, in to's own memory when it has room for them.
    static void copyInto(QImage& to, const QImage& from);
    static bool sameWindow(const Box& a, const Box& b);
    std::optional<Base> whole_; // the window Zoom all shows
    std::vector<Base> bases_;   // other windows, the last used first
    size_t referencePaints_ = 0;
    size_t wholePaints_ = 0;
    std::vector<int> shown_;
    // What the picture lacks: a clearing, then these layers painted in this order; the parts
    // where it differs from a painting of the whole mended.
    bool clearPending_ = false;
    std::vector<int> pendingLayers_;
    bool mendPending_ = false;
    bool redrawPending_ = false; // AfterRedraw is owed
    // The layers the picture holds in their order, and the look it was painted with (none when
    // unknown): where nothing changed since, it is what a painting of these layers gives.
    std::vector<int> painted_;
    std::optional<Look> paintedLook_;
    std::optional<BaseKey> paintedBase_;
    // Drawing units where entities were painted over the picture or their colours taken off
    // since it was last mended or painted whole; the changed records the renderer keeps.
    std::vector<Box> damage_;
    QImage scratch_; // the parts to mend painted here first, whole entities at their places
    TransientColors transient_;
    std::optional<QPoint> panFrom_;
    QPointF cursor_;
};

} // namespace grvocx::view
