// The preview pane beside the library tree: the selected document's text as the index holds
// it, with the words of the search that led there marked. 查看 > 预览窗格 shows and hides it,
// and the choice is kept in the settings file.
//
// Reached from a search, the pane opens at the first place the words are found and counts
// them ("3/17"); F3 and Shift+F3 (or the two buttons above the text) go to the next and the
// previous place. The pane takes the keyboard focus in the window's Tab cycle; its caret
// moves and selects as in a read-only editor.
//
// A long text is not put in the pane whole: the pane holds a part of it around where the
// reader is. Scrolling to the part's end or start brings in the next or the previous piece;
// a jump (to a found place, Ctrl+End, Ctrl+Home) puts in the part around where it lands.
//
// Recognised text (of a picture, of a scan) is marked as such above it, a scan's pages under
// their numbers; a picture shows above its text, scaled to the pane.
#include "TxtTreeU.h"

#include "AppState.h"
#include "LibrarySearch.h"
#include "MenuLetters.h"
#include "SearchTerms.h"
#include "Settings.h"
#include "TxtTreeOps.h"

#include <QAction>
#include <QDir>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QTextBlock>
#include <QToolButton>
#include <algorithm>
#include <utility>

namespace {

constexpr qsizetype kPiece = 64 * 1024; // characters brought into the pane at once
constexpr qsizetype kMaxHits = 10000;   // places counted in one text
constexpr int kMaxMarks = 2000;         // places marked in the part shown
// A picture larger than this is not shown: its pixels would take too long to decode.
constexpr qint64 kMaxShownPixels = 60LL * 1000 * 1000;

class TPreviewPane final : public QPlainTextEdit {
public:
    explicit TPreviewPane(QWidget* parent) : QPlainTextEdit(parent) {
        setReadOnly(true);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(TTxtFrm::tr("预览窗格"));
        setAccessibleDescription(TTxtFrm::tr("所选文档的文字；F3 下一处，Shift+F3 上一处"));

        bar_ = new QWidget(this);
        bar_->setObjectName(QStringLiteral("PreviewHits"));
        auto* row = new QHBoxLayout(bar_);
        row->setContentsMargins(4, 1, 4, 1);
        row->setSpacing(2);
        row->addStretch(1);
        count_ = new QLabel(bar_);
        count_->setObjectName(QStringLiteral("lblHits"));
        row->addWidget(count_);
        previous_ = hitButton(Qt::UpArrow, QStringLiteral("btnPreviousHit"), TTxtFrm::tr("上一处"),
                              u"Shift+F3"_qs);
        next_ =
            hitButton(Qt::DownArrow, QStringLiteral("btnNextHit"), TTxtFrm::tr("下一处"), u"F3"_qs);
        row->addWidget(previous_);
        row->addWidget(next_);
        connect(previous_, &QToolButton::clicked, this, [this] { NextHit(-1); });
        connect(next_, &QToolButton::clicked, this, [this] { NextHit(1); });
        bar_->hide();
        picture_ = new QLabel(this);
        picture_->setObjectName(QStringLiteral("PreviewPicture"));
        picture_->setAlignment(Qt::AlignCenter);
        picture_->hide();
        connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
            if (adjusting_)
                return;
            if (value >= verticalScrollBar()->maximum() && to_ < text_.size())
                extendDown();
            else if (value <= verticalScrollBar()->minimum() && from_ > 0)
                extendUp();
        });
    }

    // Puts text in the pane; when a query's hits (SearchTerms::Query::hits) are given, marks
    // where they are found and goes to the first place. A phrase is one place wherever it
    // stands whole, as the search found it; a word or a run counts wherever it stands.
    void ShowText(const QString& text, const QStringList& hits) {
        text_ = text;
        from_ = to_ = 0; // nothing of the new text is in the pane yet
        hits_.clear();
        current_ = -1;
        for (const QString& word : hits) {
            if (SearchTerms::IsPhrase(word)) {
                for (const auto& [at, size] :
                     SearchTerms::PhrasePlaces(text_, word, size_t(kMaxHits - hits_.size())))
                    hits_.append({at, size});
                continue;
            }
            for (qsizetype at = 0; hits_.size() < kMaxHits;) {
                at = text_.indexOf(word, at, Qt::CaseInsensitive);
                if (at < 0)
                    break;
                hits_.append({at, word.size()});
                at += word.size();
            }
        }
        std::sort(hits_.begin(), hits_.end(), [](const Hit& a, const Hit& b) {
            return a.at != b.at ? a.at < b.at : a.length > b.length;
        });
        // Places that overlap (a word of the query inside a phrase of it): the first and
        // longest stays.
        QList<Hit> apart;
        for (const Hit& hit : std::as_const(hits_))
            if (apart.isEmpty() || hit.at >= apart.back().at + apart.back().length)
                apart.append(hit);
        hits_.swap(apart);
        bar_->setVisible(!hits_.isEmpty());
        placeBar();
        if (hits_.isEmpty()) {
            load(0);
            moveCursor(QTextCursor::Start);
        } else {
            NextHit(1);
        }
    }

    // Goes step places on (1: the next, -1: the previous), round from the last to the first.
    void NextHit(int step) {
        if (hits_.isEmpty())
            return;
        const qsizetype n = hits_.size();
        current_ = current_ < 0 ? 0 : int(((current_ + step) % n + n) % n);
        const Hit& hit = hits_[current_];
        if (hit.at < from_ || hit.at + hit.length > to_)
            load(hit.at);
        QTextCursor at(document());
        at.setPosition(int(hit.at - from_));
        at.setPosition(int(hit.at + hit.length - from_), QTextCursor::KeepAnchor);
        setTextCursor(at);
        centerCursor();
        count_->setText(
            u"%1/%2%3"_qs.arg(current_ + 1).arg(n).arg(n >= kMaxHits ? u"+"_qs : QString()));
        count_->setAccessibleName(TTxtFrm::tr("第 %1 处，共 %2 处").arg(current_ + 1).arg(n));
    }

    // Takes the marks and the count away, keeping the text and the place in it.
    void DropHits() {
        if (hits_.isEmpty())
            return;
        hits_.clear();
        current_ = -1;
        bar_->hide();
        setViewportMargins(0, 0, 0, 0);
        setExtraSelections({});
        QTextCursor caret = textCursor();
        caret.clearSelection();
        setTextCursor(caret);
    }

    // The picture shown above the text (none: a null image), scaled to the pane's width and
    // at most half its height.
    void ShowPicture(const QImage& image) {
        picture_->setPixmap(QPixmap());
        picture_->setVisible(!image.isNull());
        image_ = image;
        placeBar();
    }
    // The part of the text in the pane, as offsets into the whole text.
    qsizetype shownFrom() const { return from_; }
    qsizetype shownTo() const { return to_; }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        const bool ctrl = event->modifiers() & Qt::ControlModifier;
        const bool shift = event->modifiers() & Qt::ShiftModifier;
        const int key = event->key();
        if (ctrl && (key == Qt::Key_End || key == Qt::Key_Home)) {
            const bool end = key == Qt::Key_End;
            if (end ? to_ < text_.size() : from_ > 0)
                load(end ? text_.size() : 0);
            QTextCursor cursor = textCursor();
            cursor.movePosition(end ? QTextCursor::End : QTextCursor::Start,
                                shift ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
            setTextCursor(cursor);
            QScrollBar* bar = verticalScrollBar();
            bar->setValue(end ? bar->maximum() : bar->minimum());
            event->accept();
            return;
        }
        // The caret at the part's first or last line brings in the piece beyond it.
        const QTextCursor cursor = textCursor();
        if ((key == Qt::Key_Up || key == Qt::Key_PageUp) && from_ > 0 && cursor.blockNumber() == 0)
            extendUp();
        else if ((key == Qt::Key_Down || key == Qt::Key_PageDown) && to_ < text_.size() &&
                 cursor.blockNumber() == document()->blockCount() - 1)
            extendDown();
        QPlainTextEdit::keyPressEvent(event);
    }

    void resizeEvent(QResizeEvent* event) override {
        QPlainTextEdit::resizeEvent(event);
        placeBar();
    }

