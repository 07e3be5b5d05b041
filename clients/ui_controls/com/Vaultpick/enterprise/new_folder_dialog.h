// The small modal window in which the user names a new repository folder.
#pragma once

#include <string>

class QWidget;

namespace vaultpick
{

inline constexpr int kNewFolderNameEdit = 204;

class CNewFolderDialog
{
  public:
    explicit CNewFolderDialog(std::u16string proposedName = {}) : name_(std::move(proposedName)) {}

    // Runs on `parent`: 1 after OK with a name (blanks count), 2 after Cancel. OK with an
    // empty name tells the user so and keeps the window.
    int DoModal(QWidget* parent);
    // The proposed name, and after OK the typed one.
    const std::u16string& FolderName() const { return name_; }

  private:
    std::u16string name_;
};

} // namespace vaultpick
