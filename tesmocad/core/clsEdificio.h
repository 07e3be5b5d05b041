// The building: the one open project in memory, with its code and data, its layers (up to
// 100, one of them current) and the drawing adapter every layer draws through. It is the only
// writer of the project's Layers rows.
//
// Saving, loading and deleting keep the stored data whole:
//  - saveLayer writes the Layers row and the layer's unit and network rows in one
//    transaction; a failure leaves every previous row, tells the user why and keeps the layer
//    in memory as it was;
//  - a layer that could not be read is held (so the browser lists it) but cannot be saved;
//  - delLayer and delProject delete every row carrying the codes in one transaction, then the
//    drawing files, and tell the user of a file that could not be deleted.
#pragma once

#include "core/projects/clsDatiProgetto.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>

namespace dao
{
class Database;
}
class clsGRAVIK;
class clsLayer;
class clsProgetti;

class clsEdificio
{
  public:
    static constexpr int kMaxLayers = 100;

    // Opens "Progetti\Progetti.mdb" below the application folder; a missing database is a
    // dao::Error naming it.
    explicit clsEdificio(const QString& applicationFolder);
    ~clsEdificio();
    clsEdificio(const clsEdificio&) = delete;
    clsEdificio& operator=(const clsEdificio&) = delete;

    int16_t nLayer = 0;
    clsLayer* curLayer = nullptr; // one of the held layers, or none
    // The adapter of the building's layers; the browser may put its own here.
    std::shared_ptr<clsGRAVIK> CAD;
    // Data of the open project, filled by setProgetto.
    clsDatiProgetto datiProgetto;
    // The building's own project register.
    std::unique_ptr<clsProgetti> prj;
    // Code of the open project; empty until setProgetto.
    QString codProgetto;

    // Makes `code` the open project and reads its data into datiProgetto.
    void setProgetto(const QString& code);

    // Reads the open project's layers (by code) into slots 1, 2, ...; none is current after.
    // An empty project code keeps the layers held. A layer whose rows cannot be read stays
    // listed but refuses to be saved, and the user is told which.
    void loadLayers();
    // Deletes the whole project: every row of it in every table (also of layers not held) in
    // one transaction, then the drawing files of all its layers. False (nothing deleted, the
    // user told why) when the rows could not be deleted.
    bool delProject();

    // Adds a layer of that code, loads it and makes it current. False when a held layer has
    // the code, all 100 slots are taken or its rows could not be read.
    bool addLayer(const QString& code);
    // Deletes the current layer's rows and files and drops it from the slots; curLayer is none
    // afterwards. False (the layer kept) when its rows could not be deleted.
    bool delLayer();
    void setLayer(const QString& code);
    void setLayerIdx(int16_t n);
    // Writes the current layer (see above). False when it was not saved; the user has been told.
    bool saveLayer();
    QString getNomeLayer(int16_t i) const;
    // The layer held in slot i (1 to nLayer); nullptr otherwise.
    clsLayer* layer(int16_t i) const;
    void setUMSelectedLayer(int16_t code);

    // Current-layer properties: empty values without a current layer.
    QString DescrizioneLayer() const;
    QString NomeLayer() const;
    int32_t IDLayer() const;
    int16_t UMSelectedLayer() const;

    bool esisteUE_MEM(const QString& code) const;
    bool esisteLocale_MEM(const QString& code) const;
    bool esisteUE(const QString& code);
    bool esisteLocale(const QString& code);
    // One column of the project's Progetti row as a number; -100 when the project has no row.
    // A name that is not a column of Progetti is a dao::Error.
    float GetDatoAmbiente(const QString& field);
    // Text of a message code into the adapter's message line.
    void SetMSG(const QString& code);

    dao::Database& dbProgetti() const { return *db_; }

  private:
    int slotOf(const clsLayer* layer) const;
    void releaseLayers();
    // Writes the Layers row and the layer's rows; throws, leaving the transaction undone.
    void writeCurrentLayer();

    QString appFolder_;
    std::shared_ptr<dao::Database> db_;
    std::array<std::unique_ptr<clsLayer>, kMaxLayers> layers_;
};
