#include "application/main_window.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <chrono>
#include <cmath>

#include "application/accessibility.h"
#include "application/description_box.h"
#include "application/error_report.h"
#include "application/form_scaling.h"
#include "application/palette.h"
#include "arithmetic/number_text.h"
#include "calculation/calculation.h"
#include "configuration/configuration_file.h"
#include "configuration/configuration_texts.h"
#include "configuration/messages.h"
#include "ui_main_window.h"

namespace {

// The outer top-left corner the window opens at.
constexpr QPoint WindowPosition(376, 146);
// How often, and how many times at most, the window is looked at after it is
// shown, until its frame has come and it stands where it was put.
constexpr std::chrono::milliseconds SettleInterval(100);
constexpr int SettleLooks = 30;

const QString ConfigurationSuffix = QStringLiteral("wsa");
// The dynamic property in which a result field keeps the text CALCULATE
// wrote into it.
constexpr const char* ResultTextProperty = "resultText";
// The dynamic property in which each file dialog keeps the name chosen last.
constexpr const char* FileNameProperty = "FileName";

// The number texts use the locale's decimal separator when it is one ASCII
// character, "." otherwise.
char DecimalSeparatorOf(const QLocale& locale) {
    const QString separator = locale.decimalPoint();
    if (separator.size() == 1 && separator.front().unicode() < 0x80) {
        return static_cast<char>(separator.front().unicode());
    }
    return '.';
}

// Substitutes for the form's font where it is not installed. The layout was
// made for a narrow bitmap font: at the same text height Liberation Sans
// (Arial's metrics) runs "Water Temperature" into "Conversion Factor" and
// fills the CALCULATE button edge to edge at 96 DPI, so the narrow cut of it
// comes first; then Liberation Sans, and DejaVu Sans, which nearly every
// Linux system has.
void RegisterFontSubstitutes() {
    static const bool Registered = [] {
        QFont::insertSubstitutions(
            QStringLiteral("MS Sans Serif"),
            {QStringLiteral("Liberation Sans Narrow"), QStringLiteral("Liberation Sans"),
             QStringLiteral("DejaVu Sans")});
        return true;
    }();
    (void)Registered;
}

std::string ToStd(const QString& text) { return text.toStdString(); }

QString FromStd(const std::string& text) { return QString::fromStdString(text); }

std::filesystem::path ToPath(const QString& fileName) {
    return std::filesystem::path(QFile::encodeName(fileName).toStdString());
}

}  // namespace

namespace {
// The icon's pixels as the resource holds them: an XPM file is C source.
#include "resources/MAINICON.xpm"
}  // namespace

QIcon radon::MainIcon() { return QIcon(QPixmap(MAINICON)); }

TMainWindow::TMainWindow(QWidget* parent)
    : QWidget(parent),
      ui_(std::make_unique<Ui::TMainWindow>()),
      decimalSeparator_(DecimalSeparatorOf(QLocale::system())) {
    RegisterFontSubstitutes();
    ui_->setupUi(this);

    // A fixed-size dialog frame: title bar, system menu and close box only.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowIcon(radon::MainIcon());
    // The memo's frame is a plain box (the style's sunken panel loses edges
    // to the viewport at fractional scale factors), drawn in the grey of the
    // edit fields' borders rather than in the text colour.
    QPalette memoPalette = ui_->ConfigurationMemo->palette();
    memoPalette.setColor(QPalette::WindowText, memoPalette.color(QPalette::Dark));
    ui_->ConfigurationMemo->setPalette(memoPalette);

    // No frame is known before the window is shown; it is counted then.
    FitToScreen(QMargins());
    move(WindowPosition);

    ConnectCommands();
    GuardResults();
    KeepResultsReadable();
    announcer_ = radon::CreateAnnouncer(*this);
    descriptionBox_ = new TDescriptionBox(*ui_->ConfigurationMemo);

    ui_->WaterVolumeEdit->setFocus(Qt::OtherFocusReason);
}

TMainWindow::~TMainWindow() = default;

