#pragma once
// Recognition of the text of scanned pages and pictures, through the OCR engine's C++
// interface. The engine is made once per helper process, on the first page it is given (its
// language data takes a while to load), and kept for the pages after.
//
// A page is recognised upright: the engine's orientation detection tells a page lying on its
// side or upside down, and the page is turned before it is read.
#include <QByteArray>
#include <QImage>
#include <QString>

#include <memory>

namespace extract {

struct RecognizeSettings {
    QByteArray languages = "chi_sim+eng"; // the engine's language names, joined by '+'
    int maxPages = 200;                   // pages of one document recognised at most
};

class Recognizer {
public:
    explicit Recognizer(RecognizeSettings settings);
    ~Recognizer();
    Recognizer(const Recognizer&) = delete;
    Recognizer& operator=(const Recognizer&) = delete;

    const RecognizeSettings& settings() const { return settings_; }
    // The text of page, scanned or photographed at dpi; empty when it shows none. false when
    // the engine or its language data cannot be loaded.
    bool recognize(const QImage& page, int dpi, QString* text);
    // Pages recognised so far by this process.
    int pages() const { return pages_; }

private:
    struct Engine;
    bool ready();
    RecognizeSettings settings_;
    std::unique_ptr<Engine> engine_;
    bool failed_ = false;
    int pages_ = 0;
};

// Recognised text as the index takes it: the blanks the engine puts between two Chinese
// characters and the line ends of a Chinese sentence wrapped at the margin are taken out
// (Chinese runs no spaces between its words), and blank lines are kept single.
QString TidyRecognizedText(const QString& text);

} // namespace extract
