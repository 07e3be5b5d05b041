// One field-bus network of a layer: C-Bus, RS485 or t-LAN, drawn as a chain of lines from unit
// to unit on drawing layer 18 (C-Bus, RS485) or 19 (t-LAN), all lines under the network's
// IDGrafico. It counts its terminals (raising the "full" flags that stop the interactive
// drawing), measures its length from its lines and chooses the cable for that length from table
// KindOfCable. Created only by the layer model, which sets CAD, IDGrafico, Tipo and DBPath.
#pragma once

#include <QString>

#include <cstdint>

class clsGRAVIK;

class clsReti
{
  public:
    QString Name = QStringLiteral("Rete");
    // "C-Bus" drawn by hand, "C-BUS" created with a plant, "RS485", "t-LAN".
    QString Tipo;
    QString DBPath;       // the project database, used by GetKindOfCable
    QString ErrorMessage; // the network check's findings
    QString Protocollo = QStringLiteral("-");
    QString IDGrafico; // entity id of the network's lines
    bool Full_CB = false;
    bool Full_TL = false;
    int16_t NTerminali = 1; // units on the network, the starting unit included
    float LungRete = 0;     // length in metres, whatever the layer's drawing unit
    QString KindOfCable;    // cable code; "-" when none fits
    int16_t nMaster = 0;
    int16_t nSuperMaster = 0;
    clsGRAVIK* CAD = nullptr;

    // Shows the text of a message code in the adapter's message line.
    void SetMSG(const QString& code);
    // Recomputes LungRete (orthogonal lengths of the network's lines on drawing layer `layer`,
    // each to the hundredth, divided by the adapter's ScX, the drawing units per metre of the
    // layer's unit) and KindOfCable. Lines not found: LungRete 0, cable unchanged.
    void setLunghezza(int16_t layer);
    // Cable code for a length in metres (rounded to a whole metre): the row of this network's
    // Tipo with the smallest Lmax not below it; "-" when none. Throws dao::Error when the
    // database cannot be read.
    QString GetKindOfCable(double lengthMetres) const;
    // Adds the line to layer 18 (drawlineCB) or 19 (drawlineTL) under IDGrafico; a network
    // without an id yet takes the one the engine gives. Flag 0 redraws the layer.
    void drawlineCB(double& x1, double& y1, double& x2, double& y2, int16_t flag);
    void drawlineTL(double& x1, double& y1, double& x2, double& y2, int16_t flag);
    // Counts one more terminal: a t-LAN is full above 5, a "C-BUS" above 99, others above 207.
    void addTerminale();
    // Length of one segment as text with two decimals ("0.00", a point as separator):
    // |dx| + |dy| when angolare, else the straight length.
    static QString GetLunghezza(double x1, double y1, double x2, double y2, bool angolare);

  private:
    void drawLine(int16_t layer, double x1, double y1, double x2, double y2, int16_t flag);
};
