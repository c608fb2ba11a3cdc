#include "FolderChooser.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStorageInfo>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <QFileIconProvider>

#include <algorithm>

namespace {

// Icons and type names that need no look into the files: the model reads every entry of a
// folder it shows, files too, and the desktop's file types would be looked up for each of
// them (a folder of a thousand documents took longer to show than to copy).
class FolderIconProvider final : public QAbstractFileIconProvider {
public:
    FolderIconProvider() {
        const QFileIconProvider style;
        folder_ = style.icon(QAbstractFileIconProvider::Folder);
        drive_ = style.icon(QAbstractFileIconProvider::Drive);
        file_ = style.icon(QAbstractFileIconProvider::File);
    }
    QIcon icon(IconType type) const override {
        return type == Folder ? folder_ : type == Drive ? drive_ : file_;
    }
    QIcon icon(const QFileInfo& info) const override {
        return info.isRoot() ? drive_ : info.isDir() ? folder_ : file_;
    }
    QString type(const QFileInfo& info) const override {
        return info.isDir() ? QStringLiteral("Folder") : QStringLiteral("File");
    }

private:
    QIcon folder_;
    QIcon drive_;
    QIcon file_;
};

} // namespace

TFolderChooser::TFolderChooser(QWidget* parent) : QWidget(parent) {
    dcb = new QComboBox(this);
    dcb->setObjectName(QStringLiteral("dcb"));
    dlb = new QTreeView(this);
    dlb->setObjectName(QStringLiteral("dlb"));
    dcb->setAccessibleName(tr("驱动器"));
    dcb->view()->setAccessibleName(dcb->accessibleName());
    dlb->setAccessibleName(tr("文件夹"));
    model_ = new QFileSystemModel(this);
    icons_ = std::make_unique<FolderIconProvider>();
    model_->setIconProvider(icons_.get());
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    model_->setReadOnly(true);
    // While the model takes rows away (a folder read anew, or read as it was a moment ago)
    // the view moves its current row to a neighbour; that is no folder the user chose, and
    // the chosen one is shown again once the model has it. Connected before the view's
    // selection model connects, so that these run first.
    // Once the user has taken the tree in hand, the view does not scroll to the neighbour
    // either: where the user looks stays.
    connect(model_, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { ++modelMoving_; });
    connect(model_, &QAbstractItemModel::rowsRemoved, this, [this] {
        --modelMoving_;
        revealCurrent();
    });
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, [this] { ++modelMoving_; });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        --modelMoving_;
        revealCurrent();
    });
    dlb->setModel(model_);
    for (int column = 1; column < model_->columnCount(); ++column)
        dlb->hideColumn(column);
    dlb->header()->hide();
    dlb->setSelectionMode(QAbstractItemView::SingleSelection);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(dcb);
    layout->addWidget(dlb, 1);

    fillVolumes();
    connect(dcb, &QComboBox::activated, this, &TFolderChooser::dcbChange);
    connect(dlb->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { dlbChange(current); });
    // The rows of a folder read arrive after the model says it is read, a batch at a time,
    // and are sorted later still: until the user takes the tree in hand, it keeps following
    // the current folder.
    connect(model_, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& folder) {
        if (following_ && onTheWay(model_->filePath(folder)))
            revealCurrent();
    });
    connect(model_, &QAbstractItemModel::layoutChanged, this, [this] {
        if (following_)
            QTimer::singleShot(0, this, [this] { revealCurrent(); });
    });
    // Where the user has scrolled to: not where the view goes while the model moves rows.
    for (QScrollBar* bar : {dlb->horizontalScrollBar(), dlb->verticalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, this, [this] {
            if (!following_ && modelMoving_ == 0)
                keptScroll_ = scrollPosition();
        });
    for (QWidget* part : {static_cast<QWidget*>(dlb), dlb->viewport(),
                          static_cast<QWidget*>(dlb->verticalScrollBar()),
                          static_cast<QWidget*>(dlb->horizontalScrollBar())})
        part->installEventFilter(this);
    connect(model_, &QFileSystemModel::directoryLoaded, this, [this](const QString& loaded) {
        if (following_ && onTheWay(loaded))
            revealCurrent();
    });
}

