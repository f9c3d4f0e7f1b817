/*
 * Builds the form for a report's details and turns it into the values a report is made from. Most
 * fields are read straight from their widgets when `Fields()` is called, but the required limit
 * and the column list each have an accepted copy that changes only when an edit is finished, and
 * the limit only if it also parses. A lab file is read at the moment it is chosen; its contents
 * and the name on show change together. `Remember()` stores part of this state and `Restore()`
 * brings it back through the same checks, without reporting what no longer passes. Call
 * `CommitFields()` before `Fields()` if a limit may still be in the middle of an edit.
 */
#include "application/report_details.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>

#include "application/error_report.h"
#include "arithmetic/errors.h"
#include "files/regular_file.h"
#include "sheets/messages.h"
#include "sheets/report_date.h"
#include "sheets/report_values.h"
#include "sheets/sample_sheet.h"
#include "sheets/sheet_session.h"

namespace fs = std::filesystem;

namespace {

// Reads a lab's file the user chose; throws the core's message after the
// file's name.
radon::LabDetails ReadLabFileNamed(const QString& name) {
    const fs::path path(name.toStdString());
    try {
        // Only a regular file: a FIFO without a writer would hang the window.
        radon::RegularFileReader input(path);
        return radon::ReadLabFile([&input] { return input.Read(); });
    } catch (const radon::Exception& error) {
        // Only the core's own exception gets the file name put in front; other exceptions leave
        // here unchanged.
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
      labFileEdit_(new QLineEdit),
      languageBox_(new QComboBox),
      clientAddressEdit_(new QPlainTextEdit),
      receivedEdit_(new QLineEdit),
      issuedEdit_(new QLineEdit),
      remarksEdit_(new QPlainTextEdit) {
    // The widgets were created without a parent. Adding them to a layout installed on this widget
    // gives them one, and Qt then deletes them with the form.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    // Places a caption and its field as one pair, so `column` counts pairs: pair 1 takes grid
    // columns 2 and 3. The buddy link makes the caption's mnemonic move the focus to the field.
    const auto addFieldTo = [](QGridLayout* into, int row, int column, const QString& label,
                               QWidget* field, const char* name, const QString& accessibleName) {
        auto* caption = new QLabel(label);
        caption->setBuddy(field);
        field->setObjectName(QString::fromLatin1(name));
        field->setAccessibleName(accessibleName);
        into->addWidget(caption, row, column * 2);
        into->addWidget(field, row, column * 2 + 1);
    };
    const auto addField = [&addFieldTo, grid](int row, int column, const QString& label,
                                              QWidget* field, const char* name,
                                              const QString& accessibleName) {
        addFieldTo(grid, row, column, label, field, name, accessibleName);
    };
    // The caller's own field becomes a child of this form here. `Fields()` doesn't include its
    // value, so the caller has to read it.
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
    // Read-only because the name must match `lab_`: it changes only where `lab_` is set or
    // cleared.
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
    // Spans two columns only, which leaves the last one of this row for the button that follows.
    grid->addWidget(reportColumnsEdit_, 3, 1, 1, 2);
    // The report's language, the days and the remarks under a button, so
    // that the table keeps its height on a small screen.
    auto* more = new QPushButton(tr("More detai&ls"));
    more->setObjectName(QStringLiteral("MoreReportDetailsButton"));
    more->setCheckable(true);
    grid->addWidget(more, 3, 3);
    auto* moreDetails = new QWidget;
    moreDetails->setObjectName(QStringLiteral("MoreReportDetails"));
    auto* moreGrid = new QGridLayout(moreDetails);
    moreGrid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(moreDetails, 4, 0, 1, 4);
    // `toggled` fires only on a change, so the hidden state must be set here to match the button's
    // unchecked start. Hidden fields still count: `Fields()` reads them either way.
    moreDetails->setVisible(false);
    connect(more, &QPushButton::toggled, moreDetails, &QWidget::setVisible);
    // The report's language, the locale's where the report has it.
    languageBox_->addItem(tr("English"), QStringLiteral("en"));
    // German must stay at index 1: the locale choice below and `Fields()` both go by the index,
    // not by the item's data.
    languageBox_->addItem(QStringLiteral("Deutsch"), QStringLiteral("de"));
    if (QLocale().language() == QLocale::German) languageBox_->setCurrentIndex(1);
    addFieldTo(moreGrid, 0, 0, tr("Report lan&guage:"), languageBox_, "ReportLanguageBox",
               tr("Report language"));
    receivedEdit_->setPlaceholderText(tr("2026-03-04 or 04.03.2026"));
    addFieldTo(moreGrid, 0, 1, tr("Samples recei&ved:"), receivedEdit_, "ReceivedEdit",
               tr("Day the samples were received"));
    issuedEdit_->setPlaceholderText(tr("today"));
    addFieldTo(moreGrid, 1, 1, tr("Date of iss&ue:"), issuedEdit_, "IssuedEdit",
               tr("Date of issue"));
    for (QPlainTextEdit* lines : {clientAddressEdit_, remarksEdit_}) {
        // Tab would otherwise insert a tab character and hold keyboard users in the box.
        lines->setTabChangesFocus(true);
        lines->setMaximumHeight(lines->fontMetrics().lineSpacing() * 3);
    }
    addFieldTo(moreGrid, 1, 0, tr("Client's addre&ss:"), clientAddressEdit_, "ClientAddressEdit",
               tr("Client's address"));
    addFieldTo(moreGrid, 2, 0, tr("Remarks (one a line):"), remarksEdit_, "RemarksEdit",
               tr("Remarks"));
    // Columns 1 and 3 hold the fields, so they take the spare width while the captions keep
    // theirs.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    moreGrid->setColumnStretch(1, 1);
    moreGrid->setColumnStretch(3, 1);

    connect(requiredLimitEdit_, &QLineEdit::editingFinished, this,
            &TReportDetails::RequiredLimitEdited);
    connect(choose, &QPushButton::clicked, this,
            [this] { radon::RunCommand(this, [this] { ChooseLabFile(); }); });
    connect(remove, &QPushButton::clicked, this, &TReportDetails::RemoveLabFile);
    connect(reportColumnsEdit_, &QLineEdit::textChanged, this, &TReportDetails::ReportColumnsTyped);
    // `editingFinished` also comes when the focus leaves an untouched field, hence the comparison.
    // Typing "tap" into the empty field gives three `ReportColumnsTyped` and, on leaving it, one
    // `ReportColumnsChanged`. The copy is updated before the signal, so a receiver that calls
    // `Remember()` stores the new text.
    connect(reportColumnsEdit_, &QLineEdit::editingFinished, this, [this] {
        if (reportColumnsEdit_->text() == reportColumnsText_) return;
        reportColumnsText_ = reportColumnsEdit_->text();
        emit ReportColumnsChanged();
    });
}

// Reads the text on screen, which during typing can be ahead of the accepted copy that
// `Remember()` stores.
std::vector<std::string> TReportDetails::ReportColumns() const {
    return radon::ReportColumnNames(reportColumnsEdit_->text().toStdString());
}

radon::ReportFields TReportDetails::Fields() const {
    radon::ReportFields fields;
    // The last accepted limit, not the text on screen; empty when none is set.
    fields.requiredDetectionLimit = requiredLimitText_.toStdString();
    fields.reportNumber = ReportNumber();
    fields.client = clientEdit_->text().trimmed().toStdString();
    fields.language = languageBox_->currentIndex() == 1 ? "de" : "en";
    fields.clientAddress = clientAddressEdit_->toPlainText().trimmed().toStdString();
    // Both dates are passed on as typed, neither trimmed nor checked here.
    fields.received = receivedEdit_->text().toStdString();
    fields.issued = issuedEdit_->text().toStdString();
    // Blank lines are dropped and the others keep their spaces: "a", "", " b" gives the two
    // remarks "a" and " b".
    for (const QString& remark : remarksEdit_->toPlainText().split(u'\n')) {
        if (!remark.trimmed().isEmpty()) fields.remarks.push_back(remark.toStdString());
    }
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

// Accepts the limit on screen or throws. With "5" accepted, typing "abc" puts "5" back and throws;
// clearing the field is valid and removes the limit.
void TReportDetails::CommitFields() {
    const QString text = requiredLimitEdit_->text().trimmed();
    if (text == requiredLimitText_) return;
    if (text.isEmpty()) {
        requiredLimitText_.clear();
        return;
    }
    try {
        // Called only for the exception it throws on a bad limit; the number itself isn't kept.
        radon::ReadLevelField(radon::ReportField::RequiredDetectionLimit, text.toStdString());
    } catch (...) {
        // Restored before the exception leaves: should the error message take the focus and end
        // the edit again, the text equals the accepted one and nothing is reported twice.
        requiredLimitEdit_->setText(requiredLimitText_);
        throw;
    }
    requiredLimitText_ = text;
}

void TReportDetails::ChooseLabFile() {
    const QString name = chooseLabFile_();
    // An empty name means that no file was chosen, so the present lab details stay.
    if (name.isEmpty()) return;
    // Reading comes first: if it throws, the old details and the old name both remain.
    lab_ = ReadLabFileNamed(name);
    labFileEdit_->setText(name);
}

void TReportDetails::RemoveLabFile() {
    lab_ = {};
    labFileEdit_->clear();
}

// The language, the address, the dates and the remarks are not stored. Of the lab file only the
// name is kept, so `Restore()` reads its contents afresh.
void TReportDetails::Remember(QSettings& settings) const {
    settings.setValue(QStringLiteral("report/requiredDetectionLimit"), requiredLimitText_);
    settings.setValue(QStringLiteral("report/number"), reportNumberEdit_->text());
    settings.setValue(QStringLiteral("report/client"), clientEdit_->text());
    settings.setValue(QStringLiteral("report/columns"), reportColumnsText_);
    settings.setValue(QStringLiteral("report/labFile"), labFileEdit_->text());
}

// Meant for a newly built form: a rejected limit or an empty lab name leaves the present state as
// it is, which is empty only at the start.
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
    // `setText` doesn't emit `editingFinished`, so restoring the columns sends no
    // `ReportColumnsChanged`, though it does trigger `ReportColumnsTyped` if the text differs.
    reportColumnsEdit_->setText(reportColumnsText_);
    const QString lab = settings.value(QStringLiteral("report/labFile")).toString();
    if (lab.isEmpty()) return;
    try {
        lab_ = ReadLabFileNamed(lab);
        labFileEdit_->setText(lab);
    } catch (const std::exception&) {
        // The name field isn't filled for a file that failed to load, so on a new form the next
        // `Remember()` stores an empty name and the file is forgotten.
        lab_ = {};
    }
}
