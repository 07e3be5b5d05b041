// The logon control's window after its template: the system's combo box (1003), the user
// name (1005), the masked password (1006) and the authentication list (1004), stretched
// with the window by the dialog layout helper.
#pragma once

#include "uilib/dialog_layout.h"

#include <QWidget>

class QComboBox;
class QLineEdit;

namespace vaultpick
{

inline constexpr int kLogonIntroText = 203;
inline constexpr int kSystemCombo = 1003;
inline constexpr int kAuthenticationCombo = 1004;
inline constexpr int kUserNameEdit = 1005;
inline constexpr int kPasswordEdit = 1006;

class LogonForm : public QWidget
{
  public:
    explicit LogonForm(QWidget* parent);

    QComboBox* System() const { return system_; }
    QLineEdit* UserName() const { return userName_; }
    QLineEdit* Password() const { return password_; }
    QComboBox* Authentication() const { return authentication_; }

  private:
    class Layout : public uilib::SimpleDialogLayoutManager
    {
      public:
        using SimpleDialogLayoutManager::SimpleDialogLayoutManager;
        const uilib::LayoutRow* GetLayoutMap() const override;
    };

    QComboBox* system_;
    QLineEdit* userName_;
    QLineEdit* password_;
    QComboBox* authentication_;
    Layout layout_{this};
};

// Adds the text where a sorted combo box keeps it (ignoring case) unless an entry of the
// same text, ignoring case, is there; the entry's index.
int AddSortedUnlessListed(QComboBox* combo, const QString& text);

} // namespace vaultpick
