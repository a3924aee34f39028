// The desktop's notifications on Windows: a balloon of the feed's icon in the notification area
// (Shell_NotifyIconW; Windows 10 and 11 show it as a toast), from a hidden window of the feed's own.
// The icon comes with the first alert and goes when the feed ends.
#include <windows.h>
#include <shellapi.h>

#include <cwchar>
#include <memory>
#include <string>

#include "alerts/alert_delivery.h"

namespace {

const wchar_t* const window_class = L"HearmapFeedAlerts";

std::wstring wide(const std::string& text) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(static_cast<size_t>(length), L'\0');
    if (length > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), length);
    return result;
}

// Copies as much of `text` as the field holds, ending it there.
template <size_t size>
void copy_into(wchar_t (&field)[size], const std::string& text) {
    const std::wstring source = wide(text);
    const size_t count = source.size() < size - 1 ? source.size() : size - 1;
    wmemcpy(field, source.data(), count);
    field[count] = L'\0';
}

class NotificationBalloon final : public AlertOutput {
public:
    NotificationBalloon() {
        HINSTANCE instance = GetModuleHandleW(nullptr);
        WNDCLASSW type = {};
        type.lpfnWndProc = DefWindowProcW;
        type.hInstance = instance;
        type.lpszClassName = window_class;
        RegisterClassW(&type);
        // A message-only window: never shown, and left out of the messages sent to every window.
        window_ =
            CreateWindowExW(0, window_class, L"Hearmap feed", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
        // The program's icon (resource 1), in the notification area's size and in the balloon's.
        small_icon_ = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                    GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
        large_icon_ = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                    GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
        if (!small_icon_) small_icon_ = LoadIconW(nullptr, MAKEINTRESOURCEW(32516));  // IDI_INFORMATION
    }

    ~NotificationBalloon() override {
        if (added_) Shell_NotifyIconW(NIM_DELETE, &icon_);
        if (window_) DestroyWindow(window_);
        if (large_icon_) DestroyIcon(large_icon_);
    }

    std::string show(const AlertText& text) override {
        if (!window_) return "no window for the notification area";
        if (!added_) {
            icon_ = {};
            icon_.cbSize = sizeof icon_;
            icon_.hWnd = window_;
            icon_.uID = 1;
            icon_.uFlags = NIF_ICON | NIF_TIP;
            icon_.hIcon = small_icon_;
            copy_into(icon_.szTip, "Hearmap feed");
            if (!Shell_NotifyIconW(NIM_ADD, &icon_)) return "the notification area took no icon";
            icon_.uVersion = NOTIFYICON_VERSION_4;
            Shell_NotifyIconW(NIM_SETVERSION, &icon_);
            added_ = true;
        }
        icon_.uFlags = NIF_ICON | NIF_TIP | NIF_INFO;
        copy_into(icon_.szInfoTitle, text.summary);
        copy_into(icon_.szInfo, text.body);
        icon_.dwInfoFlags = NIIF_NOSOUND | (large_icon_ ? NIIF_USER | NIIF_LARGE_ICON : NIIF_INFO);
        icon_.hBalloonIcon = large_icon_;
        if (!Shell_NotifyIconW(NIM_MODIFY, &icon_)) {
            // The notification area went away (Explorer restarted) with the icon: added again next time.
            Shell_NotifyIconW(NIM_DELETE, &icon_);
            added_ = false;
            return "the notification area took no balloon";
        }
        return "";
    }

private:
    HWND window_ = nullptr;
    HICON small_icon_ = nullptr, large_icon_ = nullptr;
    NOTIFYICONDATAW icon_ = {};
    bool added_ = false;
};

}  // namespace

std::unique_ptr<AlertOutput> open_notification_output() { return std::make_unique<NotificationBalloon>(); }
