/*
 * Builds the settings dialog in three groups: timed backup and its destinations, working habits,
 * and recognition of scanned text. ShowSettingsDialog drives it. It reads the settings file, loads
 * every control, runs the dialog modally and reads the public controls back after OK. The dialog
 * stores nothing itself. OK accepts only when the second-folder field is empty or its check
 * reports no problem. The write-back covers only changed keys plus the backup interval.
 */
#include "OperateSetU.h"

#include "BackupFolder.h"
#include "Prompter.h"
#include "Settings.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TOperateSetFrm::TOperateSetFrm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("OperateSetFrm"));
    setWindowTitle(tr("信息库设置"));
    auto* group = new QGroupBox(tr("信息库自动备份设置"), this);
    edtSaveTime = new QSpinBox(group);
    edtSaveTime->setObjectName(QStringLiteral("edtSaveTime"));
    // The range starts at 0 because 0 is the value that switches the timed backup off.
    edtSaveTime->setRange(0, 999);
    edtSaveTime->setValue(0);
    auto* note = new QLabel(tr("注：设定为 0 分钟时，关闭自动保存功能！"), group);
    QPalette red = note->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    note->setPalette(red);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(tr("自动备份时间间隔："), group));
    row->addWidget(edtSaveTime);
    row->addWidget(new QLabel(tr("分钟"), group));
    row->addStretch();
    edtBackupKeep = new QSpinBox(group);
    edtBackupKeep->setObjectName(QStringLiteral("edtBackupKeep"));
    // The range starts at 1, so the box can never ask for zero kept generations.
    edtBackupKeep->setRange(1, 99);
    edtBackupKeep->setValue(1);
    edtBackupKeep->setToolTip(tr("大于 1 时，较早的备份以备份时间改名保留"));
    auto* keepRow = new QHBoxLayout;
    keepRow->addWidget(new QLabel(tr("保留备份份数："), group));
    keepRow->addWidget(edtBackupKeep);
    keepRow->addStretch();
    edtBackupSecond = new QLineEdit(group);
    edtBackupSecond->setObjectName(QStringLiteral("edtBackupSecond"));
    edtBackupSecond->setPlaceholderText(tr("不另存"));
    edtBackupSecond->setToolTip(
        tr("每份备份另存一份到这个文件夹（外接硬盘、网络文件夹）；文件夹不在时，下次备份时补上"));
    btnBackupSecond = new QPushButton(tr("选择…"), group);
    btnBackupSecond->setObjectName(QStringLiteral("btnBackupSecond"));
    auto* secondRow = new QHBoxLayout;
    secondRow->addWidget(new QLabel(tr("另存一份备份到："), group));
    secondRow->addWidget(edtBackupSecond, 1);
    secondRow->addWidget(btnBackupSecond);
    edtVerifyDays = new QSpinBox(group);
    edtVerifyDays->setObjectName(QStringLiteral("edtVerifyDays"));
    edtVerifyDays->setRange(0, 365);
    edtVerifyDays->setValue(7);
    // The special text replaces the lowest value, 0, in the box's display only; value() still
    // returns 0, which is what gets written.
    edtVerifyDays->setSpecialValueText(tr("不校验"));
    edtVerifyDays->setToolTip(tr("定时备份每隔这些天在后台重新读取所有备份，找出硬盘上已经损坏的"
                                 "文件；下次备份重新复制这些文档"));
    auto* verifyRow = new QHBoxLayout;
    verifyRow->addWidget(new QLabel(tr("自动校验备份：每"), group));
    verifyRow->addWidget(edtVerifyDays);
    verifyRow->addWidget(new QLabel(tr("天"), group));
    verifyRow->addStretch();
    auto* inner = new QVBoxLayout(group);
    inner->addLayout(row);
    inner->addWidget(note);
    inner->addLayout(keepRow);
    inner->addLayout(secondRow);
    inner->addLayout(verifyRow);
    // The chooser opens at the folder already typed. A cancel returns an empty string and leaves
    // the field as it was. A chosen path is shown with the platform's separators.
    connect(btnBackupSecond, &QPushButton::clicked, this, [this] {
        const QString chosen = prompter().existingDirectory(
            {tr("另存一份备份到"), edtBackupSecond->text().trimmed(), {}, {}});
        if (!chosen.isEmpty())
            edtBackupSecond->setText(QDir::toNativeSeparators(chosen));
    });

    auto* work = new QGroupBox(tr("操作习惯"), this);
    cbKeepPlace = new QCheckBox(tr("移动、粘贴后保持展开"), work);
    cbKeepPlace->setObjectName(QStringLiteral("cbKeepPlace"));
    cbCheckDup = new QCheckBox(tr("导入时检查重复"), work);
    cbCheckDup->setObjectName(QStringLiteral("cbCheckDup"));
    cbCheckDup->setChecked(true);
    cbTrashOnDelete = new QCheckBox(tr("删除时移入回收站"), work);
    cbTrashOnDelete->setObjectName(QStringLiteral("cbTrashOnDelete"));
    cbTrashOnDelete->setToolTip(tr("删除的文档在信息库保存后移入系统回收站，可以从回收站恢复"));
    cbTrashOnDelete->setChecked(true);
    cbLanguage = new QComboBox(work);
    cbLanguage->setObjectName(QStringLiteral("cbLanguage"));
    cbLanguage->setAccessibleName(tr("界面语言"));
    cbLanguage->view()->setAccessibleName(cbLanguage->accessibleName());
    // The item data, not the visible label, is what gets saved: an empty string for following the
    // system, otherwise a locale name. ShowSettingsDialog finds the starting row by this data.
    cbLanguage->addItem(tr("跟随系统"), QString());
    cbLanguage->addItem(tr("中文"), QStringLiteral("zh_CN"));
    cbLanguage->addItem(QStringLiteral("English"), QStringLiteral("en"));
    auto* language = new QHBoxLayout;
    language->addWidget(new QLabel(tr("界面语言（重新启动后生效）："), work));
    language->addWidget(cbLanguage);
    language->addStretch();
    auto* habits = new QVBoxLayout(work);
    habits->addWidget(cbKeepPlace);
    habits->addWidget(cbCheckDup);
    habits->addWidget(cbTrashOnDelete);
    habits->addLayout(language);

    // Recognition of scans and pictures for the search (IndexJob::useOcrSettings).
    auto* ocr = new QGroupBox(tr("扫描件识别"), this);
    cbOcr = new QCheckBox(tr("识别扫描件和图片中的文字，以便按内容查找"), ocr);
    cbOcr->setObjectName(QStringLiteral("cbOcr"));
    cbOcrChinese = new QComboBox(ocr);
    cbOcrChinese->setObjectName(QStringLiteral("cbOcrChinese"));
    cbOcrChinese->setAccessibleName(tr("识别的中文"));
    cbOcrChinese->view()->setAccessibleName(cbOcrChinese->accessibleName());
    // As with the language box, the data strings are what get stored in OcrChinese.
    cbOcrChinese->addItem(tr("简体中文和英文"), QStringLiteral("chi_sim"));
    cbOcrChinese->addItem(tr("繁体中文和英文"), QStringLiteral("chi_tra"));
    edtOcrPages = new QSpinBox(ocr);
    edtOcrPages->setObjectName(QStringLiteral("edtOcrPages"));
    edtOcrPages->setRange(1, 5000);
    edtOcrPages->setAccessibleName(tr("每个文档最多识别的页数"));
    auto* ocrRow = new QHBoxLayout;
    ocrRow->addWidget(cbOcrChinese);
    ocrRow->addWidget(new QLabel(tr("每个文档最多识别"), ocr));
    ocrRow->addWidget(edtOcrPages);
    ocrRow->addWidget(new QLabel(tr("页"), ocr));
    ocrRow->addStretch();
    auto* ocrLayout = new QVBoxLayout(ocr);
    ocrLayout->addWidget(cbOcr);
    ocrLayout->addLayout(ocrRow);
    // The two OCR controls follow the checkbox while the dialog is open. toggled is not emitted
    // when setChecked leaves the state unchanged, so ShowSettingsDialog sets their starting
    // enabled state itself.
    connect(cbOcr, &QCheckBox::toggled, cbOcrChinese, &QWidget::setEnabled);
    connect(cbOcr, &QCheckBox::toggled, edtOcrPages, &QWidget::setEnabled);

    bbtnOk = new QPushButton(tr("确定"), this);
    bbtnOk->setObjectName(QStringLiteral("bbtnOk"));
    bbtnOk->setDefault(true);
    bbtn_Exit = new QPushButton(tr("取消"), this);
    bbtn_Exit->setObjectName(QStringLiteral("bbtn_Exit"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bbtnOk);
    buttons->addWidget(bbtn_Exit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(work);
    layout->addWidget(ocr);
    layout->addLayout(buttons);

    // A second folder the backups cannot use is refused here, the dialog left open.
    connect(bbtnOk, &QPushButton::clicked, this, [this] {
        const QString second = edtBackupSecond->text().trimmed();
        // An empty field means no second copy, so it is not checked at all.
        const QString problem = second.isEmpty() ? QString() : backup::secondFolderProblem(second);
        if (problem.isEmpty()) {
            accept();
            return;
        }
        // The dialog stays open with focus in the folder field; only accept() closes it with the
        // Accepted result.
        showMessage(problem, windowTitle(), MsgIcon::Warning);
        edtBackupSecond->setFocus();
    });
    connect(bbtn_Exit, &QPushButton::clicked, this, &QDialog::reject);
}

bool ShowSettingsDialog(const QString& path, QWidget* parent) {
    // A path that names a folder fails too, since isFile is false for it.
    if (!QFileInfo(path).isFile())
        return false;
    const Settings before = ReadSettings(path);
    TOperateSetFrm frm(parent);
    // A value out of range is shown at the nearest end of it.
    frm.edtSaveTime->setValue(std::clamp(before.AutoSaveTime, 0, 999));
    // The spin boxes clamp whatever these helpers return into their own ranges, so a stored 0 kept
    // generations shows as 1.
    frm.edtBackupKeep->setValue(before.keptBackups());
    frm.edtBackupSecond->setText(before.BackupSecond);
    frm.edtVerifyDays->setValue(before.verifyDays());
    frm.cbKeepPlace->setChecked(before.KeepPlace);
    frm.cbCheckDup->setChecked(before.CheckDuplicates);
    // findData returns -1 for a stored value the box does not list, for example "fr"; std::max
    // turns that into row 0, which is following the system.
    frm.cbLanguage->setCurrentIndex(std::max(0, frm.cbLanguage->findData(before.Language)));
    frm.cbTrashOnDelete->setChecked(before.TrashOnDelete);
    frm.cbOcr->setChecked(before.Ocr);
    frm.cbOcrChinese->setCurrentIndex(std::max(0, frm.cbOcrChinese->findData(before.OcrChinese)));
    frm.edtOcrPages->setValue(before.ocrPageLimit());
    // Set explicitly because the toggled connections do not fire when the checkbox state does not
    // change.
    frm.cbOcrChinese->setEnabled(before.Ocr);
    frm.edtOcrPages->setEnabled(before.Ocr);
    if (prompter().execDialog(frm) != QDialog::Accepted)
        return false;
    // interpretText commits text still being edited in each spin box, so a number typed and then
    // confirmed with OK is the value read below.
    frm.edtSaveTime->interpretText();
    frm.edtBackupKeep->interpretText();
    frm.edtVerifyDays->interpretText();
    frm.edtOcrPages->interpretText();
    // Starting from a copy of before keeps every setting that the dialog does not show.
    Settings after = before;
    after.AutoSaveTime = frm.edtSaveTime->value();
    after.BackupKeep = frm.edtBackupKeep->value();
    after.BackupSecond = frm.edtBackupSecond->text().trimmed();
    after.BackupVerifyDays = frm.edtVerifyDays->value();
    after.KeepPlace = frm.cbKeepPlace->isChecked();
    after.CheckDuplicates = frm.cbCheckDup->isChecked();
    after.Language = frm.cbLanguage->currentData().toString();
    after.TrashOnDelete = frm.cbTrashOnDelete->isChecked();
    after.Ocr = frm.cbOcr->isChecked();
    after.OcrChinese = frm.cbOcrChinese->currentData().toString();
    // A page count out of range that was shown at its end and left so stays as written.
    if (frm.edtOcrPages->value() != before.ocrPageLimit())
        after.OcrPages = frm.edtOcrPages->value();
    // The interval is always written; the others only when changed (a kept generation count
    // out of range included), so that a file that never named them keeps to the program's
    // defaults. The rest of the file stays byte for byte.
    QList<SettingKey> keys = ChangedSettings(before, after);
    // The contains check keeps AutoSaveTime from being listed twice when it did change.
    if (!keys.contains(SettingKey::AutoSaveTime))
        keys.prepend(SettingKey::AutoSaveTime);
    // A dialog that was accepted still yields false when the write fails.
    return WriteSettings(path, after, keys);
}
