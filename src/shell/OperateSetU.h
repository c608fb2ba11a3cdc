#pragma once
// The settings dialog (the interval of the timed backup) and the routine that reads and
// writes it in the settings file.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

class TOperateSetFrm : public QDialog {
    Q_OBJECT
public:
    explicit TOperateSetFrm(QWidget* parent = nullptr);

    QSpinBox* edtSaveTime;        // minutes, 0 to 999
    QSpinBox* edtBackupKeep;      // generations of the backup kept, 1 to 99
    QLineEdit* edtBackupSecond;   // the folder of a second copy of every backup (BackupSecond)
    QPushButton* btnBackupSecond; // 选择… the folder
    QSpinBox* edtVerifyDays;      // days between verifications of the backups, 0 to 365 (0: never)
    QCheckBox* cbKeepPlace;       // 移动、粘贴后保持展开 (KeepPlace)
    QCheckBox* cbCheckDup;        // 导入时检查重复 (CheckDuplicates)
    QCheckBox* cbTrashOnDelete;   // 删除时移入回收站 (TrashOnDelete)
    QComboBox* cbLanguage;        // the interface language (Language): "", "zh_CN" or "en"
    QCheckBox* cbOcr;             // 识别扫描件和图片中的文字 (Ocr)
    QComboBox* cbOcrChinese;      // the Chinese recognised (OcrChinese): "chi_sim" or "chi_tra"
    QSpinBox* edtOcrPages;        // pages of a document recognised at most (OcrPages), 1 to 5000
    QPushButton* bbtnOk;          // 确定
    QPushButton* bbtn_Exit;       // 取消
};

// Shows the dialog with the settings (Settings.h) AutoSaveTime, BackupKeep, BackupSecond,
// BackupVerifyDays, KeepPlace, CheckDuplicates, TrashOnDelete, Language, Ocr, OcrChinese and
// OcrPages of the settings file at path and writes the confirmed values back. False, and no
// dialog, when the file does not exist; false when the dialog was cancelled or the values could
// not be written.
bool ShowSettingsDialog(const QString& path, QWidget* parent = nullptr);
