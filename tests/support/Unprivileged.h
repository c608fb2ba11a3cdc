#pragma once
// Runs a piece of a test with no rights beyond an ordinary user's, so that a file or folder
// whose permissions forbid something really forbids it, also when the tests run as root.
#include <QString>

#include <functional>

// Runs body and returns what it returns: an empty text when its checks held, otherwise what
// went wrong. Run as root, body runs in a child process as the user "nobody" (it must then
// make its own files, in a folder that user can write to, such as a QTemporaryDir); run as
// anyone else, it runs here.
QString RunUnprivileged(const std::function<QString()>& body);
