// A fresh application folder for each test: the built data folders copied into a temporary
// folder, the program's services started there, and a scripted user (message boxes, modal
// windows, beeps) on a fixed 1200 x 900 pixel screen.
#pragma once

#include "forms/testing.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

class AppFolder
{
  public:
    AppFolder();
    const QString& Path() const { return path_; }
    QString File(const QString& relative) const;

  private:
    QTemporaryDir dir_;
    QString path_;
};

class ProgramTest : public ::testing::Test
{
  protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the services on the folder, as start-up does before it shows the start page.
    void StartServices();

    std::unique_ptr<AppFolder> folder;
    forms::testing::ScriptedMessageBoxes messages;
    forms::testing::ScriptedModalRunner modals;
    forms::testing::BeepCounter beeps;
    int programEnds = 0;
};
