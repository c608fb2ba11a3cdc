#include "Recognize.h"

// A helper built without the recognition engine (a Windows build that has no Tesseract yet):
// every page is answered as one that cannot be recognised, so scans and pictures are indexed
// by their text layer alone and stay waiting for a helper that can read them.
namespace extract {

struct Recognizer::Engine {};

Recognizer::Recognizer(RecognizeSettings settings) : settings_(std::move(settings)) {}
Recognizer::~Recognizer() = default;

bool Recognizer::ready() {
    failed_ = true;
    return false;
}

bool Recognizer::recognize(const QImage&, int, QString*) {
    return ready();
}

} // namespace extract