// Each command starts from the event loop, never inside the click, key or
// accessible action that asked for it: those return at once, and a screen
// reader pressing a button is not held until the box or dialog the command
// opens is closed. The buttons take no focus and the Tab order leaves them
// out, so keys of their own reach them: Enter in any single-line field,
// Ctrl+S and Ctrl+O.
void TMainWindow::ConnectCommands() {
    const struct {
        QToolButton* button;
        void (TMainWindow::*command)();
        QKeySequence key;  // none: Enter in a field
    } commands[] = {
        {ui_->CalculateButton, &TMainWindow::Calculate, {}},
        {ui_->SaveButton, &TMainWindow::SaveConfiguration, QKeySequence(Qt::CTRL | Qt::Key_S)},
        {ui_->OpenButton, &TMainWindow::OpenConfiguration, QKeySequence(Qt::CTRL | Qt::Key_O)},
    };
    for (const auto& [button, command, key] : commands) {
        const auto post = [this, command = command] { PostCommand(command); };
        connect(button, &QToolButton::clicked, this, post);
        QString keyName = key.toString(QKeySequence::NativeText);
        if (key.isEmpty()) {
            keyName = QStringLiteral("Enter");
            // Return and keypad Enter alike.
            for (QLineEdit* field : findChildren<QLineEdit*>()) {
                connect(field, &QLineEdit::returnPressed, this, post);
            }
        } else {
            connect(new QShortcut(key, this), &QShortcut::activated, this, post);
        }
        button->setToolTip(button->text() + QStringLiteral(" (") + keyName + u')');
    }
}

// The result fields are read-only to typing, but assistive technology can
// still set a line edit's text through its accessible interface, whatever
// its read-only flag says. A result shows what CALCULATE wrote and nothing
// else: any other change is put back at once.
void TMainWindow::GuardResults() {
    for (QLineEdit* result : {ui_->ConversionFactorEdit, ui_->WaterConcentrationEdit}) {
        result->setProperty(ResultTextProperty, result->text());
        connect(result, &QLineEdit::textChanged, this, [result](const QString& text) {
            const QString shown = result->property(ResultTextProperty).toString();
            if (text != shown) result->setText(shown);
        });
    }
}

void TMainWindow::ShowResult(QLineEdit& result, const QString& text) {
    result.setProperty(ResultTextProperty, text);
    result.setText(text);
}

void TMainWindow::PostCommand(void (TMainWindow::*command)()) {
    QMetaObject::invokeMethod(
        this, [this, command] { radon::RunCommand(this, [this, command] { (this->*command)(); }); },
        Qt::QueuedConnection);
}

namespace {

// The screen the window opens on: the one at the design position.
const QScreen* HomeScreen(const QWidget& window) {
    const QScreen* screen = QGuiApplication::screenAt(WindowPosition);
    return screen != nullptr ? screen : window.screen();
}

}  // namespace

// The form scaled to the screen's density, and where the screen's free area
// is too small for that, with the frame counted, scaled down just enough to
// fit it (never below its size on a plain 96-DPI screen).
void TMainWindow::FitToScreen(const QMargins& frameMargins) {
    const qreal ratio = devicePixelRatioF();
    const QScreen* screen = HomeScreen(*this);
    const QSize room = screen != nullptr
                           ? radon::ClientRoom(screen->availableGeometry(), frameMargins, ratio)
                           : QSize();
    // The fixed size of an earlier fit would hold the window at that size.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // The design's rule works on the screen's physical density.
    radon::ScaleForm(*this, static_cast<int>(std::lround(logicalDpiY() * ratio)), radon::TextHeight,
                     ratio, room);
    fittedFrame_ = frameMargins;
    // Labels are sized to their text, in whatever font the screen gave them.
    for (QLabel* label : findChildren<QLabel*>()) label->adjustSize();
    setFixedSize(size());
}

