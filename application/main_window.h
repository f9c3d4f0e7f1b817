#pragma once

#include <QFileDialog>
#include <QMargins>
#include <QWidget>
#include <memory>
#include <string>

class QIcon;

// The application's and the window's icon, compiled into the program.
inline constexpr const char* MainIconResource = ":/MAINICON.xpm";
// The same picture as an icon, made straight from the compiled-in pixels:
// loading it by its resource name would have the image reader find its format
// first, which loads every image-format and icon-engine plugin installed, the
// longest step of start-up that a bare window does not take.
namespace radon {
QIcon MainIcon();
}  // namespace radon

class QLineEdit;
class TDescriptionBox;

namespace Ui {
class TMainWindow;
}

// The program's one window. Every value the user works with lives in the text
// of its fields; the three buttons run the three commands, each through the
// error report, so a failing command shows its message and leaves the window
// usable. Created complete from its form (fonts and geometry fitted to the
// screen), so every control can be found by its object name.
class TMainWindow : public QWidget {
    Q_OBJECT

public:
    explicit TMainWindow(QWidget* parent = nullptr);
    ~TMainWindow() override;

    // CALCULATE: reads the five input fields, writes the conversion factor
    // and the water concentration. Throws the calculation's errors; a result
    // written before the failure stays on screen.
    void Calculate();
    // SAVE: asks for a file name, asks before replacing an existing file, and
    // writes the volumes, the correction and the description. Throws on a
    // field that is not a number (before any file is touched) and on a file
    // failure.
    void SaveConfiguration();
    // OPEN: asks for a file name and loads its volumes, correction and
    // description into the fields. Throws when the file cannot be loaded; the
    // window is then unchanged. Recalculates nothing.
    void OpenConfiguration();
    // OPEN's loading without its dialog, for a file named at start: the same
    // fields, the same errors.
    void OpenConfigurationFile(const QString& fileName);

    // The decimal separator every number text of the window uses, from the
    // user's locale.
    char DecimalSeparator() const { return decimalSeparator_; }

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void ConnectCommands();
    void FitToScreen(const QMargins& frameMargins);
    bool KeepOnScreen();
    void PostCommand(void (TMainWindow::*command)());
    void GuardResults();
    static void ShowResult(QLineEdit& result, const QString& text);
    void AnnounceResults();
    void KeepResultsReadable();
    QFileDialog& FileDialog(QFileDialog*& dialog, const char* name);
    QString ChooseFile(QFileDialog& dialog);

    std::unique_ptr<Ui::TMainWindow> ui_;
    QFileDialog* OpenDialog = nullptr;
    QFileDialog* SaveDialog = nullptr;
    char decimalSeparator_;
    // Speaks the results to screen readers after CALCULATE.
    QWidget* announcer_ = nullptr;
    // The folder OPEN or SAVE used last, where both dialogs start.
    QString lastFolder_;
    bool placed_ = false;
    // The window frame the form was last fitted to the screen with.
    QMargins fittedFrame_;
    TDescriptionBox* descriptionBox_ = nullptr;  // a child of the memo
};
