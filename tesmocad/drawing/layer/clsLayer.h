// One floor plan ("layer") of the open project in memory: its identity and display settings,
// its rooms, its indoor units and super masters (2000 slots), outdoor units (50 slots), C-Bus
// and RS485 networks (2000 slots) and t-LAN networks (2000 slots), and a connection of its own
// to the project database. The layer is the only creator of its plant records; it draws
// through the building's drawing adapter (CAD).
//
// Storage, in short (clsLayer_load.cpp, clsLayer_save.cpp, clsLayer_delete.cpp):
//  - loadLayer reads the layer's rows into a fresh model and takes it over only when every
//    row was read; a layer whose load failed refuses to be saved, so it can never write an
//    empty model over its own rows;
//  - saveLayer rewrites the layer's unit and network rows in one transaction: all or nothing;
//    rows that did not change since they were read or written are not written at all;
//  - rows come back in the order they were saved, so every object returns to its slot;
//  - eliminaLayer deletes the layer's rows of every layer table in one transaction, then its
//    drawing files, and names the files it could not delete.
// Codes reach SQL only as bound parameters.
//
// Members of the room division, automatic plant creation, interactive network drawing and
// network check live in their own files beside these.
#pragma once

#include "drawing/layer/RoomList.h"
#include "drawing/layer/RoomSplitter.h"
#include "drawing/layer/SlotArray.h"
#include "plan/clsMasterControl.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <vector>

namespace dao
{
class Database;
class Transaction;
} // namespace dao
class clsBuffer;
class clsGRAVIK;
class MessageLine;
class PlantDialogs;
class ProgressBar;
class clsIndoorUnit;
class clsLocale;
class clsReti;
namespace SalvataggioDisegno
{
class InAttesa;
}

class clsLayer
{
  public:
    static constexpr int kMaxUI = 2000;
    static constexpr int kMaxUE = 50;
    static constexpr int kMaxReti = 2000;

    // Opens the project database below the application folder (percorsoApp when empty).
    explicit clsLayer(const QString& applicationFolder = {});
    ~clsLayer();
    clsLayer(const clsLayer&) = delete;
    clsLayer& operator=(const clsLayer&) = delete;

    // --- identity and display ------------------------------------------------------------------
    QString repReti; // text of the last network check
    QString codProgetto;
    QString Name = QStringLiteral("Layer");
    QString NomeLayer; // the layer code, codLayer of every row of the layer
    QString Descrizione;
    float Altezza = 0;
    int32_t IDLayer = -1;     // ID of the layer's Layers row; -1 until first saved
    int16_t UMSelected = -1;  // 0 mm, 1 cm, 2 m; -1 not chosen yet
    int16_t TipoImpianto = 0; // kept in the Layers row only
    int16_t NumeroTubiImpianto = 0;
    clsGRAVIK* CAD = nullptr; // the building's adapter; not owned
    QString BackGround;       // background drawing of the plan
    int16_t BackGroundVisible = 0;
    int16_t StatoProgetto = 0;
    double ViewXMin = 0, ViewXMax = 0, ViewYMin = 0, ViewYMax = 0;
    bool ControlloWizard = false;

    // --- current items (none: nullptr). Every member that removes an object also clears the
    // current item that pointed at it.
    clsLocale* curLocale = nullptr;
    clsIndoorUnit* curUE = nullptr;
    clsIndoorUnit* curui = nullptr;
    clsIndoorUnit* curMaster = nullptr;
    clsReti* curReteCB = nullptr;
    clsReti* curReteTL = nullptr;

    // --- slots ---------------------------------------------------------------------------------
    int16_t nUI() const { return vUI_.count(); }
    int16_t nUE() const { return vUE_.count(); }
    int16_t nRetiCB() const { return vRetiCB_.count(); }
    int16_t nRetiTL() const { return vRetiTL_.count(); }
    // The object in slot k (1 to the count); std::out_of_range for a free slot.
    clsIndoorUnit& ui(int k) const { return vUI_.at(k); }
    clsIndoorUnit& ue(int k) const { return vUE_.at(k); }
    clsReti& reteCB(int k) const { return vRetiCB_.at(k); }
    clsReti& reteTL(int k) const { return vRetiTL_.at(k); }
    // Rooms in insertion order, 1 to nLocali(); keyed by their IDGrafico.
    int nLocali() const { return static_cast<int>(vLocali_.size()); }
    clsLocale& locale(int k) const;
    clsLocale* localeByKey(const QString& idGrafico) const;

