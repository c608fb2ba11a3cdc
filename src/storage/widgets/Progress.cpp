#include "Progress.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace {
// How often a cancelable run lets the window take input: often enough that Cancel answers
// at once, seldom enough that the run does not pay for it.
constexpr int kInputIntervalMs = 40;
constexpr int kCancelRowHeight = 34;
} // namespace

TFrmProgress::TFrmProgress(QWidget* parent)
    : QDialog(parent,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("FrmProgress"));
    setWindowTitle(QCoreApplication::translate("TFrmProgress", "进度条"));
    setFixedSize(304, 67);
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(12);
    setFont(f);
    Label1 = new QLabel(QCoreApplication::translate("TFrmProgress", "正在存盘"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(13, 16);
    Label1->resize(280, 16);
    Gauge1 = new QProgressBar(this);
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    Gauge1->setGeometry(14, 39, 278, 17);
    Gauge1->setRange(0, 100);
    Gauge1->setValue(0);
    bbtnCancel = new QPushButton(QCoreApplication::translate("TFrmProgress", "取消"), this);
    bbtnCancel->setObjectName(QStringLiteral("bbtnCancel"));
    bbtnCancel->setGeometry(212, 67, 79, 25);
    bbtnCancel->hide();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

WidgetProgress::WidgetProgress() : frm_(new TFrmProgress) {}

WidgetProgress::~WidgetProgress() {
    delete frm_;
}

void WidgetProgress::setLabel(const QString& text) {
    // A run the user may cancel paints only now and then (canceled()), and its label may
    // change with every file.
    if (cancelable_)
        label_ = text;
    else
        frm_->Label1->setText(text);
}

void WidgetProgress::setMaximum(int maximum) {
    maximum_ = std::max(1, maximum);
    frm_->Gauge1->setRange(0, maximum_);
}

void WidgetProgress::step() {
    if (value_ >= maximum_)
        return;
    ++value_;
    // A run the user may cancel paints when it lets the window take input (canceled()).
    if (cancelable_)
        return;
    const int permille = int(qint64(value_) * 1000 / maximum_);
    if (permille != shownPermille_ && frm_->isVisible()) {
        shownPermille_ = permille;
        frm_->Gauge1->setValue(value_);
        frm_->Gauge1->repaint();
    }
}

void WidgetProgress::setCancelable(bool cancelable) {
    cancelable_ = cancelable;
    frm_->bbtnCancel->setVisible(cancelable);
    frm_->setFixedSize(304, 67 + (cancelable ? kCancelRowHeight : 0));
    // While the run lets the window take input, no other window may take any; and a question
    // the run asks must show above it.
    Qt::WindowFlags flags = frm_->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, !cancelable);
    frm_->setParent(cancelable ? QApplication::activeWindow() : nullptr, flags);
    frm_->setWindowModality(cancelable ? Qt::ApplicationModal : Qt::NonModal);
    if (cancelable) {
        QObject::connect(frm_->bbtnCancel, &QPushButton::clicked, frm_,
                         [this] { canceled_ = true; });
        QObject::connect(frm_, &QDialog::rejected, frm_, [this] { canceled_ = true; }); // Esc
    }
}

bool WidgetProgress::canceled() {
    if (!cancelable_)
        return false;
    if (showPending_) {
        if (sinceShow_.elapsed() < showDelayMs_)
            return false;
        showWhenDue();
        sinceInput_.invalidate();
    }
    if (!sinceInput_.isValid() || sinceInput_.elapsed() >= kInputIntervalMs) {
        frm_->Gauge1->setValue(value_);
        frm_->Label1->setText(label_);
        QApplication::processEvents();
        sinceInput_.start();
    }
    return canceled_;
}

void WidgetProgress::setShowDelay(int ms) {
    showDelayMs_ = ms;
}

void WidgetProgress::show() {
    if (!keys_)
        keys_ = std::make_unique<FocusReturn>();
    if (cancelable_ && showDelayMs_ > 0) {
        showPending_ = true;
        sinceShow_.start();
        modalAtShow_ = QApplication::activeModalWidget();
        // Also when the run waits for one long piece of work with the windows painting.
        QTimer::singleShot(showDelayMs_, frm_, [this] { showWhenDue(); });
        return;
    }
    frm_->show();
}

void WidgetProgress::showWhenDue() {
    if (!showPending_)
        return;
    // A question the run asks meanwhile stays on top: the window waits until it is answered.
    const QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != modalAtShow_ && modal != frm_) {
        QTimer::singleShot(kInputIntervalMs, frm_, [this] { showWhenDue(); });
        return;
    }
    showPending_ = false;
    frm_->Gauge1->setValue(value_);
    frm_->Label1->setText(label_);
    frm_->show();
}

void WidgetProgress::repaint() {
    if (showPending_)
        return;
    frm_->Gauge1->setValue(value_);
    if (cancelable_)
        frm_->Label1->setText(label_);
    if (frm_->isVisible())
        frm_->repaint();
}
