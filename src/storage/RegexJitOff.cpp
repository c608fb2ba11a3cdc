// Compiled into every executable built for Windows (an interface source of the storage
// library): it runs before main.
//
// Built with MinGW, Qt keeps a thread's stack for its regular-expression JIT in a
// thread_local object of its DLL, and a worker thread that matched an expression crashed
// when it ended, in the freeing of that stack (an access violation in
// pcre2_jit_stack_free). Without the JIT Qt makes no such stack; its matching is slower,
// and the program's expressions are short.
#include <QByteArray>
#include <QtGlobal>

namespace {

void turnRegexJitOff() {
    if (!qEnvironmentVariableIsSet("QT_ENABLE_REGEXP_JIT"))
        qputenv("QT_ENABLE_REGEXP_JIT", QByteArrayLiteral("0"));
}

} // namespace

Q_CONSTRUCTOR_FUNCTION(turnRegexJitOff)
