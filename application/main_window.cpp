#include "application/main_window.h"

#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QTextCursor>
#include <QToolButton>

#include "application/error_report.h"
#include "application/form_scaling.h"
#include "calculation/calculation.h"
#include "calculation/number_text.h"
#include "configuration/configuration_file.h"
#include "ui_main_window.h"

namespace {

// The outer top-left corner the window opens at.
constexpr QPoint WindowPosition(376, 146);

constexpr int VolumePrecision = 7;
constexpr int VolumeDecimals = 0;
constexpr int CorrectionPrecision = 7;
constexpr int CorrectionDecimals = 2;

const QString ConfigurationFilter = QStringLiteral("Configuration files (*.wsa)");
const QString ConfigurationSuffix = QStringLiteral("wsa");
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

// Substitutes for the form's font where it is not installed: Liberation Sans
// has Arial's metrics, DejaVu Sans is on nearly every Linux system.
void RegisterFontSubstitutes() {
    static const bool registered = [] {
        QFont::insertSubstitutions(
            QStringLiteral("MS Sans Serif"),
            {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
        return true;
    }();
    (void)registered;
}

std::string ToStd(const QString& text) { return text.toStdString(); }

QString FromStd(const std::string& text) { return QString::fromStdString(text); }

std::filesystem::path ToPath(const QString& fileName) {
    return std::filesystem::path(QFile::encodeName(fileName).toStdString());
}

// How many bytes a memo character takes in a configuration file: a line
// break is stored as CR LF, a surrogate pair is one character.
int StoredWidth(const QString& text, qsizetype index) {
    const QChar c = text.at(index);
    if (c == u'\n') return 2;
    if (c.isLowSurrogate() && index > 0 && text.at(index - 1).isHighSurrogate()) return 0;
    return 1;
}

int StoredLength(const QString& text) {
    int length = 0;
    for (qsizetype i = 0; i < text.size(); ++i) length += StoredWidth(text, i);
    return length;
}

}  // namespace

TMainWindow::TMainWindow(QWidget* parent)
    : QWidget(parent),
      ui(std::make_unique<Ui::TMainWindow>()),
      decimalSeparator_(DecimalSeparatorOf(QLocale::system())) {
    RegisterFontSubstitutes();
    ui->setupUi(this);

    // A fixed-size dialog frame: title bar, system menu and close box only.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowIcon(QIcon(QString::fromLatin1(MainIconResource)));

    radon::ScaleForm(*this, logicalDpiY(), radon::TextHeight);
    // Labels are sized to their text, in whatever font the screen gave them.
    for (QLabel* label : findChildren<QLabel*>()) label->adjustSize();
    setFixedSize(size());
    move(WindowPosition);

    connect(ui->CalculateButton, &QToolButton::clicked, this,
            [this] { radon::RunCommand([this] { Calculate(); }); });
    connect(ui->SaveButton, &QToolButton::clicked, this,
            [this] { radon::RunCommand([this] { SaveConfiguration(); }); });
    connect(ui->OpenButton, &QToolButton::clicked, this,
            [this] { radon::RunCommand([this] { OpenConfiguration(); }); });
    connect(ui->ConfigurationMemo, &QPlainTextEdit::textChanged, this,
            &TMainWindow::LimitDescription);
    descriptionLength_ = ui->ConfigurationMemo->toPlainText().size();

    ui->WaterVolumeEdit->setFocus(Qt::OtherFocusReason);
}

TMainWindow::~TMainWindow() = default;

void TMainWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LocaleChange) {
        decimalSeparator_ = DecimalSeparatorOf(QLocale::system());
    }
    QWidget::changeEvent(event);
}

