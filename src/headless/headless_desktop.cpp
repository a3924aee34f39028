/*
 * Fills a table of desktop callbacks that run without a display, and turns a drawing surface into
 * a PNG file. Each callback gets the HeadlessDesktop back through its context pointer, so the
 * clock, the failure count and the report stream are shared state in that one object. The picture
 * path is separate: rows are packed and encoded into a string, which is then handed on to replace
 * the target file.
 */
#include "headless/headless_desktop.h"

#include <png.h>

#include "base/platform_file.h"

namespace {

HeadlessDesktop& headless(void* context) { return *static_cast<HeadlessDesktop*>(context); }

}  // namespace

std::string failure_report_line(const std::string& title, const std::string& text) {
    // The text is "Line:<n>", the message and "Continue?", one per line; the question is left out.
    std::string line = title;
    size_t start = 0;
    // Setting start one past the newline, or past the end of the text, stops the loop early when
    // there is no second line. "Line:152\nFile not found\nContinue?" gives the pieces at 0 to 8
    // and 9 to 23.
    for (int part = 0; part < 2 && start <= text.size(); ++part) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        line += ' ';
        line.append(text, start, end - start);
        start = end + 1;
    }
    return line;
}

HeadlessDesktop::HeadlessDesktop() {
    // These pointers refer into this very object, so it must stay at its address while the desktop
    // is in use.
    desktop.context = this;
    desktop.link = &link;
    desktop.clock_ms = [](void* context) { return headless(context).now_ms; };
    // Sleeping moves the same clock that clock_ms reads, so a loop waiting for a time still gets
    // there.
    desktop.sleep_ms = [](void* context, int64_t milliseconds) { headless(context).now_ms += milliseconds; };
    desktop.set_window_title = [](void*, const std::string&) {};
    desktop.show_dialog = [](void* context, const std::string& title, const std::string& text, DialogButtons buttons) {
        HeadlessDesktop& self = headless(context);
        std::fprintf(self.report_stream, "%s\n",
                     (buttons == DialogButtons::ok ? title + " " + text : failure_report_line(title, text)).c_str());
        std::fflush(self.report_stream);
        if (buttons == DialogButtons::ok) return DialogAnswer::ok;
        // The count is compared before it grows: with a limit of 100, reports 1 to 100 get yes and
        // the 101st gets no.
        return self.failures_reported++ < self.max_failures ? DialogAnswer::yes : DialogAnswer::no;
    };
    // No window, so no bar: nothing to attach to and nothing ever highlighted.
    desktop.bind_menu = [](void*) -> int32_t { return 0; };
    desktop.attach_menu_bar = [](void*, const std::string&, const std::vector<std::string>&) {};
    desktop.menu_item_highlighted = [](void*, int) { return false; };
    desktop.open_in_editor = [](void*, const std::string&) {};
    desktop.end_process = [](void*) {};  // the renderer unwinds with ProgramEnded and writes its picture
}

namespace {

void append_to_string(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

std::string write_png_bytes(const DrawingSurface& surface, std::string& bytes, const std::string& path) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, nullptr);
        return path + ": cannot start the PNG writer";
    }
    // With no error handler given, libpng reports an error by jumping back here, where setjmp then
    // returns nonzero.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return path + ": the PNG could not be written";
    }
    png_set_write_fn(png, &bytes, append_to_string, nullptr);
    png_set_IHDR(png, info, surface_width, surface_height, 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[16];
    for (int i = 0; i < 16; ++i)
        palette[i] = {surface.palette[i].red, surface.palette[i].green, surface.palette[i].blue};
    png_set_PLTE(png, info, palette, 16);
    png_write_info(png, info);
    png_byte row[surface_width / 2];
    for (int y = 0; y < surface_height; ++y) {
        // Two 4-bit pixels share a byte, the left one in the high half: colours 12 and 3 give
        // 0xC3.
        for (int x = 0; x < surface_width; x += 2)
            row[x / 2] = static_cast<png_byte>(((surface.pixels[y][x] & 15) << 4) | (surface.pixels[y][x + 1] & 15));
        png_write_row(png, row);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return "";
}

}  // namespace

std::string write_surface_png(const DrawingSurface& surface, const std::string& path) {
    // Made whole in memory, then written beside the target and renamed over it, so that a web
    // server or viewer reading the picture never sees half of one.
    std::string bytes;
    // A failed encoding returns before the file is touched, since bytes may then hold only part of
    // a picture.
    const std::string problem = write_png_bytes(surface, bytes, path);
    if (!problem.empty()) return problem;
    return platform_replace_file(path, bytes);
}