// The window opens at the design position when all of it fits the screen's
// free area there; on a small or strongly scaled screen it is moved just
// enough to be seen whole, so that CALCULATE and the results can be reached.
void TMainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (placed_ || event->spontaneous()) return;
    placed_ = true;
    // A window manager puts its frame round the window some time after it is
    // shown, with no event of its own, and may still be placing the window
    // when it is first moved: the window is looked at again, from the event
    // loop, until it is framed and where it was put, and for a few seconds
    // at most (without a window manager no frame ever comes).
    auto* settle = new QTimer(this);
    settle->setInterval(SettleInterval);
    connect(settle, &QTimer::timeout, this, [this, settle, looks = 0]() mutable {
        if (KeepOnScreen() || ++looks == SettleLooks) settle->deleteLater();
    });
    QMetaObject::invokeMethod(this, &TMainWindow::KeepOnScreen, Qt::QueuedConnection);
    settle->start();
}

// Fits and places the window with its frame counted as the window manager
// reports it now; true when the window is framed and needed nothing.
bool TMainWindow::KeepOnScreen() {
    const QScreen* screen = HomeScreen(*this);
    if (screen == nullptr || windowHandle() == nullptr) return false;
    // Asked of the window itself: the widget keeps the frame it saw last
    // until the window next moves.
    const QMargins margins = windowHandle()->frameMargins();
    const qreal ratio = devicePixelRatioF();
    const QSize room = radon::ClientRoom(screen->availableGeometry(), margins, ratio);
    bool changed = false;
    // Fitted again only for a frame it was not fitted with: a screen too
    // small even for the plain size gets nothing more from another try.
    if (margins != fittedFrame_ && (std::lround(width() * ratio) > room.width() ||
                                    std::lround(height() * ratio) > room.height())) {
        FitToScreen(margins);
        changed = true;
    }
    // Placed from the design position each time: a window placed before its
    // frame was known may have been moved further than the frame needs.
    const QRect fitted = geometry().marginsAdded(margins);
    const QPoint offset = WindowPosition - fitted.topLeft();
    const QPoint place =
        radon::PlaceFrameOnScreen(fitted.translated(offset), geometry().translated(offset),
                                  screen->availableGeometry(), ratio);
    // A window's position is its frame's.
    if (place != fitted.topLeft()) {
        move(place);
        changed = true;
    }
    return !margins.isNull() && !changed;
}

void TMainWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LocaleChange) {
        decimalSeparator_ = DecimalSeparatorOf(QLocale::system());
    }
    QWidget::changeEvent(event);
    // A desktop switched to a dark theme while the program runs.
    if (event->type() == QEvent::PaletteChange) KeepResultsReadable();
}

// The results keep the design's silver; their text must stay readable on it.
void TMainWindow::KeepResultsReadable() {
    radon::KeepResultReadable(*ui_->ConversionFactorEdit);
    radon::KeepResultReadable(*ui_->WaterConcentrationEdit);
}

void TMainWindow::Calculate() {
    radon::CalculationTexts texts{
        ToStd(ui_->WaterVolumeEdit->text()),       ToStd(ui_->AirVolumeEdit->text()),
        ToStd(ui_->WaterTemperatureEdit->text()),  ToStd(ui_->CorrectionEdit->text()),
        ToStd(ui_->AirConcentrationEdit->text()),  ToStd(ui_->ConversionFactorEdit->text()),
        ToStd(ui_->WaterConcentrationEdit->text())};
    // A result the calculation wrote before it failed stays on screen.
    const auto showResults = [&] {
        ShowResult(*ui_->ConversionFactorEdit, FromStd(texts.conversionFactor));
        ShowResult(*ui_->WaterConcentrationEdit, FromStd(texts.waterConcentration));
    };
    try {
        radon::Calculate(texts, decimalSeparator_);
    } catch (...) {
        showResults();
        throw;
    }
    showResults();
    AnnounceResults();
}

// A screen reader hears the new results where the user is: Enter calculates
// from any field and the focus stays there.
void TMainWindow::AnnounceResults() {
    QStringList parts;
    for (const QLineEdit* result : {ui_->ConversionFactorEdit, ui_->WaterConcentrationEdit}) {
        QString part = result->accessibleName() + u' ' + result->text();
        if (!result->accessibleDescription().isEmpty())
            part += u' ' + result->accessibleDescription();
        parts.append(part);
    }
    radon::Announce(*announcer_, parts.join(QStringLiteral(", ")));
}

