// Where the library window's panes stand and how much room each takes. The library tree
// keeps the width the user gave it; the contents results stand beside it or below the trees
// across the window, as the user chose; the attached library's pane takes no room until a
// library is attached. The sizes the user set by dragging a splitter are kept per pane in the
// settings file (section [Layout]) when the window goes, and the next window starts with them.
#include "TxtTreeU.h"

#include "AppState.h"
#include "Settings.h"

#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

namespace {

// Gives the panes their sizes again when one of them shows or hides, and when a splitter
// is resized (the window maximised, say): the panes the user sized keep their size, and the
// room left goes to the widest pane there is.
class PaneWatcher : public QObject {
public:
    PaneWatcher(QObject* parent, std::function<void()> apply)
        : QObject(parent), apply_(std::move(apply)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
            // Once the splitter has taken the change in, and once for several changes.
            if (!pending_) {
                pending_ = true;
                QTimer::singleShot(0, this, [this] {
                    pending_ = false;
                    apply_();
                });
            }
            break;
        case QEvent::Resize:
            // The splitter itself, not a pane it sized.
            if (qobject_cast<QSplitter*>(watched))
                apply_();
            break;
        default:
            break;
        }
        return false;
    }

private:
    std::function<void()> apply_;
    bool pending_ = false;
};

} // namespace

void TTxtFrm::createLayout() {
    const QString ini = settingsFile();
    auto read = [&ini](const char* key, int fallback) {
        const int value = ReadLayoutNumber(ini, QLatin1String(key), fallback);
        return value >= 40 && value <= 20000 ? value : fallback;
    };
    paneSizes_.tree = read("TreeWidth", paneSizes_.tree);
    paneSizes_.found = read("FoundWidth", paneSizes_.found);
    paneSizes_.foundHeight = read("FoundHeight", paneSizes_.foundHeight);
    paneSizes_.preview = read("PreviewWidth", paneSizes_.preview);
    paneSizes_.attached = read("AttachedWidth", paneSizes_.attached);
    foundBelow_ = ReadLayoutNumber(ini, QStringLiteral("FoundBelow"), 0) == 1;

    Panel4->hide();
    for (QWidget* fixed : {Panel3, Panel4}) {
        QSizePolicy policy = fixed->sizePolicy();
        policy.setHorizontalStretch(0);
        fixed->setSizePolicy(policy);
    }
    QSizePolicy wide = PanelFound->sizePolicy();
    wide.setHorizontalStretch(1);
    wide.setVerticalStretch(0);
    PanelFound->setSizePolicy(wide);
    QSizePolicy tall = Splitter->sizePolicy();
    tall.setVerticalStretch(1);
    Splitter->setSizePolicy(tall);

    placeFound();
    auto* watcher = new PaneWatcher(this, [this] { applyPaneSizes(); });
    for (QWidget* pane : {static_cast<QWidget*>(Preview), Panel4, PanelFound,
                          static_cast<QWidget*>(Splitter), static_cast<QWidget*>(SplitterV)})
        pane->installEventFilter(watcher);
    connect(SplitterV, &QSplitter::splitterMoved, this, &TTxtFrm::rememberPaneSizes);
    connect(tbFoundPlace, &QToolButton::clicked, this, [this] { SetFoundBelow(!foundBelow_); });
}

bool TTxtFrm::FoundBelow() const {
    return foundBelow_;
}

void TTxtFrm::SetFoundBelow(bool below) {
    if (below == foundBelow_)
        return;
    foundBelow_ = below;
    WriteLayoutValues(settingsFile(),
                      {{QStringLiteral("FoundBelow"), QString::number(below ? 1 : 0)}});
    placeFound();
}

void TTxtFrm::placeFound() {
    const bool shown = !PanelFound->isHidden();
    if (foundBelow_)
        SplitterV->addWidget(PanelFound);
    else
        Splitter->insertWidget(1, PanelFound); // right of the library tree
    PanelFound->setVisible(shown);
    tbFoundPlace->setText(foundBelow_ ? tr("移到右侧") : tr("移到下方"));
    tbFoundPlace->setToolTip(foundBelow_ ? tr("把查找结果放到信息库树的右侧")
                                         : tr("把查找结果放到窗口下方，横跨整个窗口"));
    applyPaneSizes();
}

void TTxtFrm::ShowResults(bool shown) {
    PanelFound->setVisible(shown);
    lstFound->setVisible(shown);
    if (!shown) {
        DropPreviewMarks();
        lblIndexState->hide();
        lblCutShort->hide();
        lblNoFound->hide();
    }
}

// The room of a pane of Splitter as the user left it.
void TTxtFrm::applyPaneSizes() {
    if (!Splitter || !SplitterV)
        return;
    // Across: every shown pane its size, the first shown of the results, the preview and the
    // attached library (in that order) what is left.
    const int count = Splitter->count();
    QList<int> sizes(count, 0);
    int fixed = 0;
    int rest = -1;
    for (int i = 0; i < count; ++i) {
        QWidget* pane = Splitter->widget(i);
        if (pane->isHidden())
            continue;
        if (pane == Panel3)
            sizes[i] = paneSizes_.tree;
        else if (pane == PanelFound)
            sizes[i] = paneSizes_.found;
        else if (pane == Preview)
            sizes[i] = paneSizes_.preview;
        else
            sizes[i] = paneSizes_.attached;
        if (rest < 0 && pane != Panel3)
            rest = i;
        else
            fixed += sizes[i];
    }
    if (rest >= 0) {
        const auto shown = std::count_if(sizes.begin(), sizes.end(), [](int s) { return s > 0; });
        const int room = Splitter->width() - Splitter->handleWidth() * int(shown - 1);
        sizes[rest] = std::max(120, room - fixed);
    }
    Splitter->setSizes(sizes);

    if (SplitterV->count() > 1 && !PanelFound->isHidden()) {
        const int room = SplitterV->height() - SplitterV->handleWidth();
        const int below = std::min(paneSizes_.foundHeight, std::max(80, room - 120));
        SplitterV->setSizes({std::max(120, room - below), below});
    }
}

void TTxtFrm::rememberPaneSizes() {
    const QList<int> sizes = Splitter->sizes();
    for (int i = 0; i < Splitter->count() && i < sizes.size(); ++i) {
        QWidget* pane = Splitter->widget(i);
        if (pane->isHidden() || sizes[i] <= 0)
            continue;
        if (pane == Panel3)
            paneSizes_.tree = sizes[i];
        else if (pane == PanelFound)
            paneSizes_.found = sizes[i];
        else if (pane == Preview)
            paneSizes_.preview = sizes[i];
        else if (pane == Panel4)
            paneSizes_.attached = sizes[i];
    }
    if (SplitterV->count() > 1 && !PanelFound->isHidden() && SplitterV->sizes().value(1) > 0)
        paneSizes_.foundHeight = SplitterV->sizes().value(1);
    layoutChanged_ = true;
}

void TTxtFrm::saveLayout() {
    if (!layoutChanged_ || app().AppPath.isEmpty())
        return;
    layoutChanged_ = false;
    WriteLayoutValues(settingsFile(),
                      {{QStringLiteral("TreeWidth"), QString::number(paneSizes_.tree)},
                       {QStringLiteral("FoundWidth"), QString::number(paneSizes_.found)},
                       {QStringLiteral("FoundHeight"), QString::number(paneSizes_.foundHeight)},
                       {QStringLiteral("PreviewWidth"), QString::number(paneSizes_.preview)},
                       {QStringLiteral("AttachedWidth"), QString::number(paneSizes_.attached)}});
}
