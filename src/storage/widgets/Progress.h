#pragma once
// The small window that shows how far a save or load has come.
#include "FocusReturn.h"
#include "Prompter.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>

#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

class TFrmProgress : public QDialog {
    Q_OBJECT
public:
    explicit TFrmProgress(QWidget* parent = nullptr);
    QLabel* Label1;
    QProgressBar* Gauge1;
    QPushButton* bbtnCancel; // shown only for a run the user may stop
};

// The progress seam's widget side: repaints only when the bar would visibly move.
class WidgetProgress final : public ProgressWindow {
public:
    WidgetProgress();
    ~WidgetProgress() override;
    void setLabel(const QString& text) override;
    void setMaximum(int maximum) override;
    void step() override;
    void show() override;
    void repaint() override;
    void setCancelable(bool cancelable) override;
    bool canceled() override;
    void setShowDelay(int ms) override;
    TFrmProgress& window() { return *frm_; }

private:
    void showWhenDue(); // shows the window that waited for its delay, with what it shows now
    QPointer<TFrmProgress> frm_;    // a cancelable window belongs to the window it reports to
    QElapsedTimer sinceInput_;      // since pending input was last taken
    QElapsedTimer sinceShow_;       // since show() was asked, while the window waits to show
    QPointer<QWidget> modalAtShow_; // the modal window up when show() was asked
    int showDelayMs_ = 0;
    bool showPending_ = false;
    QString label_; // a cancelable run's label, put in the window when it paints
    bool cancelable_ = false;
    bool canceled_ = false;
    int value_ = 0;
    int maximum_ = 100;
    int shownPermille_ = -1;
    std::unique_ptr<FocusReturn> keys_; // from the window's showing to its end
};
