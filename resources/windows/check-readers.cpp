// Checks the text helper's readers as built for Windows, before the program is: built once for
// this machine and once for Windows, it prints the cells FreeXL finds in an Excel 97-2003
// workbook and the text Poppler's C++ library finds in PDF files, for scripts/windows.sh to
// compare, and checks iconv's answers (the ones both libraries rely on) against a table that
// the C library's iconv here answers the same way. Exits 1 when a reader or a case fails.
//
//   check-readers FILE.xls FILE.pdf...
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include <freexl.h>
#include <iconv.h>
#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

namespace {

struct Case {
    const char* to;
    const char* from;
    std::string in;
    std::size_t room;     // bytes of output offered
    std::string out;      // bytes written
    std::size_t consumed; // bytes of input taken
    int error;            // errno when iconv gives -1, 0 when it succeeds
};

bool checkIconv() {
    using namespace std::string_literals;
    const Case cases[] = {
        // UTF-16 both ways (Poppler's C++ strings), a character beyond the BMP among them
        {"UTF-8", "UTF-16LE",
         "\x2d\x4e"
         "A\0"
         "\x3d\xd8\x00\xde"s,
         16,
         "\xe4\xb8\xad"
         "A"
         "\xf0\x9f\x98\x80",
         8, 0},
        {"UTF-16BE", "UTF-8",
         "\xe4\xb8\xad"
         "A"
         "\xf0\x9f\x98\x80",
         16,
         "\x4e\x2d"
         "\0A"
         "\xd8\x3d\xde\x00"s,
         8, 0},
        {"UTF-16LE", "UTF-8", "\xe5\x8d\xb7", 16, "\x77\x53", 3, 0},
        // Code pages a workbook names (FreeXL)
        {"UTF-8", "CP936",
         "\xbe\xed\xcf\xbb"
         "x",
         16,
         "\xe5\x8d\xb7\xe5\x8c\xa3"
         "x",
         5, 0},
        {"UTF-8", "CP1252", "\x80", 16, "\xe2\x82\xac", 1, 0},
        // The output full before a character: nothing of it is written or taken
        {"UTF-8", "UTF-16LE",
         "A\0"
         "\x2d\x4e"s,
         3, "A", 2, E2BIG},
        // A character cut short at the input's end, and bytes that are no character
        {"UTF-8", "UTF-16LE",
         "A\0"
         "\x2d"s,
         16, "A", 2, EINVAL},
        {"UTF-8", "CP936", "x\xbe", 16, "x", 1, EINVAL},
        {"UTF-8", "UTF-16LE",
         "\x00\xd8"
         "A\0"s,
         16, "", 0, EILSEQ},
        {"UTF-16LE", "UTF-8", "A\xc3\x28", 16, "A\0"s, 1, EILSEQ},
        {"UTF-16LE", "UTF-8", "\xe0\x80\x80", 16, "", 0, EILSEQ}, // too long a form
    };
    bool ok = true;
    int row = 0;
    for (const Case& c : cases) {
        ++row;
        iconv_t cd = iconv_open(c.to, c.from);
        if (cd == reinterpret_cast<iconv_t>(-1)) {
            std::printf("iconv case %d: %s from %s does not open\n", row, c.to, c.from);
            ok = false;
            continue;
        }
        std::string in = c.in;
        std::string out(c.room, '\0');
        char* inPtr = in.data();
        char* outPtr = out.data();
        std::size_t inLeft = in.size();
        std::size_t outLeft = out.size();
        errno = 0;
        const std::size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        const int error = r == static_cast<std::size_t>(-1) ? errno : 0;
        out.resize(c.room - outLeft);
        if (error != c.error || out != c.out || in.size() - inLeft != c.consumed ||
            inPtr != in.data() + c.consumed) {
            std::printf("iconv case %d: errno %d, %zu bytes out, %zu taken\n", row, error,
                        out.size(), in.size() - inLeft);
            ok = false;
        }
        iconv_close(cd);
    }
    if (iconv_open("UTF-8", "NO-SUCH-CODE") != reinterpret_cast<iconv_t>(-1)) {
        std::printf("iconv opens an unknown code\n");
        ok = false;
    }
    return ok;
}

void quiet(const std::string&, void*) {}

bool printPdf(const char* path) {
    poppler::set_debug_error_function(quiet, nullptr);
    std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(path));
    if (!doc) {
        std::printf("%s: Poppler does not open it\n", path);
        return false;
    }
    for (int i = 0; i < doc->pages(); ++i) {
        std::unique_ptr<poppler::page> page(doc->create_page(i));
        const poppler::byte_array text = page ? page->text().to_utf8() : poppler::byte_array();
        std::printf("page %d: %.*s\n", i + 1, static_cast<int>(text.size()), text.data());
    }
    return doc->pages() > 0;
}

bool printWorkbook(const char* path) {
    const void* book = nullptr;
    if (freexl_open(path, &book) != FREEXL_OK) {
        std::printf("%s: FreeXL does not open it\n", path);
        return false;
    }
    unsigned sheets = 0;
    freexl_get_info(book, FREEXL_BIFF_SHEET_COUNT, &sheets);
    for (unsigned sheet = 0; sheet < sheets; ++sheet) {
        unsigned rows = 0;
        unsigned short columns = 0;
        freexl_select_active_worksheet(book, static_cast<unsigned short>(sheet));
        freexl_worksheet_dimensions(book, &rows, &columns);
        for (unsigned row = 0; row < rows; ++row)
            for (unsigned short column = 0; column < columns; ++column) {
                FreeXL_CellValue cell{};
                if (freexl_get_cell_value(book, row, column, &cell) != FREEXL_OK)
                    continue;
                if (cell.type == FREEXL_CELL_INT)
                    std::printf("%u:%u:%u %d\n", sheet, row, column, cell.value.int_value);
                else if (cell.type == FREEXL_CELL_DOUBLE)
                    std::printf("%u:%u:%u %.15g\n", sheet, row, column, cell.value.double_value);
                else if (cell.type != FREEXL_CELL_NULL && cell.value.text_value)
                    std::printf("%u:%u:%u %s\n", sheet, row, column, cell.value.text_value);
            }
    }
    freexl_close(book);
    return sheets > 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: check-readers FILE.xls FILE.pdf...\n");
        return 2;
    }
    bool ok = checkIconv();
    ok = printWorkbook(argv[1]) && ok;
    for (int i = 2; i < argc; ++i)
        ok = printPdf(argv[i]) && ok;
    return ok ? 0 : 1;
}
