#pragma once
// The folder chooser of the bulk dialogs: the machine's mounted volumes in a combo (dcb) above
// the folders of the chosen volume as a tree (dlb) that opens down to the current folder.
// Only folders show; the current folder is the one selected in the tree.
#include <QPoint>
#include <QString>
#include <QWidget>

#include <memory>

#include <QAbstractFileIconProvider>

class QComboBox;
class QFileSystemModel;
class QModelIndex;
class QTreeView;

class TFolderChooser : public QWidget {
    Q_OBJECT
public:
    explicit TFolderChooser(QWidget* parent = nullptr);

    QString Directory() const { return directory_; }
    // Shows path's volume in the combo and path selected in the tree.
    void SetDirectory(const QString& path);
    // Whether the tree follows folders made and removed meanwhile (on from the start). A run
    // that writes many files turns it off before it lets the windows take events: every file
    // written would have the folder read again while the run goes on. Turning it off gives
    // the system's watch back, which waits for the system (often some 20 ms).
    void WatchChanges(bool on);
    bool WatchesChanges() const;

    QComboBox* dcb = nullptr;
    QTreeView* dlb = nullptr;

signals:
    void DirectoryChanged(const QString& path);

protected:
    // The tree is scrolled to the current folder only once it has a size.
    void showEvent(QShowEvent* event) override;
    // The user's first press, turn of the wheel or key in the tree ends the following.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillVolumes();
    int volumeIndex(const QString& root);
    void showVolume(const QString& root);
    void revealCurrent();
    void dcbChange(int index);
    void dlbChange(const QModelIndex& current);

    std::unique_ptr<QAbstractFileIconProvider> icons_; // outlives the model, made before it
    QFileSystemModel* model_ = nullptr;
    QString directory_;
    // Whether folder is the current folder or one on its way down from the volume's root.
    bool onTheWay(const QString& folder) const;
    QPoint scrollPosition() const;
    void setScrollPosition(QPoint position);

    int modelMoving_ = 0; // inside the model's taking rows away, or revealCurrent()
    // The tree follows the current folder as folders are read, until the user's first press,
    // turn of the wheel or key in it (on the scroll bars too); from then on nothing but the
    // user moves the current folder or the scroll position.
    bool following_ = false;
    QPoint keptScroll_; // where the user has scrolled to, kept while the model moves rows
    bool shownOnce_ = false;
};
