#include "win32/menu_functions.h"

#include <algorithm>
#include <cstring>

int32_t bind_menu_functions(Win32MenuBar& bar, const MenuLibraryLoader& loader) {
    bar.user32 = loader.load_library("user32.dll");
    if (!bar.user32) return 259;
    // Looked up in this order; the first that is missing ends the binding.
    const auto find = [&](const char* name) { return loader.get_proc_address(bar.user32, name); };
    FARPROC found = nullptr;
    if (!(found = find("CreateMenu"))) return 260;
    bar.create_menu = reinterpret_cast<CreateMenuFunction>(reinterpret_cast<void*>(found));
    if (!(found = find("SetMenu"))) return 260;
    bar.set_menu = reinterpret_cast<SetMenuFunction>(reinterpret_cast<void*>(found));
    if (!(found = find("InsertMenuItemA"))) return 260;
    bar.insert_menu_item = reinterpret_cast<InsertMenuItemFunction>(reinterpret_cast<void*>(found));
    if (!(found = find("GetMenuItemCount"))) return 260;
    bar.get_menu_item_count = reinterpret_cast<GetMenuItemCountFunction>(reinterpret_cast<void*>(found));
    if (!(found = find("GetMenuItemInfoA"))) return 260;
    bar.get_menu_item_info = reinterpret_cast<GetMenuItemInfoFunction>(reinterpret_cast<void*>(found));
    return 0;
}

void attach_menu_bar(Win32MenuBar& bar, const std::string& window_caption,
                     const std::vector<std::string>& item_captions) {
    if (!bar.create_menu) return;  // never bound: the program ends before it gets here
    bar.window = FindWindowA(nullptr, window_caption.c_str());
    bar.menu = bar.create_menu();
    std::memset(&bar.blank_item, 0, sizeof bar.blank_item);
    bar.blank_item.cbSize = menu_item_record_size;
    bar.item_ids.clear();
    for (const std::string& caption : item_captions) {
        bar.work_item = bar.blank_item;
        const int position = bar.get_menu_item_count(bar.menu);
        bar.work_item.fMask = MIIM_STATE | MIIM_ID | MIIM_TYPE;  // 19
        bar.work_item.fType = MFT_STRING;
        bar.work_item.fState = 0;
        bar.work_item.wID = static_cast<UINT>(position);
        // The caption up to its NUL, cut to the buffer; cch does not shorten an insertion.
        const size_t length = std::min(std::strlen(caption.c_str()), sizeof bar.caption_buffer - 1);
        std::memcpy(bar.caption_buffer, caption.c_str(), length);
        bar.caption_buffer[length] = '\0';
        bar.work_item.dwTypeData = bar.caption_buffer;
        bar.work_item.cch = 4;
        bar.item_ids.push_back(bar.work_item.wID);
        bar.insert_menu_item(bar.menu, static_cast<UINT>(position), TRUE, &bar.work_item);
    }
    bar.set_menu(bar.window, bar.menu);
}

bool menu_item_highlighted(Win32MenuBar& bar, int position) {
    if (!bar.menu || position < 0 || static_cast<size_t>(position) >= bar.item_ids.size()) return false;
    // The identifier is passed as a position (TRUE): right, because identifiers equal positions.
    // The same record serves every poll, so its caption is copied into caption_buffer each time.
    bar.get_menu_item_info(bar.menu, bar.item_ids[static_cast<size_t>(position)], TRUE, &bar.work_item);
    return (bar.work_item.fState & MFS_HILITE) != 0;
}
