// The window that asks for a user name and password (the print server's);
// what was typed is overwritten once the answer is taken.
#pragma once

#include "platform/ui/ui.h"

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {

class PasswordDialog : public QDialog {
    Q_OBJECT
public:
    explicit PasswordDialog(const PasswordRequest& request, QWidget* owner = nullptr);
    ~PasswordDialog() override;

    // The answer, taken once: the fields are emptied as it is.
    PasswordAnswer Take();

    QLabel* lblText = nullptr;
    QLineEdit* txtUser = nullptr;
    QLineEdit* txtPassword = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

private:
    void ForgetPassword();
};

// Shows the window modal over `owner` (none: the active window); nullopt
// when the user gave up (中止).
std::optional<PasswordAnswer> AskPasswordInWindow(const PasswordRequest& request, QWidget* owner);

}  // namespace ui
