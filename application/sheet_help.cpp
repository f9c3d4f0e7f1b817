/*
 * Fills two translated templates, both looked up in the context "TSheetWindow", with what the
 * program knows at run or build time: the column names from radon::SheetColumns, and the version.
 */
#include "application/sheet_help.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QStringList>

#include "sheets/sheet_columns.h"

QString SheetHelpText() {
    QStringList required;
    QStringList optional;
    // One pass sorts the names by their `required` flag, each list keeping the table's order; the
    // names go in untranslated, as a header line must spell them.
    for (const radon::SheetColumn& column : radon::SheetColumns) {
        (column.required ? required : optional) << QString::fromLatin1(column.name);
    }
    // Both lists go in with a single arg call, so a "%" in a column name is not taken for a
    // placeholder.
    return QCoreApplication::translate(
               "TSheetWindow",
               "A sample sheet is a CSV file with a header line and one row per sample. It needs "
               "the columns %1; it may have %2, and further columns of its own for the "
               "report.\n\nCtrl+O or drop a file here.")
        .arg(required.join(QStringLiteral(", ")), optional.join(QStringLiteral(", ")));
}

void ShowAboutSheets(QWidget* owner) {
    // Modal: returns once the box is closed. RADON_VERSION has to be a string literal, as
    // QStringLiteral takes nothing else.
    QMessageBox::about(
        owner, QCoreApplication::translate("TSheetWindow", "About Radon in Water Sample Sheets"),
        QCoreApplication::translate("TSheetWindow",
                                    "Radon in Water Sample Sheets\nradon-in-water %1\n\nEvaluates "
                                    "a day's sample sheet as radon-in-water-cli evaluate does, "
                                    "saves its results and prints its report.")
            .arg(QStringLiteral(RADON_VERSION)));
}
