// One placed unit of a layer: an ordinary indoor unit (a fan-coil terminal with its controller)
// or a super master (SuperMaster 0 to 3). Created only by the layer model, which binds it to the
// layer's drawing adapter (CAD) before any drawing call, keeps it in a slot and stores it in
// table UInterne. The unit draws its own block and accessory blocks on the blocks layer (20),
// all under its IDGrafico so that moving, rotating, colouring or deleting that id acts on all
// of them, fills itself from the insertion buffer and answers the network compatibility
// questions.
//
// Flag arguments: 0 interactive (the layer is redrawn), any other value batch (no redraw).
#pragma once

#include <QString>

#include <cstdint>

class clsBuffer;
class clsGRAVIK;

class clsIndoorUnit
{
  public:
    // Fields in declaration order; the comment names the UInterne column where it differs.
    QString Name = QStringLiteral("Unità Interna");
    QString Modello;
    float Pf = 0;
    float Pt = 0;
    float Ps = 0;
    QString DescFc;
    QString C1;
    QString C2;
    QString C3;
    QString C4;
    float Prezzo = 0;
    QString CodProdotto;
    int16_t posTL = 0; // position along its t-LAN
    int16_t posCB = 0; // position along its C-Bus or RS485 network
    int16_t NumeroSonde = 0;
    QString IDGrafico = QStringLiteral("-"); // IDComponente: id of the unit's blocks
    QString NomeBloccoW;
    QString NomeBloccoP; // not stored
    QString Bit;         // six DIP-switch characters
    clsGRAVIK* CAD = nullptr;
    QString codUE;                          // super-master code (the buffer's CodComponente)
    QString IDCanBus = QStringLiteral("-"); // C-Bus or RS485 network the unit is on
    QString IDT_Lan = QStringLiteral("-");  // t-LAN the unit is on
    int16_t MyAddress = -1;
    int16_t MyFatherAddress = -1; // address of the unit's master
    int16_t nSlave = 0;
    QString Gruppo;
    int16_t Ordine = 0;
    int16_t TipoTerminale = 1; // Tipologia
    int16_t Interface = -1;    // -1 none, 1 standard, 2 type T, 3 type M
    int16_t SerialCard = 0;    // 0 none, 2 C-Bus card, 3 RS485 card
    int16_t SuperMaster = -1;  // -1 ordinary unit; 0 to 3 super-master type
    int16_t SV = 0;            // valves 0, 1, 2
    int16_t RE = 0;
    int16_t CTB = 0;
    float X = 0; // insertion point in drawing units
    float Y = 0;
    QString IDLocale = QStringLiteral("-"); // code of the room that holds the unit

    // Shows the text of a message code in the adapter's message line.
    void SetMSG(const QString& code);
    // Places the ordinary unit block "TI" at (x, y) and copies the buffer. Interactive (flag
    // 0): the point is snapped in place and a spot already taken by a block is refused with
    // message "022" (false, nothing drawn, the unit unchanged). Batch: no snap, no test.
    bool inserisciBlocco(double& x, double& y, const clsBuffer& buffer, int16_t flag);
    // Places a super master ("TE" for types 0, 1, 3; "PC" for type 2, by the buffer's
    // SuperMaster), always interactively.
    bool inserisciBloccoSuperMaster(double& x, double& y, const clsBuffer& buffer);
    // Draws the unit's block again (interactively, like the two above, by the buffer's
    // SuperMaster) under the id it already has, so that its networks, whose ids and member
    // fields name that id, still point at it. A unit without an id gets a new one.
    bool reinserisciBlocco(double& x, double& y, const clsBuffer& buffer);
    // Blanks the DIP-switch text ("000000" attribute) of the unit's block on the current layer,
    // then redraws it. A block is placed with the text blank already.
    void PutSwitch();
    // Whether the unit may join a network of that kind: exactly "C-Bus" needs serial card 2,
    // anything else (RS485) card 3; a super master needs none; a unit on a network never.
    // A failure writes "ATT" and "E09" / "E10" into the message line; success empties it.
    bool Compatibilita(const QString& KindOfNet);
    // A t-LAN joins only free ordinary units of one room.
    bool CompatibilitaT_Lan(const QString& codLocale) const;
    void ResetReteCB();
    void ResetReteTL();
    // Kind 2 draws "SchedaSerialeCB", 3 "SchedaSerialeRS485", others nothing; SerialCard = kind.
    void setSchedaSeriale(int16_t kind, int16_t flag);
    // Draw the interface block and set Interface 1, 2 or 3, only when the unit has none.
    void setInterfaccia(int16_t flag);
    void setInterfacciaT(int16_t flag);
    void setInterfacciaM(int16_t flag);
    // Copies the unit fields of the buffer (see the .cpp for which ones); a unit that gets its
    // first valves gets the valves card block.
    void aggiornaBuffer(const clsBuffer& buffer);
    // Draws the valves card when SV > 0.
    void setSV(int16_t flag);
    bool isSupermaster() const { return SuperMaster >= 0; }
    bool isMaster() const { return MyAddress == MyFatherAddress; }

  private:
    // Snaps the point and refuses a spot the blocks layer already holds ("022").
    bool prepareInteractive(double& x, double& y);
    // Inserts the unit's own block under `id` (empty: the engine numbers it) and takes the id
    // of the inserted block.
    void insertUnitBlock(const char* block, double x, double y, const QString& id = {});
    // Blanks the DIP-switch placeholder of the unit's block, without a redraw.
    void nascondiSegnapostoSwitch();
    void insertAccessory(const char* block, int16_t flag);
    void setInterfaceKind(const char* block, int16_t kind, int16_t flag);
};
