// The start page: the program's first window and the only way to end it. It offers New
// project, Open project, Import project, help and END, and the choice of language.
#pragma once

#include "forms/form.h"

#include <cstdint>
#include <optional>
#include <utility>

class frmStart : public forms::Form
{
    Q_OBJECT
  public:
    frmStart();

    // Starts reading the page's two large pictures from the application folder `appFolder`
    // (with its closing slash) on a worker thread, so that they are ready when the page
    // loads instead of being read in front of its first paint. Needs the application object
    // (Qt's image readers are not to be used while it is being made). Optional: a page
    // without it reads them itself.
    static void PrefetchPictures(const QString& appFolder);

    // Whether the projects database of the application folder `appFolder` (with its closing
    // slash) holds a project; false, with `error` saying why, when its projects cannot be
    // read. Needs no window: start-up asks it on a worker thread.
    static bool ProjectsExist(const QString& appFolder, QString& error);
    // The answer of ProjectsExist that start-up has just found: the page's next look at its
    // commands takes it instead of asking the database again. Once.
    void SetProjectsKnown(bool any, const QString& error);

    // Index of the command label shown in red under the mouse; -1 for none.
    int16_t comandoEvidenziato() const { return comandoEvidenziato_; }

    // The commands by the index of their label: 0 New project, 1 Open project, 2 END,
    // 3 Import project, 4 help.
    void EseguiComando(int index);
    void cambiaLingua(int16_t lingua);

  protected:
    void OnLoad() override;
    void OnActivate() override;
    void OnUnload() override;

  private:
    void buildControls();
    void loadPicture(const QString& control, const QString& file);
    void evidenziaComando(int index);
    void aggiornaComandi();
    void eseguiComando(int index);
    // False also when the project database cannot be read; erroreProgetti_ says why.
    bool esistonoProgetti();
    void nuovoProgetto();
    void apriProgetti();
    void importaProgetto();
    void chiudiApplicazione();

    int16_t comandoEvidenziato_ = -1;
    QString erroreProgetti_;
    std::optional<std::pair<bool, QString>> progettiNoti_;
};
