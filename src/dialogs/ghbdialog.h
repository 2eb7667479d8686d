// "Scottish Pipes": the pipe-music formatting options of the whole score.
#pragma once

#include "services/ui/dialogkit.h"

class QCheckBox;
class QPushButton;

namespace sv {

class TGHBopts : public TKitDialog {
    Q_OBJECT
public:
    explicit TGHBopts(QWidget *parent = nullptr);

    bool gracestemup() const;
    bool gracethreebeams() const;
    bool largenotesstemdown() const;
    bool impliedkeysig() const;
    bool bagpipesound() const;
    bool ghbtemperament() const;
    bool transposeupone() const;
    // None ticked but perhaps the temperament: the formatting is removed.
    bool nothingchosen() const;
    void resetall();

    QCheckBox *cbsmallup = nullptr, *cbsmallshort = nullptr, *cblargedown = nullptr, *cbkeysig = nullptr,
              *cbsound = nullptr, *cbtemper = nullptr, *cbup1 = nullptr;
    QPushButton *ok = nullptr, *cancel = nullptr, *explain = nullptr, *remove = nullptr;
};

} // namespace sv
