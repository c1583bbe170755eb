// Each running game holds one named mutex of a short row for as long as it runs; a new one takes the
// first that is free, and its window opens that many steps off the centre. The names are per session
// ("Local\"), so another user's games do not count.
#include <windows.h>

#include <string>

#include "platform/core/port.h"

namespace platform::detail {

int TakeWindowSlot() {
    constexpr int kSlots = 8;
    for (int slot = 0; slot < kSlots; ++slot) {
        const std::wstring name = L"Local\\Pelmark.window." + std::to_wstring(slot);
        HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
        if (mutex == nullptr) return 0;
        if (GetLastError() != ERROR_ALREADY_EXISTS) return slot;  // kept until the program ends
        CloseHandle(mutex);
    }
    return kSlots;
}

}  // namespace platform::detail
