#pragma once
// The small help window behind a double click on the attached library's pane.
#include <QDialog>

class QPlainTextEdit;

class THelpFrm : public QDialog {
    Q_OBJECT
public:
    explicit THelpFrm(QWidget* parent = nullptr);

    QPlainTextEdit* Mem; // read-only, fills the window
};
