#include "Prompter.h"

namespace {

class NullProgress final : public ProgressWindow {
public:
    void setLabel(const QString&) override {}
    void setMaximum(int) override {}
    void step() override {}
    void show() override {}
    void repaint() override {}
};

// Used where no interface is installed (the command-line tool): answers every question with
// Cancel and shows nothing.
class SilentPrompter final : public Prompter {
public:
    MsgButton message(const Message& m) override {
        return (m.buttons & MbCancel) ? MbCancel : (m.buttons & MbNo) ? MbNo : MbOk;
    }
    std::optional<QString> password(const QString&, const QString&) override {
        return std::nullopt;
    }
    std::optional<QString> inputText(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
    QString openFileName(const FileRequest&) override { return {}; }
    QStringList openFileNames(const FileRequest&) override { return {}; }
    QString saveFileName(const FileRequest&) override { return {}; }
    QString existingDirectory(const FileRequest&) override { return {}; }
    bool openUrl(const QUrl&) override { return false; }
    std::unique_ptr<ProgressWindow> createProgress() override {
        return std::make_unique<NullProgress>();
    }
    int execDialog(QDialog&) override { return 0; }
};

SilentPrompter g_silent;
Prompter* g_current = nullptr;

} // namespace

Prompter& prompter() {
    return g_current ? *g_current : g_silent;
}

void setPrompter(Prompter* p) {
    g_current = p;
}

MsgButton showMessage(const QString& text, const QString& caption, MsgIcon icon, int buttons,
                      MsgButton defaultButton) {
    return prompter().message(Message{text, caption, icon, buttons, defaultButton});
}
