// SAVE's and OPEN's file dialogs on the screen they are shown on: all of each
// dialog visible, its buttons and its type row included. ctest runs this on
// a 640x480 screen and on 1024x600 at 150 %, too.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QScreen>
#include <QToolButton>

#include "application/main_window.h"
#include "gui_test_support.h"

namespace {

// The area a widget covers on the screen, in global logical pixels.
QRect OnScreen(const QWidget& widget) { return {widget.mapToGlobal(QPoint(0, 0)), widget.size()}; }

TEST(FileDialogFit, SaveAndOpenDialogsShowAllOfThemselvesOnTheScreen) {
    for (const char* button : {"SaveButton", "OpenButton"}) {
        TMainWindow window;
        ShowAndActivate(window);
        const QRect available = window.screen()->availableGeometry();
        ModalAnswerer modals;
        // Shown twice: a second showing must fit as the first did.
        for (int showing = 1; showing <= 2; ++showing) {
            modals.Expect([&](QWidget* modal) {
                auto* dialog = qobject_cast<QFileDialog*>(modal);
                ASSERT_NE(dialog, nullptr);
                EXPECT_TRUE(available.contains(dialog->frameGeometry()))
                    << button << ": dialog " << dialog->frameGeometry().width() << "x"
                    << dialog->frameGeometry().height() << " at " << dialog->frameGeometry().x()
                    << "," << dialog->frameGeometry().y();
                for (QWidget* part : std::initializer_list<QWidget*>{
                         dialog->findChild<QLineEdit*>("fileNameEdit"),
                         dialog->findChild<QComboBox*>("fileTypeCombo"),
                         dialog->findChild<QDialogButtonBox*>("buttonBox")}) {
                    ASSERT_NE(part, nullptr);
                    EXPECT_TRUE(part->isVisible())
                        << button << ": " << part->objectName().toStdString();
                    EXPECT_TRUE(available.contains(OnScreen(*part)))
                        << button << ": " << part->objectName().toStdString();
                }
                dialog->reject();
            });
            ClickCommand(window.findChild<QToolButton*>(QString::fromLatin1(button)));
            EXPECT_TRUE(modals.AllAnswered()) << button;
        }
    }
}

}  // namespace
