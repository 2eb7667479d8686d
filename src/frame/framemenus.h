// The frame's menus drawn by the frame itself: one font, the pictures of
// the tool-bar images, checked items in bold with the check-mark picture.
#pragma once

#include <QPixmap>
#include <QProxyStyle>

class QMenu;

namespace sv {

class TMainForm;

// The tool-bar image list: index 33 is the check mark; the number pictures
// of the history items follow from numberimagebase + 1.
inline constexpr int checkmarkimage = 33;
inline constexpr int numberimagebase = 40;
QPixmap toolbarimage(int index);
inline constexpr int toolbarimagesize = 16;

class Tframemenustyle : public QProxyStyle {
public:
    explicit Tframemenustyle(TMainForm *form);

    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override;
    QFont menufont(bool checked) const;

private:
    TMainForm *form_;
};

// Draws every menu of the frame (those made later too) with the style.
void setmenuownerdraw(TMainForm &form);
// The style of one menu.
void ownerdrawmenu(QMenu *menu);

} // namespace sv
