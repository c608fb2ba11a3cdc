// Recognition of 100 generated pages (a third clean, a third noisy with a skew and a seal, a
// third photographed) through juanxia-extract, against the recognition engine's own
// command-line tool given the same pages in one run, with the same languages, each on one
// processor. Prints both times, the character accuracy of each look, and last
//   ocr-100/tesseract-cli = R
//   bench_ocr [PAGES]
#include "ScanPages.h"
#include "TextExtractor.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <map>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const int pages = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    QTemporaryDir tmp;
    if (!tmp.isValid())
        return 1;
    using ScanPages::Look;
    struct Page {
        QString path;
        QString text;
        Look look;
    };
    std::vector<Page> made;
    QStringList list;
    for (int i = 0; i < pages; ++i) {
        const Look look = i % 3 == 0 ? Look::Clean : i % 3 == 1 ? Look::Noisy : Look::Photo;
        const auto lines = ScanPages::LinesOf(i);
        const QString path = tmp.filePath(u"page%1.png"_qs.arg(i, 3, 10, QChar(u'0')));
        if (!ScanPages::Render(lines, look, quint32(i + 1)).save(path))
            return 1;
        made.push_back({path, ScanPages::TextOf(lines), look});
        list << path;
    }
    std::printf("%d pages made\n", pages);
    std::fflush(stdout);

    ExtractLimits limits;
    limits.cpuSeconds = 600;
    limits.wallSeconds = 1200;
    limits.options = {u"--ocr"_qs, u"chi_sim+eng"_qs};
    std::map<int, std::pair<double, int>> accuracy; // by look: sum, count
    QElapsedTimer clock;
    clock.start();
    {
        TextExtractor extractor(TextExtractor::DefaultHelper(), limits);
        for (const Page& page : made) {
            const Extraction got = extractor.extract(page.path);
            auto& [sum, count] = accuracy[int(page.look)];
            sum += got.readable ? ScanPages::CharacterAccuracy(page.text, got.text) : 0;
            ++count;
        }
    }
    const double ours = clock.elapsed() / 1000.0;

    QFile listFile(tmp.filePath(u"pages.txt"_qs));
    if (!listFile.open(QIODevice::WriteOnly))
        return 1;
    listFile.write(list.join(u'\n').toUtf8() + '\n');
    listFile.close();
    QProcess cli;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"OMP_THREAD_LIMIT"_qs, u"1"_qs);
    cli.setProcessEnvironment(environment);
    cli.setStandardErrorFile(QProcess::nullDevice());
    clock.restart();
    cli.start(u"tesseract"_qs,
              {listFile.fileName(), tmp.filePath(u"cli"_qs), u"-l"_qs, u"chi_sim+eng"_qs});
    if (!cli.waitForFinished(-1) || cli.exitCode() != 0) {
        std::printf("the tesseract command-line tool did not run\n");
        return 1;
    }
    const double theirs = clock.elapsed() / 1000.0;
    // The tool writes the pages' texts one after the other, each ended by a form feed.
    QFile cliText(tmp.filePath(u"cli.txt"_qs));
    std::map<int, std::pair<double, int>> cliAccuracy;
    if (cliText.open(QIODevice::ReadOnly)) {
        const QStringList texts = QString::fromUtf8(cliText.readAll()).split(u'\f');
        for (size_t i = 0; i < made.size() && qsizetype(i) < texts.size(); ++i) {
            auto& [sum, count] = cliAccuracy[int(made[i].look)];
            sum += ScanPages::CharacterAccuracy(made[i].text, texts[qsizetype(i)]);
            ++count;
        }
    }

    const char* names[] = {"clean", "noisy", "photo"};
    for (const auto& [look, figures] : accuracy)
        std::printf("character accuracy, %s: %.3f (command line: %.3f)\n", names[look],
                    figures.first / std::max(1, figures.second),
                    cliAccuracy[look].first / std::max(1, cliAccuracy[look].second));
    std::printf("juanxia-extract: %.1f s (%.2f s a page)\n", ours, ours / pages);
    std::printf("tesseract command line: %.1f s (%.2f s a page)\n", theirs, theirs / pages);
    std::printf("ocr-%d/tesseract-cli = %.2f\n", pages, ours / theirs);
    return 0;
}