void TMainWindow::Calculate() {
    radon::CalculationTexts texts{
        ToStd(ui->WaterVolumeEdit->text()),       ToStd(ui->AirVolumeEdit->text()),
        ToStd(ui->WaterTemperatureEdit->text()),  ToStd(ui->CorrectionEdit->text()),
        ToStd(ui->AirConcentrationEdit->text()),  ToStd(ui->ConversionFactorEdit->text()),
        ToStd(ui->WaterConcentrationEdit->text())};
    // A result the calculation wrote before it failed stays on screen.
    const auto showResults = [&] {
        ui->ConversionFactorEdit->setText(FromStd(texts.conversionFactor));
        ui->WaterConcentrationEdit->setText(FromStd(texts.waterConcentration));
    };
    try {
        radon::Calculate(texts, decimalSeparator_);
    } catch (...) {
        showResults();
        throw;
    }
    showResults();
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
    dialog.setNameFilter(ConfigurationFilter);
    dialog.selectNameFilter(ConfigurationFilter);
    dialog.setDefaultSuffix(ConfigurationSuffix);
    // The name chosen last is offered again, in its folder; a first showing
    // offers no name.
    const QFileInfo last(dialog.property(FileNameProperty).toString());
    if (!last.filePath().isEmpty()) dialog.setDirectory(last.absolutePath());
    dialog.selectFile(last.fileName());
    if (dialog.exec() != QDialog::Accepted) return {};
    QString chosen = dialog.selectedFiles().value(0);
    dialog.setProperty(FileNameProperty, chosen);
    return chosen;
}

std::string TMainWindow::DescriptionText() const {
    QString text = ui->ConfigurationMemo->toPlainText();
    text.replace(u'\n', QStringLiteral("\r\n"));
    return ToStd(text);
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
        QMessageBox question(QMessageBox::Warning, QStringLiteral("Save Configuration"),
                             QStringLiteral("Configuration already exist, overwrite?"),
                             QMessageBox::Yes | QMessageBox::No, this);
        question.setDefaultButton(QMessageBox::No);
        question.setEscapeButton(QMessageBox::No);
        if (question.exec() != QMessageBox::Yes) return;
    }

    radon::TConfigurationRecord record;
    record.WaterVolume = radon::RoundToDouble(
        radon::TextToNumber(ToStd(ui->WaterVolumeEdit->text()), decimalSeparator_));
    record.AirVolume = radon::RoundToDouble(
        radon::TextToNumber(ToStd(ui->AirVolumeEdit->text()), decimalSeparator_));
    record.Correction = radon::RoundToDouble(
        radon::TextToNumber(ToStd(ui->CorrectionEdit->text()), decimalSeparator_));
    record.Description = DescriptionText();
    radon::WriteConfigurationFile(path, record);
}

void TMainWindow::OpenConfiguration() {
    QFileDialog& dialog = FileDialog(OpenDialog, "OpenDialog");
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    const QString fileName = ChooseFile(dialog);
    if (fileName.isEmpty()) return;

    // Loaded completely before any field changes, so a failure leaves the
    // window exactly as it was.
    const radon::TConfigurationRecord record = radon::ReadConfigurationFile(ToPath(fileName));
    ui->WaterVolumeEdit->setText(FromStd(radon::NumberToText(record.WaterVolume, VolumePrecision,
                                                             VolumeDecimals, decimalSeparator_)));
    ui->AirVolumeEdit->setText(FromStd(
        radon::NumberToText(record.AirVolume, VolumePrecision, VolumeDecimals, decimalSeparator_)));
    ui->CorrectionEdit->setText(FromStd(radon::NumberToText(
        record.Correction, CorrectionPrecision, CorrectionDecimals, decimalSeparator_)));
    QString description = FromStd(record.Description);
    description.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    loadingDescription_ = true;
    ui->ConfigurationMemo->setPlainText(description);
    loadingDescription_ = false;
}

// A configuration keeps 255 characters of the description, counted as they
// are stored. Rather than drop the rest silently at the next save, the memo
// takes no more: typing stops at the limit and a paste is cut where it would
// pass it. Only what was just inserted (it ends at the cursor) is ever taken
// away; a description loaded from a file is shown whole.
void TMainWindow::LimitDescription() {
    QPlainTextEdit* memo = ui->ConfigurationMemo;
    const QString text = memo->toPlainText();
    const qsizetype inserted = text.size() - descriptionLength_;
    int excess = StoredLength(text) - static_cast<int>(radon::DescriptionCapacity);
    if (loadingDescription_ || inserted <= 0 || excess <= 0) {
        descriptionLength_ = text.size();
        return;
    }
    QTextCursor cursor = memo->textCursor();
    const qsizetype end = cursor.position();
    qsizetype start = end;
    while (excess > 0 && start > 0 && end - start < inserted) {
        --start;
        excess -= StoredWidth(text, start);
    }
    // Never keep half of a surrogate pair.
    if (start > 0 && start < text.size() && text.at(start).isLowSurrogate()) --start;
    cursor.setPosition(static_cast<int>(start));
    cursor.setPosition(static_cast<int>(end), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();  // comes back here and records the new length
}
