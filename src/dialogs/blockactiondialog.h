// "Block Tool Action": what to do with the marked block, one large button
// per action, each closing the dialog with its own result.
#pragma once

#include "services/ui/dialogkit.h"

#include <QPoint>
#include <QPushButton>
#include <QRect>

#include <functional>
#include <vector>

namespace sv {

// A large button with its glyph above its caption.
class Tglyphbutton : public QPushButton {
    Q_OBJECT
public:
    Tglyphbutton(const QIcon &glyph, const QString &caption, QWidget *parent);
    // Where the glyph and the caption stand inside the button.
    QRect glyphrect() const;
    QRect captionrect() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

class Tblockmodeaction : public TKitDialog {
    Q_OBJECT
public:
    explicit Tblockmodeaction(QWidget *parent = nullptr);

    QPushButton *bbcopy1 = nullptr, *bbcopymany = nullptr, *bbMove = nullptr, *bbDelete = nullptr,
                *bbExport = nullptr, *bbClipbrd = nullptr, *bbattributes = nullptr, *bbAlignH = nullptr,
                *bbAlighV = nullptr, *bbCancel = nullptr, *bbHelp = nullptr;

    // Where the dialog stood when it last closed; the frame keeps it in the
    // settings. Replaceable by tests.
    static std::function<void(QPoint)> storeposition;

    // The form's hints, switched off for good by the picture and property
    // buttons.
    bool showhints = true;
    void sethints(bool on);

    void done(int result) override;
};

} // namespace sv
