/* The iconv calls Poppler's C++ library and FreeXL make, for their Windows build: conversions
 * between Windows' code pages, UTF-8 and UTF-16/32, done by Windows' own tables. */
#ifndef JUANXIA_ICONV_H
#define JUANXIA_ICONV_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void* iconv_t;

/* Names: UTF-8, UTF-16LE, UTF-16BE, UTF-32LE, UTF-32BE, ASCII, CPnnn or WINDOWS-nnn, ISO-8859-n,
 * MacRoman, GBK, GB18030, BIG5, SHIFT_JIS; a "//..." suffix is ignored. (iconv_t)-1 and EINVAL
 * for any other name or a code page this Windows has no table for. */
iconv_t iconv_open(const char* tocode, const char* fromcode);
/* Converts whole characters as POSIX iconv does: E2BIG when the output is full, EILSEQ at a
 * character the input cannot hold or the output cannot show, EINVAL at a character cut short
 * at the end of the input; the pointers and counts always stop at a character's start. */
size_t iconv(iconv_t cd, char** inbuf, size_t* inbytesleft, char** outbuf, size_t* outbytesleft);
int iconv_close(iconv_t cd);

#ifdef __cplusplus
}
#endif

#endif
