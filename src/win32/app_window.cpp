#include "win32/app_window.h"

#include <cstring>

#include "desktop/bios_keys.h"
#include "win32/window_keys.h"

namespace {

constexpr char window_class_name[] = "HearmapWindow";
constexpr DWORD window_style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr UINT new_snapshot_message = WM_APP + 1;

AppWindow& app_of(HWND window) { return *reinterpret_cast<AppWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA)); }

// The program's icon in its .exe (data/windows/program.rc.in).
constexpr WORD icon_resource = 1;

// A length of the picture on the screen, at the screen's scale.
int scaled(const AppWindow& app, int length) { return MulDiv(length, app.dpi, 96); }

// The outer size that gives the client area the picture's size below the title bar and, once it has
// one, the menu bar.
SIZE outer_size(const AppWindow& app, int client_height) {
    RECT rect = {0, 0, scaled(app, surface_width), scaled(app, client_height)};
    AdjustWindowRect(&rect, window_style, GetMenu(app.window) != nullptr);
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

// Gives the window the picture's size again whenever its client area differs (the surface was
// selected, the menu bar took its height, the user maximised it).
void fit_to_picture(AppWindow& app) {
    if (IsIconic(app.window)) return;
    const int height = client_height_of(app.shown.selected);
    RECT client;
    GetClientRect(app.window, &client);
    if (client.right == scaled(app, surface_width) && client.bottom == scaled(app, height) && !IsZoomed(app.window))
        return;
    if (IsZoomed(app.window)) ShowWindow(app.window, SW_RESTORE);
    const SIZE size = outer_size(app, height);
    SetWindowPos(app.window, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void paint(AppWindow& app) {
    PAINTSTRUCT paint_info;
    HDC dc = BeginPaint(app.window, &paint_info);
    const Snapshot& shown = app.shown;
    if (!shown.selected) {
        PatBlt(dc, 0, 0, scaled(app, surface_width), scaled(app, client_height_of(false)), BLACKNESS);
    } else {
        struct {
            BITMAPINFOHEADER header;
            RGBQUAD colours[256];
        } bitmap = {};
        bitmap.header.biSize = sizeof bitmap.header;
        bitmap.header.biWidth = surface_width;
        bitmap.header.biHeight = -surface_height;  // top row first, as the surface keeps them
        bitmap.header.biPlanes = 1;
        bitmap.header.biBitCount = 8;
        bitmap.header.biCompression = BI_RGB;
        bitmap.header.biClrUsed = 16;
        for (int i = 0; i < 16; ++i)
            bitmap.colours[i] = RGBQUAD{shown.palette[i].blue, shown.palette[i].green, shown.palette[i].red, 0};
        SetStretchBltMode(dc, COLORONCOLOR);  // each pixel repeated, never blended
        StretchDIBits(dc, 0, 0, scaled(app, surface_width), scaled(app, surface_height), 0, 0, surface_width,
                      surface_height, shown.pixels.data(), reinterpret_cast<BITMAPINFO*>(&bitmap), DIB_RGB_COLORS,
                      SRCCOPY);
    }
    EndPaint(app.window, &paint_info);
}

void key_pressed(AppWindow& app, WPARAM virtual_key, LPARAM key_data) {
    BYTE keyboard[256];
    if (!GetKeyboardState(keyboard)) std::memset(keyboard, 0, sizeof keyboard);
    const PressedKey key = pressed_key_of(static_cast<UINT>(virtual_key), key_data, keyboard);
    // A held key repeats, but Pause and Ctrl+Break act once per press.
    const bool repeated = (key_data & (1 << 30)) != 0;
    if (repeated && (key.named == NamedKey::pause || key.named == NamedKey::break_key)) return;
    deliver_key_press(*app.link, key);
}

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        auto* app = static_cast<AppWindow*>(reinterpret_cast<CREATESTRUCTA*>(lparam)->lpCreateParams);
        app->window = window;
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(app));
        return DefWindowProcA(window, message, wparam, lparam);
    }
    if (!GetWindowLongPtrA(window, GWLP_USERDATA)) return DefWindowProcA(window, message, wparam, lparam);
    AppWindow& app = app_of(window);
    switch (message) {
    case WM_PAINT: paint(app); return 0;
    case WM_ERASEBKGND: return 1;  // every pixel is painted
    case new_snapshot_message:
        // One message per snapshot published; the first takes the newest, the others find none.
        if (app.snapshots.take_newer(app.shown)) {
            fit_to_picture(app);
            InvalidateRect(window, nullptr, FALSE);
        }
        return 0;
    case WM_SIZE: fit_to_picture(app); return 0;
    case WM_GETMINMAXINFO: {
        // Maximised or dragged, the window keeps the picture's size.
        auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
        const SIZE size = outer_size(app, client_height_of(app.shown.selected));
        limits->ptMaxSize = limits->ptMinTrackSize = limits->ptMaxTrackSize = POINT{size.cx, size.cy};
        return 0;
    }
    case WM_CLOSE:
        // The close box asks the program to end; the window goes with the process.
        request_close(*app.link);
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: key_pressed(app, wparam, lparam); return 0;
    // Every other key message is kept from the system's default handling: Alt and F10 never reach
    // the menu bar, Alt+F4 does not close the window.
    case WM_KEYUP:
    case WM_SYSKEYUP:
    case WM_CHAR:
    case WM_SYSCHAR:
    case WM_DEADCHAR:
    case WM_SYSDEADCHAR: return 0;
    case WM_SYSCOMMAND:
        if ((wparam & 0xfff0) == SC_KEYMENU) return 0;
        break;
    default: break;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

}  // namespace

int client_height_of(bool selected) { return selected ? surface_height : 400; }

HWND create_app_window(AppWindow& app, HINSTANCE instance) {
    WNDCLASSEXA window_class = {};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = window_procedure;
    window_class.hInstance = instance;
    window_class.hCursor = LoadCursor(nullptr, IDC_ARROW);
    // The icon at the sizes the title bar and the taskbar want; a build without it has the system's.
    window_class.hIcon = static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(icon_resource), IMAGE_ICON,
                                                       GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
    window_class.hIconSm =
        static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(icon_resource), IMAGE_ICON,
                                      GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    if (!window_class.hIcon) window_class.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
    window_class.lpszClassName = window_class_name;
    RegisterClassExA(&window_class);
    // The system's scale (the manifest makes the program system DPI aware; without it this is 96).
    HDC screen = GetDC(nullptr);
    if (screen) {
        app.dpi = GetDeviceCaps(screen, LOGPIXELSX);
        ReleaseDC(nullptr, screen);
    }
    if (app.dpi < 96) app.dpi = 96;
    RECT rect = {0, 0, scaled(app, surface_width), scaled(app, client_height_of(false))};
    AdjustWindowRect(&rect, window_style, FALSE);
    return CreateWindowExA(0, window_class_name, "Untitled", window_style, CW_USEDEFAULT, CW_USEDEFAULT,
                           rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr, instance, &app);
}

void run_window_messages(AppWindow& app) {
    ShowWindow(app.window, SW_SHOW);
    UpdateWindow(app.window);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0)
        DispatchMessageA(&message);  // no TranslateMessage: keys are mapped whole
    // The window's messages end only with the process; never return from here.
    for (;;) Sleep(INFINITE);
}

void run_housekeeping(AppWindow& app) {
    run_snapshot_loop(*app.surface, app.link->surface_changed, app.snapshots,
                      [&app] { PostMessageA(app.window, new_snapshot_message, 0, 0); });
}