    // --- adding and updating units and networks -----------------------------------------------
    // Adds an indoor unit (buffer.SuperMaster -1) or a super master at (x, y) from the buffer,
    // into the first free slot; it becomes curui. bulk 0 snaps the point and refuses a spot
    // already taken ("022"). False when nothing was added: curui is then none. A full layer
    // says so in a message box.
    bool addUI(double& x, double& y, const clsBuffer& buffer, const QString& operazione, int16_t bulk);
    // Applies the buffer to curui. When its block is no longer at the unit's place, the block is
    // drawn again at the snapped place for the same unit (no second unit is made).
    void aggiornaUI(const clsBuffer& buffer);
    void aggiornaUE(const clsBuffer& buffer);
    bool addUE(double& x, double& y, const clsBuffer& buffer);
    void assignUE(const QString& idUnita, const QString& codUE);
    // New C-Bus/RS485 (KindOfNet) or t-LAN network with id iden in the first free slot; it
    // becomes current. A full array refuses with a message: false, and the current network is
    // then none.
    bool addReteC_Bus(const QString& iden, const QString& KindOfNet);
    bool addReteT_Lan(const QString& iden);

    // Moves curui: the user picks the new point (snapped); its block, its attachments and the
    // ends of its network lines move, its X, Y follow, and the length and cable of its networks
    // are computed again. False when the input was cancelled (nothing moved).
    bool spostaUnita();
    // Moves curui by (dx, dy) without interaction, with the same effects.
    bool spostaUnitaArrow(double dx, double dy);

    // --- selection (the adapter's IDSelected / layerSelected) ---------------------------------
    void setUiGr();
    void setUeGr();
    void setReteCBGr();
    void setReteTLGr();
    void setLocaleGr();
    void setUiIdx(int16_t i);
    void setUEIdx(int16_t i);
    void setUeGrIdx(int16_t i);
    int16_t getIdxUiGr() const;
    int16_t getIdxUeGr() const;
    int getIdxLocaleGr() const;
    // Network of that id becomes current; its length and cable are computed again on its
    // drawing layer, and a length no cable fits is shown in the message line ("ATT" "E05"/"E02").
    void setReteCBID(const QString& id);
    void setReteTLID(const QString& id);
    // "UnitaInterna", "UnitaEsterna", "Locale", "LocaleDR", "Tubazione", "ReteC_Bas",
    // "ReteT_Lan" or "Nothing" for the selected entity.
    QString getTipoEntitySelezionata() const;
    // Text of a message code into the message line.
    void SetMSG(const QString& code);

    // --- loading (clsLayer_load.cpp) -----------------------------------------------------------
    // Rebuilds units, rooms and networks from the layer's rows. On failure the error reaches
    // the caller, the layer keeps what it held and counts as not loaded.
    void loadLayer();
    // Whether the last loadLayer succeeded (a new layer, never loaded, counts as loaded only
    // after it).
    bool caricato() const { return caricato_; }
    void loadUI();
    void loadLocali();
    void LoadRetiCB();
    void loadRetiTL();
    void LoadUE();
    void LoadBackGround();
    // Copies the layer's pipe segments into the work table TempLenght (emptied first).
    void GetTempLenght();

    // --- saving (clsLayer_save.cpp) ------------------------------------------------------------
    // Rewrites the layer's rows of UInterne, RetiCB and RetiTL and writes the changes of its
    // drawing (the plan sheet the adapter's engine has open for it), both in effect at once
    // (SalvataggioDisegno.h): a failure, or a program ended at any moment, leaves the rows and
    // the drawing of the last save. A layer whose last load failed is refused with a dao::Error
    // and nothing is written.
    void saveLayer();
    // The rows alone, in one transaction nested in the caller's: for a caller that commits more
    // rows with them and then the drawing (preparaDisegno before its commit, then
    // rendiEffettivo).
    void scriviRighe();
    // Whether the rows scriviRighe writes differ from those stored at the last load or write
    // (righeScritte): a layer whose rows did not change is not written again, so that closing
    // it writes nothing.
    bool righeCambiate() const;
    // The values of the layer's Layers row, by column, as last read or written: a save writes
    // the columns whose values differ from these.
    QVariantMap rigaLayerLetta;
    // The rows held are those stored now: called after a load, and after the commit of a write.
    void righeScritte();
    // The drawing's changes written beside the sheet, to be made effective after the commit of
    // the rows; nullptr when the engine has no sheet of this layer open.
    // `soli`, when not empty: only those drawing layers.
    std::unique_ptr<SalvataggioDisegno::InAttesa> preparaDisegno(const QList<int>& soli = {}) const;
    // One change of the layer's rows that takes its drawing with it: the rows are written in
    // its transaction, `concludi` writes the drawing beside the sheet, commits and then puts the
    // drawing in place (SalvataggioDisegno.h); ended without `concludi`, the rows are rolled
    // back and no file is touched. Not for use inside a caller's transaction: the drawing would
    // be in place before the caller commits. While one that takes the rooms drawing lives, a
    // room writes its row only (salvaLocale): the rooms drawn, divided or deleted in it cost
    // one write of the rooms drawing, made by `concludi`.
    class Salvataggio
    {
      public:
        // `soli` as preparaDisegno.
        explicit Salvataggio(const clsLayer& layer, QList<int> soli = {});
        ~Salvataggio();
        Salvataggio(const Salvataggio&) = delete;
        Salvataggio& operator=(const Salvataggio&) = delete;
        // Throws (dao::Error, grvocx::GrvocxError, std::runtime_error) as preparaDisegno and
        // the commit do; rows and drawing are then as before the change.
        void concludi();

