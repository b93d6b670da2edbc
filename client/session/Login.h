#pragma once

#include "UserSession.h"

#include <QString>
#include <functional>
#include <optional>

namespace hx::client {

class TDM1;
struct StartOptions;

// What the login window is to show when the login needs it ("-ad").
struct LoginDialogRequest {
    enum class Mode { Login, CreateUser };
    Mode mode = Mode::Login;
    QString caption;    // "Horavia Login" / "Horavia Nutzer anlegen"
    QString buttonText; // "Login" / "Anlegen"
    QString userName;   // the operating system's account name, shown locked
    bool userNameEditable = false;
    bool focusPassword = true;
};

// The password typed into the dialog; nullopt when it was cancelled.
using LoginDialog = std::function<std::optional<QString>(const LoginDialogRequest&)>;

// Identifies the user, creates him for "-ad" when he is missing, checks the password and fills
// the session with rights, settings, day targets and month values. False: the client ends (the
// message was shown).
bool LoginUser(TDM1& dm, const StartOptions& options, UserSession& session, const LoginDialog& dialog);

// Inserts a user with the company defaults of the configuration row; the password is stored as
// its hash. True when the row was written.
bool CreateUserFromDefaults(TDM1& dm, const QString& userName, const QString& password);

} // namespace hx::client
