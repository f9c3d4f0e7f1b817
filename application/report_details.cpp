#include "application/report_details.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>

#include "application/error_report.h"
#include "arithmetic/errors.h"
#include "configuration/file_errors.h"
#include "configuration/messages.h"
#include "sheets/messages.h"
#include "sheets/report_values.h"
#include "sheets/sample_sheet.h"

namespace fs = std::filesystem;

namespace {

// Reads a lab's file the user chose; throws the core's message after the
// file's name.
radon::LabDetails ReadLabFileNamed(const QString& name) {
    const fs::path path(name.toStdString());
    try {
        // Only a regular file: a FIFO without a writer would hang the window.
        std::error_code error;
        if (!fs::is_regular_file(path, error) && fs::exists(path, error)) {
            throw radon::Exception(radon::NotARegularFileMessage);
        }
        std::ifstream input(path, std::ios::binary);
        if (!input) {
            throw radon::EInOutError(radon::InOutErrorCode(errno != 0 ? errno : ENOENT, path));
        }
        std::string piece(4096, '\0');
        return radon::ReadLabFile([&input, &piece] {
            input.read(piece.data(), static_cast<std::streamsize>(piece.size()));
            return std::string_view(piece.data(), static_cast<std::size_t>(input.gcount()));
        });
    } catch (const radon::Exception& error) {
        throw radon::Exception(radon::FileMessage(name.toStdString(), error.what()));
    }
}

}  // namespace

// Two columns of fields, so that the table below keeps its height on a
// small screen.
TReportDetails::TReportDetails(QLineEdit* referenceLevel, std::function<QString()> chooseLabFile,
                               QWidget* parent)
    : QWidget(parent),
      chooseLabFile_(std::move(chooseLabFile)),
      requiredLimitEdit_(new QLineEdit),
      reportNumberEdit_(new QLineEdit),
      clientEdit_(new QLineEdit),
      reportColumnsEdit_(new QLineEdit),
      labFileEdit_(new QLineEdit) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    const auto addField = [grid](int row, int column, const QString& label, QWidget* field,
                                 const char* name, const QString& accessibleName) {
        auto* caption = new QLabel(label);
        caption->setBuddy(field);
        field->setObjectName(QString::fromLatin1(name));
        field->setAccessibleName(accessibleName);
        grid->addWidget(caption, row, column * 2);
        grid->addWidget(field, row, column * 2 + 1);
    };
    addField(0, 0, tr("&Reference level (Bq/L):"), referenceLevel, "ReferenceLevelEdit",
             tr("Reference level in Bq/L"));
    requiredLimitEdit_->setPlaceholderText(tr("10 (the directive's)"));
    addField(0, 1, tr("Required &detection limit (Bq/L):"), requiredLimitEdit_,
             "RequiredDetectionLimitEdit", tr("Required detection limit in Bq/L"));
    addField(1, 0, tr("Report &number:"), reportNumberEdit_, "ReportNumberEdit",
             tr("Report number"));
    addField(1, 1, tr("C&lient:"), clientEdit_, "ClientEdit", tr("Client"));

    labFileEdit_->setObjectName(QStringLiteral("LabFileEdit"));
    labFileEdit_->setAccessibleName(tr("Lab details file"));
    labFileEdit_->setReadOnly(true);
    labFileEdit_->setPlaceholderText(tr("none"));
    auto* choose = new QPushButton(tr("C&hoose…"));
    choose->setObjectName(QStringLiteral("ChooseLabFileButton"));
    choose->setAccessibleName(tr("Choose the lab's details file"));
    auto* remove = new QPushButton(tr("Remo&ve"));
    remove->setObjectName(QStringLiteral("RemoveLabFileButton"));
    remove->setAccessibleName(tr("Remove the lab's details"));
    auto* labRow = new QHBoxLayout;
    labRow->addWidget(labFileEdit_, 1);
    labRow->addWidget(choose);
    labRow->addWidget(remove);
    // The label's mnemonic presses the button: the file name itself is
    // only shown.
    auto* labLabel = new QLabel(tr("La&b details:"));
    labLabel->setBuddy(choose);
    grid->addWidget(labLabel, 2, 0);
    grid->addLayout(labRow, 2, 1, 1, 3);
    reportColumnsEdit_->setPlaceholderText(tr("further columns of the sheet, e.g. tap, sampler"));
    auto* columnsLabel = new QLabel(tr("Report colu&mns:"));
    columnsLabel->setBuddy(reportColumnsEdit_);
    reportColumnsEdit_->setObjectName(QStringLiteral("ReportColumnsEdit"));
    reportColumnsEdit_->setAccessibleName(tr("Further columns of the sheet the report shows"));
    grid->addWidget(columnsLabel, 3, 0);
    grid->addWidget(reportColumnsEdit_, 3, 1, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    connect(requiredLimitEdit_, &QLineEdit::editingFinished, this,
            &TReportDetails::RequiredLimitEdited);
    connect(choose, &QPushButton::clicked, this,
            [this] { radon::RunCommand(this, [this] { ChooseLabFile(); }); });
    connect(remove, &QPushButton::clicked, this, &TReportDetails::RemoveLabFile);
    connect(reportColumnsEdit_, &QLineEdit::textChanged, this, &TReportDetails::ReportColumnsTyped);
    connect(reportColumnsEdit_, &QLineEdit::editingFinished, this, [this] {
        if (reportColumnsEdit_->text() == reportColumnsText_) return;
        reportColumnsText_ = reportColumnsEdit_->text();
        emit ReportColumnsChanged();
    });
}