private:
    struct Hit {
        qsizetype at;
        qsizetype length;
    };

    QToolButton* hitButton(Qt::ArrowType arrow, const QString& name, const QString& caption,
                           const QString& key) {
        auto* button = new QToolButton(bar_);
        button->setObjectName(name);
        button->setArrowType(arrow);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus); // F3 and Shift+F3 reach them from the keyboard
        button->setToolTip(u"%1 (%2)"_qs.arg(caption, key));
        button->setAccessibleName(caption);
        return button;
    }

    void placeBar() {
        // The picture at the top, the bar of found places below it, above the text only,
        // beside the scroll bar.
        const QRect inner = contentsRect();
        int top = 0;
        if (!image_.isNull()) {
            const QSize room(inner.width(), std::max(32, inner.height() / 2));
            const QPixmap scaled = QPixmap::fromImage(
                image_.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation));
            picture_->setPixmap(scaled);
            top = scaled.height() + 4;
            picture_->setGeometry(inner.left(), inner.top(), inner.width(), top);
        }
        const int barHeight = bar_->isVisible() ? bar_->sizeHint().height() : 0;
        bar_->setGeometry(inner.left(), inner.top() + top, viewport()->width(),
                          bar_->sizeHint().height());
        setViewportMargins(0, top + barHeight, 0, 0);
    }

    // Where a piece of the text begins near pos: after a line's end when one is close, so
    // that no line is cut in two; never between the two halves of a character.
    qsizetype boundary(qsizetype pos) const {
        if (pos <= 0)
            return 0;
        if (pos >= text_.size())
            return text_.size();
        const qsizetype lineEnd = text_.indexOf(u'\n', pos - 1);
        if (lineEnd >= 0 && lineEnd - pos < 4096)
            return lineEnd + 1;
        return text_.at(pos).isLowSurrogate() ? pos + 1 : pos;
    }

    // Puts the part of the text around at in the pane.
    void load(qsizetype at) {
        const qsizetype from =
            boundary(std::max<qsizetype>(0, std::min(at, text_.size() - kPiece) - kPiece / 2));
        const qsizetype to =
            std::max(boundary(from + kPiece), std::min(boundary(at + 1), text_.size()));
        const QScopedValueRollback<bool> quiet(adjusting_, true);
        from_ = from;
        to_ = to;
        setPlainText(text_.mid(from, to - from));
        markHits();
    }

    void extendDown() {
        const QScopedValueRollback<bool> quiet(adjusting_, true);
        const qsizetype to = boundary(to_ + kPiece);
        QTextCursor end(document());
        end.movePosition(QTextCursor::End);
        end.insertText(text_.mid(to_, to - to_));
        to_ = to;
        markHits();
    }

    // The piece before the part goes in above it; what the reader saw stays where it was.
    void extendUp() {
        const QScopedValueRollback<bool> quiet(adjusting_, true);
        const qsizetype top = from_ + firstVisibleBlock().position();
        const int caret = textCursor().position();
        const qsizetype from = boundary(std::max<qsizetype>(0, from_ - kPiece));
        const QString piece = text_.mid(from, from_ - from);
        QTextCursor start(document());
        start.insertText(piece);
        from_ = from;
        markHits();
        QTextCursor keep(document());
        keep.setPosition(int(caret + piece.size()));
        // Scrolled to the end and back, the line that was at the top is at the top again.
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
        QTextCursor topLine(document());
        topLine.setPosition(int(top - from_));
        setTextCursor(topLine);
        ensureCursorVisible();
        setTextCursor(keep);
    }

    void markHits() {
        QList<QTextEdit::ExtraSelection> marks;
        QTextCharFormat marked;
        marked.setBackground(QColor(255, 230, 80));
        auto hit = std::lower_bound(hits_.cbegin(), hits_.cend(), from_,
                                    [](const Hit& h, qsizetype at) { return h.at < at; });
        for (; hit != hits_.cend() && hit->at + hit->length <= to_ && marks.size() < kMaxMarks;
             ++hit) {
            QTextCursor at(document());
            at.setPosition(int(hit->at - from_));
            at.setPosition(int(hit->at + hit->length - from_), QTextCursor::KeepAnchor);
            marks.append({at, marked});
        }
        setExtraSelections(marks);
    }

    QString text_;
    qsizetype from_ = 0; // the part shown: [from_, to_)
    qsizetype to_ = 0;
    QList<Hit> hits_; // in the order of the text
    int current_ = -1;
    bool adjusting_ = false;
    QWidget* bar_;
    QLabel* picture_;
    QImage image_;
    QLabel* count_;
    QToolButton* previous_;
    QToolButton* next_;
};

