// The window that asks for a user name and password when the print server
// wants them; the answer serves one print and is forgotten.
#pragma once

#include "printing/conversation.h"

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace printing {

class PasswordDialog : public QDialog {
    Q_OBJECT
public:
    explicit PasswordDialog(const PasswordQuestion& question, QWidget* owner = nullptr);

    QLabel* lblText = nullptr;
    QLineEdit* txtUser = nullptr;
    QLineEdit* txtPassword = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
};

// Shows the window modal over the active window; nullopt when the user gave
// up (中止) or there is no window to ask in.
std::optional<Credentials> AskUserForPassword(const PasswordQuestion& question);

}  // namespace printing