      private:
        const clsLayer& layer_;
        QList<int> soli_;
        bool tieneStanze_; // counted in the layer's salvataggiDiStanze_ until it ends
        std::unique_ptr<dao::Transaction> transaction_;
    };
    // A room's row written with the rooms drawing, committed together (both or neither); inside
    // a Salvataggio that takes the rooms drawing, the row alone. Every room of the layer writes
    // its row so.
    void salvaLocale(clsLocale& room) const;
    // Deletes the room's row of this key (none when not above 0), inside a Salvataggio that
    // takes the rooms drawing.
    void eliminaRigaLocale(int32_t id) const;
    // Folder, separator and NomeFileLayer: the base of the layer's drawing file set.
    QString baseFoglio() const;
    // Brings the open sheet's drawing in line with the layer's rows (clsLayer_disegno.cpp), kind
    // by kind: the drawing of a row that is missing is drawn from the row where the rows hold
    // what it takes (unit blocks; network lines through the network's units in their order),
    // the drawing of no row is removed. A room's row holds no outline: a room without one is
    // counted, its row kept. Nothing is saved here.
    struct Riallineamento {
        struct Conteggio {
            int ridisegnate = 0;  // drawn again from their rows
            int tolte = 0;        // drawings of no row, removed
            int senzaDisegno = 0; // rows whose drawing is missing and cannot be drawn from them
        };
        Conteggio unita, locali, retiCB, retiTL;
        // Nothing disagreed.
        bool nulla() const;
        // The drawing was changed (and wants saving).
        bool cambiato() const;
    };
    Riallineamento riallineaDisegno();
    void saveUI();
    void saveRetiCB();
    void saveRetiTL();
    void saveUE();
    // codLayer of the first Climb row linking to (linkedLayer, linkedClimb); "" when none.
    QString getLinkedLayer(const QString& linkedLayer, const QString& linkedClimb);
    void visualizzaClimb(const QString& id);

    // --- deleting (clsLayer_delete.cpp) --------------------------------------------------------
    // Deletes the selected entity and the model item behind it (a unit takes its networks with
    // it; a room its Locali row).
    void eliminaEntity();
    // Deletes the layer's rows of every layer table (one transaction) and then its drawing
    // files. Returns the files that could not be deleted (empty: all gone). A database failure
    // is a dao::Error: no row and no file is deleted then.
    QStringList eliminaLayer();
    // Deletes every file of the drawing file set with this base (folder and NomeFileLayer);
    // returns those that could not be deleted.
    QStringList eliminaProgetto(const QString& base);
    // "L" and IDLayer with at least seven digits.
    QString NomeFileLayer() const { return nomeFileLayer(IDLayer); }
    static QString nomeFileLayer(int32_t id);
    void setCAD(clsGRAVIK* cad);
    bool esisteUE_MEM(const QString& code) const;
    bool esisteLocale_MEM(const QString& code) const;
    void setUILocale(const QString& idLocale, int16_t select);
    void setLocaleID(const QString& id);

    dao::Database& db() const { return *db_; }

  private:
    using UnitSlots = SlotArray<clsIndoorUnit, kMaxUI>;
    using OutdoorSlots = SlotArray<clsIndoorUnit, kMaxUE>;
    using NetworkSlots = SlotArray<clsReti, kMaxReti>;
    using Rooms = RoomList;

