// Renders the tree's SVG pictures to PNG files for a Qt without its SVG module (Qt for Windows
// as scripts/windows.sh builds it when Debian's qtsvg source cannot be had). Built and run on
// the build machine with its own Qt, so the pictures are drawn as the Linux program draws them.
//
//   render-icons OUTDIR SVG...   writes OUTDIR/<name>@1x.png, @2x and @3x (16, 32, 48 pixels)
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3) {
        std::fputs("usage: render-icons OUTDIR SVG...\n", stderr);
        return 2;
    }
    const QDir out(args.at(1));
    if (!out.mkpath(QStringLiteral(".")))
        return 1;
    constexpr int kSize = 16;
    for (const QString& file : args.mid(2)) {
        QSvgRenderer svg(file);
        if (!svg.isValid()) {
            std::fprintf(stderr, "not a picture: %s\n", qPrintable(file));
            return 1;
        }
        for (int scale = 1; scale <= 3; ++scale) {
            QImage image(kSize * scale, kSize * scale, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            svg.render(&painter);
            painter.end();
            const QString name =
                QStringLiteral("%1@%2x.png").arg(QFileInfo(file).completeBaseName()).arg(scale);
            if (!image.save(out.filePath(name))) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(out.filePath(name)));
                return 1;
            }
        }
    }
    return 0;
}