std::vector<std::string> TReportDetails::ReportColumns() const {
    return radon::ReportColumnNames(reportColumnsEdit_->text().toStdString());
}

radon::ReportFields TReportDetails::Fields() const {
    radon::ReportFields fields;
    fields.requiredDetectionLimit = requiredLimitText_.toStdString();
    fields.reportNumber = ReportNumber();
    fields.client = clientEdit_->text().trimmed().toStdString();
    return fields;
}

std::string TReportDetails::ReportNumber() const {
    return reportNumberEdit_->text().trimmed().toStdString();
}

// A limit that is no number above 0 is reported in the core's words; the
// report keeps the limit before it.
void TReportDetails::RequiredLimitEdited() {
    radon::RunCommand(this, [this] { CommitFields(); });
}

void TReportDetails::CommitFields() {
    const QString text = requiredLimitEdit_->text().trimmed();
    if (text == requiredLimitText_) return;
    if (text.isEmpty()) {
        requiredLimitText_.clear();
        return;
    }
    try {
        radon::ReadLevelField(radon::ReportField::RequiredDetectionLimit, text.toStdString());
    } catch (...) {
        requiredLimitEdit_->setText(requiredLimitText_);
        throw;
    }
    requiredLimitText_ = text;
}

void TReportDetails::ChooseLabFile() {
    const QString name = chooseLabFile_();
    if (name.isEmpty()) return;
    lab_ = ReadLabFileNamed(name);
    labFileEdit_->setText(name);
}

void TReportDetails::RemoveLabFile() {
    lab_ = {};
    labFileEdit_->clear();
}

void TReportDetails::Remember(QSettings& settings) const {
    settings.setValue(QStringLiteral("report/requiredDetectionLimit"), requiredLimitText_);
    settings.setValue(QStringLiteral("report/number"), reportNumberEdit_->text());
    settings.setValue(QStringLiteral("report/client"), clientEdit_->text());
    settings.setValue(QStringLiteral("report/columns"), reportColumnsText_);
    settings.setValue(QStringLiteral("report/labFile"), labFileEdit_->text());
}

void TReportDetails::Restore(const QSettings& settings) {
    const QString limit =
        settings.value(QStringLiteral("report/requiredDetectionLimit")).toString();
    try {
        if (!limit.isEmpty()) {
            radon::ReadLevelField(radon::ReportField::RequiredDetectionLimit, limit.toStdString());
        }
        requiredLimitText_ = limit;
        requiredLimitEdit_->setText(limit);
    } catch (const radon::Exception&) {
        // A limit edited by hand into no limit: the directive's.
    }
    reportNumberEdit_->setText(settings.value(QStringLiteral("report/number")).toString());
    clientEdit_->setText(settings.value(QStringLiteral("report/client")).toString());
    reportColumnsText_ = settings.value(QStringLiteral("report/columns")).toString();
    reportColumnsEdit_->setText(reportColumnsText_);
    const QString lab = settings.value(QStringLiteral("report/labFile")).toString();
    if (lab.isEmpty()) return;
    try {
        lab_ = ReadLabFileNamed(lab);
        labFileEdit_->setText(lab);
    } catch (const std::exception&) {
        lab_ = {};
    }
}
