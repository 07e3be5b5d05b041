// What the repository-side tests of Vaultpick share: a repository the tool made with a user,
// Vaultpick and the repository server registered, and playing the user in modal windows.
#pragma once

#include "com/tests/registered_module.h"
#include "com/tests/registry_fixture.h"
#include "repository/repository_interfaces.h"
#include "tests/server/repository_test_support.h"

#include "com/runtime.h"
#include "uilib/control_id.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

class EnterpriseFixture : public FreshRegistry
{
  protected:
    void SetUp() override
    {
        FreshRegistry::SetUp();
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        ASSERT_TRUE(LoadRegisteredModule(VAULTPICK_MODULE));
        ASSERT_TRUE(LoadRegisteredModule(REPOSITORY_MODULE));
        repo_ = std::filesystem::path(folder_) / "repo";
        ASSERT_EQ(repotest::repotool("init " + repo_.string() + " --name Sales"), 0);
        ASSERT_EQ(repotest::repotool("user Sales alice", "s3cret\n"), 0);
    }
    void TearDown() override
    {
        CoUninitialize();
        FreshRegistry::TearDown();
    }
    std::filesystem::path repo_;
};

// Runs `step` on the modal dialog once it shows (the caller then starts the dialog).
inline void OnModal(std::function<void(QDialog&)> step)
{
    QTimer::singleShot(0, qApp, [step] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            step(*dialog);
        else
            OnModal(step);
    });
}

// Clicks the button with the template id in the dialog.
inline void Click(QWidget& dialog, int id)
{
    auto* button = qobject_cast<QAbstractButton*>(uilib::FindControl(&dialog, id));
    ASSERT_TRUE(button) << id;
    button->click();
}

// Runs `step` on the modal dialog named `name` (an object name or a class name) once it is
// the one on top.
inline void OnModalNamed(const QString& name, std::function<void(QDialog&)> step)
{
    QTimer::singleShot(0, qApp, [name, step] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog && (dialog->objectName() == name || dialog->inherits(name.toLatin1().constData())))
            step(*dialog);
        else
            OnModalNamed(name, step);
    });
}
