#pragma once
// GB18030's forms of the characters GBK has no code for, by the standard's own tables, for a
// Qt that has no GB18030 converter (Qt for Windows built without ICU).
#include <QByteArray>
#include <QtGlobal>

#include <optional>

// The character of the four-byte form at p (four bytes), or none when the bytes are no
// four-byte form or one with no character.
std::optional<char32_t> Gb18030FourByteChar(const uchar* p);
// The GB18030 bytes of a character GBK has no code for: a two-byte code GB18030 gives it, else
// its four-byte form; empty for what is no character (a lone surrogate).
QByteArray Gb18030Form(char32_t c);
