// The list chooser: names the user can reorder (buttons or dragging) and
// choose from, some of them shown bold.
#pragma once

#include "services/ui/dialogkit.h"

#include <QListWidget>
#include <QStringList>

class QLabel;
class QPushButton;

namespace sv {

// Drags only within itself; a drop on an entry moves the selected entry
// there, a drop below the last entry changes nothing.
class TMemolist : public QListWidget {
    Q_OBJECT
public:
    explicit TMemolist(QWidget *parent = nullptr);
    void dropat(int row);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};

class TMemoform : public TKitDialog {
    Q_OBJECT
public:
    explicit TMemoform(QWidget *parent = nullptr);

    void setitems(const QStringList &items);
    void setsubtitle(const QString &text);
    // The first n entries are drawn bold.
    void setboldcount(int n);
    int selectedindex() const;
    // -1 keeps the current selection.
    void setselectedindex(int index);
    // Empty when no entry is selected.
    QString selectedtext() const;
    void moveselected(int step);

    QLabel *labsubtitle = nullptr;
    TMemolist *lbitems = nullptr;
    QPushButton *bbUp = nullptr, *bbDown = nullptr, *bbPrev = nullptr, *bbNext = nullptr, *ok = nullptr,
                *cancel = nullptr;

private:
    void showentries();
    QStringList boldnames_;
};

} // namespace sv
