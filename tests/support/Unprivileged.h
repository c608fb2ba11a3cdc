#pragma once
// Runs a piece of a test with no rights beyond an ordinary user's, so that a file or folder
// whose permissions forbid something really forbids it, also when the tests run as root.
#include <QString>
#include <QTest>

#include <functional>

// Runs body and returns what it returns: an empty text when its checks held, otherwise what
// went wrong. Run as root, body runs in a child process as the user "nobody" (it must then
// make its own files, in a folder that user can write to, such as a QTemporaryDir); run as
// anyone else, it runs here.
QString RunUnprivileged(const std::function<QString()>& body);

// Windows keeps who may write where in access lists, which the permissions Qt sets do not
// reach (a folder's read-only mark forbids nothing): a test that needs a file or folder the
// user may not write starts with this and is skipped there.
#ifdef Q_OS_WIN
#define SKIP_WITHOUT_PERMISSIONS()                                                                 \
    QSKIP("Qt's permissions make no file or folder unwritable on Windows")
#else
#define SKIP_WITHOUT_PERMISSIONS()                                                                 \
    do {                                                                                           \
    } while (false)
#endif
