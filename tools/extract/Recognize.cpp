#include "Recognize.h"

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>

#include <cstdlib>

namespace extract {
namespace {

bool isHan(char32_t c) {
    return QChar::script(c) == QChar::Script_Han ||
           (c >= 0x3000 && c <= 0x303F) || // CJK punctuation
           (c >= 0xFF00 && c <= 0xFFEF);   // full-width forms
}

char32_t fullWidth(char32_t c) {
    switch (c) {
    case u',':
        return u'，';
    case u'.':
        return u'。';
    case u':':
        return u'：';
    case u';':
        return u'；';
    case u'?':
        return u'？';
    case u'!':
        return u'！';
    default:
        return 0;
    }
}

// The engine's mean confidence in a page's words (0 to 100) below which the page is read a
// second time, cleaned.
constexpr int kSureEnough = 88;

// The orientation detection needs a page of some text; below this confidence its answer is
// a guess, and the page is read as it is.
constexpr float kOrientationConfidence = 1.5f;

// A Leptonica picture that frees itself.
struct PixHolder {
    Pix* pix = nullptr;
    explicit PixHolder(Pix* p = nullptr) : pix(p) {}
    ~PixHolder() { pixDestroy(&pix); }
    PixHolder(const PixHolder&) = delete;
    PixHolder& operator=(const PixHolder&) = delete;
};

Pix* pixOf(const QImage& grey) {
    Pix* pix = pixCreate(grey.width(), grey.height(), 8);
    if (!pix)
        return nullptr;
    l_uint32* data = pixGetData(pix);
    const int wpl = pixGetWpl(pix);
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* from = grey.constScanLine(y);
        l_uint32* line = data + y * wpl;
        for (int x = 0; x < grey.width(); ++x)
            SET_DATA_BYTE(line, x, from[x]);
    }
    return pix;
}

// The page in black and white as the engine reads it best: the speckle of a scan taken out
// (a median of each pixel's neighbours), the light made even (a photograph's shadow, a
// scanner's grey paper) and the ink told from the paper region by region, so that a pale
// seal over the text stays paper.
Pix* cleaned(Pix* grey) {
    PixHolder smooth(pixMedianFilter(grey, 1, 1));
    if (!smooth.pix)
        return nullptr;
    PixHolder even(pixBackgroundNormSimple(smooth.pix, nullptr, nullptr));
    if (!even.pix)
        return nullptr;
    Pix* binary = nullptr;
    if (pixOtsuAdaptiveThreshold(even.pix, 2000, 2000, 0, 0, 0.1f, nullptr, &binary) != 0)
        return nullptr;
    return binary;
}

} // namespace

struct Recognizer::Engine {
    tesseract::TessBaseAPI text;
    // The Chinese of the languages alone: on a noisy page the engine may take a line of
    // Chinese for Latin letters when it has English to choose from.
    tesseract::TessBaseAPI chinese;
    bool hasChinese = false;
    tesseract::TessBaseAPI orientation;
    bool canOrient = false;
};

Recognizer::Recognizer(RecognizeSettings settings) : settings_(std::move(settings)) {}
Recognizer::~Recognizer() {
    if (engine_) {
        engine_->text.End();
        engine_->chinese.End();
        engine_->orientation.End();
    }
}

bool Recognizer::ready() {
    if (engine_)
        return true;
    if (failed_)
        return false;
    auto engine = std::make_unique<Engine>();
    // The language data where the engine looks by default, or where TESSDATA_PREFIX says.
    if (engine->text.Init(nullptr, settings_.languages.constData(), tesseract::OEM_LSTM_ONLY) !=
        0) {
        failed_ = true;
        return false;
    }
    engine->text.SetPageSegMode(tesseract::PSM_AUTO);
    // Chinese text has no spaces between words: the engine keeps its own spacing.
    engine->text.SetVariable("preserve_interword_spaces", "1");
    engine->text.SetVariable("debug_file", "/dev/null");
    const QByteArray first = settings_.languages.split('+').value(0);
    if (first.startsWith("chi_") && first != settings_.languages) {
        engine->hasChinese =
            engine->chinese.Init(nullptr, first.constData(), tesseract::OEM_LSTM_ONLY) == 0;
        if (engine->hasChinese) {
            engine->chinese.SetPageSegMode(tesseract::PSM_AUTO);
            engine->chinese.SetVariable("preserve_interword_spaces", "1");
            engine->chinese.SetVariable("debug_file", "/dev/null");
        }
    }
    engine->canOrient =
        engine->orientation.Init(nullptr, "osd", tesseract::OEM_TESSERACT_ONLY) == 0;
    if (engine->canOrient) {
        engine->orientation.SetPageSegMode(tesseract::PSM_OSD_ONLY);
        engine->orientation.SetVariable("debug_file", "/dev/null");
    }
    engine_ = std::move(engine);
    return true;
}

