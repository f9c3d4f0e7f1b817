// SAVE's and OPEN's file dialogs on the screen they are shown on: all of each
// dialog visible, its buttons and its type row included. ctest runs this on
// a 640x480 screen and on 1024x600 at 150 %, too.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include "application/main_window.h"
#include "application/sheet_window.h"
#include "gui_test_support.h"

namespace {

// The area a widget covers on the screen, in global logical pixels.
QRect OnScreen(const QWidget& widget) { return {widget.mapToGlobal(QPoint(0, 0)), widget.size()}; }

// All of a file dialog on the screen: its frame, its name field, its type
// row and its buttons.
void ExpectAllOnScreen(QFileDialog& dialog, const QRect& available, const std::string& name) {
    EXPECT_TRUE(available.contains(dialog.frameGeometry()))
        << name << ": dialog " << dialog.frameGeometry().width() << "x"
        << dialog.frameGeometry().height() << " at " << dialog.frameGeometry().x() << ","
        << dialog.frameGeometry().y();
    for (QWidget* part :
         std::initializer_list<QWidget*>{dialog.findChild<QLineEdit*>("fileNameEdit"),
                                         dialog.findChild<QComboBox*>("fileTypeCombo"),
                                         dialog.findChild<QDialogButtonBox*>("buttonBox")}) {
        ASSERT_NE(part, nullptr);
        EXPECT_TRUE(part->isVisible()) << name << ": " << part->objectName().toStdString();
        EXPECT_TRUE(available.contains(OnScreen(*part)))
            << name << ": " << part->objectName().toStdString();
    }
}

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
                ExpectAllOnScreen(*dialog, available, button);
                dialog->reject();
            });
            ClickCommand(window.findChild<QToolButton*>(QString::fromLatin1(button)));
            EXPECT_TRUE(modals.AllAnswered()) << button;
        }
    }
}

// The sample-sheet window's dialogs the same: opening a sheet, saving its
// results, report and PDF, choosing the lab's file.
TEST(FileDialogFit, TheSheetWindowsDialogsShowAllOfThemselvesOnTheScreen) {
    TSheetWindow window;
    ShowAndActivate(window);
    window.OpenSheet(QStringLiteral(RADON_TEST_DATA_DIR "/sheets/libreoffice-en.csv"));
    QElapsedTimer waited;
    waited.start();
    while (window.Evaluating() && waited.elapsed() < 30000) QTest::qWait(10);
    ASSERT_FALSE(window.Evaluating());
    const QRect available = window.screen()->availableGeometry();
    ModalAnswerer modals;
    for (const char* name :
         {"OpenSheetAction", "SaveResultsAction", "SaveReportAction", "ExportPdfAction"}) {
        modals.Expect([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr) << name;
            ExpectAllOnScreen(*dialog, available, name);
            dialog->reject();
        });
        auto* action = window.findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_NE(action, nullptr) << name;
        ASSERT_TRUE(action->isEnabled()) << name;
        action->trigger();
        RunPostedCommands();
        EXPECT_TRUE(modals.AllAnswered()) << name;
    }
    modals.Expect([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        ExpectAllOnScreen(*dialog, available, "ChooseLabFileButton");
        dialog->reject();
    });
    ClickCommand(window.findChild<QPushButton*>(QStringLiteral("ChooseLabFileButton")));
    EXPECT_TRUE(modals.AllAnswered());
}

}  // namespace
