#pragma once
// The settings dialog (the interval of the timed backup) and the routine that reads and
// writes it in the settings file.
#include <QDialog>

class QCheckBox;
class QPushButton;
class QSpinBox;

class TOperateSetFrm : public QDialog {
    Q_OBJECT
public:
    explicit TOperateSetFrm(QWidget* parent = nullptr);

    QSpinBox* edtSaveTime;      // minutes, 0 to 999
    QCheckBox* cbTrashOnDelete; // 删除时移入回收站
    QPushButton* bbtnOk;        // 确定
    QPushButton* bbtn_Exit;     // 取消
};

// Shows the dialog with AutoSaveTime and TrashOnDelete of section in the INI file at path
// and writes the confirmed values back. False, and no dialog, when the file does not exist; false
// when the dialog was cancelled or the value could not be written.
bool ShowSettingsDialog(const QString& path, const QString& section, QWidget* parent = nullptr);