bool Recognizer::recognize(const QImage& page, int dpi, QString* text) {
    text->clear();
    if (!ready())
        return false;
    QImage grey = page.convertToFormat(QImage::Format_Grayscale8);
    if (grey.isNull() || grey.width() < 8 || grey.height() < 8)
        return true;
    PixHolder pix(pixOf(grey));
    grey = QImage(); // not held beside its copy
    if (!pix.pix)
        return false;
    auto readOnce = [&](tesseract::TessBaseAPI& engine, Pix* picture, QString* out) {
        engine.SetImage(picture);
        engine.SetSourceResolution(dpi);
        std::unique_ptr<char[]> utf8(engine.GetUTF8Text());
        const int sure = engine.MeanTextConf();
        engine.Clear();
        *out = utf8 ? QString::fromUtf8(utf8.get()) : QString();
        return sure;
    };
    // The page is turned upright first when the orientation detection finds it lying on
    // its side or upside down; it looks at the page at half the resolution of a scan, which
    // tells as well and costs a quarter.
    PixHolder turned;
    Pix* read = pix.pix;
    if (engine_->canOrient) {
        const bool half = dpi >= 200;
        PixHolder small(half ? pixScale(read, 0.5f, 0.5f) : nullptr);
        engine_->orientation.SetImage(small.pix ? small.pix : read);
        engine_->orientation.SetSourceResolution(small.pix ? dpi / 2 : dpi);
        int degrees = 0;
        float confidence = 0;
        const char* script = nullptr;
        float scriptConfidence = 0;
        // degrees: how far the page is turned clockwise from upright.
        if (engine_->orientation.DetectOrientationScript(&degrees, &confidence, &script,
                                                         &scriptConfidence) &&
            degrees != 0 && confidence >= kOrientationConfidence) {
            // Turned back by quarter turns: clockwise by 360 - degrees.
            turned.pix = pixRotateOrth(read, ((360 - degrees) / 90) % 4);
            if (turned.pix)
                read = turned.pix;
        }
        engine_->orientation.Clear();
    }
    // Read as it is: a clean page, most pages, is read best so. A page the engine is unsure of
    // (a scan's speckle, a photograph's shadow, a seal over the text) is read again cleaned,
    // in Chinese alone where Chinese is asked for, and the reading the engine is surer of is
    // kept.
    QString best;
    int sure = readOnce(engine_->text, read, &best);
    if (sure < kSureEnough) {
        PixHolder binary(cleaned(read));
        QString other;
        tesseract::TessBaseAPI& again = engine_->hasChinese ? engine_->chinese : engine_->text;
        if (const int s = readOnce(again, binary.pix ? binary.pix : read, &other); s > sure) {
            sure = s;
            best = other;
        }
    }
    ++pages_;
    *text = TidyRecognizedText(best);
    return true;
}

QString TidyRecognizedText(const QString& text) {
    const QList<uint> chars = text.toUcs4();
    QList<uint> out;
    out.reserve(chars.size());
    for (qsizetype i = 0; i < chars.size(); ++i) {
        const char32_t c = chars[i];
        if (c == u' ' || c == u'\n') {
            // The run of blanks and line ends up to the next character.
            qsizetype j = i;
            int lineEnds = 0;
            while (j < chars.size() && (chars[j] == u' ' || chars[j] == u'\n'))
                lineEnds += chars[j++] == u'\n';
            const bool between =
                !out.isEmpty() && j < chars.size() && isHan(out.last()) && isHan(chars[j]);
            if (!(between && lineEnds <= 1)) {
                if (lineEnds == 0)
                    out.append(u' ');
                else
                    out.append(lineEnds == 1 ? QList<uint>{u'\n'} : QList<uint>{u'\n', u'\n'});
            }
            i = j - 1;
            continue;
        }
        // The engine reads a Chinese sentence's punctuation as ASCII's: beside a Chinese
        // character it is the full-width mark the text has.
        if (const char32_t wide = fullWidth(c);
            wide && !out.isEmpty() && QChar::script(out.last()) == QChar::Script_Han) {
            out.append(wide);
            continue;
        }
        out.append(c);
    }
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(out.constData()), out.size())
        .trimmed();
}

} // namespace extract
