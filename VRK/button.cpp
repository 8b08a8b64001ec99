#include "VRK/button.h"

#include "VRK/memory.h"
#include "VRK/window.h"

int32_t buttonCheckWindows() { return -1; }

void buttonPaintWindow(WindowRecord*, const ScreenRect&) {}

void buttonDeleteAll(WindowRecord* window) {
    if (!window) return;
    ButtonRecord* b = window->buttons;
    while (b) {
        ButtonRecord* next = b->next;
        memFree(b);
        b = next;
    }
    window->buttons = window->hoverButton = window->armedButton = nullptr;
}