TPreviewPane* paneOf(QPlainTextEdit* preview) {
    return static_cast<TPreviewPane*>(preview);
}

// A picture as the pane shows it: decoded at about the size it is shown at, and only when its
// header gives a size it can be decoded at.
QImage pictureFor(const QString& path, QSize room) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() > kMaxShownPixels)
        return {};
    // Decoded at twice the room at most (a JPEG decodes smaller for less).
    const QSize most = room.expandedTo(QSize(200, 200)) * 2;
    if (size.width() > most.width() || size.height() > most.height())
        reader.setScaledSize(size.scaled(most, Qt::KeepAspectRatio));
    return reader.read();
}

// Recognised text as the pane shows it: under a mark that says so, a scan's pages each under
// its number (the index ends every recognised page with a form feed).
QString shownRecognized(const QString& text, bool picture) {
    QStringList pages = text.split(u'\f');
    while (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    QString shown = u"【"_qs + TTxtFrm::tr("识别文字") + u"】\n"_qs;
    if (picture && pages.size() <= 1)
        return shown + pages.value(0).trimmed();
    for (qsizetype i = 0; i < pages.size(); ++i)
        shown += u"\n"_qs + TTxtFrm::tr("— 第 %1 页 —").arg(i + 1) + u"\n"_qs + pages[i].trimmed() +
                 u'\n';
    return shown;
}

} // namespace

