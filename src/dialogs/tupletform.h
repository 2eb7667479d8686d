// "Insert tuplets": how many notes go between two selected notes and in
// the time of how many they are played.
#pragma once

#include "services/ui/dialogkit.h"

class QCheckBox;
class QPushButton;
class QSpinBox;

namespace sv {

class TFormTuplet : public TKitDialog {
    Q_OBJECT
public:
    explicit TFormTuplet(QWidget *parent = nullptr);

    QSpinBox *seN = nullptr, *seM = nullptr;
    QCheckBox *cblastnote = nullptr, *cbbeamed = nullptr;
    QPushButton *bbExplain = nullptr, *bbCancel = nullptr, *bbOK = nullptr;

    int tupletnumber() const;
    void settupletnumber(int n);
    int tupletspan() const;
    void settupletspan(int n);
    bool includelastnote() const;
    void setincludelastnote(bool on);
    bool beamed() const;
    void setbeamed(bool on);
};

} // namespace sv
