#pragma once
// Keeps the eight characters a file name cannot hold out of a line edit: a refused key is
// not inserted and one message says why; pasted text is filtered the same way.
#include <QObject>

class QLineEdit;

// Installs the filter on edit (it lives as long as the edit). Returns true.
bool FilterNameKey(QLineEdit* edit);

class NameKeyFilter : public QObject {
    Q_OBJECT
public:
    explicit NameKeyFilter(QLineEdit* edit);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onTextEdited(const QString& text);
    QLineEdit* edit_;
    QString accepted_;
};
