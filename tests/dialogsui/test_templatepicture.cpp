// The template chooser's picture answers a double click.
#include "../support/scoretest.h"
#include "../support/scriptedhooks.h"
#include "dialogs/templateselect.h"
#include "model/common.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>

namespace {

using Templatepicture = svtest::Scoretest;

// The event is sent straight to the picture, at its middle, so the picture itself has to answer
// it. One message must come, and the dialog must neither close nor count the double click as a
// choice.
TEST_F(Templatepicture, ADoubleClickOnThePictureAsksAboutChocolate)
{
    svtest::Scriptedhooks hooks;
    sv::TTemplateSelect select(score);
    select.show();
    const QPointF at(select.picture->width() / 2.0, select.picture->height() / 2.0);
    QMouseEvent click(QEvent::MouseButtonDblClick, at, select.picture->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(select.picture, &click);
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].text, "Milk chocolate or plain, filled or empty?");
    EXPECT_TRUE(select.isVisible()) << "the dialog stays open";
}

} // namespace