// A file dialog is made when it is first needed, not with the window: it is a
// window of its own with a file-system model behind it, and building two of
// them would cost every start a quarter more time and memory. Once made, it
// lives as long as the window and keeps the name chosen in it.
QFileDialog& TMainWindow::FileDialog(QFileDialog*& dialog, const char* name) {
    if (dialog == nullptr) {
        dialog = new QFileDialog(this);
        dialog->setObjectName(QString::fromLatin1(name));
    }
    return *dialog;
}

QString TMainWindow::ChooseFile(QFileDialog& dialog) {
    dialog.setNameFilter(QString::fromUtf8(radon::ConfigurationFilter));
    dialog.selectNameFilter(QString::fromUtf8(radon::ConfigurationFilter));
    dialog.setDefaultSuffix(ConfigurationSuffix);
    // The name chosen last in this dialog is offered again, in the folder
    // either dialog (or a file opened at start) used last; a first showing
    // offers no name.
    const QFileInfo last(dialog.property(FileNameProperty).toString());
    if (!lastFolder_.isEmpty()) dialog.setDirectory(lastFolder_);
    dialog.selectFile(last.fileName());
    // A file dialog's own size can be larger than a small screen at a high
    // scale, with its type row and buttons off the screen.
    radon::FitDialogToScreen(dialog, *this);
    const int answer = dialog.exec();
    // The name field's completer can leave its list open over the window
    // once the dialog is gone; nothing of a dialog outlives it.
    for (QCompleter* completer : dialog.findChildren<QCompleter*>()) {
        if (completer->popup() != nullptr) completer->popup()->hide();
    }
    // Not every window system hands the activation back to the window once
    // the dialog has gone; the keys must reach it again at once.
    activateWindow();
    if (answer != QDialog::Accepted) return {};
    QString chosen = dialog.selectedFiles().value(0);
    dialog.setProperty(FileNameProperty, chosen);
    lastFolder_ = QFileInfo(chosen).absolutePath();
    return chosen;
}

void TMainWindow::SaveConfiguration() {
    QFileDialog& dialog = FileDialog(SaveDialog, "SaveDialog");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    const QString fileName = ChooseFile(dialog);
    if (fileName.isEmpty()) return;
    const std::filesystem::path path = ToPath(fileName);

    if (radon::ExistingFileOpens(path)) {
        QMessageBox question(QMessageBox::Warning, QString::fromUtf8(radon::OverwriteCaption),
                             QString::fromUtf8(radon::OverwriteQuestion),
                             QMessageBox::Yes | QMessageBox::No, this);
        question.setDefaultButton(QMessageBox::No);
        question.setEscapeButton(QMessageBox::No);
        if (question.exec() != QMessageBox::Yes) return;
    }

    radon::TConfigurationRecord record =
        radon::RecordFromTexts({ToStd(ui_->WaterVolumeEdit->text()),
                                ToStd(ui_->AirVolumeEdit->text()),
                                ToStd(ui_->CorrectionEdit->text()),
                                {}},
                               decimalSeparator_);
    record.Description = descriptionBox_->Description();
    radon::WriteConfigurationFile(path, record);
}

void TMainWindow::OpenConfiguration() {
    QFileDialog& dialog = FileDialog(OpenDialog, "OpenDialog");
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    const QString fileName = ChooseFile(dialog);
    if (fileName.isEmpty()) return;
    OpenConfigurationFile(fileName);
}

void TMainWindow::OpenConfigurationFile(const QString& fileName) {
    // Loaded completely before any field changes, so a failure leaves the
    // window exactly as it was.
    const radon::TConfigurationRecord record = radon::ReadConfigurationFile(ToPath(fileName));
    const radon::ConfigurationTexts texts = radon::TextsFromRecord(record, decimalSeparator_);
    ui_->WaterVolumeEdit->setText(FromStd(texts.WaterVolume));
    ui_->AirVolumeEdit->setText(FromStd(texts.AirVolume));
    ui_->CorrectionEdit->setText(FromStd(texts.Correction));
    descriptionBox_->Load(record.Description);
    lastFolder_ = QFileInfo(fileName).absolutePath();
}
