/*
 * Opens a zip package with libzip, lists its entry names once, and then reads parts on request.
 * The constructor fills names_ and index_, and every later lookup goes through them. open finds a
 * part by name and opens it; next streams it in pieces through one shared buffer and subtracts
 * each piece from the document's byte budget. raw, and the read template in the header, loop over
 * next until the end, a limit or a failure; once the budget goes negative, every later call to
 * next fails.
 */
#include "ZipPackage.h"

#include <algorithm>

namespace extract {

ZipPackage::ZipPackage(const QString& path) {
    int error = 0;
#ifdef Q_OS_WIN
    const QByteArray zipName = path.toUtf8(); // libzip for Windows takes names in UTF-8
#else
    const QByteArray zipName = path.toLocal8Bit();
#endif
    // If the open fails, zip_ stays null and count is 0, so an unopenable file and an archive with
    // no entries are both reported as damaged.
    zip_.reset(zip_open(zipName.constData(), ZIP_RDONLY, &error));
    const zip_int64_t count = zip_ ? zip_get_num_entries(zip_.get(), 0) : 0;
    if (count <= 0 || count > kMaxParts) {
        error_ = "damaged";
        return;
    }
    names_.reserve(static_cast<qsizetype>(count));
    index_.reserve(static_cast<qsizetype>(count));
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto at = static_cast<zip_uint64_t>(i);
        // names_ keeps one entry for each index, an absent name as an empty string, so positions
        // in names_ line up with libzip's entry indices.
        const char* name = zip_get_name(zip_.get(), at, ZIP_FL_ENC_GUESS);
        names_ << (name ? QString::fromUtf8(name) : QString());
        if (!index_.contains(names_.last())) // of two parts of one name, the first one counts
            index_.insert(names_.last(), at);
    }
}

// Sorts by the number in the middle and then by name: sheet2.xml comes before sheet10.xml.
QStringList ZipPackage::numbered(const QString& prefix) const {
    std::vector<std::pair<qulonglong, QString>> found;
    for (const QString& n : names_) {
        if (!n.startsWith(prefix) || !n.endsWith(u".xml"))
            continue;
        const QStringView middle =
            QStringView(n).sliced(prefix.size(), n.size() - prefix.size() - 4);
        if (middle.contains(u'/'))
            continue;
        bool isNumber = false;
        const qulonglong number = middle.toULongLong(&isNumber);
        // A middle that is not a number sorts after every numbered part, with such parts in name
        // order among themselves.
        found.emplace_back(isNumber ? number : ~0ULL, n);
    }
    std::sort(found.begin(), found.end());
    QStringList parts;
    parts.reserve(static_cast<qsizetype>(found.size()));
    for (auto& [number, name] : found)
        parts << std::move(name);
    return parts;
}

ZipPackage::OpenPart ZipPackage::open(const QString& name, QByteArray& why) {
    const auto at = index_.constFind(name);
    if (at == index_.constEnd()) {
        why = "damaged";
        return {};
    }
    OpenPart file(zip_fopen_index(zip_.get(), *at, 0));
    if (!file) {
        // Only the encryption and password codes give "encrypted"; every other failure gives
        // "damaged".
        const int code = zip_get_error(zip_.get())->zip_err;
        why = (code == ZIP_ER_ENCRNOTSUPP || code == ZIP_ER_NOPASSWD || code == ZIP_ER_WRONGPASSWD)
                  ? "encrypted"
                  : "damaged";
    }
    return file;
}

bool ZipPackage::next(zip_file_t* file, QByteArrayView& piece, QByteArray& why) {
    // Allocated on the first read and reused for every part afterwards.
    if (buffer_.isEmpty())
        buffer_.resize(64 * 1024);
    const zip_int64_t got =
        zip_fread(file, buffer_.data(), static_cast<zip_uint64_t>(buffer_.size()));
    if (got < 0) {
        why = "damaged";
        return false;
    }
    piece = QByteArrayView(buffer_.constData(), static_cast<qsizetype>(got));
    // Each piece is counted as soon as it is read. After the budget goes negative it stays
    // negative, so even an empty read fails from then on.
    budget_ -= got;
    if (budget_ < 0) {
        why = "too-large";
        return false;
    }
    return true;
}

QByteArray ZipPackage::raw(const QString& name, qsizetype maxBytes) {
    QByteArray why;
    const OpenPart file = open(name, why);
    QByteArray bytes;
    QByteArrayView piece;
    // Stops at maxBytes, at the part's end, or at the first failure. why is dropped, so a failure
    // only shows as fewer bytes. The last piece can overshoot maxBytes; left trims the result, but
    // the whole piece has already counted against the budget.
    while (file && bytes.size() < maxBytes && next(file.get(), piece, why) && !piece.isEmpty())
        bytes += piece;
    return bytes.left(maxBytes);
}

} // namespace extract
