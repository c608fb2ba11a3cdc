/* iconv on Windows' code page tables (MultiByteToWideChar, WideCharToMultiByte), one character
 * at a time through its Unicode code point; UTF-8, UTF-16 and UTF-32 are done here. */
#include "iconv.h"
#include "localcharset.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

/* Windows' own code page numbers for the Unicode forms, so names, GetCPInfo and the converters
   below all use one set of numbers. */
enum { kUtf8 = 65001, kUtf16Le = 1200, kUtf16Be = 1201, kUtf32Le = 12000, kUtf32Be = 12001 };
enum { kGb18030 = 54936 };

/* What iconv_open allocates and an iconv_t points to; decode reads from and fromMaxChar, encode is
   given to. */
typedef struct {
    unsigned from;
    unsigned to;
    /* Only compared with 1 by decode, to tell whether the page can have lead bytes at all; 4 when
       GetCPInfo gives nothing. */
    unsigned fromMaxChar; /* the longest character of a code page, in bytes */
} Converter;

/* The five forms converted by this file's own code rather than by Windows' tables. */
static int isUnicode(unsigned cp) {
    return cp == kUtf8 || cp == kUtf16Le || cp == kUtf16Be || cp == kUtf32Le || cp == kUtf32Be;
}

/* The code page a name stands for, 0 for none. */
static unsigned codePage(const char* name) {
    /* Builds a key without '-' or '_', with ASCII letters upper-cased and anything from "//"
       dropped: "utf-16le//IGNORE" becomes "UTF16LE". */
    char key[40];
    size_t n = 0;
    for (const char* p = name; *p && !(p[0] == '/' && p[1] == '/'); ++p) {
        if (*p == '-' || *p == '_')
            continue;
        /* Keeps a byte for the terminator, so a name of 40 or more kept characters is unknown (0)
           rather than cut short. */
        if (n + 1 >= sizeof key)
            return 0;
        key[n++] = (char)(*p >= 'a' && *p <= 'z' ? *p - 'a' + 'A' : *p);
    }
    key[n] = 0;
    static const struct {
        const char* name;
        unsigned cp;
    } named[] = {
        {"UTF8", kUtf8},       {"UTF16LE", kUtf16Le}, {"UTF16BE", kUtf16Be}, {"UTF32LE", kUtf32Le},
        {"UTF32BE", kUtf32Be}, {"ASCII", 20127},      {"USASCII", 20127},    {"MACROMAN", 10000},
        {"MACINTOSH", 10000},  {"GBK", 936},          {"GB2312", 936},       {"GB18030", kGb18030},
        {"BIG5", 950},         {"SHIFTJIS", 932},     {"SJIS", 932},         {"LATIN1", 28591}};
    for (size_t i = 0; i < sizeof named / sizeof named[0]; ++i)
        if (strcmp(key, named[i].name) == 0)
            return named[i].cp;
    /* Numbered names: "CP936" gives 936, "WINDOWS-1252" gives 1252, and "ISO-8859-1" gives key
       "ISO88591", digits "1", 28590 + 1 = 28591. */
    const char* digits = NULL;
    unsigned base = 0;
    if (strncmp(key, "CP", 2) == 0)
        digits = key + 2;
    else if (strncmp(key, "WINDOWS", 7) == 0)
        digits = key + 7;
    else if (strncmp(key, "ISO8859", 7) == 0) {
        digits = key + 7;
        base = 28590;
    }
    /* At most five digits keeps the number from overflowing; "CP" with nothing after it is
       unknown. */
    if (!digits || !*digits || strlen(digits) > 5)
        return 0;
    unsigned number = 0;
    for (const char* d = digits; *d; ++d) {
        if (*d < '0' || *d > '9')
            return 0;
        number = number * 10 + (unsigned)(*d - '0');
    }
    /* Only parts 1 to 16 of ISO 8859 are named. */
    if (base && (number < 1 || number > 16))
        return 0;
    const unsigned cp = base + number;
    /* The Unicode forms need no table from Windows; any other number must be one this system has. */
    if (isUnicode(cp) || IsValidCodePage(cp))
        return cp;
    return 0;
}

