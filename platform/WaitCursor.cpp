/*
 * Calls one process-wide pair of functions, Show when a scope starts and Hide when it ends; a
 * function left empty is skipped.
 */
#include "platform/WaitCursor.h"

namespace {

struct TWaitCursorHooks {
    std::function<void()> Show, Hide;
};

TWaitCursorHooks &Hooks() {
    // Built on first use, so Installer may run during static initialisation.
    static TWaitCursorHooks hooks;
    return hooks;
}

} // namespace

TWaitCursor::TWaitCursor() {
    if (Hooks().Show)
        Hooks().Show();
}

TWaitCursor::~TWaitCursor() {
    if (Hooks().Hide)
        Hooks().Hide();
}

void TWaitCursor::Installer(std::function<void()> AShow, std::function<void()> AHide) {
    Hooks().Show = std::move(AShow);
    Hooks().Hide = std::move(AHide);
}
