// The node pictures, drawn from the SVG files built into the program. Each picture is
// rendered at 1x, 2x and 3x so that it stays crisp on high-density screens.
#include "MyTV.h"

#include <QPainter>
#include <QPixmap>
#ifndef JUANXIA_TREE_PNG
#include <QSvgRenderer>
#endif
#include <array>

// The pictures live in a static library; make sure its resources are registered.
static void initTreeIcons() {
    Q_INIT_RESOURCE(tree_icons);
#ifdef JUANXIA_TREE_PNG
    Q_INIT_RESOURCE(tree_png);
#endif
}

namespace {

const char* const kFiles[ImgTree::Count] = {
    "00-house.svg",        "01-tree.svg",        "02-folder-closed.svg", "03-folder-open.svg",
    "04-sheet-yellow.svg", "05-sheet-blank.svg", "06-word.svg",          "07-excel.svg",
    "08-sheet-tick.svg",   "09-arrow-up.svg",    "10-arrow-down.svg",    "11-presentation.svg",
    "12-pdf.svg",          "13-text.svg",        "14-other.svg",         "15-picture.svg",
};

constexpr int kSize = 16;

void initResources() {
    static const bool done = [] {
        initTreeIcons();
        return true;
    }();
    Q_UNUSED(done);
}

QPixmap render(int index, int scale) {
    initResources();
#ifdef JUANXIA_TREE_PNG
    // Rendered from the same SVG file when the program was built, at this scale.
    const QString svgName = QLatin1String(kFiles[index]);
    QPixmap pm(QStringLiteral(":/icons/tree/%1@%2x.png").arg(svgName.chopped(4)).arg(scale));
#else
    QSvgRenderer svg(QStringLiteral(":/icons/tree/") + QLatin1String(kFiles[index]));
    QPixmap pm(kSize * scale, kSize * scale);
    pm.fill(Qt::transparent);
    QPainter painter(&pm);
    svg.render(&painter);
    painter.end();
#endif
    pm.setDevicePixelRatio(scale);
    return pm;
}

const std::array<std::array<QPixmap, 3>, ImgTree::Count>& pixmaps() {
    static const auto all = [] {
        std::array<std::array<QPixmap, 3>, ImgTree::Count> a;
        for (int i = 0; i < ImgTree::Count; ++i)
            for (int s = 0; s < 3; ++s)
                a[size_t(i)][size_t(s)] = render(i, s + 1);
        return a;
    }();
    return all;
}

void addPicture(QIcon& icon, int index, QIcon::Mode mode) {
    if (index < 0 || index >= ImgTree::Count)
        return;
    for (const QPixmap& pm : pixmaps()[size_t(index)])
        icon.addPixmap(pm, mode);
}

} // namespace

namespace ImgTree {

const QIcon& icon(int index) {
    static const std::array<QIcon, Count> icons = [] {
        std::array<QIcon, Count> a;
        for (int i = 0; i < Count; ++i)
            addPicture(a[size_t(i)], i, QIcon::Normal);
        return a;
    }();
    static const QIcon none;
    return index >= 0 && index < Count ? icons[size_t(index)] : none;
}

const QIcon& nodeIcon(int image, int selected) {
    // One slot per pair (index -1 standing for any index out of range), made on first use.
    constexpr int n = Count + 1;
    static std::array<QIcon, size_t(n * n)> cache;
    static std::array<bool, size_t(n * n)> made{};
    const auto slot = [](int i) { return i >= 0 && i < Count ? i + 1 : 0; };
    const size_t key = size_t(slot(image) * n + slot(selected));
    if (!made[key]) {
        addPicture(cache[key], image, QIcon::Normal);
        addPicture(cache[key], selected, QIcon::Selected);
        made[key] = true;
    }
    return cache[key];
}

} // namespace ImgTree