/* A null or unknown name on either side fails with EINVAL before anything is allocated. */
iconv_t iconv_open(const char* tocode, const char* fromcode) {
    const unsigned to = tocode ? codePage(tocode) : 0;
    const unsigned from = fromcode ? codePage(fromcode) : 0;
    if (!to || !from) {
        errno = EINVAL;
        return (iconv_t)-1;
    }
    Converter* c = (Converter*)malloc(sizeof *c);
    if (!c) {
        errno = ENOMEM;
        return (iconv_t)-1;
    }
    c->from = from;
    c->to = to;
    c->fromMaxChar = 4;
    CPINFO info;
    /* GB18030 keeps 4 and skips GetCPInfo; decode handles its lengths by its own rule. */
    if (!isUnicode(from) && from != kGb18030 && GetCPInfo(from, &info))
        c->fromMaxChar = info.MaxCharSize;
    return c;
}

/* Both the failed-open value and null give EBADF rather than reaching free. */
int iconv_close(iconv_t cd) {
    if (cd == (iconv_t)-1 || !cd) {
        errno = EBADF;
        return -1;
    }
    free(cd);
    return 0;
}

/* The two bytes at p as one 16-bit unit in the given byte order. */
static unsigned get16(const unsigned char* p, int bigEndian) {
    return bigEndian ? (unsigned)(p[0] << 8 | p[1]) : (unsigned)(p[1] << 8 | p[0]);
}

/* The code point that starts at p (n bytes there) in code page cp and its length; 0 or the
 * errno value. */
