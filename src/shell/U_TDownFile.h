#pragma once
// The download component of the update check, owned by the main frame. It carries no
// behaviour yet: the update check is not built.
#include <QObject>

class TDownFile : public QObject {
    Q_OBJECT
public:
    explicit TDownFile(QObject* parent = nullptr);
};
