/*
 * Cuts a title out of a program path and passes a title on to the toolkit.
 */
#include "application/application_title.h"

#include <QFileInfo>
#include <QGuiApplication>

namespace radon {

QString ApplicationTitle(const QString& programFilePath) {
    QString name = QFileInfo(programFilePath).fileName();
    // A leading dot leaves nothing, so ".tool" gives an empty title.
    if (const qsizetype dot = name.indexOf(u'.'); dot >= 0) name.truncate(dot);
    if (name.isEmpty()) return name;
    return name.left(1) + name.mid(1).toLower();
}

void SetApplicationTitle(const QString& title) { QGuiApplication::setApplicationName(title); }

}  // namespace radon
