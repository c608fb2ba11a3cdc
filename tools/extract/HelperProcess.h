#pragma once
// What juanxia-extract needs of the system: its limits, its standard streams and the reading
// of one regular file. Linux sets its own resource limits; Windows puts the helper into a job
// object of its own whose limits it sets the same way.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace extract {

// Standard input and output carry bytes as they are (no line-end translation).
void prepareStreams();
// The helper's memory (address space on Linux, committed memory on Windows), no core dump,
// and, on Linux, no file written.
void limitMemory(std::uint64_t megabytes);
// Lets the next file take cpuSeconds of processor time more than the process has used.
void limitProcessorTime(std::uint64_t cpuSeconds);

bool readInput(char* data, std::size_t size);
bool writeOutput(const char* data, std::size_t size);

// A regular file's bytes; never blocks on a pipe or a device named like a document, and
// never follows a link. Gives "unreadable", "empty" or "too-large" when it has none to give.
// The file stays open until the next call: *opened names that open file for the readers that
// open it again by name (the zip and spreadsheet libraries, catdoc, which inherits it), so a
// link put in the file's place after this read is not followed either.
QByteArray readRegularFile(const QString& path, qint64 maxBytes, const char** why, QString* opened);

} // namespace extract