void TFolderChooser::fillVolumes() {
    QStringList roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        // Bind-mounted single files are volumes too; only folders can be chosen.
        if (volume.isValid() && volume.isReady() && QFileInfo(volume.rootPath()).isDir())
            roots << volume.rootPath();
    roots.sort();
    roots.removeDuplicates();
    for (const QString& root : roots)
        dcb->addItem(QDir::toNativeSeparators(root), root);
}

int TFolderChooser::volumeIndex(const QString& root) {
    int index = dcb->findData(root);
    if (index < 0) {
        dcb->addItem(QDir::toNativeSeparators(root), root);
        index = dcb->count() - 1;
    }
    return index;
}

void TFolderChooser::showVolume(const QString& root) {
    dcb->setCurrentIndex(volumeIndex(root));
    model_->setRootPath(root);
    dlb->setRootIndex(model_->index(root));
}

void TFolderChooser::SetDirectory(const QString& path) {
    const QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QStorageInfo volume(folder);
    const QString root = volume.isValid() ? volume.rootPath() : QDir::rootPath();
    showVolume(root);
    const bool changed = folder != directory_;
    directory_ = folder;
    following_ = true;
    revealCurrent();
    if (changed)
        emit DirectoryChanged(directory_);
}

void TFolderChooser::WatchChanges(bool on) {
    model_->setOption(QFileSystemModel::DontWatchForChanges, !on);
}

bool TFolderChooser::WatchesChanges() const {
    return !model_->testOption(QFileSystemModel::DontWatchForChanges);
}

bool TFolderChooser::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
        if (following_)
            keptScroll_ = scrollPosition();
        following_ = false;
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void TFolderChooser::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A dialog starts in the folder list: an arrow key in the volume list would silently
    // switch to another volume.
    if (!shownOnce_) {
        shownOnce_ = true;
        const QWidget* focus = window()->focusWidget();
        if (!focus || focus == dcb)
            dlb->setFocus(Qt::OtherFocusReason);
    }
    // After the layout has given the tree its size; never once the user has moved it.
    QTimer::singleShot(0, this, [this] {
        if (following_)
            revealCurrent();
    });
}

bool TFolderChooser::onTheWay(const QString& folder) const {
    const QString path = QDir::cleanPath(folder);
    return directory_ == path ||
           directory_.startsWith(path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/'));
}

QPoint TFolderChooser::scrollPosition() const {
    return {dlb->horizontalScrollBar()->value(), dlb->verticalScrollBar()->value()};
}

void TFolderChooser::setScrollPosition(QPoint position) {
    dlb->horizontalScrollBar()->setValue(position.x());
    dlb->verticalScrollBar()->setValue(position.y());
}

void TFolderChooser::revealCurrent() {
    // The model reads folders in the background: this runs again as each one arrives, so the
    // tree opens down to the current folder once its way is known.
    // The view is told, so that it paints the new current row; this class is not.
    const QScopedValueRollback revealing(modelMoving_, modelMoving_ + 1);
    const QModelIndex index = model_->index(directory_);
    if (!following_) {
        // The user's folder stays the current row where the model took it away a moment,
        // and the tree stays where the user left it.
        const QPoint kept = keptScroll_;
        if (index.isValid() && dlb->currentIndex() != index)
            dlb->setCurrentIndex(index);
        setScrollPosition(kept);
        return;
    }
    if (!index.isValid() || index == dlb->rootIndex())
        return;
    for (QModelIndex up = index.parent(); up.isValid() && up != dlb->rootIndex(); up = up.parent())
        dlb->expand(up);
    if (dlb->currentIndex() != index)
        dlb->setCurrentIndex(index);
    dlb->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void TFolderChooser::dcbChange(int index) {
    SetDirectory(dcb->itemData(index).toString());
}

void TFolderChooser::dlbChange(const QModelIndex& current) {
    if (!current.isValid() || modelMoving_ > 0)
        return;
    const QString folder = model_->filePath(current);
    if (folder != directory_) {
        directory_ = folder;
        emit DirectoryChanged(directory_);
    }
}
