#pragma once

#include "ConnectAttempt.h"

class QWidget;

namespace hx::ui {

// The progress a program shows while its connection takes longer than a second: a dialog
// "ConnectProgressDialog" with the text, a running bar and "Abbrechen".
ConnectProgress ConnectProgressDialog(QWidget* parent);

} // namespace hx::ui
