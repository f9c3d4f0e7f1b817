#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "sheets/lab_details.h"
#include "sheets/sample_report.h"
#include "sheets/sheet_session.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QSettings;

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

    // Reads the required detection limit from its field as it is now, typed
    // with Enter or not. A limit that is no number above 0 throws the sheet
    // session's FieldError, and the field shows the limit in force again.
    void CommitFields();
    // The report's fields as the sheet session takes them, as typed (the
    // reference level, which the window reads, left to it), and the lab's
    // details read from its file.
    radon::ReportFields Fields() const;
    const radon::LabDetails& Lab() const { return lab_; }
    // The report's number as Fields gives it, for its pages' foot.
    std::string ReportNumber() const;

    // The fields as `settings` keeps them between runs (the required limit
    // as last read, the number, the client, the report's columns, the lab's
    // file by its name), and back. A lab's file that cannot be read any
    // more is left out, without a word: the user chooses it again.
    void Remember(QSettings& settings) const;
    void Restore(const QSettings& settings);
    // The further columns of the sheet the report shows, as typed: names
    // separated by commas. The sheet is read with them.
    std::vector<std::string> ReportColumns() const;

signals:
    // The report's columns were changed: the sheet is to be read again.
    void ReportColumnsChanged();
    // The report's columns field was typed in: its columns may differ from
    // those the sheet was read with.
    void ReportColumnsTyped();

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
    QString requiredLimitText_;  // as typed and read, empty for the directive's
    radon::LabDetails lab_;
};
