/*
 * Supplies the prompter that shows nothing and the global choice between it and an installed one.
 * prompter() gives the installed prompter while one is set, else a single SilentPrompter made on
 * first use. showMessage packs its arguments into a Message and sends it to whichever prompter is
 * in force.
 */
#include "Prompter.h"

namespace {

// Every call does nothing, and it keeps the base defaults, so canceled() stays false and a run
// given this window never stops.
class NullProgress final : public ProgressWindow {
public:
    void setLabel(const QString&) override {}
    void setMaximum(int) override {}
    void step() override {}
    void show() override {}
    void repaint() override {}
};

// Not owned: setPrompter only stores the pointer, so an installed prompter must outlive its use or
// be replaced with nullptr first.
Prompter* g_current = nullptr;

} // namespace

MsgButton SilentPrompter::message(const Message& m) {
    // Cancel wins over No, and No over OK: MbYes|MbNo|MbCancel gives MbCancel, MbYes|MbNo gives
    // MbNo, and MbOk alone gives MbOk.
    return (m.buttons & MbCancel) ? MbCancel : (m.buttons & MbNo) ? MbNo : MbOk;
}
std::optional<QString> SilentPrompter::password(const QString&, const QString&) {
    return std::nullopt;
}
std::optional<QString> SilentPrompter::inputText(const QString&, const QString&, const QString&) {
    return std::nullopt;
}
QString SilentPrompter::openFileName(const FileRequest&) {
    return {};
}
QStringList SilentPrompter::openFileNames(const FileRequest&) {
    return {};
}
QString SilentPrompter::saveFileName(const FileRequest&) {
    return {};
}
QString SilentPrompter::existingDirectory(const FileRequest&) {
    return {};
}
bool SilentPrompter::openUrl(const QUrl&) {
    return false;
}
bool SilentPrompter::startDetached(const QString&, const QStringList&, const QString&) {
    return false;
}
std::unique_ptr<ProgressWindow> SilentPrompter::createProgress() {
    return std::make_unique<NullProgress>();
}
int SilentPrompter::execDialog(QDialog&) {
    return 0;
}

Prompter& prompter() {
    static SilentPrompter g_silent;
    return g_current ? *g_current : g_silent;
}

void setPrompter(Prompter* p) {
    g_current = p;
}

MsgButton showMessage(const QString& text, const QString& caption, MsgIcon icon, int buttons,
                      MsgButton defaultButton) {
    return prompter().message(Message{text, caption, icon, buttons, defaultButton});
}