static int decode(const Converter* c, const unsigned char* p, size_t n, unsigned* ch,
                  size_t* used) {
    const unsigned cp = c->from;
    if (cp == kUtf8) {
        /* The smallest code point each length may hold; a smaller one is an overlong form. */
        static const unsigned minimum[] = {0, 0, 0x80, 0x800, 0x10000};
        /* The lead byte gives the length: 0x80 to 0xC1 and 0xF5 up can start no character. */
        size_t len = p[0] < 0x80   ? 1
                     : p[0] < 0xC2 ? 0
                     : p[0] < 0xE0 ? 2
                     : p[0] < 0xF0 ? 3
                     : p[0] < 0xF5 ? 4
                                   : 0;
        if (!len)
            return EILSEQ;
        /* Keeps the lead byte's payload bits: 0x7F >> 3 = 0x0F for a three-byte lead. */
        unsigned v = len == 1 ? p[0] : p[0] & (0x7F >> len);
        for (size_t i = 1; i < len; ++i) {
            /* The end of the input inside a character is EINVAL, checked before the byte itself,
               so a cut-short character is never taken for a bad one. */
            if (i >= n)
                return EINVAL;
            if ((p[i] & 0xC0) != 0x80)
                return EILSEQ;
            v = v << 6 | (p[i] & 0x3F);
        }
        /* "\xe0\x80\x80" decodes to 0, below minimum[3] = 0x800, so it is EILSEQ. */
        if (v < minimum[len] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF))
            return EILSEQ;
        *ch = v;
        *used = len;
        return 0;
    }
    if (cp == kUtf16Le || cp == kUtf16Be) {
        const int be = cp == kUtf16Be;
        if (n < 2)
            return EINVAL;
        const unsigned hi = get16(p, be);
        /* A low surrogate with no high one before it is no character. */
        if (hi >= 0xDC00 && hi <= 0xDFFF)
            return EILSEQ;
        if (hi < 0xD800 || hi > 0xDBFF) {
            *ch = hi;
            *used = 2;
            return 0;
        }
        if (n < 4)
            return EINVAL;
        const unsigned lo = get16(p + 2, be);
        if (lo < 0xDC00 || lo > 0xDFFF)
            return EILSEQ;
        *ch = 0x10000 + ((hi - 0xD800) << 10) + (lo - 0xDC00);
        *used = 4;
        return 0;
    }
    if (cp == kUtf32Le || cp == kUtf32Be) {
        if (n < 4)
            return EINVAL;
        const unsigned v = cp == kUtf32Be
                               ? (unsigned)p[0] << 24 | (unsigned)p[1] << 16 | p[2] << 8 | p[3]
                               : (unsigned)p[3] << 24 | (unsigned)p[2] << 16 | p[1] << 8 | p[0];
        if (v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF))
            return EILSEQ;
        *ch = v;
        *used = 4;
        return 0;
    }
    size_t len = 1;
    /* In GB18030 a second byte from 0x30 to 0x39 marks a four-byte character; with one byte left
       the length is taken as 2 so the check below gives EINVAL. */
    if (cp == kGb18030)
        len = p[0] < 0x80 ? 1 : n < 2 ? 2 : (p[1] >= 0x30 && p[1] <= 0x39) ? 4 : 2;
    else if (c->fromMaxChar > 1 && IsDBCSLeadByteEx(cp, p[0]))
        len = 2;
    /* A lead byte as the last byte of the input is cut short, not illegal. */
    if (n < len)
        return EINVAL;
    WCHAR w[2];
    int k = MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, (LPCCH)p, (int)len, w, 2);
    /* Some code pages refuse MB_ERR_INVALID_CHARS; they are asked again without it. */
    if (k <= 0 && GetLastError() == ERROR_INVALID_FLAGS)
        k = MultiByteToWideChar(cp, 0, (LPCCH)p, (int)len, w, 2);
    /* Only one unit that is no surrogate or one whole surrogate pair counts as a character. */
    if (k == 1 && (w[0] < 0xD800 || w[0] > 0xDFFF))
        *ch = w[0];
    else if (k == 2 && w[0] >= 0xD800 && w[0] <= 0xDBFF && w[1] >= 0xDC00 && w[1] <= 0xDFFF)
        *ch = 0x10000 + ((unsigned)(w[0] - 0xD800) << 10) + (unsigned)(w[1] - 0xDC00);
    else
        return EILSEQ;
    *used = len;
    return 0;
}

