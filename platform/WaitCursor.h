#pragma once
// Shows that the program is busy (the hourglass cursor) for as long as a scope lives, for long
// commands of layers that know no widgets (a VACUUM, an external tool). The widgets library
// installs how it is shown when it is loaded; a program without it (a tool, a test of the data
// layer) shows nothing.
//
//   { TWaitCursor busy; db->ExecuteDirect(...); }

#include <functional>

class TWaitCursor {
public:
    TWaitCursor();
    ~TWaitCursor();
    TWaitCursor(const TWaitCursor &) = delete;
    TWaitCursor &operator=(const TWaitCursor &) = delete;

    // How the busy state is shown and hidden (empty functions: not shown). Each scope calls
    // AShow once at its start and AHide once at its end, so nested scopes must stack.
    static void Installer(std::function<void()> AShow, std::function<void()> AHide);
};
