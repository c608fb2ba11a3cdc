#include "OperateSetU.h"

#include "ConfigFile.h"
#include "Prompter.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

TOperateSetFrm::TOperateSetFrm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("OperateSetFrm"));
    setWindowTitle(QStringLiteral("信息库设置"));
    auto* group = new QGroupBox(QStringLiteral("信息库自动备份设置"), this);
    edtSaveTime = new QSpinBox(group);
    edtSaveTime->setObjectName(QStringLiteral("edtSaveTime"));
    edtSaveTime->setRange(0, 999);
    edtSaveTime->setValue(0);
    auto* note = new QLabel(QStringLiteral("注：设定为 0 分钟时，关闭自动保存功能！"), group);
    QPalette red = note->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    note->setPalette(red);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("自动备份时间间隔："), group));
    row->addWidget(edtSaveTime);
    row->addWidget(new QLabel(QStringLiteral("分钟"), group));
    row->addStretch();
    auto* inner = new QVBoxLayout(group);
    inner->addLayout(row);
    inner->addWidget(note);

    cbTrashOnDelete = new QCheckBox(QStringLiteral("删除时移入回收站"), this);
    cbTrashOnDelete->setObjectName(QStringLiteral("cbTrashOnDelete"));
    cbTrashOnDelete->setToolTip(
        QStringLiteral("删除的文档在信息库保存后移入系统回收站，可以从回收站恢复"));
    cbTrashOnDelete->setChecked(true);

    bbtnOk = new QPushButton(QStringLiteral("确定"), this);
    bbtnOk->setObjectName(QStringLiteral("bbtnOk"));
    bbtnOk->setDefault(true);
    bbtn_Exit = new QPushButton(QStringLiteral("取消"), this);
    bbtn_Exit->setObjectName(QStringLiteral("bbtn_Exit"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bbtnOk);
    buttons->addWidget(bbtn_Exit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(cbTrashOnDelete);
    layout->addLayout(buttons);

    connect(bbtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(bbtn_Exit, &QPushButton::clicked, this, &QDialog::reject);
}

bool ShowSettingsDialog(const QString& path, const QString& section, QWidget* parent) {
    if (!QFileInfo(path).isFile())
        return false;
    const QString key = section + QStringLiteral("/AutoSaveTime");
    QSettings settings(path, QSettings::IniFormat);
    TOperateSetFrm frm(parent);
    // A value out of range is shown at the nearest end of it; a value that is no number as 0.
    const qlonglong stored = settings.value(key, 0).toLongLong();
    frm.edtSaveTime->setValue(int(std::clamp<qlonglong>(stored, 0, 999)));
    const bool trash = ReadConfig(path).TrashOnDelete;
    frm.cbTrashOnDelete->setChecked(trash);
    if (prompter().execDialog(frm) != QDialog::Accepted)
        return false;
    frm.edtSaveTime->interpretText();
    settings.setValue(key, frm.edtSaveTime->value());
    const QString trashKey = section + QStringLiteral("/TrashOnDelete");
    if (frm.cbTrashOnDelete->isChecked() != trash || settings.contains(trashKey))
        settings.setValue(trashKey, frm.cbTrashOnDelete->isChecked() ? 1 : 0);
    settings.sync();
    return settings.status() == QSettings::NoError;
}
