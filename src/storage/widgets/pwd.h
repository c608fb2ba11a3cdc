#pragma once
// The prompt for a stored file's header password.
#include <QDialog>

class QLineEdit;
class QLabel;
class QPushButton;

class TFrmPwd : public QDialog {
    Q_OBJECT
public:
    explicit TFrmPwd(QWidget* parent = nullptr);
    QLabel* Label1;
    QLineEdit* LabeledEdit1; // masked
    QPushButton* BitBtn1;    // 确定
    QPushButton* BitBtn2;    // 取消
};
