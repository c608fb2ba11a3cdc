// Renders the tree's SVG pictures to PNG files for a Qt without its SVG module (Qt for Windows
// as scripts/windows.sh builds it when Debian's qtsvg source cannot be had). Built and run on
// the build machine with its own Qt, so the pictures are drawn as the Linux program draws them.
// Also makes the Windows program's icon from the program's SVG picture.
//
//   render-icons OUTDIR SVG...        writes OUTDIR/<name>@1x.png, @2x and @3x (16, 32, 48 pixels)
//   render-icons --ico OUT.ico SVG    writes an icon of 16 to 256 pixels (PNG images inside)
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <QFile>

#include <cstdio>

namespace {

QImage rendered(QSvgRenderer& svg, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    svg.render(&painter);
    painter.end();
    return image;
}

// An .ico file: a header, one entry per size, then each size as a PNG image.
int writeIco(const QString& out, const QString& file) {
    QSvgRenderer svg(file);
    if (!svg.isValid()) {
        std::fprintf(stderr, "not a picture: %s\n", qPrintable(file));
        return 1;
    }
    const int sizes[] = {16, 24, 32, 48, 64, 256};
    QList<QByteArray> images;
    for (int size : sizes) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!rendered(svg, size).save(&buffer, "PNG"))
            return 1;
        images << png;
    }
    auto le16 = [](QByteArray& b, quint16 v) { b.append(char(v & 0xFF)).append(char(v >> 8)); };
    auto le32 = [&](QByteArray& b, quint32 v) {
        le16(b, quint16(v & 0xFFFF));
        le16(b, quint16(v >> 16));
    };
    QByteArray ico;
    le16(ico, 0);
    le16(ico, 1); // an icon
    le16(ico, quint16(images.size()));
    quint32 offset = quint32(6 + 16 * images.size());
    for (qsizetype i = 0; i < images.size(); ++i) {
        const int size = sizes[i];
        ico.append(char(size >= 256 ? 0 : size)).append(char(size >= 256 ? 0 : size));
        ico.append(char(0)).append(char(0)); // no palette
        le16(ico, 1);                        // planes
        le16(ico, 32);                       // bits per pixel
        le32(ico, quint32(images[i].size()));
        le32(ico, offset);
        offset += quint32(images[i].size());
    }
    for (const QByteArray& png : images)
        ico += png;
    QFile f(out);
    if (!f.open(QIODevice::WriteOnly) || f.write(ico) != ico.size() || !f.flush()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 4 && args.at(1) == QStringLiteral("--ico"))
        return writeIco(args.at(2), args.at(3));
    if (args.size() < 3) {
        std::fputs("usage: render-icons OUTDIR SVG... | render-icons --ico OUT.ico SVG\n", stderr);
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
            const QImage image = rendered(svg, kSize * scale);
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
