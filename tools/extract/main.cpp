// juanxia-extract: turns documents into plain UTF-8 text for the program's search, in a
// process of its own, so that a broken or hostile file can crash or hang nothing but this.
//
//   juanxia-extract [--memory-mb N] [--cpu-seconds N]
//                   [--ocr LANGUAGES [--ocr-pages N] | --defer-ocr]
//
// Reads requests from standard input until it ends, each a path in UTF-8 behind its length:
//   "<bytes>\n<path>"
// and answers each on standard output, in order, with
//   "OK <bytes>[ <recognised pages>]\n<text in UTF-8>"   or   "ERR <reason>\n"
// where the reason is one of damaged, encrypted, empty, too-large, unsupported, unreadable,
// ocr. Pictures and the pages of a PDF without a text layer are recognised with --ocr (the
// engine's languages, "chi_sim+eng"; at most --ocr-pages pages of a document, 200 unless
// given); without it a picture gives "ocr", and so does such a PDF with --defer-ocr.
// The process limits its own memory and the processor time each file may take
// (HelperProcess); the program that runs it limits the wall time of each answer and starts
// it again when it dies.
#include "ExtractFormats.h"
#include "HelperProcess.h"
#include "Recognize.h"

#include <QByteArray>
#include <QFileInfo>
#include <QString>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

using extract::Result;

// The next request's path; false at the end of the input or on a malformed request.
bool nextRequest(QString* path) {
    QByteArray header;
    char c = 0;
    while (extract::readInput(&c, 1)) {
        if (c == '\n') {
            bool ok = false;
            const qlonglong size = header.toLongLong(&ok);
            if (!ok || size < 0 || size > 64 * 1024)
                return false;
            QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
            if (!extract::readInput(bytes.data(), static_cast<size_t>(size)))
                return false;
            *path = QString::fromUtf8(bytes);
            return true;
        }
        if (header.size() > 20)
            return false;
        header += c;
    }
    return false;
}

// Whether a reader's text is text: a reader that misreads a file (a tool that takes a
// document's UTF-16 for bytes, a plain-text file that is binary) gives control characters and
// replacement characters, which no document shows. More than one in fifty of the characters
// that are not blanks, and the text is not indexed.
bool looksLikeText(const QString& text) {
    qsizetype shown = 0;
    qsizetype garbled = 0;
    for (const char32_t c : QStringView(text).toUcs4()) {
        if (QChar::isSpace(c)) // tabs and line ends among them
            continue;
        ++shown;
        if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0xFFFD || c == 0xFFFE || c == 0xFFFF ||
            QChar::isSurrogate(c))
            ++garbled;
    }
    return garbled * 50 <= shown;
}

struct Options {
    std::unique_ptr<extract::Recognizer> recognizer; // with --ocr
    bool deferred = false;                           // --defer-ocr
};

Result extractFile(const QString& path, const Options& options) {
    const char* why = nullptr;
    QString opened; // the file as read, for the readers that open it again
    const QByteArray bytes = extract::readRegularFile(path, extract::kMaxFileBytes, &why, &opened);
    if (why)
        return extract::failed(why);
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"txt")
        return extract::readPlainText(bytes);
    if (bytes.startsWith("PK\x03\x04"))
        return extract::readZipXml(opened, suffix);
    if (bytes.left(1024).contains("%PDF-"))
        return extract::readPdf(bytes, options.recognizer.get(), options.deferred);
    // A picture by what it holds, whatever its name says.
    if (extract::IsPicture(bytes))
        return extract::readPicture(bytes, options.recognizer.get());
    const bool compound = bytes.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
    const bool ooxml = suffix == u"docx" || suffix == u"xlsx" || suffix == u"pptx";
    if (compound && ooxml)
        return extract::failed("encrypted"); // an Office Open XML file with a password
    if (compound && (suffix == u"ppt" || suffix == u"dps"))
        return extract::readPresentation(bytes);
    const bool rtf = bytes.startsWith("{\\rtf");
    if (compound || (rtf && (suffix == u"doc" || suffix == u"wps")))
        return extract::readCompoundFile(opened, suffix);
    return extract::failed("unsupported");
}

} // namespace

int main(int argc, char** argv) {
    std::uint64_t memoryMb = 1024;
    std::uint64_t cpuSeconds = 30;
    extract::RecognizeSettings recognize;
    bool recognizing = false;
    Options options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--defer-ocr") == 0) {
            options.deferred = true;
            continue;
        }
        if (i + 1 >= argc)
            break;
        const std::uint64_t value = std::strtoull(argv[i + 1], nullptr, 10);
        if (std::strcmp(argv[i], "--memory-mb") == 0 && value > 0)
            memoryMb = value;
        else if (std::strcmp(argv[i], "--cpu-seconds") == 0 && value > 0)
            cpuSeconds = value;
        else if (std::strcmp(argv[i], "--ocr-pages") == 0 && value > 0)
            recognize.maxPages = int(std::min<std::uint64_t>(value, 100000));
        else if (std::strcmp(argv[i], "--ocr") == 0) {
            recognize.languages = QByteArray(argv[i + 1]);
            recognizing = !recognize.languages.isEmpty();
        }
        ++i;
    }
    if (recognizing)
        options.recognizer = std::make_unique<extract::Recognizer>(recognize);
    extract::prepareStreams();
    extract::limitMemory(memoryMb);

    QString path;
    while (nextRequest(&path)) {
        extract::limitProcessorTime(cpuSeconds);
        Result result;
        try {
            result = extractFile(path, options);
            // A document without a word to find is empty, whatever its kind: an empty file,
            // a text of nothing but a byte-order mark or blanks, a page with nothing on it.
            if (result.ok && result.text.trimmed().isEmpty())
                result = extract::failed("empty");
            else if (result.ok && !looksLikeText(result.text))
                result = extract::failed("unreadable");
        } catch (...) { // std::bad_alloc at the memory limit, or a reader's own exception
            result = extract::failed("unreadable");
        }
        QByteArray answer;
        if (result.ok) {
            const QByteArray text = result.text.toUtf8();
            answer = "OK " + QByteArray::number(text.size());
            if (result.recognizedPages > 0)
                answer += ' ' + QByteArray::number(result.recognizedPages);
            answer += '\n' + text;
        } else {
            answer = "ERR " + result.why + '\n';
        }
        if (!extract::writeOutput(answer.constData(), static_cast<size_t>(answer.size())))
            return 1;
    }
    return 0;
}
