#pragma once
// Gives the keyboard back, when it goes out of scope, to the widget that had it when it was
// made, should it have gone nowhere meanwhile (a dialog shown and closed, a progress window).
#include <QPointer>
#include <QWidget>

class FocusReturn {
public:
    FocusReturn();
    ~FocusReturn();
    FocusReturn(const FocusReturn&) = delete;
    FocusReturn& operator=(const FocusReturn&) = delete;

private:
    QPointer<QWidget> focus_;
};