void TTxtFrm::createPreview() {
    Preview = new TPreviewPane(Splitter);
    Preview->setObjectName(QStringLiteral("Preview"));
    // Between the tree and the attached library, sharing the attached library's room.
    QList<int> sizes = Splitter->sizes();
    Splitter->insertWidget(1, Preview);
    Splitter->setStretchFactor(1, 1);
    if (sizes.size() == 2) {
        const int right = sizes[1];
        Splitter->setSizes({sizes[0], right / 2, right - right / 2});
    }
    // Tab goes from the library tree into the text and on to the attached pane.
    setTabOrder(MTV, Preview);
    setTabOrder(Preview, TvMB);
    // The next and the previous found place, wherever the focus is in the window.
    for (const auto& [key, step] : {std::pair{QKeySequence(Qt::Key_F3), 1},
                                    std::pair{QKeySequence(Qt::SHIFT | Qt::Key_F3), -1}}) {
        auto* go = new QShortcut(key, this);
        go->setContext(Qt::WidgetWithChildrenShortcut);
        connect(go, &QShortcut::activated, this, [this, step = step] {
            if (Preview->isVisible())
                paneOf(Preview)->NextHit(step);
        });
    }
    const bool shown = ::ReadSettings(settingsFile()).Preview;
    Preview->setVisible(shown);
    connect(MTV, &TMyTreeView::Change, this, &TTxtFrm::ShowPreview);

    // The window owns the action: it leaves the main frame's menu with the window.
    mmPreview = new QAction(tr("预览窗格(&P)"), this);
    mmPreview->setObjectName(QStringLiteral("mmPreview"));
    mmPreview->setCheckable(true);
    mmPreview->setChecked(shown);
    connect(mmPreview, &QAction::triggered, this, &TTxtFrm::mmPreviewClick);
    if (!app().MainFrm)
        return;
    QMenuBar* bar = app().MainFrm->menuBar();
    auto* view = bar->findChild<QMenu*>(QStringLiteral("mmView"));
    if (!view) {
        view = new QMenu(tr("查看(&V)"), bar);
        view->setObjectName(QStringLiteral("mmView"));
        QAction* before = nullptr;
        if (auto* help = bar->findChild<QMenu*>(QStringLiteral("mmHelp")))
            before = help->menuAction();
        bar->insertMenu(before, view);
        GiveMenuLetters(view);
    }
    view->addAction(mmPreview);
}

void TTxtFrm::mmPreviewClick(bool checked) {
    Settings chosen;
    chosen.Preview = checked;
    WriteSettings(settingsFile(), chosen, {SettingKey::Preview});
    Preview->setVisible(checked);
    if (checked)
        ShowResultPreview();
}

void TTxtFrm::ShowResultPreview() {
    // The document of the result in hand is shown at the words looked for, as when the result
    // was first chosen.
    TMyTreeNode* node = MTV->Selected();
    const QListWidgetItem* item = lstFound->currentItem();
    if (node && item && lstFound->isVisible() && item->data(Qt::UserRole).toInt() == node->ID)
        previewQuery_ = edtFind->text();
    ShowPreview(node);
    previewQuery_.clear();
}

void TTxtFrm::DropPreviewMarks(const QString& query) {
    if (!Preview || previewMarked_.isEmpty() || previewMarked_ == query.trimmed())
        return;
    previewMarked_.clear();
    paneOf(Preview)->DropHits();
}

void TTxtFrm::ShowPreview(TMyTreeNode* node) {
    if (!Preview || !Preview->isVisible())
        return;
    TPreviewPane* pane = paneOf(Preview);
    previewMarked_.clear();
    pane->ShowPicture(QImage());
    if (!node || node->ID <= 0 || node->Level() == 0 || !search_) {
        pane->ShowText(QString(), {});
        return;
    }
    const TCodeOb* ob = txtops::recordOf(node);
    const bool picture = ob && DocFamilyOf(ob->NodeStyle) == DocFamily::Picture;
    if (picture)
        pane->ShowPicture(
            pictureFor(QDir(libraryDocFolder(LibraryName()))
                           .filePath(DocumentFileName(node->Text(), node->ID, ob->NodeStyle)),
                       Preview->size()));
    QString text, why;
    if (!search_->Text(node->ID, &text, &why)) {
        const QString failure = search_->Failure();
        pane->ShowText(!why.isEmpty()        ? tr("无法读取文档内容")
                       : search_->Building() ? tr("正在建立索引，请稍候……")
                       : !failure.isEmpty()  ? IndexFailureText(failure, -1)
                                             : tr("该文档还没有建立索引"),
                       {});
        return;
    }
    if (search_->RecognizedPages(node->ID) > 0)
        text = shownRecognized(text, picture);
    pane->ShowText(text, SearchTerms::ParseQuery(previewQuery_).hits);
    previewMarked_ = previewQuery_.trimmed();
}
