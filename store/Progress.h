#pragma once
// What a long operation of the local store shows while it works: the calling window's status
// label and progress bar, and a turn of the event loop between rows. Windows pass an adapter over
// their own label and bar; the store never touches widgets.

#include <QString>

class Progress {
public:
    virtual ~Progress() = default;
    virtual void showLabel(const QString& text) = 0;       // shows the label with this text
    virtual void setBarVisible(bool visible) = 0;
    virtual void setBarRange(int minimum, int maximum) = 0; // the position goes to minimum
    virtual void stepBar() = 0;                             // advances the position by one
    // Advances the position by steps (0 or more) at once; an adapter may set the bar in one go.
    virtual void stepBarBy(int steps) {
        for (int i = 0; i < steps; ++i)
            stepBar();
    }
    virtual void processEvents() = 0;                       // lets pending window messages run once
};

// Hides the bar when the scope ends, on every path.
class HideBarAtEnd {
public:
    explicit HideBarAtEnd(Progress& progress) : m_progress(progress) {}
    ~HideBarAtEnd() { m_progress.setBarVisible(false); }
    HideBarAtEnd(const HideBarAtEnd&) = delete;
    HideBarAtEnd& operator=(const HideBarAtEnd&) = delete;

private:
    Progress& m_progress;
};
