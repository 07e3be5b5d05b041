// The wiring diagram of one layer, or of every layer of a project: one row per saved network,
// 3 drawing units apart from the top down, drawn on the wiring layer (10) of the adapter's
// engine. The diagram reads the saved tables only (Layers, RetiCB, RetiTL and the stored
// queries qrCB and qrTL) and never writes to the database.
//
// A t-LAN whose units hang below a C-Bus or RS485 node is drawn there and gets no row of its
// own. Rows, nodes and sub-nodes are as many as the database holds.
//
// No member catches errors: a failing database (dao::Error) or engine call
// (grvocx::GrvocxError) reaches the caller.
#pragma once

#include "output/wiring/clsWDati_Rete.h"

#include <QHash>
#include <QString>

#include <memory>
#include <vector>

class clsGRAVIK;
namespace dao
{
class Database;
}
namespace grvocx
{
class Grvocx;
}

class clsWiring
{
  public:
    clsWiring();
    ~clsWiring();
    clsWiring(const clsWiring&) = delete;
    clsWiring& operator=(const clsWiring&) = delete;

    clsGRAVIK* CAD = nullptr; // bound to the wiring window's engine; not owned
    QString path;             // the application folder
    std::shared_ptr<dao::Database> dbProgetti;
    QString codProgetto;
    QString NomeLayer;           // the layer to draw; empty: every layer of the project
    clsWDati_Rete* cR = nullptr; // current network (setRIdx)
    double X = 0, Y = 0;         // the drawing cursor

    // Closes the wiring sheet of file base `path` and deletes its files, whatever the case of
    // their names. Missing files are no error.
    void deleteDBF(const QString& path);
    // Draws every loaded network, row k at y = -3 (k - 1), and shows the whole drawing. The
    // records reach the engine at once; when drawing fails part-way, those drawn before the
    // failure still do.
    void DrawWiring();
    void setRIdx(int n);
    // Loads the networks of NomeLayer (or of every layer, in code order) and draws them.
    void CreateWiring();
    // Opens the project database below `path`.
    void OpenDb();

    // Shows the whole drawing of the engine; an empty drawing leaves the view as it is.
    static void ZoomTutto(grvocx::Grvocx& engine);

    // Networks, 1 to nr(), in drawing order.
    int nr() const { return static_cast<int>(reti_.size()); }
    const clsWDati_Rete& rete(int n) const { return *reti_.at(n - 1); }

  private:
    void azzeraReti();
    // An upper bound of the records the loaded networks draw (see DrawWiring).
    size_t recordsAtMost() const;
    void caricaTuttiLayer();
    // Appends the networks of one layer: its C-Bus and RS485 networks, then its t-LANs that
    // hang below no node of those.
    void caricaReti(const QString& layer);

    std::vector<std::unique_ptr<clsWDati_Rete>> reti_;
    QHash<QString, QString> netNames_; // translated network kinds of the diagram drawn last
};
