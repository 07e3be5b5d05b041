// The unit-insertion buffer: the one record through which the unit dialogs and the plant
// wizard hand a new or edited unit to the layer. Dialogs fill it, the layer copies it
// into the unit record; the plan window empties it (resetBuffer) before every command.
#pragma once

#include <QString>

#include <cstdint>

class clsBuffer
{
  public:
    // Sets Name to "Buffer Locale", then empties the buffer.
    clsBuffer();

    // Gives the unit fields their "no value" contents. Name, TipoTerminale, Serie,
    // Versione, CodProdotto, CodComponente, NomeBloccoP and the wizard answers survive:
    // they belong to the dialog or wizard session, not to one unit.
    void resetBuffer();

    QString Name;
    QString Modello;
    int16_t TipoTerminale = 0;
    float Pf = 0;
    float Pt = 0;
    float Ps = 0;
    QString DescFc;
    QString C1;
    QString C2;
    QString C3;
    QString C4;
    float Prezzo = 0;
    int16_t NumeroSonde = 0;
    QString Serie;
    QString Versione;
    QString CodProdotto;
    QString CodComponente; // code of a super master, unique within the layer
    QString Bit;           // six DIP-switch characters "0"/"1"
    QString IDGrafico;
    int32_t ID_UI = 0;
    QString codLocale; // room that holds the unit
    QString Descrizione;
    QString NomeBloccoW;    // block drawn for the unit on the wiring diagram
    QString NomeBloccoP;    // block drawn for the unit on the plan
    int16_t SerialCard = 0; // 0 none, 2 C-Bus card, 3 RS485 card
    QString Gruppo;
    int16_t Ordine = 0;
    float L = 0;
    float h = 0;
    int16_t RE = 0;           // electric heater, 0 or 1
    int16_t CTB = 0;          // coil temperature control, 0 or 1
    int16_t SV = 0;           // valves: 0 none, 1 one, 2 two
    int16_t SuperMaster = -1; // -1 ordinary indoor unit; 0 to 3 super-master type

    // Answers of the plant wizard.
    int16_t W_NFanCoil = 0;
    int16_t W_NZone = 0;
    int16_t W_Interface = 0;
    bool W_Centralizzare = false;
    bool W_ACC = false;
    bool W_Fine = false;
};
