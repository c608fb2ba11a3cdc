#pragma once
// The one-line name dialog. The caller sets the caption, the label and the text. It is made
// once, as a child of the main frame, and kept for the rest of the run.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TInputFrm : public QDialog {
    Q_OBJECT
public:
    explicit TInputFrm(QWidget* parent = nullptr);
    // The dialog of the run, made on first use.
    static TInputFrm& Shared();

    QLabel* lbl;
    QLineEdit* edtName;
    QPushButton* bbtnOk;     // 确定(&O)
    QPushButton* bbtnCancel; // 取消(&C)

    void edtNameChange();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
};
