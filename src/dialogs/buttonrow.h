// The row the small choice dialogs end with: "&OK" as the default button,
// a cancelling button and Explain, to the right.
#pragma once

#include <QString>

class QDialog;
class QHBoxLayout;
class QPushButton;

namespace sv {

// The cancelling button is named "bb" and its caption without the '&'.
QHBoxLayout *okcancelrow(QDialog *dialog, const QString &cancelcaption, QPushButton *&ok, QPushButton *&cancel,
                         QPushButton *&explain);

} // namespace sv