    std::unique_ptr<clsIndoorUnit> newUnit() const;
    std::unique_ptr<clsReti> newNetwork(const QString& iden, const QString& tipo) const;
    std::unique_ptr<clsLocale> newRoom() const;
    QString dbPath() const;
    // Reads one table's rows of the layer into fresh objects (clsLayer_load.cpp).
    void readUnits(UnitSlots& into) const;
    void readNetworks(const QString& table, NetworkSlots& into) const;
    // `expected`: the rooms the table is likely to hold (those held now, for a layer read again).
    void readRooms(Rooms& into, size_t expected) const;
    void readOutdoorUnits(OutdoorSlots& into) const;
    // Rewrites one table's rows of the layer (clsLayer_save.cpp).
    void writeUnits(const QString& table, bool outdoor);
    void writeNetworks(const QString& table, const NetworkSlots& networks);
    // Removal members (clsLayer_delete.cpp).
    void delUI(const QString& id);
    void delReteCB(const QString& id);
    void delReteTL(const QString& id);
    void sganciaReteCB(const QString& id);
    void sganciaReteTL(const QString& id);
    void delUE(const QString& id);
    void delLocale(const QString& id);
    // Deletes the room of the polygon `id`: its row and its outline reach disk together.
    void eliminaLocale(const QString& id);
    QString getCodLocaleGr(const QString& id) const;
    void checkNetworkCable(clsReti* network, int16_t drawingLayer, const char* warning);
    void clearCurrentItems();

    QString appFolder_;
    QString dbPath_; // made once: every network loaded carries it
    std::shared_ptr<dao::Database> db_;
    UnitSlots vUI_;
    OutdoorSlots vUE_;
    NetworkSlots vRetiCB_;
    NetworkSlots vRetiTL_;
    Rooms vLocali_;
    bool caricato_ = false;
    QByteArray righeSalvate_; // the rows as stored at the last load or write (righeScritte)
    // The values of every row scriviRighe writes, as bytes (appendValues).
    QByteArray statoRighe() const;
    // Salvataggi under way that take the rooms drawing: a room's row goes with theirs.
    mutable int salvataggiDiStanze_ = 0;
    // The keys of the rooms' rows written or deleted since the outermost of them began: what
    // the fingerprint of its save covers.
    mutable QList<int> localiToccati_;

    // ===== Rooms, network drawing and network check (clsLayer_rooms.cpp, clsLayer_networks.cpp,
    // clsLayer_check.cpp) =========================================================================
  public:
    // The polygon-split control of the plan window; set by the plan window, not owned.
    RoomSplitter* AUX = nullptr;

    // --- rooms ---------------------------------------------------------------------------------
    // Lets the user draw a room from (x, y). A drawing that ends without a polygon adds no room.
    void DrawLocale(double& x, double& y, const QString& attributi = {});
    // Lets the user cut curLocale in two (the plan window gave layers 101 and 102 fresh files).
    // Done: the room, its polygon and its Locali row are replaced by up to two rooms, the
    // layer-101 piece first, whose rows are written together; curLocale is the last. Any other
    // outcome of the cut changes nothing. The base layer (1) is current afterwards.
    void DividiLocale(double& x, double& y);
    // A room taken over from the polygon `id` of the rooms layer, with its row; it is curLocale.
    void addLocaleDiviso(const QString& id);
    void setLocaleIdx(int i);                                   // none beyond the count
    void setLocaleIdLocale(int32_t idLocale);                   // unchanged when no room has that row id
    QString getIDGraficoLocale(const QString& codLocale) const; // "" when none
    int16_t contaUILocale(const QString& codLocale) const;
    // Gives every unit the code of the room under its insertion point, "-" when none. True.
    bool assegnaUI_a_Locali_Area();
    // Gives every unit the code of the room whose polygon record point is nearest to it.
    void assegnaUI_a_Locali_blocchi();

    // --- network drawing -----------------------------------------------------------------------
    // Draws a C-Bus ("C-Bus") or RS485 ("RS485") network, or a t-LAN, from the unit at (x, y),
    // unit by unit through the engine's point input. The network comes into being with its
    // first line; a start that leads to no line leaves every unit as it was. x, y end on the
    // last unit joined (the start unit when none joined).
    void CreaReteC_Bus(double& x, double& y, const QString& KindOfNet);
    void CreaReteT_Lan(double& x, double& y);
    // Makes curui a slave of curMaster when it is on curReteCB and has no master yet.
    void addSlave();
    void VisMasterCB(const QString& id);
    void VisMasterSon(const QString& id);
    void Vis_UE();

