/*
 * Asks for a user name and password in an application-modal dialog and returns them as a
 * PasswordAnswer that holds the password as UTF-8 bytes. Take copies the answer out, then
 * overwrites its temporary QString and byte copies and the field. The destructor runs the same
 * field blanking again. A cancelled or closed dialog returns no answer and never calls Take.
 */
#include "platform/qt/password_dialog.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

void Wipe(QString& s)
{
    // Overwrites the text in place before it is emptied.
    s.fill(QChar(u' '));
    s.clear();
}

void Wipe(QByteArray& b)
{
    b.fill('\0');
    b.clear();
}

}  // namespace

PasswordDialog::PasswordDialog(const PasswordRequest& request, QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("passwordDialog"));
    setWindowTitle(Q(request.title));
    auto* layout = new QVBoxLayout(this);
    lblText = new QLabel(Q(request.text), this);
    lblText->setObjectName(QStringLiteral("lblText"));
    lblText->setWordWrap(true);
    layout->addWidget(lblText);
    auto* form = new QFormLayout;
    txtUser = new QLineEdit(Q(request.user), this);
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
    cmdCancel->setAutoDefault(false);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The name is usually right; the password is what is typed.
    txtPassword->setFocus();
}

// Runs before the child widgets are deleted, so txtPassword still points at the field here.
PasswordDialog::~PasswordDialog() { ForgetPassword(); }

void PasswordDialog::ForgetPassword()
{
    if (!txtPassword) return;
    // The field's own text is overwritten with as many blanks before it is
    // emptied, and the undo history with it.
    QString typed = txtPassword->text();
    // Same length as the typed text, e.g. eight blanks for an eight-character password.
    txtPassword->setText(QString(typed.size(), QChar(u' ')));
    txtPassword->clear();
    txtPassword->setModified(false);
    Wipe(typed);
}

PasswordAnswer PasswordDialog::Take()
{
    QString typed = txtPassword->text();
    QByteArray bytes = typed.toUtf8();
    PasswordAnswer answer;
    // Surrounding blanks are trimmed from the name but not from the password.
    answer.user = txtUser->text().trimmed().toStdString();
    answer.password.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    Wipe(bytes);
    Wipe(typed);
    // Empties the field, so the destructor later finds nothing to blank.
    ForgetPassword();
    return answer;
}

std::optional<PasswordAnswer> AskPasswordInWindow(const PasswordRequest& request, QWidget* owner)
{
    // Without an owner, the active modal widget, then the active window, becomes the parent; both
    // may be null.
    if (!owner) owner = QApplication::activeModalWidget();
    if (!owner) owner = QApplication::activeWindow();
    PasswordDialog dialog(request, owner);
    dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Take();
}

}  // namespace ui
