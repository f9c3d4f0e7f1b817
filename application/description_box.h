#pragma once

#include <QObject>
#include <QString>
#include <optional>
#include <string>

#include "configuration/configuration_texts.h"

class QPlainTextEdit;

// The rules of the Description box (the form's ConfigurationMemo): it holds
// only what a configuration file keeps, 255 characters of Windows-1252 counted
// as they are stored, and gives SAVE the description to store. Created on the
// memo it watches, as the memo's child.
//
// What an edit adds (typed, pasted, dropped, over a selection or not) is cut
// to what fits, and characters a file cannot hold are left out; the cut joins
// the edit in the undo history, so one undo takes back both. A key press none
// of which fits never reaches the memo, so the history holds nothing of it. Undo and redo go
// back to texts the memo has held and are left as they are. A loaded
// description is shown whole and keeps its own line breaks; until it is
// edited, SAVE stores it byte for byte. Shift+Enter is a line break like
// Enter.
class TDescriptionBox : public QObject {
    Q_OBJECT

public:
    explicit TDescriptionBox(QPlainTextEdit& memo);

    // Shows a description loaded from a file (lines separated by CR LF, a bare
    // CR or a bare LF) and starts a new undo history.
    void Load(const std::string& description);

    // The description as SAVE stores it: the loaded one, byte for byte, while
    // the memo shows it unchanged; otherwise the memo's text with the line
    // breaks of the loaded description (CR LF when it had mixed or none).
    std::string Description() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void NoteChange(int position, int charsRemoved, int charsAdded);
    void LimitInsertion();
    // Whether none of `typed` would fit in place of the memo's selection.
    bool NothingFits(const QString& typed) const;

    QPlainTextEdit& memo_;
    radon::LineBreak lineBreak_ = radon::LineBreak::CrLf;
    bool loading_ = false;
    // What the last load showed, as stored and as the memo showed it.
    std::optional<std::string> loadedDescription_;
    QString loadedMemoText_;
    // The last change the document reported, and whether undo or redo made it.
    int changeStart_ = 0;
    int changeEnd_ = 0;
    bool changeFromHistory_ = false;
    // The undo stack's index after the last change, and whether an edit has
    // added a command to it since.
    int undoIndex_ = 0;
    bool commandAdded_ = false;
};
