// The title-words report ("Report"): texts that look like a title or the
// composer's and author's names, listed so that the user can mark the
// selected ones immobile before a reflow.
#pragma once

#include "services/ui/dialogkit.h"

#include <string>
#include <vector>

class QListWidget;
class QPushButton;

namespace sv {

class Ttitleerror : public TKitDialog {
    Q_OBJECT
public:
    explicit Ttitleerror(QWidget *parent = nullptr);

    void setwords(const std::vector<std::string> &lines);
    int wordcount() const;
    // False for an index beyond the last line.
    bool wordselected(int i) const;
    void selectall(bool on);

private:
    QListWidget *words_;
};

} // namespace sv
