// PowerPoint 97-2003 presentations (and WPS Presentation's .dps, the same format): the text of
// the slides and their notes, as the records of the "PowerPoint Document" stream hold it.
//
// The stream is a tree of records, each a header (version and instance, type, length) and a
// body; a record of version 0xF is a container of records. Text lies in text atoms wherever a
// slide keeps it: in the list of slide texts of the document (the office suite's own writer)
// and in the text boxes of each slide's drawing (other writers). The walk reads every record
// once, in order, keeping no more than a stack of the containers it is in, and skips what no
// user typed: the masters and the notes master, whose placeholder texts ("Click to edit...")
// every file has. Text a later save replaced may still be found: the stream keeps
// old versions of records until the file is saved whole.
#include "CompoundFile.h"
#include "ExtractFormats.h"

#include <QtEndian>

#include <vector>

namespace extract {

namespace {

enum RecordType : std::uint16_t {
    kNotesContainer = 0x03F0,
    kNotesAtom = 0x03F1,
    kMainMasterContainer = 0x03F8,
    kTextCharsAtom = 0x0FA0,
    kTextBytesAtom = 0x0FA8,
};

constexpr std::uint32_t kEncryptedToken = 0xF3D1C4DF;
constexpr std::uint32_t kFirstSlideId = 0x100;
constexpr std::uint32_t kLastSlideId = 0x7FFFFFFF;

class RecordWalk {
public:
    explicit RecordWalk(const QByteArray& stream) : s_(stream) {}

    // The text of the stream; damaged() says whether a record ran past its container.
    QString run() {
        qsizetype pos = 0;
        qsizetype end = s_.size();
        std::vector<qsizetype> outer; // the ends of the containers the walk is in
        while (text_.size() < kMaxTextChars) {
            if (end - pos < 8) {
                if (outer.empty())
                    break;
                pos = end;
                end = outer.back();
                outer.pop_back();
                continue;
            }
            const std::uint16_t versionAndInstance = u16(pos);
            const std::uint16_t type = u16(pos + 2);
            const qsizetype body = pos + 8;
            const std::uint32_t length = u32(pos + 4);
            if (length > std::uint64_t(end - body)) {
                damaged_ = true;
                pos = end; // the rest of this container cannot be told apart
                continue;
            }
            const qsizetype next = body + qsizetype(length);
            if ((versionAndInstance & 0xF) == 0xF) {
                if (!skipped(type, body, next)) {
                    outer.push_back(end);
                    end = next;
                    pos = body;
                    continue;
                }
            } else if (type == kTextCharsAtom) {
                QString chars(qsizetype(length / 2), Qt::Uninitialized);
                qFromLittleEndian<char16_t>(s_.constData() + body, chars.size(), chars.data());
                add(chars);
            } else if (type == kTextBytesAtom) {
                add(QString::fromLatin1(s_.constData() + body, qsizetype(length)));
            }
            pos = next;
        }
        text_.truncate(kMaxTextChars);
        return text_;
    }

    bool damaged() const { return damaged_; }

private:
    std::uint16_t u16(qsizetype at) const {
        return qFromLittleEndian<std::uint16_t>(s_.constData() + at);
    }
    std::uint32_t u32(qsizetype at) const {
        return qFromLittleEndian<std::uint32_t>(s_.constData() + at);
    }

    // Whether a container holds only what the presentation's template put there.
    bool skipped(std::uint16_t type, qsizetype body, qsizetype end) const {
        if (type == kMainMasterContainer)
            return true;
        if (type == kNotesContainer && end - body >= 16 && u16(body + 2) == kNotesAtom) {
            // The notes master belongs to no slide: slides are numbered from 0x100, masters
            // from 0x80000000.
            const std::uint32_t slide = u32(body + 8);
            return slide < kFirstSlideId || slide > kLastSlideId;
        }
        return false;
    }

    void add(QString chunk) {
        // A lone asterisk stands for a field (the slide's number, the date) in a placeholder.
        if (chunk == u"*")
            return;
        // Paragraphs end with a carriage return, lines within one with a vertical tab.
        chunk.replace(u'\r', u'\n').replace(u'\v', u'\n');
        text_ += chunk;
        text_ += u'\n';
    }

    const QByteArray& s_;
    QString text_;
    bool damaged_ = false;
};

} // namespace

Result readPresentation(QByteArrayView bytes) {
    const CompoundFile file(bytes);
    if (!file.isValid())
        return failed("damaged");
    QByteArray user;
    if (file.readStream(u"Current User", &user) == CompoundFile::Status::Ok && user.size() >= 16 &&
        qFromLittleEndian<std::uint32_t>(user.constData() + 12) == kEncryptedToken)
        return failed("encrypted");
    QByteArray stream;
    if (file.readStream(u"PowerPoint Document", &stream) != CompoundFile::Status::Ok)
        return failed("damaged");
    RecordWalk walk(stream);
    const QString text = walk.run();
    if (walk.damaged() && text.trimmed().isEmpty())
        return failed("damaged");
    return Result{true, text, {}};
}

} // namespace extract
