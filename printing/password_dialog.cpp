/*
 * Asks the user, in a modal Qt dialog, for the user name and password the print server demands.
 * TextOf builds the message from the question, the dialog shows it with the name filled in, and
 * AskUserForPassword returns what was typed, or nothing on cancel or when there is no window.
 */
#include "printing/password_dialog.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <iostream>

namespace printing {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

QString TextOf(const PasswordQuestion& q)
{
    QString text = q.printer.empty() ? QStringLiteral("プリントサーバーが")
                                     : QStringLiteral("プリンタ「%1」への印刷に、プリントサーバーが").arg(Q(q.printer));
    text += QStringLiteral("ユーザー名とパスワードを求めています。");
    // A server elsewhere is named: the password is that server's.
    if (!q.server.empty() && q.server.front() != '/')
        text += QStringLiteral("\n（プリントサーバー：%1）").arg(Q(q.server));
    // A nonzero try count means an earlier answer was refused, so the retry note is added.
    if (q.tries > 0) text += QStringLiteral("\n\nユーザー名かパスワードが違います。もう一度入力してください。");
    return text;
}

}  // namespace

// The widgets are children of the dialog and are freed with it; their object names let them be
// found by name.
PasswordDialog::PasswordDialog(const PasswordQuestion& question, QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("passwordDialog"));
    setWindowTitle(QStringLiteral("プリンタの認証"));
    auto* layout = new QVBoxLayout(this);
    lblText = new QLabel(TextOf(question), this);
    lblText->setObjectName(QStringLiteral("lblText"));
    lblText->setWordWrap(true);
    layout->addWidget(lblText);
    auto* form = new QFormLayout;
    txtUser = new QLineEdit(Q(question.user), this);
    txtUser->setObjectName(QStringLiteral("txtUser"));
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("ユーザー名:"), txtUser);
    form->addRow(QStringLiteral("パスワード:"), txtPassword);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("中止"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // Without this, Enter in a field could press Cancel instead of the default OK.
    cmdCancel->setAutoDefault(false);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The name is usually right; the password is what is typed.
    txtPassword->setFocus();
}

std::optional<Credentials> AskUserForPassword(const PasswordQuestion& question)
{
    // Only a QApplication can show a dialog; otherwise a note goes to standard error and the
    // result is the same as cancelling.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        std::cerr << "SRC_Okv: the print server asks for a password and there is no window to ask in\n";
        return std::nullopt;
    }
    // The active modal dialog comes first, so this one opens above it; otherwise the active
    // window, and null leaves it without an owner.
    QWidget* owner = QApplication::activeModalWidget();
    if (!owner) owner = QApplication::activeWindow();
    PasswordDialog dialog(question, owner);
    dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    // Only the name is trimmed, since spaces may belong to the password.
    return Credentials{dialog.txtUser->text().trimmed().toStdString(), dialog.txtPassword->text().toStdString()};
}

}  // namespace printing