/* Code point ch in code page cp into out (at least 8 bytes) and its length; 0 or EILSEQ. */
static int encode(unsigned cp, unsigned ch, unsigned char* out, size_t* len) {
    /* Code points from decode are at most 0x10FFFF and never surrogates, so four bytes always hold
       one. */
    if (cp == kUtf8) {
        if (ch < 0x80) {
            out[0] = (unsigned char)ch;
            *len = 1;
        } else if (ch < 0x800) {
            out[0] = (unsigned char)(0xC0 | ch >> 6);
            out[1] = (unsigned char)(0x80 | (ch & 0x3F));
            *len = 2;
        } else if (ch < 0x10000) {
            out[0] = (unsigned char)(0xE0 | ch >> 12);
            out[1] = (unsigned char)(0x80 | (ch >> 6 & 0x3F));
            out[2] = (unsigned char)(0x80 | (ch & 0x3F));
            *len = 3;
        } else {
            out[0] = (unsigned char)(0xF0 | ch >> 18);
            out[1] = (unsigned char)(0x80 | (ch >> 12 & 0x3F));
            out[2] = (unsigned char)(0x80 | (ch >> 6 & 0x3F));
            out[3] = (unsigned char)(0x80 | (ch & 0x3F));
            *len = 4;
        }
        return 0;
    }
    WCHAR w[2];
    int units = 1;
    /* 0x1F600 becomes 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00. */
    if (ch >= 0x10000) {
        w[0] = (WCHAR)(0xD800 + ((ch - 0x10000) >> 10));
        w[1] = (WCHAR)(0xDC00 + ((ch - 0x10000) & 0x3FF));
        units = 2;
    } else {
        w[0] = (WCHAR)ch;
    }
    if (cp == kUtf16Le || cp == kUtf16Be) {
        for (int i = 0; i < units; ++i) {
            const unsigned char hi = (unsigned char)(w[i] >> 8), lo = (unsigned char)w[i];
            out[2 * i] = cp == kUtf16Be ? hi : lo;
            out[2 * i + 1] = cp == kUtf16Be ? lo : hi;
        }
        *len = 2 * (size_t)units;
        return 0;
    }
    if (cp == kUtf32Le || cp == kUtf32Be) {
        /* Byte i of the value goes first for little-endian and last for big-endian. */
        for (int i = 0; i < 4; ++i)
            out[cp == kUtf32Be ? 3 - i : i] = (unsigned char)(ch >> (8 * i));
        *len = 4;
        return 0;
    }
    /* A character the code page lacks is an error, never its default character or a look-alike. */
    BOOL usedDefault = FALSE;
    /* For GB18030 no default-character flag is asked for, so only k decides. */
    BOOL* askDefault = cp == kGb18030 ? NULL : &usedDefault;
    int k =
        WideCharToMultiByte(cp, WC_NO_BEST_FIT_CHARS, w, units, (LPSTR)out, 8, NULL, askDefault);
    /* Code pages that refuse WC_NO_BEST_FIT_CHARS are asked again without it; the
       default-character flag still catches a missing character. */
    if (k <= 0 && GetLastError() == ERROR_INVALID_FLAGS)
        k = WideCharToMultiByte(cp, 0, w, units, (LPSTR)out, 8, NULL, askDefault);
    if (k <= 0 || usedDefault)
        return EILSEQ;
    *len = (size_t)k;
    return 0;
}

/* Each character is decoded, encoded into a local buffer and checked for room before anything is
   written, so on any error the pointers stop at that character's start. */
size_t iconv(iconv_t cd, char** inbuf, size_t* inbytesleft, char** outbuf, size_t* outbytesleft) {
    if (cd == (iconv_t)-1 || !cd) {
        errno = EBADF;
        return (size_t)-1;
    }
    /* A call without input resets nothing and writes nothing: no form here keeps shift state. */
    if (!inbuf || !*inbuf)
        return 0; /* no shift state to reset or write */
    const Converter* c = (const Converter*)cd;
    const unsigned char* in = (const unsigned char*)*inbuf;
    size_t inLeft = *inbytesleft;
    char* out = *outbuf;
    size_t outLeft = *outbytesleft;
    int err = 0;
    while (inLeft > 0) {
        unsigned ch = 0;
        size_t used = 0;
        unsigned char bytes[8];
        size_t len = 0;
        err = decode(c, in, inLeft, &ch, &used);
        if (!err)
            err = encode(c->to, ch, bytes, &len);
        /* With "A\0\x2d\x4e" and 3 bytes of room, "A" takes 1 byte; the next needs 3 with 2 left,
           so E2BIG with 2 bytes taken. */
        if (!err && len > outLeft)
            err = E2BIG;
        if (err)
            break;
        memcpy(out, bytes, len);
        out += len;
        outLeft -= len;
        in += used;
        inLeft -= used;
    }
    *inbuf = (char*)in;
    *inbytesleft = inLeft;
    *outbuf = out;
    *outbytesleft = outLeft;
    if (err) {
        errno = err;
        return (size_t)-1;
    }
    /* Success always gives 0, with every input byte taken. */
    return 0;
}

/* "CP" and the system's ANSI code page number, which codePage reads back; one static buffer is
   rewritten on each call. */
const char* locale_charset(void) {
    static char name[16];
    snprintf(name, sizeof name, "CP%u", GetACP());
    return name;
}
