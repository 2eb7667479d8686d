// The extent chooser: a title and one group of extents (this stave, this
// system, this page, whole score unless the caller gives other items).
#pragma once

#include <cstdint>

#include "services/ui/dialogkit.h"

#include <QStringList>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace sv {

struct Tscore;

// The staves of an extent chosen from the four usual items: the cursor
// stave, its system, the page shown, the whole score. Both 0 when there
// are none.
void extentstaves(Tscore &score, int extent, uint16_t cursorstave, uint16_t page, uint16_t &first, uint16_t &last);

class Textentform : public TKitDialog {
    Q_OBJECT
public:
    explicit Textentform(QWidget *parent = nullptr);

    // Index of the chosen item, -1 when none is chosen.
    int extent() const;
    void setextent(int index);
    void setitems(const QStringList &items);
    void settitle(const QString &title);

    QLabel *labtit = nullptr;
    QGroupBox *options = nullptr;
    QPushButton *ok = nullptr, *cancel = nullptr;

private:
    QButtonGroup *group_ = nullptr;
    QVBoxLayout *itemlayout_ = nullptr;
};

} // namespace sv
