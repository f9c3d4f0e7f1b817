#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "sheets/lab_details.h"
#include "sheets/sample_report.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

// The report's details as the sample-sheet window sets them, what the
// command line's options give: the reference level (laid out here, read by
// the window), the detection limit the lab requires (empty: the directive's),
// the report's number and client, and the lab's details file. The lab's file
// is read when it is chosen, so that a slip in it shows at once; the details
// read before stay until a file is read whole or they are removed.
class TReportDetails : public QWidget {
    Q_OBJECT

public:
    // `chooseLabFile` asks the user for the lab's file and returns its name,
    // or an empty one when none was chosen.
    TReportDetails(QLineEdit* referenceLevel, std::function<QString()> chooseLabFile,
                   QWidget* parent = nullptr);

    // Who issues the report and for whom (lab, number, client, the client's
    // address), its language, the days received and issued, the remarks and
    // the required detection limit into `options`, the limit written with the
    // sheet's decimal separator, the time of making in the report's language.
    // Throws radon::FieldError for a day that is no date.
    void FillReportOptions(radon::ReportOptions& options, char decimalSeparator) const;
    // The report's number as FillReportOptions gives it, for its pages' foot.
    std::string ReportNumber() const;
    // The further columns of the sheet the report shows, as typed: names
    // separated by commas. The sheet is read with them.
    std::vector<std::string> ReportColumns() const;

signals:
    // The report's columns were changed: the sheet is to be read again.
    void ReportColumnsChanged();

private:
    void RequiredLimitEdited();
    void ChooseLabFile();
    void RemoveLabFile();

    std::function<QString()> chooseLabFile_;
    QLineEdit* requiredLimitEdit_;
    QLineEdit* reportNumberEdit_;
    QLineEdit* clientEdit_;
    QLineEdit* reportColumnsEdit_;
    QString reportColumnsText_;  // as the sheet was last read with
    QLineEdit* labFileEdit_;
    QComboBox* languageBox_;
    QPlainTextEdit* clientAddressEdit_;
    QLineEdit* receivedEdit_;
    QLineEdit* issuedEdit_;
    QPlainTextEdit* remarksEdit_;
    QString requiredLimitText_;  // as typed, empty for the directive's
    double requiredLimit_ = 0;
    radon::LabDetails lab_;
};