    // --- network check -------------------------------------------------------------------------
    // The twelve limits of table LinitiReti (lengths in metres).
    struct LimitiReti {
        float MaxLReteTL = 0, MaxLReteCB = 0, MaxLReteRS485 = 0;
        int16_t MaxSlaveCB_CA = 0, MaxSlaveCB_CH = 0, MaxMasterCB_CA = 0, MaxMasterCB_CH = 0;
        int16_t MaxUICB_CA = 0, MaxUICB_CH = 0, MaxUICB_PC_MB = 0, MaxUICB_PC_Mc = 0, MaxUICB_mA = 0;
    };
    // Checks every network against the limits, brings the derived unit and network fields up
    // to date, colours networks over their length limit and writes the report into repReti.
    // Each fault clears ControlloWizard. Without a limits row nothing is checked: the report
    // and the message line say the configuration lacks it, and ControlloWizard is cleared. It
    // shows no message box: the plant creation, wiring and report roads run it headless.
    void ControlloReti();
    // Reads the first row of LinitiReti; false (limits unchanged) when the table has none.
    bool caricaLimitiReti();
    const LimitiReti& limitiReti() const { return limiti_; }
    void addMasterControl(const QString& key);
    void clearMasterControl();
    int16_t nMasterControl() const { return static_cast<int16_t>(vMasterControl_.size()); }
    // The master-control record of that key; nullptr when none.
    clsMasterControl* masterControl(const QString& key) const;

  private:
    // Rooms for the pieces of a division (layers l1 then l2) copied onto the rooms layer, their
    // rows written; on a failure the copies are taken off the rooms layer again.
    // The rooms of a division's pieces; the first one carries on `divided` (its code,
    // description and design data), the others are new rooms.
    std::vector<std::unique_ptr<clsLocale>> roomsFromPieces(const QString& id, int16_t l1, int16_t l2,
                                                            const clsLocale& divided);
    // A room over the polygon `id`: a new one, or one that carries on `former`'s data.
    std::unique_ptr<clsLocale> roomFromPolygon(const QString& id, const clsLocale* former = nullptr);
    // The indoor unit under the point (made curui), or nullptr.
    clsIndoorUnit* pickUnit(double x, double y);
    // The unit the user points at next, with a rubber band from (fromX, fromY); px and py come
    // back as the point. nullptr when the point holds no unit or the input was cancelled (the
    // engine's last input code tells which).
    clsIndoorUnit* pickNextUnit(double fromX, double fromY, double& px, double& py);
    // Whether a cable of kind `tipo` still serves the network (its length measured on its
    // drawing layer) grown by the hop from (x, y) to the unit.
    bool cableReaches(clsReti& network, int16_t drawingLayer, const QString& tipo, double x, double y,
                      const clsIndoorUnit& to);
    // Cable kind of a network of kind `tipo` of that length in metres.
    QString cableFor(const QString& tipo, double lengthMetres) const;
    double metres(double drawingUnits) const;
    void checkTLan(clsReti& network);
    void checkCBus(clsReti& network);

    LimitiReti limiti_;
    std::vector<std::unique_ptr<clsMasterControl>> vMasterControl_;

    // ===== Automatic plant creation (clsLayer_impianto.cpp) =====================================
  public:
    // Where the creation reports its progress; set by the caller before CreaImpianto, released
    // by it afterwards. Not owned; either may be none.
    MessageLine* txtWizard = nullptr;
    ProgressBar* PB = nullptr;

    // Fills this new, empty layer with a plant from the wizard answers in the buffer: units zone
    // by zone, their C-Bus/RS485 and t-LAN networks, serial cards and user interfaces, then runs
    // the network check and shows its report. True when the check found no fault.
    // A run that cannot go on (a dialog cancelled, answers beyond what a layer holds) stops at
    // once, tells the user, shows no report and returns false with impiantoInterrotto() true;
    // the caller discards the layer. Only the layer in memory and its drawing change; the
    // caller saves.
    bool CreaImpianto(clsBuffer& buffer, PlantDialogs& dialoghi);
    bool impiantoInterrotto() const { return impiantoInterrotto_; }
    // Units of zones 1 to m (entry 0 unused): each zone takes the whole part of n / m, the last
    // one the rest. Empty but for entry 0 when m < 1.
    static std::vector<int> dimensioniZone(int n, int m);

  private:
    bool impiantoInterrotto_ = false;
};
